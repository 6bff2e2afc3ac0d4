#include "frame/envelope_matrix.h"

#include <algorithm>

namespace stabcrit::frame {

EnvelopePattern::EnvelopePattern(std::vector<int> position, const std::vector<std::set<int>>& neighbours)
    : position_(std::move(position)) {
  const std::size_t n = position_.size();
  first_.resize(n);
  for (std::size_t u = 0; u < n; ++u) {
    const int row = position_[u];
    int first = row;
    for (int other : neighbours[u]) first = std::min(first, position_[static_cast<std::size_t>(other)]);
    first_[static_cast<std::size_t>(row)] = first;
  }
  // A row's envelope is as wide as its own couplings; the couplings of later
  // rows to it are held in theirs.
  offset_.assign(n + 1, 0);
  for (std::size_t row = 0; row < n; ++row)
    offset_[row + 1] = offset_[row] + static_cast<std::size_t>(static_cast<int>(row) - first_[row] + 1);
}

std::size_t EnvelopePattern::entry(int unknownA, int unknownB) const {
  const int a = row(unknownA), b = row(unknownB);
  const int high = std::max(a, b), low = std::min(a, b);
  return offset_[static_cast<std::size_t>(high)] +
         static_cast<std::size_t>(low - first_[static_cast<std::size_t>(high)]);
}

Inertia factorForInertia(EnvelopeMatrix& matrix, const EnvelopePattern& pattern, slong precision) {
  Inertia result;
  arb_one(result.determinant.get());
  // Column k of row r (k within the row's envelope).
  auto at = [&](int r, int k) { return matrix.at(pattern.offset(r) + static_cast<std::size_t>(k - pattern.first(r))); };
  certify::Ball ratio;
  for (int i = 0; i < pattern.size(); ++i) {
    const int fi = pattern.first(i);
    // g_ij = a_ij - sum_k g_ik l_jk, with row i holding g (l times d) as it goes.
    for (int j = fi; j < i; ++j) {
      const int from = std::max(fi, pattern.first(j));
      if (from < j) arb_dot(at(i, j), at(i, j), 1, at(i, from), 1, at(j, from), 1, j - from, precision);
    }
    // l_ij = g_ij / d_j; d_i = a_ii - sum_j g_ij l_ij.
    const arb_ptr pivot = at(i, i);
    for (int j = fi; j < i; ++j) {
      arb_div(ratio.get(), at(i, j), at(j, j), precision);
      arb_submul(pivot, at(i, j), ratio.get(), precision);
      arb_swap(at(i, j), ratio.get());
    }
    if (!arb_is_nonzero(pivot) || !arb_is_finite(pivot)) return result;
    if (arb_is_negative(pivot)) ++result.negative;
    arb_mul(result.determinant.get(), result.determinant.get(), pivot, precision);
  }
  result.decided = true;
  return result;
}

}  // namespace stabcrit::frame
