// The certified scan against an independent evaluation: the roots and poles of
// the built-in examples as mpmath finds them in 50 digits from the program's
// own formulas (data/example_reference.txt, written by
// data/make_example_reference.py), and cases built to break a scan that
// samples: a close pair, a double root, removable singularities.
#include "certify/certified_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "function/translate_function.h"
#include "search/built_in_examples.h"

namespace {

using stabcrit::certify::buildDeterminant;
using stabcrit::certify::buildFunction;
using stabcrit::certify::CertifiedBlock;
using stabcrit::certify::CertifiedScan;
using stabcrit::certify::certifiedScan;
using stabcrit::certify::decimalBounds;
using Kind = CertifiedBlock::Kind;

// A text that does not build is recorded as a failure here and gives an empty scan, so the caller
// goes on without reading a missing function. Tests that expect no blocks still fail, through the
// expectation on the problem. Both ends must be readable decimals, since the bounds are
// dereferenced unchecked.
CertifiedScan scan(const std::string& text, const std::string& from, const std::string& to) {
  const auto built = buildFunction(text);
  EXPECT_FALSE(built.problem.has_value()) << text << ": " << (built.problem ? built.problem->message : "");
  if (!built.function) return {};
  // The lower bound of the start and the upper bound of the end widen the interval outwards. 6.28
  // has no exact double, and this choice keeps the decimal itself inside the scan.
  return certifiedScan(*built.function, decimalBounds(from)->first, decimalBounds(to)->second);
}

std::string translatedExample(int example) {
  return stabcrit::function::translatedForm(std::string(stabcrit::search::exampleText(example)));
}

// One line per block for the failure messages. 17 significant digits tell any two different
// doubles apart, so neighbouring ends do not print alike.
std::string listing(const CertifiedScan& s) {
  std::ostringstream out;
  out.precision(17);
  for (const CertifiedBlock& b : s.blocks) {
    out << (b.kind == Kind::Root   ? "root "
            : b.kind == Kind::Pole ? "pole "
                                   : "unresolved ")
        << b.lo << " " << b.hi << " order " << b.order << " " << b.reason << "\n";
  }
  return out.str();
}

// Both comparisons include the ends, so a block that stops exactly on x holds it. The slack is far
// below the spacing of doubles near 1 (about 2.2e-16), so it forgives the rounding of x there but
// not an end that is one double off.
bool holds(const CertifiedBlock& block, long double x) {
  constexpr long double slack = 1e-18L;  // the reference's own rounding to long double
  return block.lo - slack <= x && x <= block.hi + slack;
}

// One root or pole of one example. Only a pole line carries an order and a sign change; a root
// keeps the defaults.
struct ReferenceEntry {
  int example = 0;
  std::string kind;
  long double x = 0;
  int order = 0;
  // The default matters for roots: the comparison below covers every block, so a root block has to
  // report a sign change too.
  bool signChange = true;
};

// Each line is split at blanks into a leading word that is dropped, the example number, the kind
// and x, followed for a pole by its order and the sign-change word. Entries keep the order of the
// file, which the first test relies on when it pairs them with blocks by index.
std::vector<ReferenceEntry> reference() {
  std::ifstream in(std::string(STABCRIT_TEST_DATA) + "/example_reference.txt");
  EXPECT_TRUE(in) << "example_reference.txt is missing";
  std::vector<ReferenceEntry> entries;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word, x, change;
    ReferenceEntry e;
    words >> word >> e.example >> e.kind >> x;
    e.x = std::stold(x);
    if (e.kind == "pole") {
      words >> e.order >> change;
      // Any word other than "sign-change" counts as no sign change.
      e.signChange = change == "sign-change";
    }
    entries.push_back(e);
  }
  return entries;
}

