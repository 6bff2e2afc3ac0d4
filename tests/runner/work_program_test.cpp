// work.bas as the system assembles it: the four head lines, then bucl2.bas,
// joined as COPY does in ASCII mode. Its samples must agree with the system's
// own evaluation of the built-in examples (extended-precision formulas with
// single-precision arguments and results) to one unit in the last place of a
// float, wherever neither side is at a guard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "runner/runner.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;
using namespace stabcrit::runner;

namespace {

using stabcrit::testing::fileBytes;

// The bytes come back unconverted, so a character 26 in the file is still there. workProgram cuts
// the text at it, while the default-head test joins the whole file and adds its own.
std::string bucl2() { return fileBytes(fs::path(STABCRIT_SOURCE_DATA_DIR) / "bucl2.bas"); }

// A float as text that reads back as exactly that float.
std::string text(float value) {
  char buffer[64];
  // The widening to double matters. For 6.28f the shortest text of the float would be 6.28, which
  // names that value only when read in single precision; the text of the double, 6.28000020980835,
  // names it in either precision.
  auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value));
  return " " + std::string(buffer, r.ptr);
}

// Both ends belong to the interval. If xmin is not above xmax, step must be positive and large
// enough to change x at each addition, or samplePoints does not end.
struct Interval {
  float xmin, xmax, step;
};

// The function text goes in unaltered as the body of FNU, with x as its parameter, and may call
// the functions that the tail defines.
std::string workProgram(const Interval& in, const std::string& function) {
  std::string head = "1 Xmin=" + text(in.xmin) + "\r\n2 Xmax=" + text(in.xmax) + "\r\n3 stp=" + text(in.step) +
                     "\r\n11 def fnu(x)=" + function + "\r\n";
  std::string tail = bucl2();
  // Without a character 26, find gives npos and substr keeps the whole text. With one, the text
  // from it on is dropped, so that the only end mark is the one added after the join.
  tail = tail.substr(0, tail.find('\x1a'));
  return head + tail + "\x1a";
}

// The x values of a single-precision FOR loop.
std::vector<float> samplePoints(const Interval& in) {
  std::vector<float> xs;
  // The sum is built up in single precision because the rounding decides both the points and their
  // number. From 0 to 6.28 by 0.01 exact arithmetic would give 629 points, but the accumulated x
  // passes Xmax one step early and leaves 628. Computing xmin + i * step would not reproduce this.
  for (float x = in.xmin; x <= in.xmax; x += in.step) xs.push_back(x);
  return xs;
}

// Distance in floats between two finite floats of the same sign region.
std::int64_t ulps(float a, float b) {
  auto key = [](float f) {
    std::int32_t i;
    std::memcpy(&i, &f, sizeof i);
    // Negative floats have bit patterns that grow with their magnitude, so they are mirrored to
    // make the keys rise with the value. Minus zero has the pattern INT32_MIN and gets key 0, the
    // same as plus zero; the smallest negative float gets -1. The keys are 64 bits wide so that
    // their difference cannot overflow.
    return i < 0 ? static_cast<std::int64_t>(INT32_MIN) - i : static_cast<std::int64_t>(i);
  };
  return std::llabs(key(a) - key(b));
}

// The special functions as the system evaluates them itself, each call noted
// with the work-program name and argument so that the BASIC side can be asked
// about its guard at the same point.
struct Reference {
  using Real = long double;
  struct Call {
    const char* name;
    float argument;
  };
  std::vector<Call> calls;
  // Set by guard() and not cleared again, so every point to be judged needs a Reference of its
  // own.
  bool guarded = false;

