// The own function with a pole on a sample point, through the whole program
// as a user goes: item 6, the help page, the editor, the interval dialog, the
// work program run by kestrol through the command processor, the graph. The
// division by zero at the pole is a warning that goes on: every sample point
// has its value in data., the pole's is GW-BASIC's largest number, and the
// graph shows it as a bar clipped at the top.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/pictures/ega_palette.h"
#include "platform/pictures/screen_png.h"
#include "reliability/hostile_run.h"

namespace stabcrit::testing {
namespace {

// Item 6 from the first menu, a key on the help page (the editor leaves DAT
// as it is); the interval fields are typed over their defaults; the graph is
// the last screen: the keys run out there, so the work files stay for the
// test to read.
std::string keysFor(const std::string& xmin, const std::string& xmax, const std::string& step) {
  auto field = [](const std::string& digits) {
    if (digits.empty()) return std::string("<Enter> ");  // the default stays
    return std::string("<Bksp> <Bksp> <Bksp> <Bksp> <Bksp> ") + digits + " <Enter> ";
  };
  return "<Enter> <Enter> " + field(xmin) + field(xmax) + field(step);
}

// The numbers of data., up to the character 26 the runner's CLOSE writes.
std::vector<float> valuesOf(const std::string& data) {
  std::vector<float> values;
  std::istringstream in(data.substr(0, data.find('\x1a')));
  for (std::string line; std::getline(in, line);) values.push_back(std::strtof(line.c_str(), nullptr));
  return values;
}

// The bar in pixel column x of the graph: the green run through the axis row
// (100), as its top and bottom rows.
std::optional<std::pair<int, int>> barAt(const platform::RgbImage& image, int x) {
  const auto green = platform::standardColour(2);
  auto isGreen = [&](int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + x) * 3;
    return platform::Rgb{image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]} == green;
  };
  constexpr int Axis = 100;
  if (!isGreen(Axis)) return std::nullopt;
  int top = Axis, bottom = Axis;
  while (top > 0 && isGreen(top - 1)) --top;
  while (bottom < image.height - 1 && isGreen(bottom + 1)) ++bottom;
  return std::pair{top, bottom};
}

struct PoleRun {
  HostileRun run;
  std::vector<float> samples;
  platform::RgbImage graph;
};

void runOwnFunction(PoleRun& p, const std::string& function, const std::string& keys) {
  p.run.put("DAT", function + "\r\n");
  p.run.putProgram("kestrol2", KeepingEditor);
  p.run.run(keys);
  ASSERT_EQ(p.run.status, 3) << "the keys run out on the graph; " << screensOf(p.run);
  ASSERT_NE(p.run.lastScreen().find("[ Выход - Esc ]"), std::string::npos) << screensOf(p.run);
  ASSERT_TRUE(p.run.has("data")) << screensOf(p.run);
  p.samples = valuesOf(p.run.bytesOf("data"));
  const std::string png = (p.run.screens / ScriptedRun::dumpName(p.run.dumpCount(), ".png")).string();
  ASSERT_TRUE(platform::readPng(png, p.graph)) << png;
  ASSERT_EQ(p.graph.height, 200);
}

TEST(OwnFunctionWithAPole, OneOverXFromZeroHasAllSamplesAndAClippedBarAtThePole) {
  PoleRun p;
  runOwnFunction(p, "1/x", keysFor("", "", ""));  // 0 to 6.28 by 0.01
  ASSERT_EQ(p.samples.size(), 628u);
  EXPECT_EQ(p.samples[0], 0x1.fffffep126f) << "machine infinity at x = 0";
  EXPECT_FLOAT_EQ(p.samples[1], 100.0f);
  float x = 0;  // the work program's X, stepped in single precision
  for (int i = 0; i < 627; ++i) x += 0.01f;
  EXPECT_EQ(p.samples[627], static_cast<float>(1 / static_cast<long double>(x)));
  // Every bar is clipped to 40; the largest clipped value takes the top of
  // the plot, so the pole's bar (column 6) reaches row 65 as its neighbours
  // at 0.01 and 0.02 do (620 / 628 pixels apart).
  EXPECT_EQ(barAt(p.graph, 6), std::pair(65, 100));
  EXPECT_EQ(barAt(p.graph, 7), std::pair(65, 100));
  EXPECT_EQ(barAt(p.graph, 8), std::pair(65, 100));
  EXPECT_EQ(p.run.bytesOf("DAT"), "1/x\r\n");
}

TEST(OwnFunctionWithAPole, OneOverXMinusThreeFromTwoToFourByAHalfHasFiveSamples) {
  PoleRun p;
  runOwnFunction(p, "1/(x-3)", keysFor("2", "4", "05"));
  ASSERT_EQ(p.samples.size(), 5u);
  EXPECT_EQ(p.samples, (std::vector<float>{-1, -2, 0x1.fffffep126f, 2, 1}));
  // Five bars, 124 pixels apart from column 6; the pole's bar is clipped at
  // the top like the others that reach the largest value.
  int bars = 0;
  for (int x = 0; x < p.graph.width; ++x) bars += barAt(p.graph, x).has_value();
  EXPECT_EQ(bars, 5);
  const auto pole = barAt(p.graph, 6 + 2 * 124);
  ASSERT_TRUE(pole.has_value());
  EXPECT_EQ(pole->second, 100);
  EXPECT_LT(pole->first, barAt(p.graph, 6 + 3 * 124)->first) << "the pole's bar is the tallest";
}

}  // namespace
}  // namespace stabcrit::testing
