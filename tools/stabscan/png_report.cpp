// The results screen as the program shows it: ShowResults runs on a headless
// machine, the graphics screen is taken when it waits for Esc, and the 640 x
// 200 picture is stretched to the 4:3 shape it had on a monitor.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "graph/results_screen.h"
#include "output_file.h"
#include "platform/basic/basic_error.h"
#include "platform/headless/headless_display.h"
#include "platform/machine/machine.h"
#include "platform/pictures/graphics_screen.h"
#include "platform/pictures/screen_png.h"
#include "report.h"
#include "search/bracket_search.h"
#include "state/program_variables.h"

namespace stabcrit::stabscan {
namespace {

// 200 rows to 480: every five rows become 2 + 2 + 3 + 2 + 3 = 12.
constexpr std::array<int, 5> RowRepeats{2, 2, 3, 2, 3};

// Repeats whole rows without blending, so the colours stay exact and the width is unchanged. The
// pattern restarts every five rows: 200 rows are 40 groups of 12, or 480, and 640 x 480 is 4:3.
platform::RgbImage stretchedTo4By3(const platform::RgbImage& image) {
  platform::RgbImage out;
  out.width = image.width;
  // Three bytes a pixel, with no padding between rows.
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
  for (int y = 0; y < image.height; ++y) {
    const auto row = image.rgb.begin() + static_cast<std::ptrdiff_t>(y * rowBytes);
    for (int k = 0; k < RowRepeats[static_cast<std::size_t>(y) % RowRepeats.size()]; ++k) {
      out.rgb.insert(out.rgb.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
      ++out.height;
    }
  }
  return out;
}

// Sets up the state ShowResults draws from, as a scan of this report would leave it; fields not
// set here keep their initial values.
std::unique_ptr<state::ProgramVariables> screenVariables(const ScanReport& report) {
  auto variables = std::make_unique<state::ProgramVariables>();
  variables->MenuChoice = static_cast<std::int16_t>(report.source.menuChoice);
  variables->FunctionText = report.source.functionText;
  variables->TranslatedText = report.source.translatedText;
  variables->Xmin = report.options.from;
  variables->Xmax = report.options.to;
  variables->Step = report.options.step;
  // A longer scan is cut to its first ScreenSampleLimit samples. SampleCount takes the same
  // clamped number, so it agrees with what was copied.
  const std::size_t count = std::min(report.samples.size(), ScreenSampleLimit);
  std::copy_n(report.samples.f.begin(), count, variables->SampleValues.begin());
  variables->SampleCount = static_cast<std::int16_t>(count);
  return variables;
}

// The graphics screen at the moment ShowResults waits for its key.
std::optional<platform::GraphicsScreen> captureResultsScreen(const ScanReport& report) {
  // The reference is taken before ownership moves to the machine, since the handler below still
  // has to feed keys to the display.
  auto owned = std::make_unique<platform::HeadlessDisplay>();
  platform::HeadlessDisplay& display = *owned;
  platform::Machine machine(std::move(owned));
  std::optional<platform::GraphicsScreen> shown;
  display.setWaitHandler([&](const platform::Machine& m) {
    // Only the first wait is captured; a later one must not overwrite the picture. Esc is fed at
    // every wait, so that ShowResults can go on and return.
    if (!shown) shown = m.graphics();
    display.feedScript("<Esc>");
  });
  auto variables = screenVariables(report);
  search::RootTables roots;  // SignState 0, as at the start of a run
  // If this returns without ever waiting, the handler never runs and the result stays empty, which
  // writeResultsPng reports.
  graph::ShowResults(machine, *variables, roots);
  return shown;
}

}  // namespace

// The screen is captured in full before any output is opened, so a failure while drawing leaves an
// existing file at the path untouched.
bool writeResultsPng(const std::string& path, const ScanReport& report, std::string& problem) {
  std::optional<platform::GraphicsScreen> screen;
  try {
    screen = captureResultsScreen(report);
  } catch (const platform::ProgramEnd&) {
    problem = "the results screen ended before it waited for Esc";
    return false;
  } catch (const std::exception& e) {
    problem = std::string("the results screen could not be drawn: ") + e.what();
    return false;
  }
  if (!screen) {
    problem = "the results screen never waited for Esc";
    return false;
  }
  return writePngImage(path, stretchedTo4By3(platform::renderGraphicsScreen(*screen)), problem);
}

// Encodes the whole picture in memory first; an empty result means failure and returns before the
// path is opened.
bool writePngImage(const std::string& path, const platform::RgbImage& image, std::string& problem) {
  const std::vector<std::uint8_t> bytes = platform::encodePng(image);
  if (bytes.empty()) {
    problem = "the picture could not be encoded as PNG";
    return false;
  }
  // The view only borrows the encoded bytes, which live until this call has written and finished
  // the output.
  return writeWholeOutput(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), problem);
}

}  // namespace stabcrit::stabscan
