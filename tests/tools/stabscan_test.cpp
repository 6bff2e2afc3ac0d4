// stabscan run as a script runs it: arguments in, exit status, stdout and
// stderr out. Verdicts and roots are checked against an evaluation of the
// formulas in 50 decimal digits that shares no code with stabscan.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/pictures/ega_palette.h"
#include "platform/pictures/screen_png.h"
#include "support/device_node.h"
#include "support/file_bytes.h"
#include "support/own_terminal.h"
#include "support/program_run.h"
#include "support/raw_controls.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using Real = boost::multiprecision::cpp_bin_float_50;

const std::string Stabscan = std::string(STABCRIT_BUILD_BIN_DIR) + "/stabscan";
// Only the test that compares the CSV with the DATA file runs this program; the other runs of this
// file start stabscan.
const std::string Kestrol = std::string(STABCRIT_BUILD_BIN_DIR) + "/kestrol";

// --- running programs ---------------------------------------------------------

struct ProgramRun {
  // Stays -1 until a run has been assigned, which matches none of the statuses 0 to 3 the tests
  // expect. The FIFO test relies on this: when its FIFO cannot be opened, stabscan is not started
  // and the check for status 0 fails.
  int status = -1;
  std::string out;
  std::string err;
  // Splits at LF. The LF that ends the output adds no empty line, and a last line without LF is
  // returned like the others, so a test that cares about the final line end has to compare `out`
  // itself. Empty output gives an empty vector, on which front() must not be called.
  std::vector<std::string> outLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

using stabcrit::testing::fileBytes;
using stabcrit::testing::writeBytes;

// Runs `program` with the arguments in `directory`, bucl2.bas found in the
// source tree's data directory (stdout to `standardOutput` instead when one
// is given).
ProgramRun runIn(const fs::path& directory, const std::string& program, const std::vector<std::string>& arguments,
                 const fs::path& standardOutput = {}) {
  const stabcrit::testing::ProgramResult result =
      stabcrit::testing::runProgram({.program = program,
                                     .arguments = arguments,
                                     .directory = directory,
                                     .environment = {{"STABCRIT_DATA_DIR", STABCRIT_SOURCE_DATA_DIR}},
                                     .outputTo = standardOutput});
  // The values go in by position, in the order of ProgramRun's fields. Output and errors are both
  // strings, so swapping them or reordering the fields would still compile and would quietly
  // exchange the two streams in every test.
  return {result.status, result.output, result.errors};
}

// A command line stabscan must refuse.
struct UsageCase {
  std::vector<std::string> arguments;
  std::string message;  // a part of what stderr must say
};

// GoogleTest builds a new fixture object for each test, so each test starts in an empty directory
// of its own. The passes of a loop inside one test share that directory, which is why such loops
// remove their files at the end of a pass.
class StabscanTest : public ::testing::Test {
 protected:
  // The run has work_ as its current directory, so a bare name such as samples.csv in the
  // arguments is the file work_ / "samples.csv" that the test writes before the run or reads after
  // it.
  ProgramRun stabscan(const std::vector<std::string>& arguments, const fs::path& standardOutput = {}) const {
    return runIn(work_, Stabscan, arguments, standardOutput);
  }

  // Each command line ends with status 2, says its message on stderr and
  // lists nothing.
  void expectRefused(const std::vector<UsageCase>& cases) const {
    // The checks are EXPECT and not ASSERT, so one wrong case does not hide those after it. The
    // arguments are joined into `shown` because all cases fail on the same source lines and only
    // the command line tells them apart.
    for (const UsageCase& c : cases) {
      std::string shown;
      for (const auto& a : c.arguments) shown += " " + a;
      const ProgramRun run = stabscan(c.arguments);
      EXPECT_EQ(run.status, 2) << "stabscan" << shown;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << "stabscan" << shown << "\nstderr: " << run.err;
      EXPECT_EQ(run.out, "") << "stabscan" << shown;
    }
  }

  // Must stay declared before work_: members are initialised in the order of their declaration,
  // and work_ is bound to what path() of this object returns. It also keeps the directory in
  // existence for as long as the test runs.
  const stabcrit::testing::TempDirectory workDirectory_{"stabscan-test"};
  const fs::path& work_ = workDirectory_.path();
};

// --- the bracket lines --------------------------------------------------------

struct BracketLine {
  // The sample at which the change of sign was noticed. The bracket spans samples index - 1 and
  // index, so with the default start 0 and step 0.01, index 290 means x from 2.89 to 2.90.
  int index = 0;
  // The ends as printed, six characters with their leading blank (" 2.890"), so that tests can
  // check the format as well as the value.
  std::string lowText, highText;
  std::string verdict;
  // Remains NaN when the line has no verdict or an undetermined one. EXPECT_NEAR fails on NaN, so
  // a missing location cannot pass for a right one.
  double location = NAN;
  std::optional<double> nearPole;
};

// "bracket    290  2.890  2.900  root 2.89749675645263  near-pole 2.9"
BracketLine parseBracketLine(const std::string& line) {
  // The front of the line has fixed columns: the index right-aligned in characters 8 to 13, the
  // ends in 15 to 20 and 22 to 27. In the line above these are "   290", " 2.890" and " 2.900";
  // stoi skips the blanks. A negative end such as -1.500 fills its six characters, so the columns
  // must not be replaced by a search for double blanks.
  BracketLine b;
  EXPECT_EQ(line.substr(0, 8), "bracket ") << line;
  b.index = std::stoi(line.substr(8, 6));
  b.lowText = line.substr(15, 6);
  b.highText = line.substr(22, 6);
  // Without --refine the line is exactly 28 characters long. substr(28) is then an empty string,
  // the reads below fail and the defaults stay. A line shorter than that makes substr throw, which
  // fails the test.
  std::istringstream rest(line.substr(28));
  std::string word;
  // An undetermined bracket has no number after its verdict. Reading one there would put the
  // stream into its failed state, and a near-pole flag after it would be lost.
  if (rest >> b.verdict && b.verdict != "undetermined") rest >> b.location;
  if (rest >> word && word == "near-pole") {
    double pole = 0;
    rest >> pole;
    b.nearPole = pole;
  }
  return b;
}

// Picks out the bracket lines in their printed order; other lines, such as the minimum lines of
// --refine, are passed over. Each line goes through parseBracketLine, whose EXPECT reports a
// malformed one.
std::vector<BracketLine> bracketLines(const ProgramRun& run) {
  std::vector<BracketLine> brackets;
  for (const std::string& line : run.outLines()) {
    if (line.starts_with("bracket ")) brackets.push_back(parseBracketLine(line));
  }
  return brackets;
}

// Reduces the brackets to their indices, so that one comparison with a literal list checks their
// number, their order and their places together.
std::vector<int> indices(const std::vector<BracketLine>& brackets) {
  std::vector<int> out;
  for (const auto& b : brackets) out.push_back(b.index);
  return out;
}

// --- the independent evaluation -------------------------------------------------

Real F1(const Real& x) { return x * x * sin(x) / (3 * (sin(x) - x * cos(x))); }
// F1, H1 and F2 all tend to 1 as x goes to 0, but at x = 0 itself the formulas are 0 / 0. They may
// only be called above 0, which holds for the brackets tested here. F1 and H1 share their
// denominator and so their poles, where tan x = x.
Real H1(const Real& x) { return x * x * x * cos(x) / (3 * (sin(x) - x * cos(x))); }
// cos(h) stands above and below the line and cancels, so x = pi is no pole. The poles left are
// where sin(h) = 0, first at x = 2 pi, and where tan(h) = h, first at x = 8.9868.
Real F2(const Real& x) {
  const Real h = x / 2;
  return x * cos(h) * (sin(x) - x * cos(x)) / (16 * sin(h) * cos(h) * (sin(h) - h * cos(h)));
}
// F2(2x) brings the poles x = pi and x = 4.4934 into the default interval; they are what brackets
// 315 (3.14 to 3.15) and 450 (4.49 to 4.50) hold. The division Real(9) / 16 is done in Real
// because 9 / 16 in integers is 0.
Real example1(const Real& x) { return (F2(2 * x) + 3) * (F2(x) + Real(1.5)) - Real(9) / 16; }
Real example3(const Real& x) {
  // The decimal constants are built as quotients of whole numbers, so they are right to 50 digits.
  // Real(1.53) would carry the rounding of the double 1.53 into the reference.
  const Real y = Real(153) / 100 * x;
  return (Real(75) / 100 + Real(33) / 100 * F1(y)) * ((H1(x) + H1(y)) / 243) - pow(F1(y) / 27, 2);
}

// What bisect finds in one bracket. The tests compare `verdict` directly with the word stabscan
// prints, so "root" and "pole" must be spelled as stabscan spells them.
struct Reference {
  std::string verdict;
  Real location;
};

// Bisection to 1e-13 in 50 digits; then the value in the middle tells a root
// (|f| tiny) from a pole (|f| huge) beyond any doubt at that width.
template <typename F>
Reference bisect(const F& f, Real a, Real b) {
  // Needs f(a) and f(b) of opposite sign and does not check it; f(b) is not even computed. The
  // sign at `a` is kept and the half whose ends differ is taken, so the search closes in on a pole
  // of odd order just as on a root. A bracket 0.01 wide takes 37 halvings and ends 7.3e-14 wide.
  Real fa = f(a);
  while (b - a > Real("1e-13")) {
    const Real m = (a + b) / 2;
    const Real fm = f(m);
    // A value of exactly 0 counts as not positive. That keeps the comparison two-valued, and the
    // interval goes on shrinking around the zero.
    if ((fm > 0) == (fa > 0)) {
      a = m;
      fa = fm;
    } else {
      b = m;
    }
  }
  const Real m = (a + b) / 2;
  const Real value = abs(f(m));
  // The middle is now within 3.7e-14 of the point sought. A root passes this test unless the slope
  // there is above about 2.7e7, and a simple pole passes the next one unless its residue is below
  // about 3.7e-8. The two bounds lie twelve powers of ten apart, so no value can pass both.
  if (value < Real("1e-6")) return {"root", m};
  if (value > Real("1e6")) return {"pole", m};
  return {"unclear", m};
}

// --- a minimal JSON reader ---------------------------------------------------------

struct Json {
  // nullptr_t comes first so that a default-constructed Json is null; `missing` below and the Json
  // variables the tests declare before parsing depend on this. The vector and the map make the
  // type recursive.
  std::variant<std::nullptr_t, bool, double, std::string, std::vector<Json>, std::map<std::string, Json>> value;
  const Json& operator[](const std::string& key) const {
    // An absent key, or a lookup in something that is not an object, gives this shared null
    // instead of an exception, so chains such as json["source"]["kind"] need no checks between.
    // The reference stays valid because the object is static. isNull() cannot tell an absent key
    // from a null value; has() can.
    static const Json missing;
    const auto* object = std::get_if<std::map<std::string, Json>>(&value);
    if (!object || !object->count(key)) return missing;
    return object->at(key);
  }
  // These three accessors throw std::bad_variant_access when the value has another type. A number
  // where text is expected therefore fails the test instead of being converted.
  const std::vector<Json>& array() const { return std::get<std::vector<Json>>(value); }
  double number() const { return std::get<double>(value); }
  const std::string& text() const { return std::get<std::string>(value); }
  bool isNull() const { return std::holds_alternative<std::nullptr_t>(value); }
  // True for a key that is present with the value null as well, which is how the tests check that
  // a nearPole key is written even when there is no such pole.
  bool has(const std::string& key) const {
    const auto* object = std::get_if<std::map<std::string, Json>>(&value);
    return object && object->count(key);
  }
};

// A recursive descent over one string: value() looks at the next character and calls itself for
// the elements of objects and arrays, string() reads keys and texts, and i_ is the one position
// they all advance. Bad input ends in an exception, so the tests wrap document() in
// ASSERT_NO_THROW. An object serves for one document, since i_ is not reset.
class JsonReader {
 public:
  explicit JsonReader(std::string text) : s_(std::move(text)) {}
  Json document() {
    // Text after the value is an error. As the tests pass the whole standard output, this also
    // proves that --json prints nothing before or after its one document.
    Json j = value();
    skip();
    if (i_ != s_.size()) throw std::runtime_error("text after the JSON value at " + std::to_string(i_));
    return j;
  }

