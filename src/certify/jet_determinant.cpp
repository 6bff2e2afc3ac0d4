#include "certify/jet_determinant.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace stabcrit::certify {
namespace {

class Mag {
 public:
  Mag() { mag_init(value_); }
  Mag(const Mag&) = delete;
  Mag& operator=(const Mag&) = delete;
  ~Mag() { mag_clear(value_); }
  mag_ptr get() { return value_; }
  mag_srcptr get() const { return value_; }

 private:
  mag_t value_;
};

// The Euclidean norm of column c (rows `from`..n-1) of the values or of the slopes, rounded up.
void columnNorm(Mag& norm, const std::vector<Jet>& a, std::size_t n, std::size_t from, std::size_t c, bool slopes) {
  Mag entry;
  mag_zero(norm.get());
  for (std::size_t r = from; r < n; ++r) {
    const Jet& jet = a[r * n + c];
    arb_get_mag(entry.get(), slopes ? jet.slope.get() : jet.value.get());
    mag_addmul(norm.get(), entry.get(), entry.get());
  }
  mag_sqrt(norm.get(), norm.get());
}

// A jet that holds the determinant of rows and columns `from`..n-1 and its
// derivative: |det| <= prod_j |col_j| (Hadamard), and the derivative, the sum
// over j of the determinants with column j differentiated, is at most
// sum_j |col_j'| prod_{k != j} |col_k|.
Jet hadamardBound(const std::vector<Jet>& a, std::size_t n, std::size_t from) {
  const std::size_t m = n - from;
  std::vector<Mag> values(m), slopes(m);
  for (std::size_t j = 0; j < m; ++j) {
    columnNorm(values[j], a, n, from, from + j, false);
    columnNorm(slopes[j], a, n, from, from + j, true);
  }
  Mag value, slope, term;
  mag_one(value.get());
  mag_zero(slope.get());
  for (std::size_t j = 0; j < m; ++j) {
    mag_set(term.get(), slopes[j].get());
    for (std::size_t k = 0; k < m; ++k)
      if (k != j) mag_mul(term.get(), term.get(), values[k].get());
    mag_add(slope.get(), slope.get(), term.get());
    mag_mul(value.get(), value.get(), values[j].get());
  }
  Jet bound;
  arb_zero(bound.value.get());
  arb_add_error_mag(bound.value.get(), value.get());
  arb_zero(bound.slope.get());
  arb_add_error_mag(bound.slope.get(), slope.get());
  return bound;
}

// The row at or below k whose entry in column k lies farthest from 0; n when every one holds 0.
std::size_t pivotRow(const std::vector<Jet>& a, std::size_t n, std::size_t k) {
  std::size_t pivot = n;
  Mag best, lowest;
  mag_zero(best.get());
  for (std::size_t r = k; r < n; ++r) {
    arb_get_mag_lower(lowest.get(), a[r * n + k].value.get());
    if (mag_cmp(lowest.get(), best.get()) > 0) {
      mag_set(best.get(), lowest.get());
      pivot = r;
    }
  }
  return pivot;
}

bool isZero(const Jet& jet) { return arb_is_zero(jet.value.get()) && arb_is_zero(jet.slope.get()); }

// A column whose entries all hold 0 is expanded along (each entry times its
// minor) when it has at most this many entries that are not exactly 0 and the
// expansions nest no deeper: a sparse matrix at a root of one of its entries.
// A fuller column, over a wide ball of x, is bounded instead.
constexpr std::size_t MaxExpandedEntries = 2;
constexpr int MaxExpansionDepth = 4;

Jet determinantOf(std::vector<Jet> a, std::size_t n, slong precision, int depth);

// The determinant of rows and columns k..n-1 of a, expanded along column k.
Jet expansion(const std::vector<Jet>& a, std::size_t n, std::size_t k, slong precision, int depth) {
  std::vector<std::size_t> rows;
  for (std::size_t r = k; r < n; ++r)
    if (!isZero(a[r * n + k])) rows.push_back(r);
  if (rows.size() > MaxExpandedEntries || depth >= MaxExpansionDepth) return hadamardBound(a, n, k);
  const std::size_t m = n - k - 1;
  Jet sum = constantJet(Ball(0.0));
  for (std::size_t r : rows) {
    std::vector<Jet> minor;
    for (std::size_t i = k; i < n; ++i) {
      if (i == r) continue;
      for (std::size_t c = k + 1; c < n; ++c) minor.push_back(a[i * n + c]);
    }
    const Jet term = multiply(a[r * n + k], determinantOf(std::move(minor), m, precision, depth + 1), precision);
    sum = (r - k) % 2 == 0 ? add(sum, term, precision) : subtract(sum, term, precision);
  }
  return sum;
}

Jet determinantOf(std::vector<Jet> a, std::size_t n, slong precision, int depth) {
  Jet result = constantJet(Ball(1.0));
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t pivot = pivotRow(a, n, k);
    if (pivot == n) return multiply(result, expansion(a, n, k, precision, depth), precision);
    if (pivot != k) {
      for (std::size_t c = k; c < n; ++c) std::swap(a[k * n + c], a[pivot * n + c]);
      result = negate(result);
    }
    const Jet& diagonal = a[k * n + k];
    result = multiply(result, diagonal, precision);
    for (std::size_t r = k + 1; r < n; ++r) {
      if (isZero(a[r * n + k])) continue;
      const Jet factor = divide(a[r * n + k], diagonal, precision);
      for (std::size_t c = k + 1; c < n; ++c)
        a[r * n + c] = subtract(a[r * n + c], multiply(factor, a[k * n + c], precision), precision);
    }
  }
  return result;
}

