/*
 * Checks how a run of samples becomes sign-change brackets and how the brackets become screen
 * labels. Hand-made samples go through bracketSearch, which leaves in RootTables the index of the
 * sample after a change, the x values at both ends and the sign of the last non-zero sample. That
 * sign outlives the search, so a second search on the same tables can depend on the first. The
 * label tests mostly fill the tables directly, so that bracketLabels is tried on chosen indices
 * and text widths alone.
 */
#include "search/bracket_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "search/high_precision_reference.h"

namespace stabcrit::search {
namespace {

// Takes the first RootCount entries; the array has a fixed capacity and what lies beyond the count
// is no result.
std::vector<float> indicesOf(const RootTables& roots) {
  return {roots.RootIndex.begin(), roots.RootIndex.begin() + roots.RootCount};
}

TEST(BracketSearch, BracketsAChangeBetweenSamples40And41) {
  std::vector<float> samples(60, 2.5f);
  // Sample 41 is the first negative one, so the bracket runs from 1 + 0.01 * 40 = 1.4 to 1 + 0.01
  // * 41 = 1.41. SignState ends at 1, which stands for negative.
  for (int i = 41; i < 60; ++i) samples[i] = -1.0f;
  RootTables roots;
  EXPECT_EQ(bracketSearch(samples, 0.01f, 1.0f, roots), 1);
  ASSERT_EQ(roots.RootCount, 1);
  EXPECT_EQ(roots.RootIndex[0], 41);
  EXPECT_EQ(roots.RootLow[0], 1.4f);
  EXPECT_EQ(roots.RootHigh[0], 1.41f);
  EXPECT_EQ(roots.SignState, 1);

  const auto labels = bracketLabels(roots, 620.0f / 60);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].lowText, " 1.400");
  EXPECT_EQ(labels[0].highText, " 1.410");
  EXPECT_EQ(labels[0].row, 18);
  EXPECT_EQ(labels[0].colour, FirstBracketColour);
}

TEST(BracketSearch, RecordsEveryAlternation) {
  const std::vector<float> samples = {1, -1, -2, 3, 4, -5, 6};
  RootTables roots;
  EXPECT_EQ(bracketSearch(samples, 0.5f, 0.0f, roots), 4);
  // The second change is at index 3, so its ends are 0.5 * 2 = 1.0 and 0.5 * 3 = 1.5. The repeated
  // signs at indices 2 and 4 add nothing.
  EXPECT_EQ(indicesOf(roots), (std::vector<float>{1, 3, 5, 6}));
  EXPECT_EQ(roots.RootLow[1], 1.0f);
  EXPECT_EQ(roots.RootHigh[1], 1.5f);
  EXPECT_EQ(roots.SignState, 0);
}

TEST(BracketSearch, LetsZerosNeitherChangeTheSignNorCloseABracket) {
  struct Case {
    std::vector<float> samples;
    std::vector<float> indices;
  };
  // In the first case the curve touches zero at index 1, but the change counts at index 3, where
  // the first negative sample stands; the bracket still spans one step, from sample 2 to 3. In the
  // fourth, a negative first sample only sets the sign.
  const Case cases[] = {
      {{1, 0, 0, -1}, {3}},
      {{1, 0, 1, 0, -1, 0, -1}, {4}},
      {{0, 0, 0}, {}},
      {{-1, 0, 0, 0}, {}},
      // A pole's 1E10 is a sign change like any other.
      {{-3, 1E10f, -2}, {1, 2}},
  };
  for (const auto& c : cases) {
    RootTables roots;
    bracketSearch(c.samples, 1, 0, roots);
    EXPECT_EQ(indicesOf(roots), c.indices) << "first of " << c.samples.size() << ": " << c.samples[0];
  }
}

TEST(BracketSearch, NeverBracketsTheFirstSampleWhenItIsNotZero) {
  RootTables roots;
  // The sign left over differs from that of the first sample, yet index 0 has no sample before it
  // to form a bracket with. The first sample just resets the sign, and the change at index 2 is
  // the one recorded.
  roots.SignState = 1;  // left negative by an earlier search
  const std::vector<float> samples = {2, 3, -1};
  bracketSearch(samples, 1, 0, roots);
  EXPECT_EQ(indicesOf(roots), (std::vector<float>{2}));
}

TEST(BracketSearch, StartingOnZeroUsesTheSignLeftByThePreviousSearch) {
  RootTables roots;
  const std::vector<float> endsNegative = {5, -1};
  bracketSearch(endsNegative, 1, 0, roots);
  ASSERT_EQ(roots.SignState, 1);

  // The zero at index 0 leaves the negative sign in force, so the 2 after it is a change. The
  // bracket is 1 + 0.25 * 0 = 1.0 to 1.25.
  const std::vector<float> startsOnZero = {0, 2, 3};
  bracketSearch(startsOnZero, 0.25f, 1.0f, roots);
  EXPECT_EQ(indicesOf(roots), (std::vector<float>{1}));
  EXPECT_EQ(roots.RootLow[0], 1.0f);
  EXPECT_EQ(roots.RootHigh[0], 1.25f);

  // The first search of a run starts positive: a zero then a negative sample
  // is a change at once.
  RootTables fresh;
  const std::vector<float> zeroThenNegative = {0, -2};
  bracketSearch(zeroThenNegative, 1, 0, fresh);
  EXPECT_EQ(indicesOf(fresh), (std::vector<float>{1}));
}