 private:
  // isspace is undefined for negative values other than EOF, and a byte of 128 or more is negative
  // where char is signed, hence the cast.
  void skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // Skips white space, then consumes exactly the character `c`. The end of the text is tested
  // first, so a document cut short gives an error with a position.
  void expect(char c) {
    skip();
    if (i_ >= s_.size() || s_[i_] != c)
      throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(i_));
    ++i_;
  }
  std::string string() {
    expect('"');
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      if (s_[i_] == '\\') {
        // Moves from the backslash to the character after it; ++i_ at the end of this branch then
        // steps past that character.
        const char e = s_[++i_];
        if (e == 'u') {
          out += static_cast<char>(std::stoi(s_.substr(i_ + 1, 4), nullptr, 16));
          i_ += 4;
        } else {
          // n, t and r get their control characters. Other characters stand for themselves, which
          // is what an escaped quote, backslash or slash needs.
          out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        }
        ++i_;
      } else {
        out += s_[i_++];
      }
    }
    expect('"');
    return out;
  }
  Json value() {
    skip();
    if (i_ >= s_.size()) throw std::runtime_error("unexpected end");
    const char c = s_[i_];
    if (c == '{') {
      ++i_;
      std::map<std::string, Json> object;
      skip();
      // The empty object needs its own exit because the loop below asks for a key at once. The
      // comma operator consumes the closing brace before the value is returned. Arrays do the
      // same.
      if (s_[i_] == '}') return ++i_, Json{object};
      // The loop condition consumes the comma with ++i_, whose result cannot be 0 here because the
      // opening brace already moved i_ on. At the end of the text s_[i_] is the terminating null
      // character, so the loop stops and expect('}') reports the error. A comma before the closing
      // brace fails too, since a key must follow it.
      do {
        std::string key = string();
        expect(':');
        object[key] = value();
        skip();
      } while (s_[i_] == ',' && ++i_);
      expect('}');
      return Json{object};
    }
    if (c == '[') {
      ++i_;
      std::vector<Json> array;
      skip();
      if (s_[i_] == ']') return ++i_, Json{array};
      do {
        array.push_back(value());
        skip();
      } while (s_[i_] == ',' && ++i_);
      expect(']');
      return Json{array};
    }
    if (c == '"') return Json{string()};
    // Only the first pair spells out its type, and the other two take it from there. A word is
    // matched by its own length: "nullx" is taken as null, and the x then fails in whichever
    // caller reads on.
    for (const auto& [word, j] : {std::pair{"null", Json{nullptr}}, {"true", Json{true}}, {"false", Json{false}}}) {
      if (s_.compare(i_, std::string(word).size(), word) == 0) {
        i_ += std::string(word).size();
        return j;
      }
    }
    // stod reads as far as the number goes and reports its length in `used`: for "628,\n" that is
    // 3, which leaves i_ on the comma. Where no number starts it throws std::invalid_argument, so
    // a stray character is caught here.
    std::size_t used = 0;
    const double number = std::stod(s_.substr(i_), &used);
    i_ += used;
    return Json{number};
  }

  std::string s_;
  // The next character to be read; it only grows.
  std::size_t i_ = 0;
};

// --- the command line ----------------------------------------------------------------

TEST_F(StabscanTest, WrongCommandLinesExitWithStatusTwoAndNameWhatIsWrong) {
  // Some cases rest on numbers. 1e39 exceeds the largest single-precision value, about 3.4e38. A
  // step of 1e-7 over the default 6.28 would make some 62.8 million samples. At x = 1e6
  // neighbouring single-precision numbers are 0.0625 apart, so adding the default step 0.01 rounds
  // back to x and the scan would stand still. "--from 1" and "--from=2" must count as the same
  // option, and -0 as 0.
  const std::vector<UsageCase> cases{
      {{}, "no function given"},
      {{"--example"}, "--example needs a value"},
      {{"--example", "1", "--from"}, "--from needs a value"},
      {{"--example", "1", "--to", "abc"}, "--to: 'abc' is not a decimal number"},
      {{"--example", "1", "--from", "1.5.2"}, "--from: '1.5.2' is not a decimal number"},
      {{"--example", "1", "--step", "0.01x"}, "--step: '0.01x' is not a decimal number"},
      {{"--example", "1", "--to", "1e39"}, "beyond the range of single precision"},
      {{"--example", "1", "--step", "0"}, "--step must not be 0"},
      {{"--example", "1", "--step", "-0"}, "--step must not be 0"},
      {{"--example", "6"}, "not an example number (1 to 5)"},
      {{"--example", "1", "--function", "X"}, "exclude each other"},
      {{"--example", "1", "--bogus"}, "unknown option '--bogus'"},
      {{"--example", "1", "--from", "1", "--from=2"}, "--from is given twice"},
      {{"--example", "1", "stray"}, "unexpected argument 'stray'"},
      {{"--example", "1", "--refine=yes"}, "--refine takes no value"},
      {{"--example", "1", "--csv"}, "--csv needs a value"},
      {{"--example", "1", "--from", "5", "--to", "1"}, "no samples"},
      {{"--example", "1", "--from", "-1", "--to", "-3"}, "no samples"},
      {{"--example", "1", "--step", "-0.01"}, "no samples"},
      {{"--example", "1", "--step", "1e-7"}, "more than 10000000 samples"},
      {{"--example", "1", "--from", "1e6", "--to", "2e6"}, "too small to move x on from 1e+06"},
      {{"--file", "MISSING.DAT"}, "cannot read MISSING.DAT: file not found"},
  };
  expectRefused(cases);
}