  // 1E10 is exact in single precision (5 to the tenth is 9765625, which fits in 24 bits), so
  // comparing it with the double 1e10 is reliable.
  float guard() {
    guarded = true;
    return 1e10f;
  }
  // The upper-case functions note the call and the lower-case ones only compute. F4 and H2
  // therefore go to f1 and h1 directly: the call is noted once, as FND or FNZ with the unhalved
  // argument.
  float F1(float x) {
    calls.push_back({"FNA", x});
    return f1(x);
  }
  float f1(float x) {
    // For small X both terms of d are close to X and cancel to about X^3/3, which is why the work
    // is done in extended precision. The quotient tends to 1 towards 0, but at 0 itself d is 0 and
    // the guard answers.
    Real X = x, d = std::sin(X) - X * std::cos(X);
    if (d == 0) return guard();
    return static_cast<float>(X * X * std::sin(X) / (3 * d));
  }
  float F2(float x) {
    calls.push_back({"FNB", x});
    // e is the f1 denominator taken at half the argument. The cosine c stands both above and below
    // the fraction line, so c = 0 would give 0/0 and needs the guard as much as s and e do.
    Real X = x, h = X / 2, s = std::sin(h), c = std::cos(h), e = s - h * c;
    if (e == 0 || s == 0 || c == 0) return guard();
    return static_cast<float>(X * c * (std::sin(X) - X * std::cos(X)) / (16 * s * c * e));
  }
  float F4(float x) {
    calls.push_back({"FND", x});
    return f1(static_cast<float>(static_cast<Real>(x) / 2));
  }
  float H1(float x) {
    calls.push_back({"FNY", x});
    return h1(x);
  }
  float h1(float x) {
    Real X = x, d = std::sin(X) - X * std::cos(X);
    if (d == 0) return guard();
    return static_cast<float>(X * X * X * std::cos(X) / (3 * d));
  }
  float H2(float x) {
    calls.push_back({"FNZ", x});
    return h1(static_cast<float>(static_cast<Real>(x) / 2));
  }
};

using Real = long double;
// Marks the places where the system rounds to single: arguments passed and final values.
// Everything between them stays in extended precision.
float single(Real v) { return static_cast<float>(v); }

// translated and value must state the same formula, one for the BASIC side and one for the
// reference; a change to either needs the same change in the other.
struct Example {
  const char* name;
  const char* translated;  // the function as line 11 holds it
  std::function<float(Reference&, float)> value;
};

// The order matters: two tests take the help page example as examples()[0].
const std::vector<Example>& examples() {
  static const std::vector<Example> list{
      {"help page", "fna(X)*(fnb(X)/18+fny(SQR(1/2.5)*X)/54)-fnd(X)^2/36",
       [](Reference& r, float x) {
         Real X = x;
         // C++ does not fix the order in which these calls are made, so the order of the noted
         // calls may vary. That does no harm, as the comparison only asks whether one of them met
         // the guard.
         return single(r.F1(x) * (r.F2(x) / 18.0L + r.H1(single(std::sqrt(1 / 2.5L) * X)) / 54.0L) -
                       static_cast<Real>(r.F4(x)) * r.F4(x) / 36);
       }},
      {"example 1", "(fnb(2*X)+3)*(fnb(X)+1.5)-9/16",
       [](Reference& r, float x) {
         Real X = x;
         return single((r.F2(single(2 * X)) + 3.0L) * (r.F2(x) + 1.5L) - 9.0L / 16);
       }},
      {"example 2", "fnb(X)*(fnz(X)/18+fny(SQR(1/2.5)*X)/54)-fnd(X)^2/36",
       [](Reference& r, float x) {
         Real X = x;
         return single(r.F2(x) * (r.H2(x) / 18.0L + r.H1(single(std::sqrt(1 / 2.5L) * X)) / 54.0L) -
                       static_cast<Real>(r.F4(x)) * r.F4(x) / 36);
       }},
      {"example 3", "(0.75+0.33*fna(1.53*X))*((fny(X)+fny(1.53*X))/243)-(fna(1.53*X)/27)^2",
       [](Reference& r, float x) {
         Real X = x;
         // 1.53 is rounded to double first and then widened. Writing 1.53L would give a slightly
         // different constant and could shift the rounded argument.
         const Real a = r.F1(single(static_cast<Real>(1.53) * X));
         const Real b = r.H1(single(static_cast<Real>(1.53) * X));
         return single((static_cast<Real>(0.75) + static_cast<Real>(0.33) * a) * ((r.H1(x) + b) / 243) -
                       (a / 27) * (a / 27));
       }},
      {"example 4", "(fna(X)+1)*(0.111+0.444*fnz(0.633*X)+0.111*fny(X))-0.111 * (fna(X)^2)",
       [](Reference& r, float x) {
         Real X = x, f = r.F1(x);
         const Real k = static_cast<Real>(0.111);
         return single((f + 1) *
                           (k + static_cast<Real>(0.444) * r.H2(single(static_cast<Real>(0.633) * X)) + k * r.H1(x)) -
                       k * (f * f));
       }},
  };
  return list;
}