// An approximate inverse of the midpoint matrix, in doubles (Gauss-Jordan
// with partial pivoting); nothing when the midpoints are singular or not finite.
std::optional<std::vector<double>> midpointInverse(const std::vector<Jet>& a, std::size_t n) {
  std::vector<double> m(n * n), inverse(n * n, 0.0);
  for (std::size_t i = 0; i < n * n; ++i) {
    m[i] = arf_get_d(arb_midref(a[i].value.get()), ARF_RND_NEAR);
    if (!std::isfinite(m[i])) return std::nullopt;
  }
  for (std::size_t i = 0; i < n; ++i) inverse[i * n + i] = 1;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    for (std::size_t r = k + 1; r < n; ++r)
      if (std::fabs(m[r * n + k]) > std::fabs(m[pivot * n + k])) pivot = r;
    if (!(std::fabs(m[pivot * n + k]) > 0)) return std::nullopt;
    for (std::size_t c = 0; c < n; ++c) {
      std::swap(m[k * n + c], m[pivot * n + c]);
      std::swap(inverse[k * n + c], inverse[pivot * n + c]);
    }
    const double scale = 1 / m[k * n + k];
    for (std::size_t c = 0; c < n; ++c) m[k * n + c] *= scale, inverse[k * n + c] *= scale;
    for (std::size_t r = 0; r < n; ++r) {
      if (r == k || m[r * n + k] == 0) continue;
      const double factor = m[r * n + k];
      for (std::size_t c = 0; c < n; ++c) {
        m[r * n + c] -= factor * m[k * n + c];
        inverse[r * n + c] -= factor * inverse[k * n + c];
      }
    }
  }
  for (double v : inverse)
    if (!std::isfinite(v)) return std::nullopt;
  return inverse;
}

// The determinant of an exact matrix of doubles, as a ball.
Ball constantDeterminant(const std::vector<double>& c, std::size_t n, slong precision) {
  std::vector<Jet> entries;
  for (double v : c) entries.push_back(constantJet(Ball(v)));
  return determinantOf(std::move(entries), n, precision, 0).value;
}

// Whether some entry's ball is wide: the matrix of a piece of x rather than of a point.
bool wide(const std::vector<Jet>& a) {
  for (const Jet& entry : a) {
    if (arb_rel_accuracy_bits(entry.value.get()) < 60) return true;
  }
  return false;
}

// det A = det(A C) / det C with C an approximate inverse of A's midpoints: A C
// is near the identity, where elimination in balls widens them least.
std::optional<Jet> preconditioned(const std::vector<Jet>& a, std::size_t n, slong precision) {
  const auto c = midpointInverse(a, n);
  if (!c) return std::nullopt;
  const Ball scale = constantDeterminant(*c, n, precision);
  if (!scale.excludesZero()) return std::nullopt;
  std::vector<Jet> product(n * n);
  Ball factor;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      Jet& entry = product[i * n + j];
      arb_zero(entry.value.get());
      arb_zero(entry.slope.get());
      for (std::size_t k = 0; k < n; ++k) {
        arb_set_d(factor.get(), (*c)[k * n + j]);
        arb_addmul(entry.value.get(), a[i * n + k].value.get(), factor.get(), precision);
        arb_addmul(entry.slope.get(), a[i * n + k].slope.get(), factor.get(), precision);
      }
    }
  }
  Jet result = determinantOf(std::move(product), n, precision, 0);
  arb_div(result.value.get(), result.value.get(), scale.get(), precision);
  arb_div(result.slope.get(), result.slope.get(), scale.get(), precision);
  return result;
}

}  // namespace

Jet determinant(std::vector<Jet> a, std::size_t n, slong precision) {
  Domain domain = Domain::Inside;
  for (const Jet& entry : a) domain = std::max(domain, entry.domain);
  if (domain != Domain::Inside) return undefinedJet(domain);
  std::optional<Jet> other;
  if (n > 2 && wide(a)) other = preconditioned(a, n, precision);
  Jet result = determinantOf(std::move(a), n, precision, 0);
  if (other) {
    Ball both;
    if (arb_intersection(both.get(), result.value.get(), other->value.get(), precision)) result.value = both;
    if (arb_intersection(both.get(), result.slope.get(), other->slope.get(), precision)) result.slope = both;
  }
  return result;
}

}  // namespace stabcrit::certify
