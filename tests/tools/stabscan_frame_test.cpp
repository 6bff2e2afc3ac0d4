// stabscan --frame as a user runs it: the portal, a column clamped at both
// ends and frames with double values in text and JSON, several frames at
// once, the picture, the faults of a frame file, and the bridge to the
// program: a function file that stabcrit's read action loads and graphs and
// that stabscan --file --certify proves again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/math/constants/constants.hpp>
#include <boost/multiprecision/cpp_dec_float.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pictures/screen_png.h"
#include "support/companion_programs.h"
#include "support/program_run.h"
#include "support/scripted_run.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using stabcrit::testing::ProgramResult;

// As the literature gives it, to 15 digits: an enclosure holds it to within 1e-14.
constexpr double PortalValue = 2.71645974768613;
constexpr double Pi = std::numbers::pi;

// The beam's EI/L is 2/8 = 0.25, the same as 1/4 for each column. Only the columns carry N, so the
// beam is uncompressed. The tests below depend on the joint names, on the bar order and on AB
// being the bar whose nu is x.
const char* const PortalFrame =
    "# the portal of fixed feet, equal columns and a beam of the same EI/L\n"
    "node A 0 0 fixed\nnode B 0 4\nnode C 8 4\nnode D 8 0 fixed\n"
    "bar AB A B EI=1 N=1\nbar BC B C EI=2\nbar CD C D EI=1 N=1\n";
// With hold=x,r on top of the fixed foot no joint movement is left to solve for, so only a mode of
// the bar itself can be found. EI = 2 and L = 3 differ from 1 so that a factor left out of P shows
// up.
const char* const ClampedColumn = "node A 0 0 fixed\nnode B 0 3 hold=x,r\nbar AB A B EI=2 N=1\n";
// Two equal columns with no bar between them: each value of one is also a value of the other, so
// every critical value has multiplicity 2.
const char* const TwinCantilevers =
    "node A 0 0 fixed\nnode B 0 1\nnode C 3 0 fixed\nnode D 3 1\nbar AB A B EI=1 N=1\nbar CD C D EI=1 N=1\n";
// The tie BC runs level from the column's top to a fixed joint and has N = -1, which is tension.
// One test uses it as a valid frame with a known value, another as a frame whose function file
// must be refused.
const char* const TiedColumn =
    "node A 0 0 fixed\nnode B 0 1\nnode C 1 1 fixed\nbar AB A B EI=1 N=1\nbar BC B C EI=1 N=-1\n";

// Each test gets a new fixture object and with it a new work directory. stabscan runs inside that
// directory, so tests pass bare file names and can compare messages such as "bad.frame:3:15" in
// full.
class StabscanFrame : public ::testing::Test {
 protected:
  ProgramResult stabscan(const std::vector<std::string>& arguments) const {
    return stabcrit::testing::runProgram({.program = std::string(STABCRIT_BUILD_BIN_DIR) + "/stabscan",
                                          .arguments = arguments,
                                          .directory = work_.path()});
  }
  // The loops below put "case.frame" again for each case, so they need the later text to replace
  // the earlier one.
  fs::path put(const std::string& name, const std::string& text) const { return work_.write(name, text); }
  bool exists(const std::string& name) const { return fs::exists(work_.path() / name); }

  stabcrit::testing::TempDirectory work_{"stabscan-frame"};
};

// Splits at line feeds and drops them. A final line feed adds no empty element, so back() is the
// last line printed; empty text gives an empty vector, on which back() must not be called.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The ends are the printed decimals rounded to the nearest double, so comparisons through this
// type need the slack of holds(). The test with 50-digit decimals reads the text directly instead.
struct Enclosure {
  double lo = 0, hi = 0;
  long multiplicity = 0;
};

// The "critical LO HI multiplicity K" lines.
std::vector<Enclosure> criticalLines(const std::string& output) {
  // The whole line must match, so the closing "critical parameter ..." line, the indented lines
  // and the "unresolved" lines are not taken for values.
  std::vector<Enclosure> found;
  const std::regex pattern(R"(^critical (\S+) (\S+) multiplicity (\d+)$)");
  for (const std::string& line : linesOf(output)) {
    std::smatch m;
    if (std::regex_match(line, m, pattern)) found.push_back({std::stod(m[1]), std::stod(m[2]), std::stol(m[3])});
  }
  return found;
}

