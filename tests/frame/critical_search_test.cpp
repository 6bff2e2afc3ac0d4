// The critical values of frames with known answers: the Euler columns, the
// same split into bars, the portal, frames with double values and a bar in
// tension. Each value must lie in its enclosure [lo, hi], of width at most
// 1e-12 lo, with its multiplicity, and no other may be listed.
#include "frame/critical_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "frame_text.h"

namespace stabcrit::frame {
namespace {

using testing::readFrameText;
using Real = boost::multiprecision::cpp_bin_float_50;

constexpr double Pi = std::numbers::pi;
// tan z = z, the fixed-pinned column.
constexpr double FixedPinned = 4.49340945790906;

struct Expected {
  double value;
  long multiplicity = 1;
};

struct KnownFrame {
  const char* name;
  std::string text;
  std::optional<double> to;  // none: the first value only
  std::vector<Expected> values;
};

// phi2(nu) + phi2(i nu) = 0: a fixed column whose top turns against a bar of
// the same i in tension with the same |N|, from the closed forms in 50 digits.
double fixedColumnRestrainedByATie() {
  auto phi2 = [](Real v) { return v * (sin(v) - v * cos(v)) / (4 * (2 - 2 * cos(v) - v * sin(v))); };
  auto phi2Tension = [](Real m) { return m * (m * cosh(m) - sinh(m)) / (4 * (2 - 2 * cosh(m) + m * sinh(m))); };
  Real low = 4.6, high = 6.2;  // between phi2's zero (4.49) and its pole (2 pi)
  for (int step = 0; step < 200; ++step) {
    const Real middle = (low + high) / 2;
    if ((phi2(low) + phi2Tension(low)) * (phi2(middle) + phi2Tension(middle)) <= 0) {
      high = middle;
    } else {
      low = middle;
    }
  }
  return static_cast<double>(low);
}

std::vector<KnownFrame> knownFrames() {
  return {
      {"fixed-free", "node A 0 0 fixed\nnode B 0 1\nbar AB A B EI=1 N=1\n", std::nullopt, {{Pi / 2}}},
      {"pinned-pinned", "node A 0 0 pinned\nnode B 0 1 hold=x\nbar AB A B EI=1 N=1\n", 7.0, {{Pi}, {2 * Pi}}},
      {"fixed-pinned", "node A 0 0 fixed\nnode B 0 1 hold=x\nbar AB A B EI=1 N=1\n", std::nullopt, {{FixedPinned}}},
      {"fixed-fixed, no unknowns",
       "node A 0 0 fixed\nnode B 0 1 hold=x,r\nbar AB A B EI=1 N=1\n",
       9.0,
       {{2 * Pi}, {2 * FixedPinned}}},
      // The same columns cut into bars: x is nu of the parameter bar.
      {"fixed-free in two bars",
       "node A 0 0 fixed\nnode M 0 1/3\nnode B 0 1\nbar AM A M EI=1 N=1\nbar MB M B EI=1 N=1\n",
       std::nullopt,
       {{Pi / 6}}},
      {"pinned-pinned in three bars",
       "node A 0 0 pinned\nnode M 0 1/3\nnode Q 0 2/3\nnode B 0 1 hold=x\n"
       "bar AM A M EI=1 N=1\nbar MQ M Q EI=1 N=1\nbar QB Q B EI=1 N=1\n",
       2.5,
       {{Pi / 3}, {2 * Pi / 3}}},
      {"fixed-pinned in two bars, the parameter the upper",
       "node A 0 0 fixed\nnode M 0 0.4\nnode B 0 1 hold=x\nbar AM A M EI=1 N=1\nbar MB M B EI=1 N=1\nparameter MB\n",
       std::nullopt,
       {{0.6 * FixedPinned}}},
      {"fixed-fixed in two bars",
       "node A 0 0 fixed\nnode M 0 1/2\nnode B 0 1 hold=x,r\nbar AM A M EI=1 N=1\nbar MB M B EI=1 N=1\n",
       std::nullopt,
       {{Pi}}},
      {"fixed-fixed in three bars",
       "node A 0 0 fixed\nnode M 0 1\nnode Q 0 2\nnode B 0 3 hold=x,r\n"
       "bar AM A M EI=1 N=1\nbar MQ M Q EI=1 N=1\nbar QB Q B EI=1 N=1\n",
       std::nullopt,
       {{2 * Pi / 3}}},
      // Hinges in place of supports, and a bar with EA, give the same columns.
      {"fixed-pinned by a hinge",
       "node A 0 0 fixed\nnode B 0 1 fixed\nbar AB A B EI=1 N=1 hinge=B\n",
       std::nullopt,
       {{FixedPinned}}},
      {"pinned-pinned by hinges",
       "node A 0 0 fixed\nnode B 0 1 fixed\nbar AB A B EI=1 N=1 hinge=both\n",
       7.0,
       {{Pi}, {2 * Pi}}},
      {"fixed-free with EA", "node A 0 0 fixed\nnode B 0 2\nbar AB A B EI=3 N=2 EA=1000\n", std::nullopt, {{Pi / 2}}},
      {"the portal", testing::Portal, std::nullopt, {{2.71645974768613}}},
      // Three equal arms pinned at their ends meet at a joint that cannot
      // move: the joint turns at pi; at tan(nu) = nu the arms buckle with the
      // joint still, in any two ways whose moments there cancel.
      {"three-armed star",
       "node A -1 0 pinned\nnode B 1 0 pinned\nnode D 0 1 pinned\nnode C 0 0\n"
       "bar AC A C EI=1 N=1\nbar CB C B EI=1 N=1\nbar DC D C EI=1 N=1\n",
       5.0,
       {{Pi}, {FixedPinned, 2}}},
      {"twin cantilevers",
       "node A 0 0 fixed\nnode B 0 1\nnode C 3 0 fixed\nnode D 3 1\nbar AB A B EI=1 N=1\nbar CD C D EI=1 N=1\n",
       std::nullopt,
       {{Pi / 2, 2}}},
      {"a column restrained by a tie",
       "node A 0 0 fixed\nnode B 0 1\nnode C 1 1 fixed\nbar AB A B EI=1 N=1\nbar BC B C EI=1 N=-1\n",
       std::nullopt,
       {{fixedColumnRestrainedByATie()}}},
  };
}

class KnownAnswers : public ::testing::TestWithParam<KnownFrame> {};

TEST_P(KnownAnswers, EachValueIsEnclosedWithItsMultiplicityAndNoneIsMissed) {
  const KnownFrame& known = GetParam();
  const auto frame = readFrameText(known.text);
  ASSERT_TRUE(frame);
  CriticalCount count(frame->model, frame->kinematics);
  const SearchResult result = known.to ? findCriticalValues(count, *known.to) : findFirstCritical(count);
  EXPECT_TRUE(result.unresolved.empty()) << result.unresolved.front().why;
  EXPECT_TRUE(result.firstProved());
  ASSERT_EQ(result.values.size(), known.values.size());
  long below = 0;
  for (std::size_t k = 0; k < known.values.size(); ++k) {
    const CriticalValue& found = result.values[k];
    const double value = known.values[k].value;
    EXPECT_LE(found.lo, value * (1 + 1e-14)) << k;
    EXPECT_GE(found.hi, value * (1 - 1e-14)) << k;
    EXPECT_LE(found.hi - found.lo, RelativeTolerance * found.lo) << k;
    EXPECT_EQ(found.multiplicity, known.values[k].multiplicity) << k;
    EXPECT_EQ(found.below, below) << k;
    below += found.multiplicity;
  }
  if (known.to) {
    EXPECT_EQ(result.countAtEnd, below);
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, KnownAnswers, ::testing::ValuesIn(knownFrames()),
                         [](const ::testing::TestParamInfo<KnownFrame>& info) {
                           std::string name;
                           for (char c : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The count itself: J steps by one at each Euler load of a pinned column, and
// a bar's own clamped values, where its functions have poles, are counted by
// the bars' part while the pivots' part steps back.
TEST(CriticalCount, ThePinnedColumnCountsItsEulerLoadsAndItsOwnClampedValues) {
  const auto frame = readFrameText("node A 0 0 pinned\nnode B 0 1 hold=x\nbar AB A B EI=1 N=1\n");
  ASSERT_TRUE(frame);
  CriticalCount count(frame->model, frame->kinematics);
  const struct {
    double x;
    long total, clamped;
  } cases[] = {{0, 0, 0}, {3.1, 0, 0}, {3.2, 1, 0}, {6.2, 1, 0}, {6.4, 2, 1}, {9.0, 2, 2}, {9.5, 3, 2}};
  for (const auto& c : cases) {
    const Count at = count.at(c.x);
    ASSERT_TRUE(at.decided) << c.x;
    EXPECT_EQ(at.total, c.total) << c.x;
    EXPECT_EQ(at.clamped, c.clamped) << c.x;
    EXPECT_EQ(at.negative, c.total - c.clamped) << c.x;
  }
}

// 2 pi rounded to a double lies 2.4e-16 below the bar's pole, where the
// column's second Euler load is too: the precision rises until the count is
// decided there, and on either side of it.
TEST(CriticalCount, HardByThePoleOfABarTheCountIsStillDecided) {
  const auto frame = readFrameText("node A 0 0 pinned\nnode B 0 1 hold=x\nbar AB A B EI=1 N=1\n");
  ASSERT_TRUE(frame);
  CriticalCount count(frame->model, frame->kinematics);
  const Count at = count.at(2 * Pi);
  ASSERT_TRUE(at.decided);
  EXPECT_EQ(at.total, 1);
  EXPECT_EQ(at.clamped, 0);
  EXPECT_EQ(count.at(2 * Pi * (1 - 1e-13)).total, 1);
  EXPECT_EQ(count.at(2 * Pi * (1 + 1e-13)).total, 2);
}

// --- What a search claims when it cannot decide everything ---------------

// The k-th positive root of tan z = z, and the portal's root of x cos x +
// 6 sin x (x / tan x = -6), by Newton's method in 50 digits.
Real tanRoot(int k) {
  const Real pi = boost::math::constants::pi<Real>();
  Real z = (k + Real(0.5)) * pi - 1 / ((k + Real(0.5)) * pi);
  for (int step = 0; step < 40; ++step) z -= (sin(z) - z * cos(z)) / (z * sin(z));
  return z;
}

Real portalRoot() {
  Real x = 2.7;
  for (int step = 0; step < 40; ++step) x -= (x * cos(x) + 6 * sin(x)) / (7 * cos(x) - x * sin(x));
  return x;
}

struct Claims {
  long values = 0, unresolved = 0;
};

// Whatever a search leaves unresolved, what it lists holds: each value
// listed encloses exactly as many references as its multiplicity (each as
// often as it is multiple), J(lo) of them below it, within the tolerance;
// every reference below `to` (or the first, searching for it alone) is
// listed or inside a stretch left unresolved; the count at `to` is right
// where it is proved; and the first value counts as proved only when it is
// the first reference's. The comparisons are exact.
Claims expectNothingFalse(const SearchResult& result, const std::vector<Real>& references, std::optional<double> to,
                          const std::string& what) {
  auto within = [](const Real& r, double lo, double hi) { return Real(lo) < r && r < Real(hi); };
  for (std::size_t k = 0; k < result.values.size(); ++k) {
    const CriticalValue& value = result.values[k];
    const auto held = std::count_if(references.begin(), references.end(),
                                    [&](const Real& r) { return within(r, value.lo, value.hi); });
    const auto below =
        std::count_if(references.begin(), references.end(), [&](const Real& r) { return r <= value.lo; });
    EXPECT_EQ(held, value.multiplicity) << what << ": value " << k << " [" << value.lo << ", " << value.hi << "]";
    EXPECT_EQ(below, value.below) << what << ": value " << k;
    EXPECT_LE(value.hi - value.lo, RelativeTolerance * value.lo) << what << ": value " << k;
    if (to) {
      EXPECT_LT(value.hi, *to) << what << ": value " << k;
    }
  }
  const std::size_t covered = to ? static_cast<std::size_t>(std::count_if(references.begin(), references.end(),
                                                                          [&](const Real& r) { return r < Real(*to); }))
                                 : 1;
  for (std::size_t k = 0; k < covered; ++k) {
    const Real& r = references[k];
    const bool listed = std::any_of(result.values.begin(), result.values.end(),
                                    [&](const CriticalValue& v) { return within(r, v.lo, v.hi); });
    const bool open = std::any_of(result.unresolved.begin(), result.unresolved.end(),
                                  [&](const UnresolvedStretch& s) { return Real(s.lo) <= r && r <= Real(s.hi); });
    EXPECT_TRUE(listed || open) << what << ": reference " << k << " = " << r << " is missed";
  }
  const bool endProved = result.unresolved.empty() ||
                         !(result.unresolved.front().lo == 0 && result.unresolved.front().hi >= to.value_or(0));
  if (to && endProved) {
    EXPECT_EQ(result.countAtEnd, static_cast<long>(covered)) << what;
  }
  if (result.firstProved()) {
    EXPECT_TRUE(!result.values.empty() && within(references.front(), result.values[0].lo, result.values[0].hi)) << what;
  }
  return {static_cast<long>(result.values.size()), static_cast<long>(result.unresolved.size())};
}

struct Referenced {
  const char* name;
  std::string text;
  double to;
  std::vector<Real> references;  // ascending, up to `to` at least
};

std::vector<Referenced> referencedFrames() {
  const Real pi = boost::math::constants::pi<Real>();
  return {
      {"pinned-pinned", "node A 0 0 pinned\nnode B 0 1 hold=x\nbar AB A B EI=1 N=1\n", 7, {pi, 2 * pi}},
      {"fixed-fixed, no unknowns",
       "node A 0 0 fixed\nnode B 0 1 hold=x,r\nbar AB A B EI=1 N=1\n",
       9.5,
       {2 * pi, 2 * tanRoot(1)}},
      {"the portal", testing::Portal, 3, {portalRoot()}},
      {"three-armed star",
       "node A -1 0 pinned\nnode B 1 0 pinned\nnode D 0 1 pinned\nnode C 0 0\n"
       "bar AC A C EI=1 N=1\nbar CB C B EI=1 N=1\nbar DC D C EI=1 N=1\n",
       5,
       {pi, tanRoot(1), tanRoot(1)}},
      {"twin cantilevers",
       "node A 0 0 fixed\nnode B 0 1\nnode C 3 0 fixed\nnode D 3 1\nbar AB A B EI=1 N=1\nbar CD C D EI=1 N=1\n",
       5,
       {pi / 2, pi / 2, 3 * pi / 2, 3 * pi / 2}},
  };
}

// Too few bits to prove every pivot's sign near the values (an injected cap;
// 1024 bits decide these frames): the search leaves stretches unresolved
// and says nothing false of the rest, for the first value and for all below --to.
TEST(CriticalSearch, WithTooFewBitsWhatIsListedStillHolds) {
  Claims total;
  for (const Referenced& frame : referencedFrames()) {
    const auto read = readFrameText(frame.text);
    ASSERT_TRUE(read);
    for (slong bits : {16, 40, 44, 48, 52, 56}) {
      CriticalCount count(read->model, read->kinematics, bits);
      const std::string what = std::string(frame.name) + " at " + std::to_string(bits) + " bits";
      for (const std::optional<double> to : {std::optional<double>(), std::optional<double>(frame.to)}) {
        const SearchResult result = to ? findCriticalValues(count, *to) : findFirstCritical(count);
        const Claims claims = expectNothingFalse(result, frame.references, to, what + (to ? " below --to" : ""));
        total.values += claims.values;
        total.unresolved += claims.unresolved;
        for (const UnresolvedStretch& stretch : result.unresolved)
          EXPECT_NE(stretch.why.find("bits"), std::string::npos) << what << ": " << stretch.why;
      }
    }
  }
  EXPECT_GT(total.unresolved, 20) << "the caps leave stretches unresolved";
  EXPECT_GT(total.values, 20) << "and decide values all the same";
}

// A regula falsi cut short leaves its simple value unresolved; the double
// value between, found by bisection alone, is listed, yet it is not the
// critical parameter.
TEST(CriticalSearch, AStretchNotClosedInIsUnresolvedAndTheFirstValueNotProved) {
  const Real pi = boost::math::constants::pi<Real>();
  const auto frame = readFrameText(
      "node A 0 0 fixed\nnode B 0 1\nnode C 2 0 fixed\nnode D 2 1/2\nnode E 4 0 fixed\nnode F 4 1/2\n"
      "bar AB A B EI=1 N=1\nbar CD C D EI=1 N=1\nbar EF E F EI=1 N=1\n");
  ASSERT_TRUE(frame);
  CriticalCount count(frame->model, frame->kinematics);
  const std::vector<Real> references{pi / 2, pi, pi, 3 * pi / 2};
  const SearchResult all = findCriticalValues(count, 5, SearchLimits{2});
  expectNothingFalse(all, references, 5.0, "below 5");
  ASSERT_EQ(all.values.size(), 1u);
  EXPECT_EQ(all.values[0].multiplicity, 2);
  ASSERT_EQ(all.unresolved.size(), 2u);
  EXPECT_EQ(all.unresolved[0].why, "the regula falsi did not close in");
  EXPECT_FALSE(all.firstProved());
  const SearchResult first = findFirstCritical(count, SearchLimits{2});
  expectNothingFalse(first, references, std::nullopt, "the first");
  EXPECT_TRUE(first.values.empty());
  EXPECT_FALSE(first.firstProved());
  EXPECT_TRUE(findFirstCritical(count).firstProved()) << "with the steps it needs";
}

// Three values within 3e-13 of each other, two of them the poles of bars
// clamped at both ends: stepping around the first pole must not take the
// cantilever's value between them twice.
TEST(CriticalSearch, ValuesCloserThanTheToleranceAreEachListedOnce) {
  const Real pi = boost::math::constants::pi<Real>();
  const auto frame = readFrameText(
      "node A 0 0 fixed\nnode B 0 1 hold=x,r\nnode C 2 0 fixed\nnode D 2 0.9999999999997 hold=x,r\n"
      "node E 4 0 fixed\nnode F 4 0.2499999999999625\n"
      "bar AB A B EI=1 N=1\nbar CD C D EI=1 N=1\nbar EF E F EI=1 N=1\n");
  ASSERT_TRUE(frame);
  CriticalCount count(frame->model, frame->kinematics);
  const std::vector<Real> references{2 * pi, pi / 2 / Real("0.2499999999999625"), 2 * pi / Real("0.9999999999997")};
  const SearchResult result = findCriticalValues(count, 7);
  expectNothingFalse(result, references, 7.0, "below 7");
  EXPECT_TRUE(result.unresolved.empty());
  long listed = 0;
  for (const CriticalValue& value : result.values) listed += value.multiplicity;
  EXPECT_EQ(listed, 3);
}

// The count at --to is proved there, or for all of a stretch around it: a
// value just above is not taken as below, even where the count at --to
// itself is not proved (here for want of bits).
TEST(CriticalSearch, TheCountAtToIsTakenAtToItself) {
  const auto frame = readFrameText("node A 0 0 pinned\nnode B 0 1 hold=x\nbar AB A B EI=1 N=1\n");
  ASSERT_TRUE(frame);
  CriticalCount count(frame->model, frame->kinematics), capped(frame->model, frame->kinematics, 40);
  const std::vector<Real> references{boost::math::constants::pi<Real>()};
  for (double to : {Pi * (1 - 1e-9), Pi * (1 - 1e-15)}) {
    const SearchResult result = findCriticalValues(count, to);
    expectNothingFalse(result, references, to, "just below pi");
    EXPECT_EQ(result.countAtEnd, 0) << to;
    EXPECT_TRUE(result.values.empty()) << to;
  }
  const SearchResult unproved = findCriticalValues(capped, Pi * (1 - 1e-13));
  expectNothingFalse(unproved, references, Pi * (1 - 1e-13), "just below pi at 40 bits");
  EXPECT_TRUE(unproved.values.empty());
  EXPECT_EQ(unproved.unresolved.size(), 1u);
  // Around pi, J differs: the count is not proved the same through [lo, hi].
  const SearchResult across = findCriticalValues(count, Pi * (1 - 1e-15), Pi * (1 + 1e-15));
  ASSERT_EQ(across.unresolved.size(), 1u);
  EXPECT_NE(across.unresolved[0].why.find("is not proved the same"), std::string::npos) << across.unresolved[0].why;
  EXPECT_FALSE(countThrough(count, Pi * (1 - 1e-15), Pi * (1 + 1e-15)).has_value());
  EXPECT_EQ(countThrough(count, Pi * (1 + 1e-15), Pi * 1.5)->total, 1);
}

TEST(CriticalSearch, MoreValuesBelowToThanAreListedAreRefusedUnsearched) {
  const auto frame = readFrameText("node A 0 0 pinned\nnode B 0 1 hold=x\nbar AB A B EI=1 N=1\n");
  ASSERT_TRUE(frame);
  CriticalCount count(frame->model, frame->kinematics);
  const SearchResult result = findCriticalValues(count, Pi * (MaxListedValues + 5.5));
  EXPECT_TRUE(result.tooMany);
  EXPECT_EQ(result.countAtEnd, MaxListedValues + 5);
  EXPECT_TRUE(result.values.empty());
}

}  // namespace
}  // namespace stabcrit::frame
