// The brackets that the built-in examples give over the default interval,
// held against an independent 50-digit evaluation of the same single-
// precision sampling.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "search/bracket_search.h"
#include "search/built_in_examples.h"
#include "search/high_precision_reference.h"
#include "search/sampling.h"

namespace stabcrit::search {
namespace {

// These are singles on purpose: the accumulated x values and the number of samples depend on how
// 6.28 and 0.01 round.
constexpr float Xmin = 0, Xmax = 6.28f, Step = 0.01f;

// Goes through the program's own sampling with fresh variables, then copies out the first
// SampleCount entries of the table.
std::vector<float> ourSamples(int item) {
  state::ProgramVariables variables;
  variables.Xmin = Xmin;
  variables.Xmax = Xmax;
  variables.Step = Step;
  sampleExample(item, variables, {});
  return {variables.SampleValues.begin(), variables.SampleValues.begin() + variables.SampleCount};
}

std::vector<float> referenceSamples(int item) {
  std::vector<float> samples;
  // x is accumulated in single precision here too, so that both sides evaluate the same arguments.
  // Only the function values come from the high-precision side.
  for (float x = Xmin; x <= Xmax; x += Step) samples.push_back(reference::example(item, x));
  return samples;
}

// The sign-change rule written out afresh: the index of every sample whose
// sign differs from that of the last non-zero sample before it.
std::vector<int> referenceBrackets(const std::vector<float>& samples) {
  std::vector<int> indices;
  // Starts positive, like fresh RootTables: a zero first sample followed by a negative one is a
  // change at once. A non-zero first sample merely sets the sign, since the test on i keeps index
  // 0 out.
  int lastSign = 1;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int sign = samples[i] > 0 ? 1 : samples[i] < 0 ? -1 : 0;
    if (sign == 0) continue;
    if (i > 0 && sign != lastSign) indices.push_back(static_cast<int>(i));
    lastSign = sign;
  }
  return indices;
}

std::vector<int> ourBrackets(const std::vector<float>& samples) {
  RootTables roots;
  bracketSearch(samples, Step, Xmin, roots);
  std::vector<int> indices;
  for (int k = 0; k < roots.RootCount; ++k) indices.push_back(static_cast<int>(roots.RootIndex[k]));
  return indices;
}

// For two floats of the same sign, the difference of the bit patterns is the number of steps
// between them: 1.0f and the next float above it give 1.
int ulpDistance(float a, float b) { return std::abs(std::bit_cast<std::int32_t>(a) - std::bit_cast<std::int32_t>(b)); }

struct ExampleCase {
  int item;
  std::vector<int> brackets;  // found by the 50-digit evaluation
};

class ExampleBrackets : public testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleBrackets, MatchTheFiftyDigitEvaluation) {
  const auto& c = GetParam();
  const auto ours = ourSamples(c.item);
  const auto reference = referenceSamples(c.item);
  ASSERT_EQ(ours.size(), 628u);
  ASSERT_EQ(ours.size(), reference.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    EXPECT_LE(ulpDistance(ours[i], reference[i]), 2) << "sample " << i;
  }
  // The table is first confirmed from the reference samples, so a wrong entry in it shows apart
  // from a wrong search. Our brackets are then found by bracketSearch from our own samples.
  EXPECT_EQ(referenceBrackets(reference), c.brackets);
  EXPECT_EQ(ourBrackets(ours), c.brackets);
}

// The numbers are sample indices, not x values: 290 stands for the bracket from about 2.89 to
// 2.90.
INSTANTIATE_TEST_SUITE_P(DefaultInterval, ExampleBrackets,
                         testing::Values(ExampleCase{1, {290, 315, 421, 450, 547, 592}}, ExampleCase{2, {231, 461}},
                                         ExampleCase{3, {116, 270, 294, 450, 454, 463, 505}},
                                         ExampleCase{4, {318, 391, 450}},
                                         ExampleCase{5, {290, 315, 421, 450, 547, 592}}),
                         [](const testing::TestParamInfo<ExampleCase>& info) {
                           return "Item" + std::to_string(info.param.item);
                         });

}  // namespace
}  // namespace stabcrit::search