class WorkProgramTest : public ::testing::Test {
 protected:
  // The process number and test name keep tests that run at the same time apart. Removing the
  // directory first clears what an earlier process with the same number may have left.
  void SetUp() override {
    directory_ = fs::temp_directory_path() / ("stabcrit-work-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }

  // Runs the work program and reads data. back, one number per line.
  std::vector<float> runWork(const std::string& text) {
    auto program = parseProgram(text);
    EXPECT_TRUE(program.ok()) << formatError(program.error());
    // The empty result makes the callers' checks on the number of samples fail as well.
    if (!program) return {};
    Environment environment;
    environment.directory = directory_;
    auto error = run(*program, environment);
    // The streamed message is evaluated only when the expectation fails, so error is dereferenced
    // only when it holds a value.
    EXPECT_FALSE(error.has_value()) << formatError(*error);
    std::string data = fileBytes(directory_ / "data");
    EXPECT_TRUE(data.ends_with('\x1a')) << "CLOSE ends the file with character 26";
    // Left in place, the end mark would look like a last line without CR LF.
    if (data.ends_with('\x1a')) data.pop_back();
    std::vector<float> values;
    std::size_t position = 0;
    while (position < data.size()) {
      std::size_t end = data.find("\r\n", position);
      EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
      // Going on would be wrong: npos + 2 wraps round to 1, and the scan would start again near
      // the beginning.
      if (end == std::string::npos) break;
      values.push_back(std::strtof(data.substr(position, end - position).c_str(), nullptr));
      position = end + 2;
    }
    return values;
  }

  fs::path directory_;
};

TEST_F(WorkProgramTest, DefaultHeadAndHelpPageExampleGiveOneValuePerSamplePoint) {
  const std::string work = std::string("1 Xmin= 0\r\n2 Xmax= 6.28000020980835\r\n3 stp= 9.999999776482582E-003\r\n") +
                           "11 def fnu(x)=fna(X)*(fnb(X)/18+fny(SQR(1/2.5)*X)/54)-fnd(X)^2/36\r\n" + bucl2() + "\x1a";
  EXPECT_EQ(runWork(work).size(), 628u);
}

TEST_F(WorkProgramTest, SamplesAgreeWithTheBuiltInEvaluationOfTheExamples) {
  // The first interval starts on the singular point 0; the second starts clear of it and runs past
  // the roots of sin x - x cos x near 4.49 and 7.73.
  const Interval intervals[] = {{0, 6.28f, 0.01f}, {0.5f, 9.9999f, 0.0037f}};
  for (const Interval& interval : intervals) {
    const std::vector<float> xs = samplePoints(interval);
    for (const Example& example : examples()) {
      SCOPED_TRACE(std::string(example.name) + " from " + std::to_string(interval.xmin));
      const std::string work = workProgram(interval, example.translated);
      const std::vector<float> samples = runWork(work);
      ASSERT_EQ(samples.size(), xs.size());
      auto program = parseProgram(work);
      // The same text has already been parsed in runWork, and a failure there would have stopped
      // the test at the sample count.
      FunctionEvaluator basic(*program);
      int compared = 0;
      for (std::size_t i = 0; i < xs.size(); ++i) {
        // Checked before guarded points are skipped: the number read back from the file must be
        // exactly what FNU gives at that x, guard or not.
        EXPECT_EQ(static_cast<float>(*basic.evaluate("FNU", xs[i])), samples[i]) << "x = " << xs[i];
        Reference reference;
        const float expected = example.value(reference, xs[i]);
        bool guarded = reference.guarded;
        // Either side can hit a zero denominator where the other finds a tiny one, because they
        // round differently. The BASIC side is therefore asked about each noted call, and one
        // guard on either side is enough to leave the point out.
        for (const auto& call : reference.calls) guarded = guarded || *basic.evaluate(call.name, call.argument) == 1e10;
        if (guarded) continue;
        ++compared;
        EXPECT_LE(ulps(samples[i], expected), 1) << "x = " << xs[i] << ": " << samples[i] << " vs " << expected;
      }
      // At most four points may be skipped, so the test cannot pass by comparing next to nothing;
      // of 628 points at least 624 must count.
      EXPECT_GT(compared, static_cast<int>(xs.size()) - 5);
    }
  }
}

TEST_F(WorkProgramTest, EachWorkProgramFunctionFollowsItsFormula) {
  // Interval and function are placeholders here, since the functions are evaluated directly and
  // the sampling loop is not run.
  auto program = parseProgram(workProgram({0, 1, 1}, "X"));
  ASSERT_TRUE(program.ok());
  FunctionEvaluator basic(*program);
  using Formula = std::function<float(Reference&, float)>;
  const std::vector<std::pair<const char*, Formula>> functions{
      {"FNA", [](Reference& r, float x) { return r.F1(x); }},
      {"FNB", [](Reference& r, float x) { return r.F2(x); }},
      {"FNC", [](Reference& r, float x) { return r.F1(x); }},
      {"FND", [](Reference& r, float x) { return r.F4(x); }},
      {"FNY", [](Reference& r, float x) { return r.H1(x); }},
      {"FNZ", [](Reference& r, float x) { return r.H2(x); }},
      {"FNU1", [](Reference&, float x) { return single(x * std::tan(static_cast<Real>(x))); }},
      {"FNU2",
       [](Reference& r, float x) {
         Real s = std::sin(static_cast<Real>(x));
         return s == 0 ? r.guard() : single(x / s);
       }},
      {"FNU3", [](Reference&, float x) { return single(x / std::cos(static_cast<Real>(x))); }},
  };
  for (const auto& [name, formula] : functions) {
    for (float x = -10; x <= 10; x += 0.0137f) {
      Reference reference;
      const float expected = formula(reference, x);
      const float actual = static_cast<float>(*basic.evaluate(name, x));
      // No look at the noted calls is needed: the function under test is called directly, so its
      // own result shows the guard.
      if (reference.guarded || actual == 1e10f) continue;
      ASSERT_LE(ulps(actual, expected), 1) << name << "(" << x << "): " << actual << " vs " << expected;
    }
  }
}

TEST_F(WorkProgramTest, FunctionsGiveTenToTheTenAtTheirSingularPoints) {
  auto program = parseProgram(workProgram({0, 1, 1}, "X"));
  ASSERT_TRUE(program.ok());
  FunctionEvaluator basic(*program);
  // FNU1 and FNU3 are left out because x tan x and x / cos x are plain 0 at 0.
  for (const char* name : {"FNA", "FNB", "FNC", "FND", "FNY", "FNZ", "FNU2"}) {
    SCOPED_TRACE(name);
    auto value = basic.evaluate(name, 0);
    ASSERT_TRUE(value.ok()) << formatError(value.error());
    EXPECT_EQ(*value, 1e10);
  }
  // cos(x/2) is 0 nowhere in floating point, but sin(x/2) is at 0 only: F2 at
  // 2 pi is an ordinary large value, not the guard.
  EXPECT_NE(*basic.evaluate("FNB", 6.2831855f), 1e10);
}

TEST_F(WorkProgramTest, FirstSampleFromZeroIsHugeForTheHelpPageExample) {
  // At x = 0 each of the functions gives 1E10, so the first sample is 1E20 * 5/108, about 4.63E18.
  auto samples = runWork(workProgram({0, 0.05f, 0.01f}, examples()[0].translated));
  ASSERT_EQ(samples.size(), 6u);
  // 1E10 * (1E10/18 + 1E10/54) - (1E10)^2/36
  EXPECT_FLOAT_EQ(samples[0], 1e20f * (1.0f / 18 + 1.0f / 54 - 1.0f / 36));
}

}  // namespace

namespace {

// The definition in force for name, as the last DEF of it.
const FunctionDefinition* definitionOf(const Program& program, const std::string& name) {
  const FunctionDefinition* found = nullptr;
  // The loop runs on after a match, so a later DEF replaces an earlier one. The result points into
  // program and is null when the name has no definition.
  for (const FunctionDefinition& d : program.definitions)
    if (program.functionNames[static_cast<std::size_t>(d.function)] == name) found = &d;
  return found;
}

const char* const NineFunctions[] = {"FNA", "FNB", "FNC", "FND", "FNU1", "FNU2", "FNU3", "FNY", "FNZ"};

TEST_F(WorkProgramTest, TheNineFunctionsOfTheSearchLoopRunInMachineCode) {
  auto program = parseProgram(workProgram({0, 1, 1}, "fna(X)+1"));
  ASSERT_TRUE(program.ok());
  for (const char* name : NineFunctions) {
    const FunctionDefinition* d = definitionOf(*program, name);
    ASSERT_NE(d, nullptr) << name;
    EXPECT_NE(d->native, nullptr) << name << " is interpreted";
  }
  EXPECT_EQ(definitionOf(*program, "FNU")->native, nullptr);
}

// Every value the machine code gives is the body's, bit for bit, in both
// precisions: at the guards, near the roots of the denominators, for huge
// and tiny arguments (where the body overflows and warns, the machine code
// hands over to it).
TEST_F(WorkProgramTest, TheMachineCodeGivesWhatTheBodiesGive) {
  auto program = parseProgram(workProgram({0, 1, 1}, "X"));
  ASSERT_TRUE(program.ok());
  Program interpreted = *program;
  // With native cleared in the copy, its evaluator has to work through the bodies, which gives the
  // values to compare with.
  for (FunctionDefinition& d : interpreted.definitions) d.native = nullptr;
  FunctionEvaluator native(*program), basic(interpreted);
  // 4.4934094579 and 7.7252518369 lie next to roots of sin x = x cos x, 1e-40 is below the normal
  // range of a single, and 1e200 and -1e300 are beyond its largest value.
  std::vector<double> points{0,   1e-40, -1e-40, 1e-30, 4.4934094579, 7.7252518369, 3.14159265, 6.2831853, 1.5707963,
                             1e6, -1e6,  1e20,   1e30,  3e38,         -3e38,        1e200,      -1e300};
  for (double x = -20; x <= 20; x += 0.0137) points.push_back(x);
  for (const char* name : NineFunctions) {
    for (double x : points) {
      for (Precision precision : {Precision::Single, Precision::Double}) {
        auto a = native.evaluate(name, x, precision), b = basic.evaluate(name, x, precision);
        ASSERT_EQ(a.ok(), b.ok()) << name << "(" << x << ")";
        if (!a.ok()) {
          // A failure must be the same failure on both sides, down to its message.
          EXPECT_EQ(a.error().message, b.error().message) << name << "(" << x << ")";
          continue;
        }
        // Comparing bytes tells -0 from 0 and accepts two identical NaNs, neither of which ==
        // would do.
        ASSERT_EQ(std::memcmp(&*a, &*b, sizeof(double)), 0) << name << "(" << x << "): " << *a << " vs " << *b;
      }
    }
  }
}

TEST_F(WorkProgramTest, ARunWritesTheSameSamplesWithOrWithoutMachineCode) {
  const std::string work = workProgram({0, 6.28f, 0.01f}, examples()[0].translated);
  auto program = parseProgram(work);
  ASSERT_TRUE(program.ok());
  std::string data[2];
  for (bool machineCode : {true, false}) {
    Environment environment;
    environment.directory = directory_;
    environment.nativeForms = machineCode;
    ASSERT_FALSE(run(*program, environment).has_value());
    // Both runs write the same file, so its bytes are taken before the next run. The bool serves
    // as index: 1 with machine code, 0 without.
    data[machineCode] = fileBytes(directory_ / "data");
  }
  // The count of lines rules out that the two results agree merely because both are empty.
  EXPECT_EQ(std::count(data[0].begin(), data[0].end(), '\n'), 628);
  EXPECT_EQ(data[0], data[1]);
}

struct FormCase {
  const char* definition;
  bool native;
};

// The machine code stands in for a body only where the body computes the
// same thing in the same order: a parameter of another name is the same
// body, a changed constant or operand order is not.
TEST(NativeForms, StandInOnlyForTheSameComputation) {
  // The long body carries its guard in the comparisons, as true is -1 in BASIC. At T = 0 it
  // becomes (0 * (1 - 1) + 3E10 * -1) / (3 * (0 - 1)) = 1E10; elsewhere the comparisons are 0 and
  // the plain quotient remains. The refused cases change the constant, the operand order, the
  // variable or the parameter list, or add a term.
  const std::vector<FormCase> cases{
      {"DEF "
       "FNQ(T)=(T*T*SIN(T)*(1+(SIN(T)-T*COS(T)=0))+3E+10*(SIN(T)-T*COS(T)=0))/"
       "(3*(SIN(T)-T*COS(T)+(SIN(T)-T*COS(T)=0)))",
       true},
      {"DEF "
       "FNQ(T)=(T*T*SIN(T)*(1+(SIN(T)-T*COS(T)=0))+3E+11*(SIN(T)-T*COS(T)=0))/"
       "(3*(SIN(T)-T*COS(T)+(SIN(T)-T*COS(T)=0)))",
       false},
      {"DEF "
       "FNQ(T)=(T*SIN(T)*T*(1+(SIN(T)-T*COS(T)=0))+3E+10*(SIN(T)-T*COS(T)=0))/"
       "(3*(SIN(T)-T*COS(T)+(SIN(T)-T*COS(T)=0)))",
       false},
      {"DEF FNQ(U)=U*TAN(U)", true},
      {"DEF FNQ(U)=TAN(U)*U", false},
      {"DEF FNQ(U)=U*TAN(U)+0", false},
      {"DEF FNQ(U)=X*TAN(U)", false},
      {"DEF FNQ(U,V)=U*TAN(U)", false},
  };
  for (const FormCase& c : cases) {
    auto program = parseProgram(std::string("10 ") + c.definition + "\n");
    ASSERT_TRUE(program.ok()) << c.definition;
    // The program consists of this one DEF, so the last definition is the one under test.
    EXPECT_EQ(program->definitions.back().native != nullptr, c.native) << c.definition;
  }
}

}  // namespace