TEST(CertifiedScan, TheExamplesGiveEveryRootAndPoleOfTheIndependentEvaluationAndNothingElse) {
  const std::vector<ReferenceEntry> all = reference();
  for (int example = 1; example <= 4; ++example) {
    const CertifiedScan s = scan(translatedExample(example), "0", "6.28");
    std::vector<ReferenceEntry> expected;
    for (const auto& e : all)
      if (e.example == example) expected.push_back(e);
    // This has to stop the test: the loop below indexes the blocks with the count of the expected
    // entries.
    ASSERT_EQ(s.blocks.size(), expected.size()) << "example " << example << ":\n" << listing(s);
    EXPECT_TRUE(s.decided()) << "example " << example;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const CertifiedBlock& b = s.blocks[i];
      const ReferenceEntry& e = expected[i];
      EXPECT_EQ(b.kind, e.kind == "root" ? Kind::Root : Kind::Pole) << "example " << example << " block " << i;
      EXPECT_TRUE(holds(b, e.x)) << "example " << example << " block " << i << ": " << b.lo << " " << b.hi;
      // The width allowed is 1e-12 up to magnitude 1 and relative beyond it, so a block near 5 may
      // be about 5e-12 wide. Without this a very wide block would pass merely by holding the
      // point.
      EXPECT_LE(b.hi - b.lo, 1e-12 * std::max(1.0, std::fabs(b.lo))) << "example " << example << " block " << i;
      EXPECT_EQ(b.signChange, e.signChange) << "example " << example << " block " << i;
      if (e.kind == "pole") {
        EXPECT_EQ(b.order, e.order) << "example " << example << " block " << i;
      }
    }
    ASSERT_TRUE(s.critical.has_value()) << "example " << example;
    // critical is an index into blocks, not a parameter value. It has to lead to the first entry
    // the reference lists for the example.
    EXPECT_TRUE(holds(s.blocks[*s.critical], expected.front().x)) << "example " << example;
  }
}

TEST(CertifiedScan, ExampleThreeNamesItsCriticalParameter) {
  const CertifiedScan s = scan(translatedExample(3), "0", "6.28");
  ASSERT_TRUE(s.critical.has_value()) << listing(s);
  // The value is written out here, so this check does not depend on the reference file.
  EXPECT_TRUE(holds(s.blocks[*s.critical], 1.153366926454235138405276L));
}

TEST(CertifiedScan, TwoRootsCloserThanTheProgramsStepAreBothProved) {
  // The product is positive on both sides of the pair: 4e-6 at 2 and 5.4e-5 at 2.01. It is
  // negative only between the roots, about -2.25e-6 at 2.0025, so samples that miss this gap of
  // 0.003 show no sign change.
  const CertifiedScan s = scan("(X-2.001)*(X-2.004)", "1", "3");
  ASSERT_EQ(s.blocks.size(), 2u) << listing(s);
  EXPECT_EQ(s.blocks[0].kind, Kind::Root);
  EXPECT_EQ(s.blocks[1].kind, Kind::Root);
  EXPECT_TRUE(holds(s.blocks[0], 2.001L));
  EXPECT_TRUE(holds(s.blocks[1], 2.004L));
  EXPECT_TRUE(s.decided());
}

TEST(CertifiedScan, ADoubleRootIsUnresolvedAndNeverRootFree) {
  // The same double root at 2 as a power, as a scaled product and expanded. The function touches 0
  // there without changing sign, so no sign change can prove a root, yet the stretch may not be
  // passed over either.
  for (const char* text : {"(X-2)^2", "(X-2)*(X-2)*1E-6", "X^2-4*X+4"}) {
    const CertifiedScan s = scan(text, "0", "6.28");
    ASSERT_EQ(s.blocks.size(), 1u) << text << ":\n" << listing(s);
    EXPECT_EQ(s.blocks[0].kind, Kind::Unresolved) << text;
    EXPECT_TRUE(holds(s.blocks[0], 2.0L)) << text;
    EXPECT_FALSE(s.decided()) << text;
    EXPECT_FALSE(s.critical.has_value()) << text;
  }
}

TEST(CertifiedScan, TheMatrixOfExampleTwoGivesTheRootsOfTheExpandedExample) {
  // The determinant is fnb(X)*(fnz(X)/18+fny(SQR(1/2.5)*X)/54) - fnd(X)^2/36, as the two
  // off-diagonal entries multiply to the last term.
  const auto matrix = buildDeterminant({{"fnb(X)", "fnd(X)/6"}, {"fnd(X)/6", "fnz(X)/18+fny(SQR(1/2.5)*X)/54"}});
  ASSERT_TRUE(matrix.function) << matrix.problem->message;
  const CertifiedScan fromMatrix = certifiedScan(*matrix.function, 0, 10);
  const CertifiedScan expanded = scan(translatedExample(2), "0", "10");
  ASSERT_EQ(fromMatrix.blocks.size(), expanded.blocks.size()) << listing(fromMatrix) << "--\n" << listing(expanded);
  for (std::size_t i = 0; i < expanded.blocks.size(); ++i) {
    const CertifiedBlock &a = fromMatrix.blocks[i], &b = expanded.blocks[i];
    EXPECT_EQ(a.kind, b.kind) << i;
    EXPECT_EQ(a.order, b.order) << i;
    // The two forms are evaluated differently, so their ends need not be equal. Blocks around the
    // same point must at least overlap.
    EXPECT_TRUE(a.lo <= b.hi && b.lo <= a.hi) << i << ": " << a.lo << " " << a.hi << " / " << b.lo << " " << b.hi;
  }
  EXPECT_TRUE(fromMatrix.decided()) << listing(fromMatrix);
}

