// The pieces under the scan: the series of the two entire functions against
// their closed forms, the rewritten bar-stability functions against the
// formulas as the program states them, the parser against the work program's
// runner, and the messages for texts that have no certified value.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "certify/certified_scan.h"
#include "certify/expression_tree.h"
#include "certify/jet.h"
#include "runner/runner.h"

namespace {

using stabcrit::certify::Ball;
using stabcrit::certify::buildDeterminant;
using stabcrit::certify::buildFunction;
using stabcrit::certify::GraphEvaluator;
using stabcrit::certify::StabilityFunction;

// In bits, about 38 decimal digits. The built functions and the closed forms they are held against
// are both computed at this precision.
constexpr slong Precision = 128;

// Two balls that enclose the same number must share a point, so disjoint balls prove a
// disagreement. Overlap alone is weaker: a ball of infinite radius overlaps everything, which is
// why some tests also ask for a finite value.
bool overlap(const Ball& a, const Ball& b) { return arb_overlaps(a.get(), b.get()) != 0; }

// f at a point ball: N / (a_1^m_1 ...).
Ball valueAt(const StabilityFunction& f, const Ball& x) {
  GraphEvaluator evaluator(f.graph(), Precision);
  // The numerator and every denominator factor go in as targets of one evaluation, because the
  // jets of all of them are read afterwards.
  std::vector<stabcrit::certify::NodeId> targets{f.numerator()};
  for (const auto& factor : f.denominator()) targets.push_back(factor.node);
  evaluator.evaluate(x, f.graph().cone(targets));
  Ball value = evaluator.jet(f.numerator()).value;
  // Without factors the numerator is the value. A factor whose ball holds 0 makes the quotient
  // non-finite, so a finite result also shows that no denominator could vanish at x.
  for (const auto& factor : f.denominator()) {
    Ball power;
    arb_pow_ui(power.get(), evaluator.jet(factor.node).value.get(), static_cast<ulong>(factor.multiplicity), Precision);
    arb_div(value.get(), value.get(), power.get(), Precision);
  }
  return value;
}

// Most decimals, such as 0.37, have no exact binary form. Arb returns a ball that encloses the
// decimal, so the conversion error is carried through the comparison.
Ball decimal(const char* text) {
  Ball b;
  arb_set_str(b.get(), text, Precision);
  return b;
}

// The formulas as the program states them, in balls at a point away from their 0/0.
Ball programFormula(const std::string& name, const Ball& x) {
  const slong p = Precision;
  auto sinCos = [&](const Ball& u, Ball& s, Ball& c) { arb_sin_cos(s.get(), c.get(), u.get(), p); };
  // Gives u^2 sin u / (3 (sin u - u cos u)), or u^3 cos u over the same denominator when h1 is
  // set. F4 and H2 are these two taken at x/2.
  auto f1 = [&](const Ball& u, bool h1) {
    Ball s, c, d, t, r;
    sinCos(u, s, c);
    arb_mul(t.get(), u.get(), c.get(), p);
    arb_sub(d.get(), s.get(), t.get(), p);
    arb_mul_ui(d.get(), d.get(), 3, p);
    arb_pow_ui(r.get(), u.get(), h1 ? 3 : 2, p);
    arb_mul(r.get(), r.get(), h1 ? c.get() : s.get(), p);
    arb_div(r.get(), r.get(), d.get(), p);
    return r;
  };
  Ball half;
  // Halving changes only the exponent, so it adds no rounding error.
  arb_mul_2exp_si(half.get(), x.get(), -1);
  if (name == "F1") return f1(x, false);
  if (name == "F4") return f1(half, false);
  if (name == "H1") return f1(x, true);
  if (name == "H2") return f1(half, true);
  // F2 = x cos(x/2) (sin x - x cos x) / (16 sin(x/2) cos(x/2) (sin(x/2) - (x/2) cos(x/2)))
  Ball s, c, sh, ch, a, b, t;
  // Reached for any name other than the four above. cos(x/2) stays in both the numerator and the
  // denominator as the formula states it, so at odd multiples of pi this is 0/0 and a caller must
  // keep x away from them.
  sinCos(x, s, c);
  sinCos(half, sh, ch);
  arb_mul(t.get(), x.get(), c.get(), p);
  arb_sub(a.get(), s.get(), t.get(), p);
  arb_mul(a.get(), a.get(), ch.get(), p);
  arb_mul(a.get(), a.get(), x.get(), p);
  arb_mul(t.get(), half.get(), ch.get(), p);
  arb_sub(b.get(), sh.get(), t.get(), p);
  arb_mul(b.get(), b.get(), sh.get(), p);
  arb_mul(b.get(), b.get(), ch.get(), p);
  arb_mul_ui(b.get(), b.get(), 16, p);
  arb_div(a.get(), a.get(), b.get(), p);
  return a;
}

TEST(StabilityFunction, TheRewrittenBarFunctionsAgreeWithTheProgramsFormulas) {
  const std::vector<std::pair<std::string, std::string>> functions{
      {"F1", "fna(X)"}, {"F4", "fnd(X)"}, {"H1", "fny(X)"}, {"H2", "fnz(X)"}, {"F2", "fnb(X)"}};
  for (const auto& [name, text] : functions) {
    const auto built = buildFunction(text);
    ASSERT_TRUE(built.function) << text;
    // The points avoid 0 and odd multiples of pi, where the stated formulas are 0/0; -2.2 covers
    // negative arguments.
    for (const char* x : {"0.37", "1.3", "2.7", "3.3", "5.1", "7.9", "-2.2", "11.05"}) {
      const Ball point = decimal(x);
      const Ball ours = valueAt(*built.function, point), theirs = programFormula(name, point);
      EXPECT_TRUE(overlap(ours, theirs)) << name << " at " << x;
      // Without this a ball of infinite radius would pass the overlap check.
      EXPECT_TRUE(ours.finite()) << name << " at " << x;
    }
  }
}

// The limits at 0 follow from the leading terms. For fna, u^2 sin u behaves like u^3 and sin u - u
// cos u like u^3/3, so the quotient with its factor 3 tends to 1.
TEST(StabilityFunction, AtTheProgramsZeroOverZeroTheValuesAreTheLimits) {
  struct Case {
    std::string text;
    const char* x;
    const char* limit;  // as an Arb decimal ball
  };
  const std::vector<Case> cases{
      {"fna(X)", "0", "1"}, {"fnb(X)", "0", "1"},  {"fnd(X)", "0", "1"}, {"fny(X)", "0", "1"},
      {"fnz(X)", "0", "1"}, {"fnu2(X)", "0", "1"}, {"fnc(X)", "0", "1"},
  };
  for (const Case& c : cases) {
    const auto built = buildFunction(c.text);
    ASSERT_TRUE(built.function) << c.text;
    const Ball value = valueAt(*built.function, decimal(c.x));
    EXPECT_TRUE(overlap(value, decimal(c.limit))) << c.text;
  }
  // F2 at pi, where cos(x/2) cancels, is pi^2/16; at 3 pi it is what the
  // program's formula tends to on both sides.
  const auto f2 = buildFunction("fnb(X)");
  // With cos(x/2) cancelled, F2 at pi is pi * pi / (16 * 1 * 1), about 0.617. The ball for pi has
  // a small radius, and the uncancelled formula would divide by a ball holding 0 here.
  Ball pi, limit;
  arb_const_pi(pi.get(), Precision);
  arb_sqr(limit.get(), pi.get(), Precision);
  arb_div_ui(limit.get(), limit.get(), 16, Precision);
  EXPECT_TRUE(overlap(valueAt(*f2.function, pi), limit));
  Ball threePi;
  arb_mul_ui(threePi.get(), pi.get(), 3, Precision);
  const Ball at3 = valueAt(*f2.function, threePi);
  // The differences below are judged by their midpoints, which say nothing if this value is not
  // finite.
  ASSERT_TRUE(at3.finite());
  // At 3 pi the expected value is 9 pi^2/16, about 5.55. An offset of 1e-20 makes cos(x/2) about
  // 5e-21, small but not 0, and 128 bits still resolve it to some 17 digits, enough for the bound
  // of 1e-15.
  for (const char* offset : {"1e-20", "-1e-20"}) {
    Ball near;
    arb_add(near.get(), threePi.get(), decimal(offset).get(), Precision);
    Ball difference;
    arb_sub(difference.get(), programFormula("F2", near).get(), at3.get(), Precision);
    arb_abs(difference.get(), difference.get());
    EXPECT_LT(arf_get_d(arb_midref(difference.get()), ARF_RND_NEAR), 1e-15) << offset;
  }
}

TEST(StabilityFunction, TheSeriesNearZeroAgreeWithTheClosedFormsWhereBothHold) {
  // The closed form loses digits as u shrinks: at 0.05 sin u and u cos u are both near 0.05 and
  // differ by only about 4.2e-5. Its ball widens accordingly but must still meet the series.
  for (const char* u : {"0.05", "0.3", "0.49", "0.51", "1.2", "-0.4"}) {
    const Ball x = decimal(u);
    Ball series, closed, s, c, cube;
    stabcrit::certify::besselSeries(series, 5, x, Precision);
    arb_sin_cos(s.get(), c.get(), x.get(), Precision);
    // c now holds u cos u, while s stays the plain sine because the slope below needs it again.
    arb_mul(c.get(), c.get(), x.get(), Precision);
    arb_sub(closed.get(), s.get(), c.get(), Precision);
    arb_pow_ui(cube.get(), x.get(), 3, Precision);
    arb_div(closed.get(), closed.get(), cube.get(), Precision);
    arb_mul_ui(closed.get(), closed.get(), 3, Precision);
    EXPECT_TRUE(overlap(series, closed)) << u;
    // The jet's slope against buckling'(u) = 3 (sin u / u - buckling u) / u in closed form.
    const auto jet = stabcrit::certify::buckling(stabcrit::certify::variableJet(x), Precision);
    Ball sinc, slope;
    // The slope follows from 3 (sin u - u cos u) / u^3: the derivative of the bracket is u sin u,
    // which gives 3 sin u / u^2, and the derivative of 1/u^3 takes away 3/u times the value
    // itself.
    arb_div(sinc.get(), s.get(), x.get(), Precision);
    arb_sub(slope.get(), sinc.get(), closed.get(), Precision);
    arb_mul_ui(slope.get(), slope.get(), 3, Precision);
    arb_div(slope.get(), slope.get(), x.get(), Precision);
    EXPECT_TRUE(overlap(jet.slope, slope)) << u;
    EXPECT_TRUE(overlap(jet.value, closed)) << u;
  }
}

// The work program's precedence and numbers, through the runner's own parser
// (with bucl2.bas for the nine functions).
TEST(StabilityFunction, TheParserReadsTextsAsTheWorkProgramDoes) {
  // Binary mode keeps the line ends of the program as they are in the file.
  std::ifstream in(std::string(STABCRIT_SOURCE_DATA_DIR) + "/bucl2.bas", std::ios::binary);
  const std::string searchLoop((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened also reads as empty, so this stops the test in that case too.
  ASSERT_FALSE(searchLoop.empty());
  // Several texts change value with the reading: 2^3^2 is 64 grouped from the left and 512 from
  // the right, -2^2 is -4 or 4, and X-1-2 is X-3 or X+1. Comparing values therefore tests
  // precedence and grouping without looking at the tree.
  const std::vector<std::string> texts{
      "-2^2+X",
      "2^-1*X",
      "2^-1^2*X",
      "&HFFFF*X+&H10",
      "2^3^2-X",
      "X-1-2",
      "X/2/3",
      "1.5E-3*X+.5",
      "2.5D1*X",
      "-X^2",
      "--X",
      "+X*-3",
      "SQR(1/2.5)*X",
      "ABS(X-1)+ATN(X)",
      "EXP(X)/LOG(X+2)",
      "fna(X)*(fnb(X)/18+fny(SQR(1/2.5)*X)/54)-fnd(X)^2/36",
      "fnu1(X)+fnu2(X)+fnu3(X)+fnc(X)",
      "TAN(X)^2",
      "X^0.5",
  };
  for (const std::string& text : texts) {
    // The text becomes the function FNQ on a line placed before bucl2.bas, so one parsed program
    // holds both it and the definitions it calls.
    auto program = stabcrit::runner::parseProgram("10 DEF FNQ(X)=" + text + "\r\n" + searchLoop);
    ASSERT_TRUE(program) << text;
    stabcrit::runner::FunctionEvaluator runner(*program);
    const auto built = buildFunction(text);
    ASSERT_TRUE(built.function) << text << ": " << built.problem->message;
    // All three points are positive, which keeps X^0.5 real and LOG(X+2) away from its zero at
    // X=-1.
    for (double x : {0.7, 1.9, 2.35}) {
      const auto expected = runner.evaluate("FNQ", x, stabcrit::runner::Precision::Double);
      ASSERT_TRUE(expected) << text;
      const Ball value = valueAt(*built.function, Ball(x));
      const double ours = arf_get_d(arb_midref(value.get()), ARF_RND_NEAR);
      // The runner gives a rounded double, which need not lie in the narrow ball, so the midpoint
      // is compared within a tolerance: 1e-12 up to magnitude 1 and relative above it.
      EXPECT_NEAR(ours, *expected, 1e-12 * std::max(1.0, std::fabs(*expected))) << text << " at " << x;
    }
  }
}

// Positions count from 1 and name the character at fault: the slash in X+1/0, the caret in X*0^-1,
// the X in SIN X. Where the text ends too early the position is one past its last character, 5 for
// "(X+1" and 1 for the empty text.
TEST(StabilityFunction, TextsWithoutACertifiedValueAreRefusedWithTheirPosition) {
  struct Case {
    std::string text;
    int position;
    std::string message;
  };
  const std::vector<Case> cases{
      {"X MOD 2", 3, "MOD has no certified evaluation"},
      {"X=1", 2, "= has no certified evaluation"},
      {"INT(X)", 1, "INT has no certified evaluation"},
      {"NOT X", 1, "NOT has no certified evaluation"},
      {"Q*X", 1, "the variable Q is not x"},
      {"X+1/0", 4, "division by zero"},
      {"X*0^-1", 4, "0 to a negative power"},
      {"(X+1", 5, "a parenthesis is left open"},
      {"SIN X", 5, "SIN needs its argument in parentheses"},
      {"1E400*X", 1, "beyond the range of double precision"},
      {"", 1, "ends too early"},
  };
  for (const Case& c : cases) {
    const auto built = buildFunction(c.text);
    ASSERT_TRUE(built.problem.has_value()) << c.text;
    EXPECT_EQ(built.problem->position, c.position) << c.text << ": " << built.problem->message;
    // The expected words need only occur somewhere in the message, so the text around them may
    // change.
    EXPECT_NE(built.problem->message.find(c.message), std::string::npos) << c.text << ": " << built.problem->message;
  }
}

TEST(StabilityFunction, AWrongMatrixEntryIsReportedWithItsRowColumnAndPosition) {
  const auto built = buildDeterminant({{"fnb(X)", "fnd(X)/6"}, {"fnd(X)/6", "fnz(X)/18+Y"}});
  ASSERT_TRUE(built.problem.has_value());
  EXPECT_EQ(built.problem->row, 2);
  EXPECT_EQ(built.problem->column, 2);
  // The position counts within the entry, not across the matrix: Y is the 11th character of
  // fnz(X)/18+Y. Row and column count from 1.
  EXPECT_EQ(built.problem->position, 11);
  const auto notSquare = buildDeterminant({{"X", "1"}, {"1"}});
  ASSERT_TRUE(notSquare.problem.has_value());
  // The second row has one entry where two are needed, so the report names that row.
  EXPECT_EQ(notSquare.problem->row, 2);
}

}  // namespace