TEST(BracketSearch, KeepsTheFirstHundredOfMoreSignChanges) {
  std::vector<float> samples(251);
  // Signs alternate from index 1 on, so 251 samples hold 250 changes. The return value counts them
  // all, while the tables stop at 100, the last kept being index 100.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = i % 2 == 0 ? 1.0f : -1.0f;
  RootTables roots;
  EXPECT_EQ(bracketSearch(samples, 1, 0, roots), 250);
  EXPECT_EQ(roots.RootCount, RootCapacity);
  EXPECT_EQ(roots.RootIndex[RootCapacity - 1], 100);
  EXPECT_EQ(roots.SignState, 0);  // follows the last sample, beyond the kept brackets
}

TEST(BracketSearch, WithNoSamplesKeepsTheSignState) {
  RootTables roots;
  roots.SignState = 1;
  // A stale count shows that an empty search still clears the brackets, though it has no sample
  // from which to take a new sign.
  roots.RootCount = 3;
  EXPECT_EQ(bracketSearch({}, 1, 0, roots), 0);
  EXPECT_EQ(roots.RootCount, 0);
  EXPECT_EQ(roots.SignState, 1);
}

TEST(BracketSearch, GivesTheBracketEndsAsTheNearestSingleToTheirExactValue) {
  // Step x i + Xmin formed in single arithmetic would be off by one unit for
  // about a quarter of these indices; formed in extended it is not.
  const float step = 0.01f, xmin = 0.3f;
  std::vector<float> samples(5001);
  float sign = 1;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The sign flips before it is stored, so sample i is the first of its sign. Flips at 37, 87
    // and so on up to 4987 make exactly 100 brackets, as many as the tables hold.
    if (i % 50 == 37) sign = -sign;
    samples[i] = sign;
  }
  RootTables roots;
  bracketSearch(samples, step, xmin, roots);
  ASSERT_EQ(roots.RootCount, RootCapacity);
  using reference::Big;
  for (int k = 0; k < roots.RootCount; ++k) {
    const int i = static_cast<int>(roots.RootIndex[k]);
    EXPECT_EQ(roots.RootLow[k], reference::toSingle(Big(step) * (i - 1) + Big(xmin))) << "index " << i;
    EXPECT_EQ(roots.RootHigh[k], reference::toSingle(Big(step) * i + Big(xmin))) << "index " << i;
  }
}

// Builds tables without a search. All brackets share the same low end, because the column comes
// from the index and the ends only set the texts. The list must not be longer than the tables'
// capacity.
RootTables tablesWithIndices(const std::vector<float>& indices, float low = 1.0f) {
  RootTables roots;
  for (float index : indices) {
    roots.RootIndex[roots.RootCount] = index;
    roots.RootLow[roots.RootCount] = low;
    roots.RootHigh[roots.RootCount] = low + 0.01f;
    ++roots.RootCount;
  }
  return roots;
}

TEST(BracketLabels, AlternateRowsAndColourOnlyTheFirstRed) {
  const auto labels = bracketLabels(tablesWithIndices({40, 80, 120, 160}), 4);
  ASSERT_EQ(labels.size(), 4u);
  const int rows[] = {18, 16, 18, 16};
  const int colours[] = {4, 2, 2, 2};
  // The column is index * XScale / 8, rounded, less 1: index 40 gives 20 and so 19. Index 160
  // would give 79, but a six-character label has to start by column 75 to end at 80.
  const int columns[] = {19, 39, 59, 75};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(labels[j].row, rows[j]) << "bracket " << j + 1;
    EXPECT_EQ(labels[j].colour, colours[j]) << "bracket " << j + 1;
    EXPECT_EQ(labels[j].column, columns[j]) << "bracket " << j + 1;
  }
}

TEST(BracketLabels, RoundTheColumnHalfToEven) {
  // XScale 4: index * 4 / 8 = index / 2.
  struct Case {
    float index;
    int column;
  };
  // Index 5 gives 2.5, which rounds to 2 and column 1; index 7 gives 3.5, which rounds to 4 and
  // column 3. Rounding halves upwards would put index 5 at column 2.
  const Case cases[] = {{5, 1}, {7, 3}, {9, 3}, {11, 5}, {12, 5}, {15, 7}};
  for (const auto& c : cases) {
    const auto labels = bracketLabels(tablesWithIndices({c.index}), 4);
    EXPECT_EQ(labels[0].column, c.column) << "index " << c.index;
  }
}

TEST(BracketLabels, StayInsideTheScreen) {
  struct Case {
    float index;
    float low;
    int column;
  };
  const Case cases[] = {
      {1, 1.0f, 1},     // c = 0 would put the label at column -1
      {3, 1.0f, 1},     // c = 2, column 1: just fits
      {150, 1.0f, 74},  // c = 75: six characters from column 74 end at 79
      {152, 1.0f, 75},  // c = 76: they end at column 80
      {154, 1.0f, 75},  // c = 77 would end at column 81
      // A too-wide number is 19 characters: it must start at column 62.
      {154, 123.4f, 62},
  };
  for (const auto& c : cases) {
    const auto labels = bracketLabels(tablesWithIndices({c.index}, c.low), 4);
    EXPECT_EQ(labels[0].column, c.column) << "index " << c.index << " low " << c.low;
    // Both texts start at the same column, so the wider one decides whether the label fits: 19
    // characters from column 62 end at column 80.
    const int width = static_cast<int>(std::max(labels[0].lowText.size(), labels[0].highText.size()));
    EXPECT_LE(labels[0].column + width - 1, 80) << "index " << c.index;
  }
}

}  // namespace
}  // namespace stabcrit::search