// The points in question are 0 and, for fnb, pi inside 2.64..3.64 and 3 pi (about 9.425) inside
// 9.1..9.8. The shifted cases stay away from 0 there: fnb(2*X)-1.5 tends to -0.5 at 0, and
// fna(X)*fnb(X)+fny(X) tends to 2.
TEST(CertifiedScan, TheRemovableSingularitiesOfTheBarFunctionsAreNeitherPolesNorUnresolved) {
  struct Case {
    std::string text, from, to;
  };
  // Each interval holds a point where the program's formula is 0/0 and no
  // root or pole: the scan must find nothing at all.
  const std::vector<Case> cases{
      {"fna(X)", "-0.5", "0.5"},       {"fnb(X)", "-0.5", "0.5"},       {"fnc(X)", "-0.5", "0.5"},
      {"fnd(X)", "-0.5", "0.5"},       {"fny(X)", "-0.5", "0.5"},       {"fnz(X)", "-0.5", "0.5"},
      {"fnu2(X)", "-0.5", "0.5"},      {"fnb(X)", "2.64", "3.64"},      {"fnb(X)", "9.1", "9.8"},
      {"fnb(2*X)-1.5", "-0.2", "0.2"}, {"fnb(X)-0.5", "-1E-9", "1E-9"}, {"fna(X)*fnb(X)+fny(X)", "-0.1", "0.1"},
  };
  for (const Case& c : cases) {
    const CertifiedScan s = scan(c.text, c.from, c.to);
    EXPECT_TRUE(s.blocks.empty()) << c.text << " over " << c.from << ".." << c.to << ":\n" << listing(s);
  }
}

TEST(CertifiedScan, PolesOfEveryOrderAreFoundAndTheirSignChangeIsTold) {
  struct Case {
    std::string text;
    long double at;
    int order;
  };
  // 4.4934... is the first positive solution of tan x = x, where the denominator sin x - x cos x
  // of fna and fny vanishes, so their product has order 2. fnu1(X/3) has its pole where X/3 is
  // pi/2, at 3 pi/2.
  const std::vector<Case> cases{
      {"1/(X-1.5)", 1.5L, 1},
      {"1/(X-1.5)^2", 1.5L, 2},
      {"-3/(X-1.5)^3+7", 1.5L, 3},
      {"fna(X)^2+1", 4.4934094579090641753L, 2},
      {"fna(X)*fny(X)+1", 4.4934094579090641753L, 2},
      {"fnu1(X/3)", 4.7123889803846898577L, 1},
  };
  for (const Case& c : cases) {
    const CertifiedScan s = scan(c.text, "1", "5");
    std::size_t poles = 0;
    for (const CertifiedBlock& b : s.blocks) {
      // Roots are allowed and skipped: -3/(X-1.5)^3+7 also has one near 2.254.
      if (b.kind != Kind::Pole) continue;
      ++poles;
      EXPECT_TRUE(holds(b, c.at)) << c.text;
      EXPECT_EQ(b.order, c.order) << c.text;
      // The sign changes across a pole exactly when its order is odd.
      EXPECT_EQ(b.signChange, c.order % 2 == 1) << c.text;
    }
    EXPECT_EQ(poles, 1u) << c.text << ":\n" << listing(s);
    EXPECT_TRUE(s.decided()) << c.text << ":\n" << listing(s);
  }
}

TEST(CertifiedScan, ARootOrPoleOnAnEndOfTheIntervalLiesInsideABlock) {
  // The root is the very start of the interval, so there is no stretch before it on which the
  // function could show its other sign.
  const CertifiedScan root = scan("X-2", "2", "3");
  ASSERT_EQ(root.blocks.size(), 1u) << listing(root);
  EXPECT_EQ(root.blocks[0].kind, Kind::Root);
  EXPECT_TRUE(holds(root.blocks[0], 2.0L));
  const CertifiedScan pole = scan("1/(X-3)", "2", "3");
  ASSERT_EQ(pole.blocks.size(), 1u) << listing(pole);
  EXPECT_EQ(pole.blocks[0].kind, Kind::Pole);
  // The scanned interval has to reach the pole at its end, not stop short of it.
  EXPECT_GE(pole.to, 3.0);
}

