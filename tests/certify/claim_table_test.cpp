// The claims of the certified scan held against the exact truth, one row per
// guard of a claim: each block read back from the texts it is printed in
// holds the point it claims (a root, a pole of that order, a stretch left
// unresolved), and there is no other block. A scan without the row's guard
// prints a wrong claim for it: a pole where the function is bounded, a root
// missed, an end printed inside the root it bounds, a pole where a root and a
// pole lie together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "certify/certified_scan.h"
#include "certify/claim_text.h"

namespace {

using stabcrit::certify::Ball;
using stabcrit::certify::buildFunction;
using stabcrit::certify::CertifiedBlock;
using stabcrit::certify::CertifiedScan;
using Kind = CertifiedBlock::Kind;

constexpr slong Exact = 512;  // bits: the decimals and points below, far inside any double's spacing

// decimal + piTimes / piOver * pi.
struct Point {
  const char* decimal;
  long piTimes = 0;
  long piOver = 1;
};

Ball ballOf(const Point& point) {
  Ball value, pi;
  arb_set_str(value.get(), point.decimal, Exact);
  arb_const_pi(pi.get(), Exact);
  arb_mul_si(pi.get(), pi.get(), point.piTimes, Exact);
  arb_div_si(pi.get(), pi.get(), point.piOver, Exact);
  arb_add(value.get(), value.get(), pi.get(), Exact);
  return value;
}

Ball ballOf(const std::string& decimal) {
  Ball value;
  arb_set_str(value.get(), decimal.c_str(), Exact);
  return value;
}

bool below(const Ball& a, const Ball& b) { return arb_lt(a.get(), b.get()) != 0; }

struct ExpectedBlock {
  Kind kind;
  Point at;
  long order = 0;  // of a pole
};

struct ClaimCase {
  std::string guard;  // what the row holds the scan to
  std::string text;   // in the work program's syntax
  std::string from, to;
  std::vector<ExpectedBlock> blocks;
};

const char* kindName(Kind kind) { return kind == Kind::Root ? "root" : kind == Kind::Pole ? "pole" : "unresolved"; }

std::string listing(const CertifiedScan& scan) {
  std::string text;
  for (const CertifiedBlock& b : scan.blocks) {
    text += std::string(kindName(b.kind)) + " " + stabcrit::certify::lowerEndText(b.lo) + " " +
            stabcrit::certify::upperEndText(b.hi) + " order " + std::to_string(b.order) + " " + b.reason + "\n";
  }
  return text;
}

const std::vector<ClaimCase>& claimCases() {
  static const std::vector<ClaimCase> cases{
      {"a power 0 leaves no denominator", "fna(X)^0+X-5", "0", "10", {{Kind::Root, {"4"}}}},
      {"a power 0 leaves no denominator", "TAN(X)^0", "0", "3", {}},
      {"a power 0 leaves no denominator", "(1/(X-3))^0-2+X", "0", "5", {{Kind::Root, {"1"}}}},
      {"a power 0 leaves no denominator", "fna(X)^(1-1)*X-2", "0", "10", {{Kind::Root, {"2"}}}},
      // A factor of multiplicity 0 left in the denominator would hide these roots as removable poles.
      {"a power 0 leaves no denominator", "(1/(X-3))^0+X-4", "0", "5", {{Kind::Root, {"3"}}}},
      {"a power 0 leaves no denominator", "TAN(X)^0-1+COS(X)", "0", "3", {{Kind::Root, {"0", 1, 2}}}},
      {"a pole needs the numerator away from 0",
       "(X-2.0000000000000000001)/(X-2)",
       "1",
       "3",
       {{Kind::Unresolved, {"2"}}}},
      {"a pole is removable only where the numerator vanishes exactly", "(X^2-4)/(X-2)", "1", "3", {}},
      {"a pole is removable only where the numerator vanishes exactly",
       "SIN(2*X)/SIN(X)",
       "1",
       "4",
       {{Kind::Root, {"0", 1, 2}}}},
      {"a removable pole needs the numerator's slope away from 0",
       "(X-2)^2/(X-2)",
       "1",
       "3",
       {{Kind::Unresolved, {"2"}}}},
      {"the interval's ends round outwards", "X-0.1", "0.1", "1", {{Kind::Root, {"0.1"}}}},
      {"interval Newton steps round outwards",
       "-3/(X-1.5)^3+7",
       "1",
       "5",
       {{Kind::Pole, {"1.5"}, 3}, {Kind::Root, {"2.25394744112915380137105065475631893328"}}}},
      {"printed ends lie outside the ends",
       "X-0.299999999999999995",
       "0.3",
       "1",
       {{Kind::Root, {"0.299999999999999995"}}}},
      {"a root on every cut tried is stepped off",
       "(X-5)*(X-6)*(X-8)*(X-10)*(X-11)",
       "0",
       "16",
       {{Kind::Root, {"5"}}, {Kind::Root, {"6"}}, {Kind::Root, {"8"}}, {Kind::Root, {"10"}}, {Kind::Root, {"11"}}}},
      {"denominators that vanish at one point by construction",
       "fnu2(X)+fnu3(X/2)",
       "2",
       "4",
       {{Kind::Pole, {"0", 1}, 1}}},
      {"denominators that vanish at one point by construction",
       "1/(SIN(X)*SIN(2*X))",
       "2",
       "4",
       {{Kind::Pole, {"0", 1}, 2}}},
      {"denominators that vanish at one point by construction",
       "1/((X-1)*(2*X-2))",
       "0",
       "2",
       {{Kind::Pole, {"1"}, 2}}},
      {"denominators that vanish at one point by construction",
       "(fnb(X)+1.5)*(fnb(2*X)+3)-9/16",
       "6",
       "6.5",
       {{Kind::Pole, {"0", 2}, 2}}},
      {"denominators at points the construction tells apart",
       "1/((X-1)*(X-1.00000000000000000001))",
       "0",
       "2",
       {{Kind::Unresolved, {"1.000000000000000000005"}}}},
      {"denominators not known to vanish at one point", "1/((X-1)*(X^2-1))", "0.5", "1.5", {{Kind::Unresolved, {"1"}}}},
      // As written these lose 30 digits to cancellation: their balls at the
      // ends hold 0 while their slopes are exact. Without signs at the ends
      // the first reads as root-free, the second as a root at 1.5 (it lies at
      // 1.5000000012), the third as free of poles.
      {"a piece's ends have signs where they agree",
       "(X+1E30)-1E30-1.5",
       "1.499999999",
       "1.500000001",
       {{Kind::Root, {"1.5"}}}},
      {"a piece's ends have signs where they differ",
       "EXP(LOG(X+1E30))-1E30-1.5000000012",
       "1.4999999999",
       "1.5000000001",
       {{Kind::Unresolved, {"1.5"}}}},
      {"a denominator's ends have signs",
       "1/(EXP(LOG(X+1E30))-1E30-1.5)",
       "1.499999999",
       "1.500000001",
       {{Kind::Unresolved, {"1.5"}}}},
  };
  return cases;
}

TEST(CertifiedClaims, EveryPrintedBlockHoldsWhatItClaimsAndNothingElseIsClaimed) {
  for (const ClaimCase& c : claimCases()) {
    SCOPED_TRACE(c.guard + ": " + c.text + " over " + c.from + ".." + c.to);
    const auto built = buildFunction(c.text);
    ASSERT_TRUE(built.function) << built.problem->message;
    const auto from = stabcrit::certify::decimalBounds(c.from), to = stabcrit::certify::decimalBounds(c.to);
    const CertifiedScan scan = certifiedScan(*built.function, from->first, to->second);
    ASSERT_EQ(scan.blocks.size(), c.blocks.size()) << listing(scan);
    bool unresolved = false;
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
      const CertifiedBlock& block = scan.blocks[i];
      const ExpectedBlock& expected = c.blocks[i];
      EXPECT_EQ(block.kind, expected.kind) << listing(scan);
      const Ball truth = ballOf(expected.at);
      EXPECT_TRUE(below(ballOf(stabcrit::certify::lowerEndText(block.lo)), truth) &&
                  below(truth, ballOf(stabcrit::certify::upperEndText(block.hi))))
          << "block " << i << " does not hold " << expected.at.decimal << " + " << expected.at.piTimes << "/"
          << expected.at.piOver << " pi:\n"
          << listing(scan);
      if (expected.kind == Kind::Pole) {
        EXPECT_EQ(block.order, expected.order) << listing(scan);
        EXPECT_EQ(block.signChange, expected.order % 2 == 1) << listing(scan);
      }
      if (i > 0) {
        EXPECT_LE(scan.blocks[i - 1].hi, block.lo) << listing(scan);
      }
      unresolved = unresolved || expected.kind == Kind::Unresolved;
    }
    EXPECT_EQ(scan.decided(), !unresolved) << listing(scan);
    if (scan.critical) {
      // The critical parameter as one number: value - error < the root < value + error.
      const auto [value, error] =
          stabcrit::certify::valueWithError(scan.blocks[*scan.critical].lo, scan.blocks[*scan.critical].hi);
      Ball low = ballOf(value), high = ballOf(value);
      arb_sub(low.get(), low.get(), ballOf(error).get(), Exact);
      arb_add(high.get(), high.get(), ballOf(error).get(), Exact);
      const Ball truth = ballOf(c.blocks[*scan.critical].at);
      EXPECT_TRUE(below(low, truth) && below(truth, high)) << value << " ± " << error;
    }
  }
}

}  // namespace
