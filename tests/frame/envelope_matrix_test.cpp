// The inertia of symmetric matrices from the LDL^T of their envelope in
// balls, against matrices whose eigenvalues are known.
#include "frame/envelope_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace stabcrit::frame {
namespace {

// The tridiagonal matrix of 2 - lambda on the diagonal and -1 beside it, of
// order n: its eigenvalues are 2 - 2 cos(k pi / (n + 1)).
Inertia tridiagonal(int n, double lambda, slong precision) {
  std::vector<std::set<int>> neighbours(static_cast<std::size_t>(n));
  std::vector<int> position(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    position[static_cast<std::size_t>(i)] = i;
    if (i > 0) neighbours[static_cast<std::size_t>(i)].insert(i - 1);
    if (i + 1 < n) neighbours[static_cast<std::size_t>(i)].insert(i + 1);
  }
  const EnvelopePattern pattern(position, neighbours);
  EnvelopeMatrix matrix(pattern.entries());
  for (int i = 0; i < n; ++i) {
    arb_set_d(matrix.at(pattern.entry(i, i)), 2 - lambda);
    if (i > 0) arb_set_si(matrix.at(pattern.entry(i, i - 1)), -1);
  }
  return factorForInertia(matrix, pattern, precision);
}

TEST(EnvelopeMatrix, ThePivotsCountTheNegativeEigenvalues) {
  const int n = 40;
  for (double lambda : {0.0, 0.5, 1.1, 1.9, 2.5, 3.99, 4.5}) {
    long below = 0;
    for (int k = 1; k <= n; ++k) below += 2 - 2 * std::cos(k * std::numbers::pi / (n + 1)) < lambda ? 1 : 0;
    const Inertia inertia = tridiagonal(n, lambda, 64);
    ASSERT_TRUE(inertia.decided) << lambda;
    EXPECT_EQ(inertia.negative, below) << lambda;
  }
}

// Without interchanges a leading minor that vanishes gives a pivot of 0 (the
// count's search then takes a point beside it).
TEST(EnvelopeMatrix, ASingularMatrixLeavesTheCountUndecided) {
  // lambda = 2: n odd gives the eigenvalue 2 - 2 cos(pi/2) = 2 exactly, and a pivot of 0.
  EXPECT_FALSE(tridiagonal(3, 2, 256).decided);
  EXPECT_FALSE(tridiagonal(40, 1, 256).decided) << "its leading 2 x 2 minor is singular";
  EXPECT_TRUE(tridiagonal(3, 2 + 1e-12, 64).decided);
}

}  // namespace
}  // namespace stabcrit::frame
