#include "search/sampling.h"

#include <gtest/gtest.h>

#include <vector>

#include "interval/field_value.h"

namespace stabcrit::search {
namespace {

struct Recorded {
  std::vector<float> xs;
  int passes = 0;
};

SamplingOutcome sampleIdentity(float xmin, float xmax, float step, std::span<float> table, Recorded& seen) {
  return sampleFunction(
      xmin, xmax, step, table,
      [&seen](float x) {
        seen.xs.push_back(x);
        return x;
      },
      [&seen] { ++seen.passes; });
}

TEST(Sampling, OfTheDefaultIntervalTakes628SamplesBySingleAccumulation) {
  std::vector<float> table(state::SampleCapacity);
  Recorded seen;
  const auto outcome = sampleIdentity(0, interval::fieldValue("628"), interval::fieldValue("001"), table, seen);
  EXPECT_EQ(outcome.count, 628);
  EXPECT_FALSE(outcome.tableFull);
  EXPECT_EQ(seen.passes, 628);
  // x is accumulated in single: the next x would have been above 6.28.
  float x = 0;
  for (int i = 0; i < 628; ++i) {
    ASSERT_EQ(seen.xs[i], x) << "pass " << i;
    x += 0.01f;
  }
  EXPECT_GT(x, 6.28f);
  EXPECT_NEAR(x, 6.2800488, 1e-6);
}

TEST(Sampling, CountsFollowTheLimitTest) {
  struct Case {
    float xmin, xmax, step;
    int count;
  };
  const Case cases[] = {
      {1.5f, 1.5f, 0.01f, 1},   // Xmin = Xmax: one sample
      {2.0f, 1.0f, 0.01f, 0},   // Xmin > Xmax: none
      {0.0f, 1.0f, 0.25f, 5},   // the limit itself is sampled when it is reached exactly
      {1.0f, 0.0f, -0.25f, 5},  // a negative step tests x >= limit
      {0.0f, 1.0f, 2.0f, 1},
  };
  for (const auto& c : cases) {
    std::vector<float> table(state::SampleCapacity);
    Recorded seen;
    EXPECT_EQ(sampleIdentity(c.xmin, c.xmax, c.step, table, seen).count, c.count)
        << c.xmin << " to " << c.xmax << " by " << c.step;
  }
}

TEST(Sampling, StopsWhenTheTableIsFull) {
  struct Case {
    float xmin, xmax, step;
  };
  // A step of 0 never passes the limit; a tiny one would need 10^6 samples.
  const Case cases[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.0f}, {0.0f, 9.9999f, 0.00001f}};
  for (const auto& c : cases) {
    std::vector<float> table(state::SampleCapacity);
    Recorded seen;
    const auto outcome = sampleIdentity(c.xmin, c.xmax, c.step, table, seen);
    EXPECT_EQ(outcome.count, state::SampleCapacity) << "step " << c.step;
    EXPECT_TRUE(outcome.tableFull) << "step " << c.step;
    EXPECT_EQ(seen.passes, state::SampleCapacity);
  }
}

TEST(Sampling, FillingTheTableExactlyIsNotReportedAsFull) {
  std::vector<float> table(5);
  Recorded seen;
  const auto outcome = sampleIdentity(0, 1, 0.25f, table, seen);
  EXPECT_EQ(outcome.count, 5);
  EXPECT_FALSE(outcome.tableFull);
}

TEST(SampleExample, FillsTheProgramSamplesAndCount) {
  state::ProgramVariables variables;
  variables.Xmin = 0;
  variables.Xmax = 6.28f;
  variables.Step = 0.01f;
  int passes = 0;
  const auto outcome = sampleExample(2, variables, [&passes] { ++passes; });
  EXPECT_EQ(outcome.count, 628);
  EXPECT_EQ(variables.SampleCount, 628);
  EXPECT_EQ(passes, 628);
  // The first sample is at a singular point of every special function.
  EXPECT_GT(variables.SampleValues[0], 1e9f);
}

TEST(SampleExample, GivesIdenticalSamplesForItemsOneAndFive) {
  state::ProgramVariables first, fifth;
  for (auto* v : {&first, &fifth}) {
    v->Xmin = 0;
    v->Xmax = 9.9999f;
    v->Step = 0.001f;
  }
  sampleExample(1, first, {});
  sampleExample(5, fifth, {});
  ASSERT_EQ(first.SampleCount, fifth.SampleCount);
  EXPECT_EQ(first.SampleValues, fifth.SampleValues);
}

}  // namespace
}  // namespace stabcrit::search