// The slack is relative: for the portal's 2.716 it is about 2.7e-14, more than the rounding of a
// constant given to 15 digits. The value must be positive, since for a negative one the two
// factors would narrow the range instead of widening it.
bool holds(double lo, double hi, double value) { return lo <= value * (1 + 1e-14) && hi >= value * (1 - 1e-14); }

// A number of a JSON text after `"key": ` (the first one from `from`).
double jsonNumber(const std::string& json, const std::string& key, std::size_t from = 0) {
  // When an outer key is absent, callers pass npos as the start; find then returns npos too, and
  // the check fails instead of reading a number from another object.
  const std::size_t at = json.find("\"" + key + "\": ", from);
  EXPECT_NE(at, std::string::npos) << key << " in " << json;
  // The 4 counts the two quotes, the colon and the blank around the key: for "lo" the number
  // begins 6 characters after the match. strtod stops at the comma or brace that follows. NaN
  // makes the caller's comparisons fail as well.
  return at == std::string::npos ? std::nan("") : std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

TEST_F(StabscanFrame, ThePortalGivesItsSwayRootWithItsModeInText) {
  put("portal.frame", PortalFrame);
  const ProgramResult run = stabscan({"--frame", "portal.frame"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> lines = linesOf(run.output);
  ASSERT_GE(lines.size(), 10u) << run.output;
  // Three unknowns suffice for four joints: the feet are fixed, and the beam keeps its length, so
  // C sways exactly as B does and only u B is listed.
  EXPECT_EQ(lines[0], "frame portal.frame: 4 joints, 3 bars, 3 unknowns: r B, r C, u B");
  EXPECT_EQ(lines[1], "x = nu of bar AB = L*sqrt(N*P/EI), L = 4, EI = 1, N = 1");
  const std::vector<Enclosure> values = criticalLines(run.output);
  // Without --to the search ends at the first value, so exactly one line is expected.
  ASSERT_EQ(values.size(), 1u) << run.output;
  EXPECT_TRUE(holds(values[0].lo, values[0].hi, PortalValue));
  EXPECT_LE(values[0].hi - values[0].lo, 1e-12 * values[0].lo);
  EXPECT_EQ(values[0].multiplicity, 1);
  EXPECT_NE(run.output.find("\n  mode joint\n"), std::string::npos) << run.output;
  // A buckling mode has no size of its own. The listing gives the sway as 1, so the rotation is
  // per unit of sway, and this text fixes both that scale and the sign.
  EXPECT_NE(run.output.find("\n    B                1            0    -0.146571\n"), std::string::npos) << run.output;
  // rfind with position 0 can match only at the start, so a result of 0 means that the line begins
  // with this text. The same test for a prefix is used throughout this file.
  EXPECT_EQ(lines.back().rfind("critical parameter ", 0), 0u) << lines.back();
  EXPECT_EQ(run.errors, "");
}

// Names from the file as the listing shows them: a control character (here
// U+009B, a terminal's CSI) escaped, and the joint table's column as wide as
// the widest name in characters, not in bytes.
TEST_F(StabscanFrame, NamesAreShownEscapedAndTheJointTableAlignedByCharacters) {
  put("names.frame",
      "node Опора 0 0 fixed\nnode B 0 4\nnode Узел\u009b 8 4\nnode D 8 0 fixed\n"
      "bar AB Опора B EI=1 N=1\nbar BC B Узел\u009b EI=2\nbar CD Узел\u009b D EI=1 N=1\n");
  const ProgramResult run = stabscan({"--frame", "names.frame"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> lines = linesOf(run.output);
  // The lines are the frame, the meaning of x, the critical value, its loads, the mode's title,
  // the table's head, four joints and the critical parameter. The indexes 5 to 8 below rest on
  // this order.
  ASSERT_EQ(lines.size(), 11u) << run.output;
  EXPECT_EQ(lines[0], "frame names.frame: 4 joints, 3 bars, 3 unknowns: r B, r Узел\\u009b, u B");
  EXPECT_EQ(lines[5], "    joint                 u            v            r");
  EXPECT_EQ(lines[6], "    Опора                 0            0            0");
  EXPECT_EQ(lines[7], "    B                     1            0    -0.146571");
  // The escaped name is 4 letters and 6 characters of escape, 10 in all but 14 bytes. The u column
  // ends 13 characters after the name column, at 23; in the portal's listing, where the head
  // "joint" is widest, it ends at 5 + 13 = 18.
  EXPECT_EQ(lines[8], "    Узел\\u009b            1            0    -0.146571");
}

TEST_F(StabscanFrame, AColumnClampedAtBothEndsBucklesOnItsOwnWithNoUnknownsLeft) {
  put("clamped.frame", ClampedColumn);
  const ProgramResult run = stabscan({"--frame", "clamped.frame", "--json"});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(linesOf(run.output).size(), 1u) << "one JSON line per frame";
  EXPECT_NE(run.output.find("\"unknowns\": 0"), std::string::npos) << run.output;
  // nu = 2 pi of its own, the mode its own: the joints stay put.
  EXPECT_LE(jsonNumber(run.output, "lo", run.output.find("\"critical_parameter\"")), 2 * Pi);
  EXPECT_GE(jsonNumber(run.output, "hi", run.output.find("\"critical_parameter\"")), 2 * Pi);
  EXPECT_NE(run.output.find("\"kind\": \"member\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"bars\": [\"AB\"]"), std::string::npos) << run.output;
  // P L^2 / EI = x^2 / N, P = x^2 EI / (N L^2).
  EXPECT_NEAR(jsonNumber(run.output, "lo", run.output.find("\"PL2_over_EI\"")), 4 * Pi * Pi, 1e-9);
  // 4 pi^2 is 39.478, and times EI/(N L^2) = 2/9 it gives P = 8.773. The closing quote in the key
  // keeps the search from stopping at "PL2_over_EI".
  EXPECT_NEAR(jsonNumber(run.output, "lo", run.output.find("\"P\"")), 4 * Pi * Pi * 2 / 9, 1e-9);
  EXPECT_NE(run.output.find("\"decided\": true"), std::string::npos);
}

// A cantilever with L = EI = N = 1 has the values pi/2 = 1.571, 3 pi/2 = 4.712 and 5 pi/2 = 7.854.
// A limit of 5 lets in the first two, and x = 2 lies between them.
TEST_F(StabscanFrame, EveryValueBelowToWithItsMultiplicityAndTheCount) {
  put("twin.frame", TwinCantilevers);
  const ProgramResult run = stabscan({"--frame", "twin.frame", "--to", "5", "--count", "2"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<Enclosure> values = criticalLines(run.output);
  ASSERT_EQ(values.size(), 2u) << run.output;
  EXPECT_EQ(values[0].multiplicity, 2);
  EXPECT_TRUE(holds(values[0].lo, values[0].hi, Pi / 2));
  EXPECT_EQ(values[1].multiplicity, 2);
  EXPECT_TRUE(holds(values[1].lo, values[1].hi, 3 * Pi / 2));
  EXPECT_NE(run.output.find("\n  mode 1 joint\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\n  mode 2 joint\n"), std::string::npos) << run.output;
  // The total counts multiplicities: two lines of multiplicity 2 give 4. In the same way the count
  // at x = 2 is 2, although one distinct value lies below it.
  EXPECT_NE(run.output.find("\n4 critical values below 5\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\ncount x 2 J 2\n"), std::string::npos) << run.output;
}

// The bad frame stands between two good ones to show that the run goes on after it and that the
// output keeps the order of the arguments. One failure is enough for status 2, and its message
// goes both into the JSON line and to standard error.
TEST_F(StabscanFrame, SeveralFramesGiveOneJsonLineEachAndABadOneItsError) {
  put("portal.frame", PortalFrame);
  put("bad.frame", "node A 0 0 fixed\nnode B 0 1\nbar AB A B EI=-1 N=1\n");
  put("tied.frame", TiedColumn);
  const ProgramResult run = stabscan({"--frame", "portal.frame", "bad.frame", "tied.frame", "--json"});
  EXPECT_EQ(run.status, 2);
  const std::vector<std::string> lines = linesOf(run.output);
  ASSERT_EQ(lines.size(), 3u) << run.output;
  EXPECT_EQ(lines[0].rfind("{\"file\": \"portal.frame\"", 0), 0u);
  // Column 15 is the minus sign in "bar AB A B EI=-1 N=1": the position is that of the number, not
  // of the word EI.
  EXPECT_EQ(lines[1], "{\"file\": \"bad.frame\", \"error\": \"bad.frame:3:15: EI must be positive\"}");
  EXPECT_EQ(lines[2].rfind("{\"file\": \"tied.frame\"", 0), 0u);
  // The tie stops the sway and resists the turning of the top, so the value lies between 4.493 for
  // a fixed-pinned column and 6.283 for one clamped at both ends.
  EXPECT_NEAR(jsonNumber(lines[2], "lo"), 5.609422636365, 1e-11) << "the tie in tension stiffens the column's top";
  EXPECT_EQ(run.errors, "stabscan: bad.frame:3:15: EI must be positive\n");
}

// Every enclosure printed, read back as the exact decimal it writes, holds
// its value: x, P*L^2/EI = x^2/N and P = x^2 EI/(N L^2) of the parameter
// bar, against the closed forms in 50 digits. (The shortest text of an end
// may lie half a unit in the last place inside it: the three-bar column's
// 3 pi/4 is 3e-17 above its lower end, below that end's shortest text, and
// the fixed-pinned column's value above its upper end's.)
TEST_F(StabscanFrame, EachEnclosureReadAsTheDecimalItWritesHoldsItsValue) {
  using Decimal = boost::multiprecision::cpp_dec_float_50;
  const Decimal pi = boost::math::constants::pi<Decimal>();
  // The k-th positive root of tan z = z, by Newton's method.
  const auto tanRoot = [&](int k) {
    // The start is the first terms of the root's expansion, close enough for Newton's method to
    // stay on the k-th root: for k = 1 it is 4.7124 - 0.2122 = 4.5002, and the root is 4.4934.
    Decimal z = (k + Decimal(1) / 2) * pi - 1 / ((k + Decimal(1) / 2) * pi);
    // Solves sin z - z cos z = 0, whose derivative is z sin z. It has the roots of tan z = z
    // without the pole at 3 pi/2 close to the start. Forty steps are far more than 50 digits need,
    // so no stopping test is used.
    for (int step = 0; step < 40; ++step) z -= (sin(z) - z * cos(z)) / (z * sin(z));
    return z;
  };
  // Each list must hold every value below its limit, in rising order, because the lines are
  // matched to it by position. In the first case 3 pi/4 = 2.356 is below 2.5 and the next value,
  // pi, is above.
  const struct {
    const char* frame;
    std::string to;
    std::vector<Decimal> values;
    // They are 1/N and EI/(N L^2) of the first bar. For EI = 3, N = 2 and L = 2 they are 1/2 and
    // 3/8, so pi/2 gives P*L^2/EI = 1.2337 and P = 0.9253.
    Decimal factor, load;  // P*L^2/EI and P over x^2
  } cases[] = {
      {"node A 0 0 pinned\nnode B 0 1\nnode C 0 2.5\nnode D 0 4 hold=x\n"
       "bar AB A B EI=1 N=1\nbar BC B C EI=1 N=1\nbar CD C D EI=1 N=1\n",
       "2.5",
       {pi / 4, pi / 2, 3 * pi / 4},
       1,
       1},
      {"node A 0 0 fixed\nnode B 0 2\nbar AB A B EI=3 N=2\n",
       "8",
       {pi / 2, 3 * pi / 2, 5 * pi / 2},
       Decimal(1) / 2,
       Decimal(3) / 8},
      {"node A 0 0 fixed\nnode B 0 1 hold=x\nbar AB A B EI=1 N=1\n", "5", {tanRoot(1)}, 1, 1},
  };
  for (const auto& c : cases) {
    put("case.frame", c.frame);
    const ProgramResult run = stabscan({"--frame", "case.frame", "--to", c.to});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> lines = linesOf(run.output);
    std::size_t k = 0;
    const std::regex critical(R"(^critical (\S+) (\S+) multiplicity 1$)");
    const std::regex loads(R"(^  P\*L\^2/EI (\S+) (\S+), P (\S+) (\S+)$)");
    for (std::size_t n = 0; n + 1 < lines.size(); ++n) {
      std::smatch x, p;
      if (!std::regex_match(lines[n], x, critical)) continue;
      // This must come before the values are indexed: an extra critical line ends the test here,
      // and a missing one is caught by the comparison of k after the loop.
      ASSERT_LT(k, c.values.size()) << run.output;
      ASSERT_TRUE(std::regex_match(lines[n + 1], p, loads)) << lines[n + 1];
      const Decimal& value = c.values[k++];
      // Inside this loop the name hides the function holds() above. This one has no slack: the
      // ends are compared as exact decimals and strictly. The number passed is the regex group of
      // the lower end, and the upper end is the next group.
      const auto holds = [&](const std::smatch& m, int lo, const Decimal& what) {
        EXPECT_LT(Decimal(m[lo].str()), what) << lines[n] << "\n" << lines[n + 1];
        EXPECT_GT(Decimal(m[lo + 1].str()), what) << lines[n] << "\n" << lines[n + 1];
      };
      holds(x, 1, value);
      holds(p, 1, value * value * c.factor);
      holds(p, 3, value * value * c.load);
    }
    EXPECT_EQ(k, c.values.size()) << run.output;
    const ProgramResult json = stabscan({"--frame", "case.frame", "--to", c.to, "--json"});
    // Requiring "multiplicity" straight after "hi" picks out the entries of the list of values;
    // the final count of k shows that no other enclosure of the line matched.
    const std::regex enclosure(R"(\{"lo": (\S+), "hi": (\S+), "multiplicity": 1)");
    k = 0;
    for (auto m = std::sregex_iterator(json.output.begin(), json.output.end(), enclosure); m != std::sregex_iterator();
         ++m, ++k) {
      ASSERT_LT(k, c.values.size()) << json.output;
      EXPECT_LT(Decimal((*m)[1].str()), c.values[k]) << json.output;
      EXPECT_GT(Decimal((*m)[2].str()), c.values[k]) << json.output;
    }
    EXPECT_EQ(k, c.values.size()) << json.output;
  }
}

// A weak cantilever AB propped by a strut BC of 1e151 times its EI and 1e-50
// of its length, hinged at both ends: the strut's stiffness against sway
// cancels exactly, and at 1024 bits the rounding of what cancels still
// hides the cantilever's own near its value pi/2, so that no pivot's sign is
// proved there. The cantilever DE beside, of value pi, is proved, yet it is
// not the critical parameter; the status is 3.
TEST_F(StabscanFrame, AStretchNoPivotsSignIsProvedInIsUnresolvedWithStatusThree) {
  // x belongs to AB. DE has the same EI and length but N = 1/4, so its own nu is x/2 and it
  // buckles at x = pi, twice the pi/2 of AB. With --to 3.5 both values are in range and the next,
  // 3 pi/2 = 4.712, is not.
  put("propped.frame",
      "node A 0 -1 fixed\nnode B 0 0\nnode C 0 1e-50 hold=x\nnode D 5 0 fixed\nnode E 5 1\n"
      "bar AB A B EI=1e-51 N=1\nbar BC B C EI=1e100 hinge=both\nbar DE D E EI=1e-51 N=1/4\n");
  ProgramResult run = stabscan({"--frame", "propped.frame", "--to", "3.5"});
  EXPECT_EQ(run.status, 3) << run.errors;
  // The stretch's ends, as text.
  std::string lo, hi;
  {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        run.output, m,
        std::regex(R"(\nunresolved (\S+) (\S+) \(no pivot's sign proved near x = \S+, even at 1024 bits\)\n)")))
        << run.output;
    // The groups are copied because the match refers to the text in run, which is assigned again
    // below. They stay text so that the last line and the JSON can be required to repeat the very
    // same digits.
    lo = m[1].str();
    hi = m[2].str();
  }
  EXPECT_LT(std::stod(lo), Pi / 2);
  EXPECT_GT(std::stod(hi), Pi / 2);
  const std::vector<Enclosure> values = criticalLines(run.output);
  ASSERT_EQ(values.size(), 1u) << run.output;
  EXPECT_TRUE(holds(values[0].lo, values[0].hi, Pi));
  // The unresolved stretch counts too: one value inside it and the proved pi make 2, although only
  // one critical line is printed.
  EXPECT_NE(run.output.find("\n2 critical values below 3.5\n"), std::string::npos) << run.output;
  EXPECT_EQ(linesOf(run.output).back(), "critical parameter not proved: x from " + lo + " to " + hi + " is unresolved");
  run = stabscan({"--frame", "propped.frame", "--to", "3.5", "--json"});
  EXPECT_EQ(run.status, 3);
  // A value was proved, but a lower one may lie in the stretch, so the critical parameter is null
  // and not pi.
  EXPECT_NE(run.output.find("\"critical_parameter\": null, "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"unresolved\": [{\"lo\": " + lo + ", \"hi\": " + hi), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"decided\": false}"), std::string::npos) << run.output;
  // Searching for the first value alone stops at the stretch.
  run = stabscan({"--frame", "propped.frame"});
  EXPECT_EQ(run.status, 3);
  // The value pi lies above the stretch, so this shorter search must not offer it as the first
  // one.
  EXPECT_TRUE(criticalLines(run.output).empty()) << run.output;
  EXPECT_EQ(linesOf(run.output).back().rfind("critical parameter not proved: x from ", 0), 0u) << run.output;
}

struct BadFile {
  const char* what;
  std::string text;
  std::string where;  // "bad.frame:LINE" or "bad.frame:LINE:COLUMN"
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of BadFile.
// Without it, a failure would show the struct as raw bytes.
void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.what; }

class BadFrameFiles : public StabscanFrame, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFrameFiles, AreRefusedWithTheirLineAndStatusTwoAndNothingWritten) {
  const BadFile& bad = GetParam();
  put("bad.frame", bad.text);
  // A picture and a function file are both asked for, so that the checks below can show that a
  // fault in the input leaves neither behind.
  const ProgramResult run = stabscan({"--frame", "bad.frame", "--png", "bad.png", "--save-function", "BAD.DAT"});
  EXPECT_EQ(run.status, 2) << run.errors;
  EXPECT_EQ(run.output, "");
  // The ": " after the place makes the match exact: a case that expects "bad.frame:4" fails if the
  // message also gives a column, and one that expects "bad.frame" alone fails if it gives a line.
  EXPECT_EQ(run.errors.rfind("stabscan: " + bad.where + ": ", 0), 0u) << run.errors;
  EXPECT_FALSE(exists("bad.png"));
  EXPECT_FALSE(exists("BAD.DAT"));
}

const std::string Column = "node A 0 0 fixed\nnode B 0 1\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, BadFrameFiles,
    ::testing::Values(
        BadFile{"an unknown keyword", Column + "beam AB A B EI=1\n", "bad.frame:3:1"},
        BadFile{"an unknown joint", Column + "bar AB A C EI=1 N=1\n", "bad.frame:3:10"},
        BadFile{"a duplicate name", Column + "node B 1 1\nbar AB A B EI=1 N=1\n", "bad.frame:3:6"},
        BadFile{"a bar of zero length", Column + "node C 0 1\nbar BC B C EI=1 N=1\n", "bad.frame:4"},
        BadFile{"EI not positive", Column + "bar AB A B EI=0 N=1\n", "bad.frame:3:15"},
        BadFile{"EA not positive", Column + "bar AB A B EI=1 N=1 EA=-3\n", "bad.frame:3:24"},
        BadFile{"a hinge away from the bar", Column + "node C 1 1\nbar AB A B EI=1 N=1 hinge=C\n", "bad.frame:4:27"},
        BadFile{"a comma for a point", "node A 1,5 0 fixed\n", "bad.frame:1:9"},
        BadFile{"a unit", "node A 4m 0 fixed\n", "bad.frame:1:9"},
        BadFile{"a division by 0", "node A 1/0 0 fixed\n", "bad.frame:1:10"},
        BadFile{"nan", "node A nan 0 fixed\n", "bad.frame:1:8"},
        BadFile{"a huge exponent", "node A 1e999999999 0 fixed\n", "bad.frame:1:9"},
        BadFile{"no compressed bar", Column + "bar AB A B EI=1\n", "bad.frame:3"},
        BadFile{"a parameter bar without compression",
                Column + "node C 1 1\nbar AB A B EI=1 N=1\nbar BC B C EI=1\nparameter BC\n", "bad.frame:6:11"},
        BadFile{"a mechanism", "node A 0 0 pinned\nnode B 0 1\nbar AB A B EI=1 N=1\n", "bad.frame:2"},
        BadFile{"a line too long", "node A 0 0 fixed # " + std::string(5000, '=') + "\n", "bad.frame:1"},
        BadFile{"text that is not UTF-8", "node A 0 0 fixed\nnode \xff 0 1\n", "bad.frame:2:6"},
        BadFile{"a file over 1 MB", std::string(1024 * 1024 + 1, '#'), "bad.frame"}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
      // GoogleTest takes only letters, digits and underscores in these names and needs each to be
      // different, so two descriptions must not differ in punctuation alone. "EI not positive"
      // becomes "EI_not_positive".
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(StabscanFrame, AFrameNamedByAFifoOrMissingIsRefusedWithoutWaiting) {
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // does here. A stabscan that opened it without looking at its type first would hang the test.
  ASSERT_EQ(::mkfifo((work_.path() / "fifo.frame").c_str(), 0600), 0);
  ProgramResult run = stabscan({"--frame", "fifo.frame"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "stabscan: cannot read fifo.frame: not a regular file\n");
  run = stabscan({"--frame", "missing.frame"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "stabscan: cannot read missing.frame: No such file or directory\n");
}

TEST_F(StabscanFrame, OptionsThatDoNotGoWithAFrameAreRefused) {
  put("a.frame", PortalFrame);
  put("b.frame", PortalFrame);
  // Some messages are only the telling part of what is printed, so they are searched for anywhere
  // in standard error. The last two cases lie just outside the range of x at either end: 0 itself,
  // and 2e7 above the limit of 1000000.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--frame", "a.frame", "--certify"}, "--frame and --certify exclude each other"},
      {{"--frame", "a.frame", "--step", "0.1"}, "--frame and --step exclude each other"},
      {{"--frame", "a.frame", "b.frame", "--png", "x.png"}, "--png takes one frame; 2 are given"},
      {{"--frame", "a.frame", "--example", "1"}, "exclude each other: give one of them"},
      {{"--example", "1", "--count", "3"}, "--count goes with --frame only"},
      {{"--frame", "a.frame", "--to", "0"}, "--to: for a frame, x lies above 0 and at most 1000000"},
      {{"--frame", "a.frame", "--count", "2e7"}, "--count: for a frame, x lies above 0"},
  };
  for (const auto& c : cases) {
    const ProgramResult run = stabscan(c.arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(run.output, "");
  }
}

TEST_F(StabscanFrame, ThePictureShowsTheFrameAndItsModeOverIt) {
  put("portal.frame", PortalFrame);
  const ProgramResult run = stabscan({"--frame", "portal.frame", "--png", "portal.png"});
  ASSERT_EQ(run.status, 0) << run.errors;
  stabcrit::platform::RgbImage image;
  ASSERT_TRUE(stabcrit::platform::readPng((work_.path() / "portal.png").string(), image));
  EXPECT_EQ(image.width, 960);
  EXPECT_EQ(image.height, 720);
  long red = 0, grey = 0, blue = 0;
  // Three bytes make a pixel. Each comparison adds 1 or 0, and only exact colours count, so
  // blended pixels at the edge of a line are left out. The limits below are therefore low bounds
  // and not areas.
  for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
    const int r = image.rgb[i], g = image.rgb[i + 1], b = image.rgb[i + 2];
    red += r == 200 && g == 40 && b == 40;
    grey += r == 150 && g == 150 && b == 150;
    blue += r == 20 && g == 20 && b == 90;
  }
  EXPECT_GT(red, 1000) << "the mode";
  EXPECT_GT(grey, 1000) << "the frame";
  EXPECT_GT(blue, 100) << "the caption";
}

TEST_F(StabscanFrame, TheFunctionFileOfThePortalIsProvedAgainByTheCertifiedScan) {
  put("portal.frame", PortalFrame);
  const ProgramResult run = stabscan({"--frame", "portal.frame", "--save-function", "PORTAL.DAT"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string file = work_.read("PORTAL.DAT");
  // The function is the first line of the file, so the position of its end is also its length. The
  // function editor takes at most 255 characters, hence the limit.
  const std::size_t end = file.find("\r\n");
  ASSERT_NE(end, std::string::npos);
  EXPECT_LE(end, 255u);
  // Eighteen characters are compared, "det K of " and the first nine of the file name, so the rest
  // of the remark may change without breaking this test.
  EXPECT_EQ(file.substr(end + 2, 18), "det K of portal.fr");
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  const ProgramResult certified = stabscan({"--file", "PORTAL.DAT", "--certify"});
  ASSERT_EQ(certified.status, 0) << certified.errors << certified.output;
  const std::smatch m = [&] {
    std::smatch match;
    std::regex_search(certified.output, match, std::regex(R"(\ncritical (\S+) (\S+)  x = )"));
    return match;
  }();
  // A match has three entries, the whole and two groups, and a failed search has none, so this
  // also checks that the line was found before the groups are read.
  ASSERT_EQ(m.size(), 3u) << certified.output;
  EXPECT_TRUE(holds(std::stod(m[1]), std::stod(m[2]), PortalValue)) << certified.output;
  // The matrix too, through --matrix-file.
  ASSERT_EQ(stabscan({"--frame", "portal.frame", "--write-matrix", "portal.matrix"}).status, 0);
  // The rows follow the unknowns r B, r C, u B. The plain 4 and 2 are the beam's, which is not
  // compressed and so does not depend on x; 24 is 12 for each of the two columns.
  EXPECT_EQ(work_.read("portal.matrix"), "4*F2(x)+4, 2, 6*F4(x)\n2, 4*F2(x)+4, 6*F4(x)\n6*F4(x), 6*F4(x), 24*H2(x)\n");
  const ProgramResult fromMatrix = stabscan({"--matrix-file", "portal.matrix", "--certify"});
  EXPECT_EQ(fromMatrix.status, 0);
  // The determinant written out and the matrix must lead to the same enclosure, compared digit for
  // digit with no slack.
  EXPECT_NE(fromMatrix.output.find("\ncritical " + std::string(m[1]) + " " + std::string(m[2]) + "  x = "),
            std::string::npos)
      << fromMatrix.output;
}

TEST_F(StabscanFrame, AFunctionFileThatWouldMisleadIsNotWritten) {
  // The reasons in turn: a bar in tension, no matrix to take a determinant of, a double root at
  // which the determinant only touches zero and so gives a scan no change of sign, and a function
  // too long for its line.
  const struct {
    const char* frame;
    std::string why;
  } cases[] = {
      {TiedColumn, "bar BC is in tension"},
      {ClampedColumn, "the frame has no unknowns"},
      {TwinCantilevers, "is 2-fold: det K does not change sign there"},
      {"node A 0 0 pinned\nnode M 0 1/3\nnode Q 0 2/3\nnode B 0 1 hold=x\n"
       "bar AM A M EI=1 N=1\nbar MQ M Q EI=1 N=1\nbar QB Q B EI=1 N=1\n",
       "takes more than 255 characters"},
  };
  for (const auto& c : cases) {
    put("case.frame", c.frame);
    const ProgramResult run = stabscan({"--frame", "case.frame", "--save-function", "CASE.DAT"});
    // The frame was read and solved, and only the file asked for could not be made, so the status
    // is 1, apart from 2 for refused input and 3 for an unresolved stretch.
    EXPECT_EQ(run.status, 1) << c.why;
    EXPECT_NE(run.errors.find("stabscan: --save-function: not written: "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.why), std::string::npos) << run.errors;
    EXPECT_FALSE(exists("CASE.DAT")) << c.why;
    EXPECT_FALSE(criticalLines(run.output).empty()) << "the listing is printed all the same";
  }
}

// The program itself: "ЧИТАТЬ ИЗ ФАЙЛА" loads the file, its own function is
// sampled by the work program from 0 to 6.28 and the graph brackets the
// portal's value between 2.71 and 2.72.
TEST_F(StabscanFrame, TheProgramsReadActionLoadsTheFunctionFileAndGraphsItsBracket) {
  put("portal.frame", PortalFrame);
  stabcrit::testing::ScriptedRun program;
  // stabscan runs in its own work directory, so the function file is given by its full path to
  // land where the program will look for it.
  const ProgramResult saved =
      stabscan({"--frame", "portal.frame", "--save-function", (program.directory / "PORTAL.DAT").string()});
  ASSERT_EQ(saved.status, 0) << saved.errors;
  const stabcrit::testing::CompanionPrograms companions;
  companions.put("kestrol2", "#!/bin/sh\nexit 0\n");  // an editor that keeps DAT as it is
  // Item 7 and the first file; the bar then on item 1, five Downs to item 6;
  // its help page, the interval's defaults, Esc from the graph, Esc to end.
  program.run(
      "<Down> <Enter> <Enter> <Down> <Down> <Down> <Down> <Down> "
      "<Enter> <Enter> <Enter> <Enter> <Enter> <Enter> <Esc> <Esc>",
      {companions.environmentEntry()});
  ASSERT_EQ(program.status, 0) << program.errors;
  // Reading the file must copy it to DAT byte for byte, the remark after the first line included.
  EXPECT_EQ(program.readFile(program.directory / "DAT"), program.readFile(program.directory / "PORTAL.DAT"));
  int graph = 0;
  // Screens are numbered from 1, so 0 stands for not found, and the loop stops at the first screen
  // that shows the graph's closing key.
  for (int n = 1; n <= program.dumpCount() && graph == 0; ++n)
    if (program.dumpText(n).find("[ Выход - Esc ]") != std::string::npos) graph = n;
  ASSERT_GT(graph, 0) << "no graph was shown";
  const std::string screen = program.dumpText(graph);
  // The portal's 2.71646 lies between these two neighbouring points, 0.01 apart, so both ends of
  // the bracket must be on the screen.
  EXPECT_NE(screen.find("2.710"), std::string::npos) << screen;
  EXPECT_NE(screen.find("2.720"), std::string::npos) << screen;
}

}  // namespace