TEST(CertifiedScan, WhereTheFunctionCannotBeEvaluatedTheStretchIsUnresolved) {
  const CertifiedScan s = scan("LOG(X)", "-1", "2");
  ASSERT_EQ(s.blocks.size(), 2u) << listing(s);
  EXPECT_EQ(s.blocks[0].kind, Kind::Unresolved);
  // The logarithm has no real value up to 0, so the unresolved block must cover at least -1 to 0
  // as a whole.
  EXPECT_LE(s.blocks[0].lo, -1.0);
  EXPECT_GE(s.blocks[0].hi, 0.0);
  EXPECT_EQ(s.blocks[1].kind, Kind::Root);
  EXPECT_TRUE(holds(s.blocks[1], 1.0L));
  // The root at 1 is proved, but an unresolved stretch lies before it, so it cannot be named as
  // the critical one.
  EXPECT_FALSE(s.critical.has_value());
}

// Elimination where a column holds 0 in every row: the last pivot at a root,
// a diagonal matrix at a root of one entry, a zero row.
TEST(CertifiedScan, DeterminantsAreDecidedAtTheRootsOfSparseMatrices) {
  // The determinant is (X-1)(X-2)(X-3). At each root exactly one diagonal entry is 0, and with it
  // a whole column.
  const auto diagonal = buildDeterminant({{"X-1", "0", "0"}, {"0", "X-2", "0"}, {"0", "0", "X-3"}});
  ASSERT_TRUE(diagonal.function);
  const CertifiedScan s = certifiedScan(*diagonal.function, 0, 4);
  ASSERT_EQ(s.blocks.size(), 3u) << listing(s);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s.blocks[i].kind, Kind::Root) << listing(s);
    EXPECT_TRUE(holds(s.blocks[i], static_cast<long double>(i + 1))) << listing(s);
  }
  // The determinant is X*0 - 1*0, which is 0 for every X. The scan must say so in one block
  // instead of searching for separate roots.
  const auto zeroRow = buildDeterminant({{"X", "1"}, {"0", "0"}});
  ASSERT_TRUE(zeroRow.function);
  const CertifiedScan zero = certifiedScan(*zeroRow.function, 0, 4);
  ASSERT_EQ(zero.blocks.size(), 1u) << listing(zero);
  EXPECT_EQ(zero.blocks[0].reason, "the function is 0 for every x");
}

TEST(CertifiedScan, UntilTheCriticalParameterTheScanStopsAtTheBlockThatDecidesIt) {
  stabcrit::certify::ScanLimits limits;
  limits.untilCritical = true;
  const auto example = buildFunction(translatedExample(3));
  const CertifiedScan s = certifiedScan(*example.function, 0, 628, limits);
  ASSERT_EQ(s.blocks.size(), 1u) << listing(s);
  ASSERT_TRUE(s.critical.has_value());
  EXPECT_TRUE(holds(s.blocks[0], 1.153366926454235138405276L));
  ASSERT_TRUE(s.stoppedAt.has_value());
  // The scan ends at the upper end of the deciding block, so what lies beyond it is not claimed.
  EXPECT_EQ(*s.stoppedAt, s.blocks[0].hi);
  // A known critical parameter does not make the scan decided, because the rest of the interval
  // was left unscanned.
  EXPECT_FALSE(s.decided());
  // An unresolved block first decides it too: not proved.
  const auto doubleRoot = buildFunction("(X-2)^2*(X-5)");
  // The simple root at 5 must not appear: the scan stops at the unresolved double root at 2.
  const CertifiedScan open = certifiedScan(*doubleRoot.function, 0, 10, limits);
  ASSERT_EQ(open.blocks.size(), 1u) << listing(open);
  EXPECT_EQ(open.blocks[0].kind, Kind::Unresolved);
  EXPECT_FALSE(open.critical.has_value());
  EXPECT_TRUE(open.stoppedAt.has_value());
}

TEST(CertifiedScan, AFunctionWithInfinitelyManyRootsStopsWithinItsWork) {
  // The roots 1/(k pi) crowd towards 0 from both sides, so no finite list of blocks can separate
  // them all.
  const auto built = buildFunction("SIN(1/X)");
  stabcrit::certify::ScanLimits limits;
  limits.work = 200'000;
  const CertifiedScan s = certifiedScan(*built.function, -1, 1, limits);
  ASSERT_FALSE(s.blocks.empty());
  EXPECT_FALSE(s.decided());
  // The count may pass the limit by a bounded amount, here at most 10,000.
  EXPECT_LE(s.work, limits.work + 10'000);
  // The last block has to be unresolved and reach the end of the interval, so the part not worked
  // through is reported and not taken for root-free.
  EXPECT_EQ(s.blocks.back().kind, Kind::Unresolved);
  EXPECT_EQ(s.blocks.back().hi, 1.0);
}

}  // namespace
