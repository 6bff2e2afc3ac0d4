// The cache of sines and cosines gives what sin and cos give, bit for bit,
// whether an argument is new, asked again at once, or asked again after
// others have pushed it out; 0 and -0 are told apart.
#include "runner/sine_cosine_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using stabcrit::runner::SineCosineCache;

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(SineCosineCache, GivesTheBitsOfSinAndCos) {
  std::mt19937_64 random(5);
  std::vector<double> arguments{0.0, -0.0, 1e-300, 3.14159265358979, 1e22, -1e300, 0.5, 0.5f, 0.5};
  std::uniform_real_distribution<double> near(-20, 20), far(-1e9, 1e9);
  for (int i = 0; i < 20000; ++i) arguments.push_back(i % 2 ? near(random) : far(random));
  for (int i = 0; i < 20000; ++i) arguments.push_back(arguments[random() % arguments.size()]);  // asked again
  SineCosineCache cache;
  for (double x : arguments) {
    volatile double v = x;  // the library's sin and cos, not a folded or merged call
    ASSERT_TRUE(sameBits(cache.sine(x), std::sin(v))) << x;
    ASSERT_TRUE(sameBits(cache.cosine(x), std::cos(v))) << x;
    ASSERT_TRUE(sameBits(cache.sine(x), std::sin(v))) << x;
  }
}

}  // namespace
