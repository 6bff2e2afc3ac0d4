#include "certify/determinant_denominator.h"

#include <limits>

namespace stabcrit::certify {

// The Hungarian method for the least cost assignment, cost c_ij = -w_ij, with
// potentials p_i + q_j <= c_ij; u = -p, v = -q. An entry that is 0 costs more
// than any assignment of the others, so it is used only where every
// assignment must use one.
std::optional<AtomScaling> leastScaling(const std::vector<std::optional<int>>& weights, std::size_t n) {
  long long most = 0;
  for (const auto& w : weights)
    if (w && *w > most) most = *w;
  const long long forbidden = (most + 1) * static_cast<long long>(n + 1);
  auto cost = [&](std::size_t i, std::size_t j) {  // 1-based
    const auto& w = weights[(i - 1) * n + (j - 1)];
    return w ? -static_cast<long long>(*w) : forbidden;
  };
  constexpr long long Infinite = std::numeric_limits<long long>::max() / 4;
  std::vector<long long> p(n + 1, 0), q(n + 1, 0);
  std::vector<std::size_t> match(n + 1, 0), way(n + 1, 0);  // match[j]: the row given column j
  for (std::size_t i = 1; i <= n; ++i) {
    match[0] = i;
    std::size_t j0 = 0;
    std::vector<long long> least(n + 1, Infinite);
    std::vector<bool> used(n + 1, false);
    do {
      used[j0] = true;
      const std::size_t i0 = match[j0];
      long long delta = Infinite;
      std::size_t j1 = 0;
      for (std::size_t j = 1; j <= n; ++j) {
        if (used[j]) continue;
        const long long reduced = cost(i0, j) - p[i0] - q[j];
        if (reduced < least[j]) {
          least[j] = reduced;
          way[j] = j0;
        }
        if (least[j] < delta) {
          delta = least[j];
          j1 = j;
        }
      }
      for (std::size_t j = 0; j <= n; ++j) {
        if (used[j]) {
          p[match[j]] += delta;
          q[j] -= delta;
        } else {
          least[j] -= delta;
        }
      }
      j0 = j1;
    } while (match[j0] != 0);
    do {
      const std::size_t j1 = way[j0];
      match[j0] = match[j1];
      j0 = j1;
    } while (j0 != 0);
  }
  AtomScaling scaling;
  for (std::size_t j = 1; j <= n; ++j) {
    if (!weights[(match[j] - 1) * n + (j - 1)]) return std::nullopt;
  }
  for (std::size_t k = 1; k <= n; ++k) {
    scaling.row.push_back(static_cast<int>(-p[k]));
    scaling.column.push_back(static_cast<int>(-q[k]));
    scaling.multiplicity += -p[k] - q[k];
  }
  return scaling;
}

}  // namespace stabcrit::certify