TEST_F(StabscanTest, HelpAndVersionSucceed) {
  const ProgramRun help = stabscan({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--example", "--function", "--file", "--matrix", "--matrix-file", "--from", "--to",
                             "--step", "--refine", "--certify", "--json", "--csv", "--png", "Exit status"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  const ProgramRun version = stabscan({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("stabscan ")) << version.out;
}

TEST_F(StabscanTest, NegativeIntervalsAndStepsBracketAsTheResultsScreenDoes) {
  // x = -3, -2.75, ... ; the sample at -1.5 is 0, so the bracket closes at the
  // first positive sample, index 7, and its label starts at the zero sample.
  const ProgramRun up = stabscan({"--function", "X+1.5", "--from=-3", "--to", "-1", "--step", "0.25"});
  EXPECT_EQ(up.status, 0) << up.err;
  // The output is compared whole, so this also fixes the blanks of the format and shows that
  // without --refine no verdict follows the two ends.
  EXPECT_EQ(up.out, "bracket      7 -1.500 -1.250\n");
  // Downwards: RootLow = Step * (index - 1) + Xmin lies above RootHigh.
  const ProgramRun down = stabscan({"--function", "X+1.5", "--from", "-1", "--to", "-3", "--step", "-0.25"});
  EXPECT_EQ(down.status, 0) << down.err;
  // The samples are 0.5, 0.25, 0 and -0.25 at indices 0 to 3. Index 3 is the first negative one,
  // and its label runs from -0.25 * 2 - 1 = -1.5 to -0.25 * 3 - 1 = -1.75.
  EXPECT_EQ(down.out, "bracket      3 -1.500 -1.750\n");
}

TEST_F(StabscanTest, AFunctionWithoutSignChangeSaysSoAndSucceeds) {
  const ProgramRun run = stabscan({"--function", "X*X+1"});
  EXPECT_EQ(run.status, 0);
  // With no interval given the defaults are in force. The 628 samples have indices 0 to 627, so
  // the last one lies near 6.27.
  EXPECT_EQ(run.out, "no sign change in 628 samples from 0 to 6.28 step 0.01\n");
}

// --- the acceptance case ---------------------------------------------------------------

TEST_F(StabscanTest, ExampleOneGivesTheProgramsBracketsWithVerdictsAndRootsOfAnIndependentEvaluation) {
  const ProgramRun run = stabscan({"--example", "1", "--from", "0", "--to", "6.28", "--step", "0.01", "--refine"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<BracketLine> brackets = bracketLines(run);
  // An ASSERT, because the comparisons in the loop mean nothing once the brackets themselves are
  // wrong. 315 and 450 hold the two poles of F2(2x).
  ASSERT_EQ(indices(brackets), (std::vector<int>{290, 315, 421, 450, 547, 592})) << run.out;
  for (const BracketLine& b : brackets) {
    // The texts are those the results screen prints: x at samples index - 1 and index.
    char low[16], high[16];
    std::snprintf(low, sizeof low, "%6.3f", (b.index - 1) * 0.01);
    std::snprintf(high, sizeof high, "%6.3f", b.index * 0.01);
    EXPECT_EQ(b.lowText, low) << b.index;
    EXPECT_EQ(b.highText, high) << b.index;

    const Reference reference = bisect(example1, Real((b.index - 1) * 0.01), Real(b.index * 0.01));
    EXPECT_EQ(b.verdict, reference.verdict) << "bracket " << b.index;
    const double expected = static_cast<double>(reference.location);
    // The reference is itself off by less than 5e-14, so both tolerances measure stabscan's error.
    // A pole is given more room than a root.
    const double tolerance = reference.verdict == "root" ? 1.5e-12 : 1e-9;
    EXPECT_NEAR(b.location, expected, tolerance) << "bracket " << b.index;
    EXPECT_FALSE(b.nearPole.has_value()) << "bracket " << b.index;
  }
}

TEST_F(StabscanTest, ARootSharingItsSamplingIntervalWithAnEvenPoleIsFlagged) {
  // Example 3 has F1(1.53x)^2 and H1(1.53x) with a double pole at 1.53x =
  // 4.4934... (tan y = y), where the function runs to minus infinity on both
  // sides: no sign change of its own, and a root just before it.
  const ProgramRun run = stabscan({"--example", "3", "--refine"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The pole lies at x = 2.93687, between samples 293 and 294. That makes 294 the one bracket that
  // must carry the flag.
  const Real pole = Real("4.4934094579090641753078809272803") / Real("1.53");
  bool seen = false;
  for (const BracketLine& b : bracketLines(run)) {
    // The double pole does not mislead the bisection in bracket 294: the function is negative on
    // both sides of it, so the only change of sign there is at the root.
    const Reference reference = bisect(example3, Real((b.index - 1) * 0.01), Real(b.index * 0.01));
    EXPECT_EQ(b.verdict, reference.verdict) << "bracket " << b.index;
    if (b.index != 294) continue;
    seen = true;
    EXPECT_NEAR(b.location, static_cast<double>(reference.location), 1.5e-12);
    ASSERT_TRUE(b.nearPole.has_value()) << run.out;
    EXPECT_NEAR(*b.nearPole, static_cast<double>(pole), 1e-9);
  }
  // Without this check the test would pass if bracket 294 were missing, since the loop would then
  // skip the assertions about the pole.
  EXPECT_TRUE(seen) << run.out;
}

struct VerdictCase {
  std::string function;
  std::string verdict;
  double location;
};

TEST_F(StabscanTest, ShrinkingTellsRootsPolesAndJumpsApartWhateverTheMagnitudes) {
  // 1.005 lies halfway between samples 100 and 101, so every case gives the one bracket 101. The
  // size of the samples says little: beside the root of the first case they are about 5e-11,
  // beside that of the second 5e5, and beside the pole 2e-4. The step goes from about -3 to 3
  // without growing. The verdict has to come from how the values behave as the bracket shrinks.
  const std::vector<VerdictCase> cases{
      {"1E-8*(X-1.005)", "root", 1.005},      // tiny values around a root
      {"1E8*(X-1.005)", "root", 1.005},       // huge values around a root
      {"1E-6/(X-1.005)", "pole", 1.005},      // a pole whose samples are below 1E-3
      {"SGN(X-1.005)*(2+X)", "jump", 1.005},  // a step between bounded values
      {"(X-1.005)^3", "root", 1.005},         // a triple root
  };
  for (const VerdictCase& c : cases) {
    const ProgramRun run = stabscan({"--function", c.function, "--refine"});
    ASSERT_EQ(run.status, 0) << c.function << ": " << run.err;
    const auto brackets = bracketLines(run);
    ASSERT_EQ(brackets.size(), 1u) << c.function << ":\n" << run.out;
    EXPECT_EQ(brackets[0].index, 101) << c.function;
    EXPECT_EQ(brackets[0].verdict, c.verdict) << c.function;
    EXPECT_NEAR(brackets[0].location, c.location, c.verdict == "root" ? 1e-11 : 1e-9) << c.function;
  }
}

TEST_F(StabscanTest, DipsTowardsZeroWithoutASignChangeAreListedAsPossibleDoubleRoots) {
  struct MinimumCase {
    std::string function;
    std::string line;  // the start of the minimum line
  };
  // (X-1.003)^2 is 1.69e-4, 9e-6 and 4.9e-5 at samples 99, 100 and 101, so the dip is listed at
  // 100 with its neighbours 0.99 and 1.01 as ends. Lowering it by 1E-6 gives roots at 1.003 -
  // 0.001 and 1.003 + 0.001, still with positive samples on both sides. Raising it by 1E-6 keeps
  // it clear of 0.
  const std::vector<MinimumCase> cases{
      {"(X-1.003)^2", "minimum    100  0.990  1.010  double 1.003"},
      {"(X-1.003)^2-1E-6", "minimum    100  0.990  1.010  pair 1.002 1.004"},
      {"(X-1.003)^2+1E-6", "minimum    100  0.990  1.010  clear 1.003"},
      {"1+(X-1.003)^2", ""},  // a minimum far above 0 is no candidate
  };
  for (const MinimumCase& c : cases) {
    const ProgramRun run = stabscan({"--function", c.function, "--refine"});
    ASSERT_EQ(run.status, 0) << c.function << ": " << run.err;
    std::vector<std::string> minima;
    for (const auto& line : run.outLines())
      if (line.starts_with("minimum")) minima.push_back(line);
    if (c.line.empty()) {
      EXPECT_TRUE(minima.empty()) << c.function << ":\n" << run.out;
      continue;
    }
    ASSERT_EQ(minima.size(), 1u) << c.function << ":\n" << run.out;
    // Only the start is compared, so further digits of the location may follow.
    EXPECT_TRUE(minima[0].starts_with(c.line)) << c.function << ": " << minima[0];
  }
}

// --- the user's function ----------------------------------------------------------------

TEST_F(StabscanTest, ExampleTwoTypedAsAFunctionGivesTheSameBracketsAsTheExample) {
  const ProgramRun example = stabscan({"--example", "2"});
  const ProgramRun typed = stabscan({"--function", "F2(x)*(H2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36"});
  ASSERT_EQ(example.status, 0) << example.err;
  ASSERT_EQ(typed.status, 0) << typed.err;
  // Fixes the brackets themselves, so that the comparison of the two outputs below cannot succeed
  // on two outputs that are equally wrong or empty.
  EXPECT_EQ(indices(bracketLines(example)), (std::vector<int>{231, 461}));
  EXPECT_EQ(typed.out, example.out);
}

TEST_F(StabscanTest, AFunctionFileGivesItsFirstLineUpToItsLineEnd) {
  // The rest of the file (here Cyrillic in CP866) is never read.
  writeBytes(work_ / "scan2.dat", "F2(x)*(H2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36\r\n\x8f\xe0\xae\xa1\xa0\r\n");
  // The file was written as scan2.dat and is asked for as SCAN2.DAT, so this also checks that the
  // name is found without regard to case.
  const ProgramRun file = stabscan({"--file", "SCAN2.DAT"});
  const ProgramRun example = stabscan({"--example", "2"});
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, example.out);

  writeBytes(work_ / "empty.dat", "");
  const ProgramRun empty = stabscan({"--file", "empty.dat"});
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.err.find("empty"), std::string::npos) << empty.err;

  // With LF line ends the first line ends at the LF, as the program reads it.
  writeBytes(work_ / "unix.dat", "F2(x)*(H2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36\nX+\n");
  const ProgramRun unix = stabscan({"--file", "unix.dat"});
  EXPECT_EQ(unix.status, 0) << unix.err;
  EXPECT_EQ(unix.out, example.out);
}

// The first line of a function file taken by the shell keeps its CR:
// `--function "$(head -1 F.DAT)"`.
TEST_F(StabscanTest, AFunctionEndingInTheCarriageReturnOfAFileLineIsTheFunctionWithoutIt) {
  const std::string function = "F2(x)*(H2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36";
  const ProgramRun example = stabscan({"--example", "2"});
  // One CR, a CR with LF and two CRs: everything of this kind at the end has to go, not just a
  // single character.
  for (const std::string end : {"\r", "\r\n", "\r\r"}) {
    const ProgramRun typed = stabscan({"--function", function + end});
    EXPECT_EQ(typed.status, 0) << typed.err;
    EXPECT_EQ(typed.out, example.out);
  }
  const ProgramRun json = stabscan({"--function", function + "\r", "--json"});
  // The function reported in the JSON must be the one without the CR. The raw text is searched, so
  // an escaped CR before the closing quote would show up as a mismatch.
  EXPECT_NE(json.out.find("\"text\": \"" + function + "\""), std::string::npos) << json.out;
  // The certified scan is checked separately, since it must accept the trailing CR too and not
  // only the sampled scan.
  const ProgramRun certified =
      stabscan({"--function", "(x-2.001)*(x-2.004)\r", "--from", "1", "--to", "3", "--certify"});
  EXPECT_EQ(certified.status, 0) << certified.err;
  // A CR inside the text is still an error.
  EXPECT_EQ(stabscan({"--function", "F1(x)\r+1"}).status, 2);
}

// A function file that is a FIFO or a device is refused at once; of one of
// gigabytes only the first line is read.
TEST_F(StabscanTest, AFunctionFileIsReadOnlyAsFarAsItsFirstLineAndOnlyWhenItIsAFile) {
  // Nothing writes into this FIFO, so a plain blocking open for reading would wait without end. A
  // refusal has to come without waiting for a writer.
  ASSERT_EQ(::mkfifo((work_ / "PIPE.DAT").c_str(), 0644), 0);
  const stabcrit::testing::TempDirectory devices("stabscan-devices");
  // The node lives in a directory of its own and is reached through a link in work_, so what
  // stabscan is given is a link whose target is a device. Following it and reading on would find
  // zero bytes without a line end.
  fs::create_symlink(stabcrit::testing::ownCharacterDevice(devices.path(), "/dev/zero"), work_ / "ZERO.DAT");
  for (const char* name : {"PIPE.DAT", "ZERO.DAT"}) {
    const ProgramRun refused = stabscan({"--file", name});
    EXPECT_EQ(refused.status, 2) << name << ": " << refused.err;
    EXPECT_NE(refused.err.find(std::string("cannot read ") + name +
                               ": access denied: not a regular file (a FIFO, a device or a socket)"),
              std::string::npos)
        << refused.err;
  }
  writeBytes(work_ / "BIG.DAT", "F2(x)*(H2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36\r\n");
  // truncate lengthens the file here: the 8 GiB after the first line read as zeros and normally
  // take no disk space. The constant is 8LL because 8 << 30 does not fit in an int.
  ASSERT_EQ(::truncate((work_ / "BIG.DAT").c_str(), 8LL << 30), 0);
  const ProgramRun big = stabscan({"--file", "BIG.DAT"});
  EXPECT_EQ(big.status, 0) << big.err;
  EXPECT_EQ(big.out, stabscan({"--example", "2"}).out);
}

TEST_F(StabscanTest, TheSamplesOfAFunctionAreThoseKestrolWritesToData) {
  // The DEF FNU line further down is this same function written by hand, with fna for F1, fny for
  // H1 and fnz for H2. Change one only together with the other. The odd limits beside it are 6.28
  // and 0.01 as single precision holds them.
  const std::string function = "(F1(x)+1)*(0.111+0.444*H2(0.633*x)+0.111*H1(x))-0.111 * (F1(x)^2)";
  const ProgramRun run = stabscan({"--function", function, "--csv", "s.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The work program the program writes for this function and the default
  // interval: 0 to 6.28 in steps of 0.01.
  writeBytes(work_ / "work.bas",
             "1 Xmin= 0\r\n2 Xmax= 6.28000020980835\r\n3 stp= 9.999999776482582E-003\r\n"
             "11 def fnu(x)=(fna(X)+1)*(0.111+0.444*fnz(0.633*X)+0.111*fny(X))-0.111 * (fna(X)^2)\r\n" +
                 fileBytes(fs::path(STABCRIT_SOURCE_DATA_DIR) / "bucl2.bas"));
  // The program text was put together from the three parameters, the DEF line and bucl2.bas.
  // Running it in work_ leaves its samples there as a file the test can read.
  const ProgramRun kestrol = runIn(work_, Kestrol, {"work.bas"});
  ASSERT_EQ(kestrol.status, 0) << kestrol.err;
  // The file may be named in upper or lower case; the lower-case name is used when DATA yields no
  // bytes.
  const std::string written = fileBytes(work_ / "DATA").empty() ? fileBytes(work_ / "data") : fileBytes(work_ / "DATA");
  ASSERT_TRUE(written.ends_with('\x1a')) << "CLOSE ends data. with character 26";
  // The closing character 26 is dropped so that it is not read as one more value after the last
  // number.
  std::istringstream data(written.substr(0, written.size() - 1));
  std::istringstream csv(fileBytes(work_ / "s.csv"));
  std::string header, row;
  std::getline(csv, header);
  int rows = 0;
  // The two files are walked together, one value against one row. f is what follows the last comma
  // of the row. Both texts are converted to float before they are compared, so the digits may be
  // written differently but the single-precision values must be equal.
  for (std::string value; data >> value; ++rows) {
    ASSERT_TRUE(std::getline(csv, row)) << "the CSV ends at row " << rows;
    const std::string f = row.substr(row.rfind(',') + 1);
    EXPECT_EQ(std::strtof(f.c_str(), nullptr), std::strtof(value.c_str(), nullptr)) << "sample " << rows;
  }
  EXPECT_EQ(rows, 628);
  // The loop ends with the data file, so extra CSV rows would pass unnoticed without this check.
  EXPECT_FALSE(std::getline(csv, row)) << "the CSV has more rows than data.";
}

// The column counts from 1 in the text as typed, even where the program rewrites that text before
// it parses it.
struct ExpressionCase {
  std::string text;
  int column;
};

TEST_F(StabscanTest, AWrongExpressionIsShownWithItsColumnInTheTypedText) {
  // An error at the end of the text is placed one past the last character: "2*F" has 3 characters
  // and reports column 4, "F1(X)*(F2(X)+1" has 14 and reports 15.
  const std::vector<ExpressionCase> cases{
      {"F1(X)**2", 7},         // the second '*'
      {"2*F", 4},              // "2*": the F is dropped, the text ends after the '*'
      {"U2(X)+FIX(X)", 10},    // FIX becomes X(X); the '(' after X is wrong
      {"F1(X)*(F2(X)+1", 15},  // a parenthesis left open
      {"h1(x):print 1", 6},    // a colon would end the DEF statement
  };
  for (const ExpressionCase& c : cases) {
    const ProgramRun run = stabscan({"--function", c.text});
    EXPECT_EQ(run.status, 2) << c.text;
    EXPECT_EQ(run.out, "") << c.text;
    EXPECT_NE(run.err.find("(column " + std::to_string(c.column) + ")"), std::string::npos) << c.text << "\n"
                                                                                            << run.err;
    // The typed text, and a caret under the column.
    const std::string caret = "\n  " + std::string(static_cast<std::size_t>(c.column - 1), ' ') + "^\n";
    // The message indents the text by two blanks and the caret line by the same two, so column 7
    // puts the caret after 2 + 6 blanks.
    EXPECT_NE(run.err.find("\n  " + c.text + caret), std::string::npos) << c.text << "\n" << run.err;
  }
}

// A function file's line, a matrix file's, a name the shell expanded or an
// argument may hold control characters: every message shows them escaped,
// and a caret still stands under its column.
TEST_F(StabscanTest, ControlCharactersFromOutsideAreShownEscapedInEveryMessage) {
  writeBytes(work_ / "A.DAT", "F1(x)\x1b]0;PWNED\x07\x1b[2J+1\r\n");
  writeBytes(work_ / "rows.txt", "F2(x), F4(x)/6\nF4(x)/6, H2(x)\x1b[2J\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;
  };
  // The carets belong to the raw columns. In A.DAT the first ESC is character 6, so the caret
  // follows 2 + 5 blanks and stands under the backslash that begins its escape. In the matrix text
  // the ESC is character 19, which makes 2 + 18 blanks.
  const Case cases[] = {
      {{"--file", "A.DAT"}, "\n  F1(x)\\x1b]0;PWNED\\x07\\x1b[2J+1\n       ^\n"},
      {{"--file", "\x1b]0;T\x07.DAT"}, "cannot read \\x1b]0;T\\x07.DAT: file not found"},
      {{"--file", "\x9bJ.DAT"}, "cannot read \\x9bJ.DAT"},  // a lone C1 byte, no UTF-8
      {{"--matrix", "F1(x), 1; 2, F2(x)\x1b[2J"}, "\n  F1(x), 1; 2, F2(x)\\x1b[2J\n                    ^\n"},
      {{"--matrix-file", "rows.txt"}, "\n  F4(x)/6, H2(x)\\x1b[2J\n                ^\n"},
      {{"--matrix-file", "\x1b[2J.txt"}, "cannot read \\x1b[2J.txt"},
      // A C1 character has no CP866 form: the program's translation makes it '?'.
      {{"--function", "F1(x)\xc2\x9bJ"}, "\n  F1(x)?J\n"},
      {{"--example", "1", "--from", "\x1b[2J"}, "--from: '\\x1b[2J' is not a decimal number"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = stabscan(c.arguments);
    // The last argument is the one with the control characters in most cases and at least names
    // the file in the others, so it identifies the case in a failure.
    const std::string& what = c.arguments[c.arguments.size() - 1];
    EXPECT_EQ(run.status, 2) << what << "\n" << run.err;
    // npos means that no raw control character was found. The search covers all of stderr, so an
    // unescaped copy elsewhere in the message fails too, even when the expected text is present.
    EXPECT_EQ(stabcrit::testing::rawControlIn(run.err), std::string::npos) << what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << what << "\n" << run.err;
  }
}

// The JSON output escapes every control character of a name from outside, DEL
// and the C1 range too, and stays valid UTF-8 where the name is not.
TEST_F(StabscanTest, TheJsonShowsANameFromOutsideEscapedAndAsValidUtf8) {
  // Three kinds of byte: 7f is DEL, c2 9b is the UTF-8 form of the C1 character U+009B, and ff can
  // occur in no UTF-8 text. The first two must come out as escapes of their own and the last as
  // the replacement character U+FFFD.
  const std::string name = "A\x7f\xc2\x9b\xff.txt";
  writeBytes(work_ / name, "F2(x)\n");
  const ProgramRun run = stabscan({"--matrix-file", name, "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(stabcrit::testing::rawControlIn(run.out), std::string::npos) << run.out;
  // Checked in the raw output because JsonReader would undo the very escapes this test is about.
  EXPECT_NE(run.out.find("\"A\\u007f\\u009b\\ufffd.txt\""), std::string::npos) << run.out;
}

TEST_F(StabscanTest, AFunctionTheWorkProgramCannotComputeStopsWithStatusTwo) {
  const ProgramRun run = stabscan({"--function", "sqr(X-1)", "--csv", "never.csv"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("stops at x = 0: Illegal function call"), std::string::npos) << run.err;
  // The scan stops at its first sample, where sqr gets -1. A failed run must leave no CSV behind,
  // not even one with only the header.
  EXPECT_FALSE(fs::exists(work_ / "never.csv"));
}

TEST_F(StabscanTest, ADivisionByZeroGoesOnWithMachineInfinityAsInTheWorkProgram) {
  const ProgramRun run =
      stabscan({"--function", "1/X", "--from", "0", "--to", "0.02", "--step", "0.01", "--csv", "samples.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream csv(fileBytes(work_ / "samples.csv"));
  std::string header, first, second;
  std::getline(csv, header);
  std::getline(csv, first);
  std::getline(csv, second);
  // GW-BASIC's largest single-precision number at the pole, then 1/0.01.
  EXPECT_EQ(std::strtof(first.substr(first.rfind(',') + 1).c_str(), nullptr), 0x1.fffffep126f) << first;
  // 0.01 in single precision is slightly below 0.01, so the quotient is about 100.000002.
  // Single-precision numbers near 100 are 7.6e-6 apart, and the nearest one is exactly 100.
  EXPECT_EQ(std::strtof(second.substr(second.rfind(',') + 1).c_str(), nullptr), 100.0f) << second;
}

// --- CSV, JSON, PNG -------------------------------------------------------------------------

TEST_F(StabscanTest, TheCsvHoldsEverySampleAtTheSinglePrecisionX) {
  const ProgramRun run = stabscan({"--example", "1", "--csv", "samples.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream csv(fileBytes(work_ / "samples.csv"));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "index,x,f");
  // x is summed in float just as the scan does it. index * 0.01f would round differently from the
  // running sum, and the exact comparison in the loop would fail.
  float x = 0;
  int index = 0;
  float previous = 0;
  std::vector<int> changes;
  for (; std::getline(csv, line); ++index, x += 0.01f) {
    // The first and the last comma. They must differ for a row to have its three fields, and x is
    // what stands between them.
    const std::size_t a = line.find(','), b = line.rfind(',');
    ASSERT_NE(a, b) << line;
    EXPECT_EQ(std::stoi(line.substr(0, a)), index) << line;
    EXPECT_EQ(std::strtof(line.substr(a + 1, b - a - 1).c_str(), nullptr), x) << line;
    const float f = std::strtof(line.substr(b + 1).c_str(), nullptr);
    // Finds the brackets again from the CSV alone, with 0 counted as not negative. The list below
    // is the one --refine gives for the same example, so the file and the listing must rest on the
    // same samples.
    if (index > 0 && (f < 0) != (previous < 0)) changes.push_back(index);
    previous = f;
  }
  EXPECT_EQ(index, 628);
  EXPECT_EQ(changes, (std::vector<int>{290, 315, 421, 450, 547, 592}));
}

TEST_F(StabscanTest, TheJsonHoldsTheParametersBracketsVerdictsAndFlags) {
  const ProgramRun run =
      stabscan({"--example", "3", "--from", "0", "--to", "6.28", "--step", "0.01", "--refine", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  Json json;
  ASSERT_NO_THROW(json = JsonReader(run.out).document()) << run.out;
  EXPECT_EQ(json["source"]["kind"].text(), "example");
  EXPECT_EQ(json["source"]["example"].number(), 3);
  EXPECT_EQ(json["from"].number(), 0);
  // Equal to the double 6.28, so the JSON holds the limits and the step as typed. The
  // single-precision values used for sampling, such as 6.28000020980835, would fail here.
  EXPECT_EQ(json["to"].number(), 6.28);
  EXPECT_EQ(json["step"].number(), 0.01);
  EXPECT_EQ(json["samples"].number(), 628);
  const auto& brackets = json["brackets"].array();
  // Six roots and the one simple pole change the sign. The two double poles do not and so give no
  // bracket of their own.
  ASSERT_EQ(brackets.size(), 7u);
  for (const Json& b : brackets) {
    // has() and not isNull(): every key must be written for every bracket, including nearPole,
    // whose value is null where there is none.
    for (const char* key :
         {"index", "low", "high", "lowText", "highText", "xBefore", "xAt", "verdict", "location", "nearPole"})
      EXPECT_TRUE(b.has(key)) << key;
  }
  EXPECT_EQ(brackets[2]["index"].number(), 294);
  EXPECT_EQ(brackets[2]["lowText"].text(), " 2.930");
  EXPECT_EQ(brackets[2]["verdict"].text(), "root");
  EXPECT_NEAR(brackets[2]["nearPole"].number(), 2.9368689267379, 1e-9);
  EXPECT_EQ(brackets[3]["verdict"].text(), "pole");
  EXPECT_TRUE(brackets[3]["nearPole"].isNull());
  // minima is an array even when nothing is in it; array() would throw if the key were left out.
  EXPECT_TRUE(json["minima"].array().empty());

  const ProgramRun typed = stabscan({"--function", "(X-1.003)^2", "--json", "--refine"});
  ASSERT_EQ(typed.status, 0) << typed.err;
  Json function;
  ASSERT_NO_THROW(function = JsonReader(typed.out).document()) << typed.out;
  EXPECT_EQ(function["source"]["kind"].text(), "function");
  EXPECT_EQ(function["source"]["text"].text(), "(X-1.003)^2");
  // The double root touches 0 between two samples without a change of sign, so it may appear among
  // the minima only.
  EXPECT_TRUE(function["brackets"].array().empty());
  ASSERT_EQ(function["minima"].array().size(), 1u);
  EXPECT_EQ(function["minima"].array()[0]["index"].number(), 100);
  EXPECT_EQ(function["minima"].array()[0]["verdict"].text(), "double");
}

TEST_F(StabscanTest, ThePngIsTheResultsScreenStretchedTo640By480) {
  const ProgramRun run =
      stabscan({"--function", "F1(x)*(F2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36", "--png", "screen.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  stabcrit::platform::RgbImage image;
  ASSERT_TRUE(stabcrit::platform::readPng((work_ / "screen.png").string(), image));
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  // The pixels lie row by row from the top, three bytes each. The coordinates are widened to
  // size_t before they are multiplied.
  auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3;
    return stabcrit::platform::Rgb{image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
  };
  // Screen row y starts at output row y / 5 * 12 + {0, 2, 4, 7, 9}[y % 5].
  auto row = [](int y) { return y / 5 * 12 + std::array<int, 5>{0, 2, 4, 7, 9}[static_cast<std::size_t>(y % 5)]; };
  // Five screen rows become twelve output rows, so 200 become 480, and a single screen row is two
  // or three output rows high. Rows 25 and 100 are multiples of 5 and two high: they start at 60
  // and 240, and the rows two further down already belong to the next screen row.
  const auto blue = stabcrit::platform::standardColour(1);
  const auto darkGrey = stabcrit::platform::standardColour(8);
  const auto black = stabcrit::platform::standardColour(0);
  // The horizontal axis at screen row 100 fills two output rows; its right end
  // lies beyond the last bar.
  for (int x = 630; x <= 635; ++x) {
    EXPECT_EQ(at(x, row(100)), blue) << x;
    EXPECT_EQ(at(x, row(100) + 1), blue) << x;
    EXPECT_EQ(at(x, row(100) + 2), black) << x;
  }
  // The frame's top edge at screen row 25 (two output rows) and its corner.
  EXPECT_EQ(at(320, row(25)), darkGrey);
  EXPECT_EQ(at(320, row(25) + 1), darkGrey);
  EXPECT_EQ(at(320, row(25) + 2), black);
  EXPECT_EQ(at(1, row(199)), darkGrey);
  // The function text in blue on text row 2 (screen rows 8..15); the first
  // label in red on text rows 18 and 19.
  bool blueText = false, redLabel = false;
  // Letter shapes are not checked, only that the colour occurs somewhere in the band. Screen rows
  // 8 to 15 are output rows 19 to 37; for the label, rows 136 to 151 are 326 to 363.
  for (int y = row(8); y < row(16); ++y)
    for (int x = 0; x < 640; ++x) blueText = blueText || at(x, y) == blue;
  for (int y = row(136); y < row(152); ++y)
    for (int x = 0; x < 640; ++x) redLabel = redLabel || at(x, y) == stabcrit::platform::standardColour(4);
  EXPECT_TRUE(blueText);
  EXPECT_TRUE(redLabel);
}

// --- where the output files go ---------------------------------------------------

bool isCharacterDevice(const fs::path& path, dev_t device) {
  // lstat does not follow links, so a link put in the place of the device fails the type test. The
  // device number must match as well, because another device under the same name would also count
  // as a replacement.
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == device;
}

// Everything written into a FIFO while `write` runs. The test holds the FIFO
// open for writing meanwhile, so the reader's open does not wait and its read
// ends, once `write` is done, even when nothing else ever wrote (or the FIFO
// was replaced under its name).
std::string readFifoWhile(const fs::path& fifo, const std::function<void()>& write) {
  // O_RDWR makes this process a reader and a writer at once. On Linux such an open of a FIFO does
  // not wait for a partner, and stabscan finds a reader even before the thread below has opened
  // its end.
  const int held = ::open(fifo.c_str(), O_RDWR);
  // The returned text is not the start of a CSV or a PNG, and `write` is not called, so the
  // caller's checks fail with this as the reason.
  if (held < 0) return "cannot open the FIFO";
  std::string bytes;
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    if (fd < 0) return;
    char buffer[4096];
    // read returns 0 only when no writer has the FIFO open any more, and that ends the loop. The
    // thread alone touches `bytes` until it has been joined.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
  });
  // The order of these steps matters. `held` must stay open while stabscan runs and be closed
  // before the join: as long as it is open for writing, read in the thread does not see the end
  // and the join would wait without end.
  write();
  ::close(held);
  reader.join();
  return bytes;
}

const std::string PngSignature = "\x89PNG\r\n\x1a\n";

struct OutputOption {
  const char* option;
  std::string begins;  // what the output starts with
};
// Must come after PngSignature, since namespace-scope objects of one source file are initialised
// in the order of their definition and this array copies that string.
const OutputOption OutputOptions[] = {{"--csv", "index,x,f\n"}, {"--png", PngSignature}};

TEST_F(StabscanTest, AFifoIsWrittenStraightIntoForItsReaderAndStaysAFifo) {
  for (const OutputOption& o : OutputOptions) {
    const fs::path fifo = work_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ProgramRun run;
    const std::string bytes = readFifoWhile(fifo, [&] { run = stabscan({"--example", "1", o.option, fifo.string()}); });
    EXPECT_EQ(run.status, 0) << o.option << ": " << run.err;
    EXPECT_TRUE(bytes.starts_with(o.begins)) << o.option << ": the reader got " << bytes.size() << " bytes";
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo))) << o.option << ": the FIFO was replaced";
    // The FIFO itself is the one entry allowed, so a temporary file left by the run makes the
    // count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), 1)
        << o.option << ": a file was left beside it";
    // The second option makes a FIFO of the same name, and mkfifo fails on a name that exists.
    fs::remove(fifo);
  }
}

TEST_F(StabscanTest, ADeviceNamedByItsOwnPathUnderDevIsWrittenIntoAndNotReplaced) {
  stabcrit::testing::OwnTerminal terminal;
  if (!terminal.usable()) GTEST_SKIP() << "no pseudo-terminal to write into";
  for (const OutputOption& o : OutputOptions) {
    const ProgramRun run = stabscan({"--example", "1", o.option, terminal.path()});
    EXPECT_EQ(run.status, 0) << o.option << ": " << run.err;
    EXPECT_TRUE(terminal.take().starts_with(o.begins)) << o.option;
    EXPECT_TRUE(isCharacterDevice(terminal.path(), terminal.device())) << o.option << ": the device was replaced";
  }
}

// A device that takes no byte, as /dev/full, made in a directory of the test's
// own: a fault that replaced stabscan's standard output by a rename would
// replace this node, never the system's.
fs::path fullDevice(const stabcrit::testing::TempDirectory& devices) {
  return stabcrit::testing::ownCharacterDevice(devices.path(), "/dev/full");
}

// What cannot be written into (here stabscan's own standard output, a full
// device opened by the test) fails the run with the reason.
TEST_F(StabscanTest, AnOutputThatCannotBeWrittenIntoFailsTheRunWithTheReason) {
  const stabcrit::testing::TempDirectory devices("stabscan-devices");
  for (const OutputOption& o : OutputOptions) {
    // /proc/self is resolved in the process that opens it, so the path means stabscan's own
    // standard output, which this call has connected to the full device.
    const ProgramRun run = stabscan({"--example", "1", o.option, "/proc/self/fd/1"}, fullDevice(devices));
    // Status 1 stands for an output that could not be written. Command lines and functions that
    // are refused give 2, and a certified scan that leaves something undecided gives 3.
    EXPECT_EQ(run.status, 1) << o.option;
    EXPECT_NE(run.err.find(std::string(o.option) + ": cannot write /proc/self/fd/1: No space left"), std::string::npos)
        << o.option << ": " << run.err;
  }
}

// A FIFO with no reader, a device through a link or a device node outside
// /dev are refused: tests/reliability/hostile_stabscan_test.cpp.

TEST_F(StabscanTest, AStandardOutputThatCannotBeWrittenFailsTheRunWithAMessage) {
  const stabcrit::testing::TempDirectory devices("stabscan-devices");
  // Listing, JSON, certified scan, help and version each have to notice the failure. A full device
  // accepts the open and refuses the write, and with buffered output that shows only at the flush,
  // so a run that did not test its stream at the end would exit with 0.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--example", "1"},
                                                    {"--example", "1", "--json"},
                                                    {"--example", "1", "--certify"},
                                                    {"--example", "1", "--to", "100", "--certify"},
                                                    {"--help"},
                                                    {"--version"}}) {
    const ProgramRun run = stabscan(arguments, fullDevice(devices));
    EXPECT_EQ(run.status, 1) << arguments.back();
    EXPECT_NE(run.err.find("cannot write the standard output: No space left on device"), std::string::npos)
        << arguments.back() << ": " << run.err;
  }
}

TEST_F(StabscanTest, OutputToTheOwnStandardOutputFollowsTheListing) {
  for (const OutputOption& o : OutputOptions) {
    const ProgramRun run = stabscan({"--example", "1", o.option, "/proc/self/fd/1"});
    EXPECT_EQ(run.status, 0) << o.option << ": " << run.err;
    // The listing and the file reach the same descriptor by different ways. The listing must have
    // been flushed before the file is written, or it would come out after it or in the middle of
    // it.
    EXPECT_TRUE(run.out.starts_with("bracket    290  2.890  2.900\n")) << o.option;
    const std::size_t listingEnd = run.out.find("bracket    592  5.910  5.920\n");
    ASSERT_NE(listingEnd, std::string::npos) << o.option;
    // A bracket line without a verdict has 28 characters and its LF makes 29, so this is the first
    // byte after the listing. Nothing may stand between the two.
    EXPECT_EQ(run.out.substr(listingEnd + 29, o.begins.size()), o.begins) << o.option;
  }
}

TEST_F(StabscanTest, ARegularFileIsReplacedByARename) {
  for (const OutputOption& o : OutputOptions) {
    writeBytes(work_ / "out", "old contents\n");
    const fs::path hardLink = work_ / "other-name";
    // The second name shares its data with "out". Writing in place would change what both names
    // show, while a rename puts a new file under "out" and leaves the old data under the other
    // name.
    fs::create_hard_link(work_ / "out", hardLink);
    const ProgramRun run = stabscan({"--example", "1", o.option, "out"});
    EXPECT_EQ(run.status, 0) << o.option << ": " << run.err;
    EXPECT_TRUE(fileBytes(work_ / "out").starts_with(o.begins)) << o.option;
    EXPECT_EQ(fileBytes(hardLink), "old contents\n") << o.option << ": written in place, not replaced";
    const ProgramRun failed = stabscan({"--example", "1", o.option, "missing-directory/out"});
    EXPECT_EQ(failed.status, 1) << o.option << ": a name in a missing directory";
    EXPECT_NE(failed.err.find(std::string(o.option) + ": "), std::string::npos) << failed.err;
    // Both names must go before the next pass, because create_hard_link throws when the new name
    // already exists.
    fs::remove(work_ / "out");
    fs::remove(hardLink);
  }
}

// A name in the directory that is a link (to a file elsewhere, or to none) is
// replaced as a name: the report lands under it and what it pointed to is
// never written or created.
TEST_F(StabscanTest, ALinkIsReplacedItselfAndWhatItPointsToIsLeftAlone) {
  const stabcrit::testing::TempDirectory outside("stabscan-outside");
  for (const OutputOption& o : OutputOptions) {
    writeBytes(outside.path() / "target", "precious\n");
    fs::create_symlink(outside.path() / "target", work_ / "out");
    // The target of this link does not exist. Opening the link for writing would create it, so the
    // check for "created" below shows whether the link was followed.
    fs::create_symlink(outside.path() / "created", work_ / "dangling");
    for (const char* name : {"out", "dangling"}) {
      const ProgramRun run = stabscan({"--example", "1", o.option, name});
      EXPECT_EQ(run.status, 0) << o.option << " " << name << ": " << run.err;
      EXPECT_FALSE(fs::is_symlink(work_ / name)) << o.option << " " << name;
      EXPECT_TRUE(fileBytes(work_ / name).starts_with(o.begins)) << o.option << " " << name;
    }
    EXPECT_EQ(fileBytes(outside.path() / "target"), "precious\n") << o.option;
    EXPECT_FALSE(fs::exists(outside.path() / "created")) << o.option;
    fs::remove(work_ / "out");
    fs::remove(work_ / "dangling");
  }
}

}  // namespace

namespace {

// --- the certified scan -----------------------------------------------------------------

// The two numbers after the first word of a block line.
std::pair<double, double> blockEnds(const std::string& line) {
  // Starts after the first blank, so "pole 2.5 2.6 order 2" gives 2.5 and 2.6. When no number
  // follows the first word, as in "critical not proved: ...", both ends are 0.
  std::istringstream words(line.substr(line.find(' ') + 1));
  double lo = 0, hi = 0;
  words >> lo >> hi;
  return {lo, hi};
}

// The ends belong to the block, so a value that coincides with a printed end still counts as
// enclosed.
bool blockHolds(const std::string& line, double x) {
  const auto [lo, hi] = blockEnds(line);
  return lo <= x && x <= hi;
}

// The blank after the word keeps "root" from matching a longer word that begins the same way. The
// lines keep their printed order, on which the tests rely when they take the first root.
std::vector<std::string> linesStarting(const ProgramRun& run, const std::string& word) {
  std::vector<std::string> lines;
  for (const std::string& line : run.outLines())
    if (line.starts_with(word + " ")) lines.push_back(line);
  return lines;
}

TEST_F(StabscanTest, CertifyingExampleThreeListsItsSixRootsThreePolesAndTheCriticalParameter) {
  const ProgramRun run = stabscan({"--example", "3", "--from", "0", "--to", "6.28", "--certify"});
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  const auto roots = linesStarting(run, "root");
  const auto poles = linesStarting(run, "pole");
  ASSERT_EQ(roots.size(), 6u) << run.out;
  ASSERT_EQ(poles.size(), 3u) << run.out;
  // The poles as data/example_reference.txt of tests/certify has them.
  EXPECT_TRUE(blockHolds(poles[0], 2.9368689267379504) && poles[0].ends_with("order 2 no-sign-change")) << poles[0];
  // This one is the simple pole of H1(x), where tan x = x. Its neighbours are 4.4934 / 1.53 and
  // 7.7253 / 1.53, where F1(1.53x) has poles and enters squared; hence their order 2 without a
  // change of sign.
  EXPECT_TRUE(blockHolds(poles[1], 4.4934094579090642) && poles[1].ends_with("order 1 sign-change")) << poles[1];
  EXPECT_TRUE(blockHolds(poles[2], 5.0491842071488282) && poles[2].ends_with("order 2 no-sign-change")) << poles[2];
  for (const std::string& line : roots) {
    const auto [lo, hi] = blockEnds(line);
    // The permitted width grows with x above 1: a root near 5 may be enclosed to 5e-12, one near
    // 0.5 to 1e-12.
    EXPECT_LE(hi - lo, 1e-12 * std::max(1.0, lo)) << line;
  }
  const auto critical = linesStarting(run, "critical");
  ASSERT_EQ(critical.size(), 1u) << run.out;
  EXPECT_TRUE(blockHolds(critical[0], 1.1533669264542351)) << critical[0];
  // The critical parameter is the first root, and also one number with its error bound.
  const std::string ends = roots[0].substr(5);
  ASSERT_TRUE(critical[0].starts_with("critical " + ends + "  x = ")) << critical[0];
  // Skips "critical " (9 characters), the two ends, and "  x = " (6 characters), which leaves the
  // value, the plus-minus sign and the error.
  std::istringstream value(critical[0].substr(9 + ends.size() + 6));
  double x = 0, error = 0;
  std::string plusMinus;
  value >> x >> plusMinus >> error;
  EXPECT_EQ(plusMinus, "±");
  const long double root = 1.153366926454235138405276L;  // data/example_reference.txt of tests/certify
  // Done in long double because the error is below 1e-14 while doubles near 1.15 are 2.2e-16
  // apart. Rounding x - error and x + error to double could shift an end enough to matter.
  EXPECT_TRUE(x - static_cast<long double>(error) <= root && root <= x + static_cast<long double>(error) &&
              error < 1e-14)
      << critical[0];
  EXPECT_EQ(run.outLines().front(), "interval 0 6.28");
}

TEST_F(StabscanTest, CertifyingTheClosePairGivesTwoRootsWhereSamplingSeesNoBracket) {
  // 2.001 and 2.004 both lie between the samples at 2.00 and 2.01. The function is 4e-6 at the one
  // and 5.4e-5 at the other, so no sample is negative.
  const ProgramRun sampled = stabscan({"--function", "(x-2.001)*(x-2.004)", "--from", "1", "--to", "3"});
  EXPECT_TRUE(linesStarting(sampled, "bracket").empty()) << sampled.out;
  const ProgramRun run = stabscan({"--function", "(x-2.001)*(x-2.004)", "--from", "1", "--to", "3", "--certify"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto roots = linesStarting(run, "root");
  ASSERT_EQ(roots.size(), 2u) << run.out;
  EXPECT_TRUE(roots[0].starts_with("root 2.00") && roots[1].starts_with("root 2.00")) << run.out;
}

TEST_F(StabscanTest, ADoubleRootIsAnUnresolvedBlockAndItsOwnExitStatus) {
  const ProgramRun run = stabscan({"--function", "(x-2)^2", "--certify"});
  // Status 3 says that the scan ran but left something undecided. The listing is still printed,
  // unlike with status 2.
  EXPECT_EQ(run.status, 3) << run.err;
  const auto unresolved = linesStarting(run, "unresolved");
  ASSERT_EQ(unresolved.size(), 1u) << run.out;
  EXPECT_TRUE(blockHolds(unresolved[0], 2.0)) << unresolved[0];
  EXPECT_TRUE(linesStarting(run, "root").empty());
  ASSERT_EQ(linesStarting(run, "critical").size(), 1u);
  EXPECT_TRUE(linesStarting(run, "critical")[0].starts_with("critical not proved: ")) << run.out;
}

TEST_F(StabscanTest, TheMatrixOfExampleTwoGivesExampleTwo) {
  // The determinant is F2(x) * (H2(x)/18 + H1(...)/54) - (F4(x)/6)^2, which is the function of
  // example 2 with its F4(x)^2/36.
  const std::string matrix = "F2(x), F4(x)/6; F4(x)/6, H2(x)/18+H1(sqr(1/2.5)*x)/54";
  const ProgramRun certified = stabscan({"--matrix", matrix, "--certify"});
  const ProgramRun example = stabscan({"--example", "2", "--certify"});
  ASSERT_EQ(certified.status, 0) << certified.err;
  const auto matrixRoots = linesStarting(certified, "root"), exampleRoots = linesStarting(example, "root");
  ASSERT_EQ(matrixRoots.size(), 2u) << certified.out;
  ASSERT_EQ(exampleRoots.size(), 2u) << example.out;
  for (std::size_t i = 0; i < 2; ++i) {
    const auto [a, b] = blockEnds(matrixRoots[i]);
    const auto [c, d] = blockEnds(exampleRoots[i]);
    // Two intervals that enclose the same root must overlap, and that is all that is asked. The
    // two forms of the function are evaluated differently, so their ends need not agree.
    EXPECT_TRUE(a <= d && c <= b) << matrixRoots[i] << " / " << exampleRoots[i];
  }
  // Sampled, the determinant of the entries' samples brackets as the expanded example does.
  const ProgramRun sampled = stabscan({"--matrix", matrix});
  ASSERT_EQ(sampled.status, 0) << sampled.err;
  EXPECT_EQ(indices(bracketLines(sampled)), (std::vector<int>{231, 461}));
  // A matrix file, one row a line.
  writeBytes(work_ / "example2.txt", "F2(x), F4(x)/6\r\n\r\nF4(x)/6, H2(x)/18+H1(sqr(1/2.5)*x)/54\r\n");
  // The file just written has CR LF line ends and an empty line between its rows. Neither may
  // count as part of an entry or as a row, since the output must equal that of the typed matrix.
  const ProgramRun file = stabscan({"--matrix-file", "example2.txt", "--certify"});
  ASSERT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, certified.out);
}

TEST_F(StabscanTest, AWrongMatrixEntryIsReportedWithItsRowColumnAndPosition) {
  const std::string matrix = "F2(x), F4(x)/6; F4(x)/6, H2(x)**2";
  const ProgramRun run = stabscan({"--matrix", matrix});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  // The second '*' is character 7 of the entry and character 32 of the text.
  EXPECT_NE(run.err.find("row 2, column 2 of the matrix, character 7 of the entry: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("(column 32)\n  " + matrix + "\n  " + std::string(31, ' ') + "^\n"), std::string::npos)
      << run.err;

  // For a file the message names the line as well as the row, the column and the character. The M
  // of MOD is character 3 of the entry "X MOD 2".
  writeBytes(work_ / "wrong.txt", "F2(x), F4(x)/6\nF4(x)/6, X MOD 2\n");
  const ProgramRun certified = stabscan({"--matrix-file", "wrong.txt", "--certify"});
  EXPECT_EQ(certified.status, 2);
  EXPECT_NE(certified.err.find("wrong.txt, line 2: row 2, column 2 of the matrix, character 3 of the entry: "
                               "--certify: MOD has no certified evaluation"),
            std::string::npos)
      << certified.err;

  const std::vector<UsageCase> cases{
      {{"--matrix", "F1(x), 1; 2"}, "row 2 of the matrix has 1 entries; a matrix of 2 rows needs 2"},
      {{"--matrix", "F1(x), ; 1, 2"}, "row 1, column 2 of the matrix is empty"},
      {{"--matrix", "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17"}, "the matrix has 17 rows; it may have at most 16"},
      {{"--matrix-file", "missing.txt"}, "cannot read missing.txt"},
      {{"--matrix-file", "."}, "cannot read .: not a regular file"},
  };
  expectRefused(cases);
}

TEST_F(StabscanTest, CertifiedJsonHoldsTheBlocksAndTheCriticalParameter) {
  const ProgramRun run = stabscan({"--example", "3", "--certify", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  Json json;
  ASSERT_NO_THROW(json = JsonReader(run.out).document()) << run.out;
  const auto& blocks = json["certified"].array();
  // Six roots and three poles in one list ordered by x. Three roots come before the pole at
  // 2.9369, which makes it block 3.
  ASSERT_EQ(blocks.size(), 9u);
  EXPECT_EQ(blocks[3]["kind"].text(), "pole");
  // Json has no accessor for bool, so the variant is read directly; std::get throws if the value
  // is null or of another type.
  EXPECT_FALSE(std::get<bool>(blocks[3]["sign_change"].value));
  EXPECT_EQ(blocks[3]["order"].number(), 2);
  EXPECT_TRUE(std::get<bool>(blocks[0]["sign_change"].value));
  EXPECT_NEAR(json["critical"]["lo"].number(), 1.153366926454235, 1e-12);
  EXPECT_LE(json["critical"]["lo"].number(), json["critical"]["hi"].number());
  EXPECT_TRUE(std::get<bool>(json["decided"].value));

  const ProgramRun unresolved = stabscan({"--function", "(x-2)^2", "--certify", "--json"});
  EXPECT_EQ(unresolved.status, 3);
  Json open;
  ASSERT_NO_THROW(open = JsonReader(unresolved.out).document()) << unresolved.out;
  // With the first block unresolved there is no critical parameter to give, and critical_reason
  // says why. sign_change is null there because neither true nor false has been proved.
  EXPECT_TRUE(open["critical"].isNull());
  EXPECT_TRUE(open["certified"].array()[0]["sign_change"].isNull());
  EXPECT_FALSE(open["critical_reason"].text().empty());
}

TEST_F(StabscanTest, CertifyRefusesTheSamplingOptionsAndADownwardInterval) {
  const std::vector<UsageCase> cases{
      {{"--example", "1", "--certify", "--refine"}, "--certify and --refine exclude each other"},
      {{"--example", "1", "--certify", "--csv", "a.csv"}, "--certify and --csv exclude each other"},
      {{"--example", "1", "--certify", "--from", "3", "--to", "1", "--step", "-0.1"}, "--certify scans upwards"},
      {{"--function", "X+A", "--certify"}, "--certify: the variable A is not x"},
  };
  expectRefused(cases);
}

TEST_F(StabscanTest, CriticalStopsOnceTheCriticalParameterIsProvedAndSucceeds) {
  const ProgramRun run = stabscan({"--example", "1", "--from", "0", "--to", "628", "--certify", "--critical"});
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  const auto lines = run.outLines();
  // The four lines are the interval, the one root, the stretch not scanned and the critical
  // parameter. More would mean that the scan went on after the first root was proved.
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_TRUE(lines[1].starts_with("root 2.89749675645")) << run.out;
  // The unscanned stretch begins at the root and runs to the next double above 628, where doubles
  // are 1.1e-13 apart. The end is rounded outwards so that the true limit stays inside.
  EXPECT_TRUE(lines[2].starts_with("unscanned 2.89749675645") &&
              lines[2].find(" 628.0000000000001  (--critical: ") != std::string::npos)
      << lines[2];
  EXPECT_TRUE(lines[3].starts_with("critical " + lines[1].substr(5) + "  x = 2.89749675645")) << lines[3];

  const ProgramRun json = stabscan({"--example", "1", "--to", "628", "--certify", "--critical", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  Json document;
  ASSERT_NO_THROW(document = JsonReader(json.out).document()) << json.out;
  EXPECT_TRUE(std::get<bool>(document["critical_proved"].value));
  // The two flags differ on purpose: the first root is proved, but the stretch after it was left
  // open. The exit status is 0 all the same, because --critical asks only for that root.
  EXPECT_FALSE(std::get<bool>(document["decided"].value));
  EXPECT_NEAR(document["critical"]["value"].number(), 2.8974967564526, 1e-12);
  EXPECT_GT(document["critical"]["error"].number(), 0);
  EXPECT_LT(document["critical"]["error"].number(), 1e-14);
  EXPECT_EQ(document["unscanned"]["hi"].number(), 628.0000000000001);

  // An unresolved block before any root: the critical parameter cannot be proved.
  const ProgramRun open = stabscan({"--function", "(x-2)^2*(x-5)", "--to", "10", "--certify", "--critical", "--json"});
  // The double root at 2 stays unresolved and lies before the simple root at 5. Whether 5 is the
  // first root therefore cannot be proved, and the run ends with 3.
  EXPECT_EQ(open.status, 3) << open.err;
  ASSERT_NO_THROW(document = JsonReader(open.out).document()) << open.out;
  EXPECT_FALSE(std::get<bool>(document["critical_proved"].value));
  EXPECT_FALSE(document["unscanned"].isNull());
}

TEST_F(StabscanTest, TheWorkOfTheCertifiedScanIsAnOptionAndStepIsSaidToBeUnused) {
  const ProgramRun little = stabscan({"--example", "1", "--certify", "--work", "1000", "--step", "0.1"});
  EXPECT_EQ(little.status, 3) << little.err;
  EXPECT_NE(little.out.find("(the scan ran out of work (1000 node evaluations) before deciding this stretch)"),
            std::string::npos)
      << little.out;
  // Compared whole, so this warning is the only thing on stderr. --step is accepted with a
  // warning, while --refine and --csv are refused next to --certify.
  EXPECT_EQ(little.err, "stabscan: warning: --certify takes no samples, so --step 0.1 is not used\n");
  // The amount has to be a whole number written in digits: 1e6 is refused here although --from and
  // --to accept that form. 0 and 1000000000001 lie outside the range.
  const std::vector<UsageCase> cases{
      {{"--example", "1", "--certify", "--work", "0"}, "--work: '0' is not a number of node evaluations from 1 to"},
      {{"--example", "1", "--certify", "--work", "1e6"}, "--work: '1e6' is not a number of node evaluations"},
      {{"--example", "1", "--certify", "--work", "1000000000001"}, "is not a number of node evaluations"},
      {{"--example", "1", "--work", "1000"}, "--work goes with --certify"},
      {{"--example", "1", "--critical"}, "--critical goes with --certify"},
  };
  expectRefused(cases);
}

TEST_F(StabscanTest, ANumberTooLargeToKeepExactlyIsRefusedWithItsColumn) {
  const ProgramRun function = stabscan({"--function", "8^88^88^88^88^88", "--certify"});
  EXPECT_EQ(function.status, 2);
  EXPECT_EQ(function.out, "");
  // Powers are taken from left to right. 8^88 is 2^264, and its 88th power is 2^23232, which still
  // fits into 32768 bits. The next power would be 2^2044416, so the third '^', at column 8, is the
  // one reported.
  EXPECT_NE(function.err.find("grows beyond the 32768 bits the certified scan keeps exactly (column 8)\n"
                              "  8^88^88^88^88^88\n         ^\n"),
            std::string::npos)
      << function.err;
  const ProgramRun matrix = stabscan({"--matrix", "x, 1; 1, 8^88^88^88^88^88", "--certify"});
  EXPECT_EQ(matrix.status, 2);
  // The expression is the fourth entry, and its error is again at character 8, counted from the
  // start of the entry and not of the matrix text.
  EXPECT_NE(matrix.err.find("row 2, column 2 of the matrix, character 8 of the entry: "), std::string::npos)
      << matrix.err;
}

}  // namespace
