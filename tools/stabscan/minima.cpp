// Samples where |f| dips towards 0 without a sign change: possible double
// roots, or two roots closer together than the step. The rule is described
// in refinement.h.
#include <boost/math/tools/minima.hpp>
#include <cmath>

#include "refinement.h"
#include "search/special_functions.h"

namespace stabcrit::stabscan {
namespace {

constexpr double VertexShare = 0.1;       // the parabola reaches a tenth of |f(i)| or lower
constexpr double DoubleRootShare = 1e-9;  // |f| at the minimum against the neighbours' |f|
constexpr int MinimumBits = 40;           // bits of x that Brent's search aims at

bool isSingular(float value) { return std::fabs(value) >= search::SingularValue; }

// The sign of the three samples, or 0 when they do not share one (the middle
// one may be 0).
int commonSign(float left, float middle, float right) {
  if (left == 0 || right == 0 || (left > 0) != (right > 0)) return 0;
  const int sign = left > 0 ? 1 : -1;
  if (middle != 0 && (middle > 0) != (sign > 0)) return 0;
  return sign;
}

bool dipsTowardsZero(float left, float middle, float right) {
  if (isSingular(left) || isSingular(middle) || isSingular(right)) return false;
  const int sign = commonSign(left, middle, right);
  if (sign == 0) return false;
  const double l = sign * static_cast<double>(left);
  const double m = sign * static_cast<double>(middle);
  const double r = sign * static_cast<double>(right);
  if (!(m < l && m < r)) return false;
  // The parabola through (-1, l), (0, m), (1, r) and its lowest value.
  const double curvature = (l + r) / 2 - m;
  const double slope = (r - l) / 2;
  const double vertex = m - slope * slope / (4 * curvature);
  return vertex <= VertexShare * m;
}

void refineMinimum(FunctionSource& source, const SampleSet& samples, MinimumFinding& minimum) {
  const std::size_t i = static_cast<std::size_t>(minimum.index);
  double a = samples.x[i - 1], b = samples.x[i + 1];
  if (a > b) std::swap(a, b);
  const double sign = samples.f[i - 1] > 0 ? 1 : -1;
  auto oriented = [&](double x) {
    const double value = sign * source.precise(x);
    return std::isnan(value) ? HUGE_VAL : value;
  };
  const auto [x, value] = boost::math::tools::brent_find_minima(oriented, a, b, MinimumBits);
  minimum.location = x;
  minimum.value = sign * value;
  const double fa = source.precise(a), fb = source.precise(b);
  if (value < 0) {
    minimum.verdict = MinimumVerdict::Pair;
    try {
      minimum.roots.push_back(refineRoot(source, a, fa, x, minimum.value));
      minimum.roots.push_back(refineRoot(source, x, minimum.value, b, fb));
    } catch (const std::exception&) {
      minimum.roots.clear();  // the pair stands; its roots could not be refined
    }
    return;
  }
  const double neighbours = std::max(std::fabs(fa), std::fabs(fb));
  minimum.verdict = value <= DoubleRootShare * neighbours ? MinimumVerdict::Double : MinimumVerdict::Clear;
}

}  // namespace

std::string_view minimumVerdictName(MinimumVerdict verdict) {
  switch (verdict) {
    case MinimumVerdict::Double: return "double";
    case MinimumVerdict::Pair: return "pair";
    case MinimumVerdict::Clear: return "clear";
    case MinimumVerdict::NotRefined: break;
  }
  return "possible";
}

std::vector<MinimumFinding> findMinima(const SampleSet& samples) {
  std::vector<MinimumFinding> minima;
  for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
    if (!dipsTowardsZero(samples.f[i - 1], samples.f[i], samples.f[i + 1])) continue;
    MinimumFinding minimum;
    minimum.index = static_cast<int>(i);
    minimum.location = samples.x[i];
    minimum.value = samples.f[i];
    minima.push_back(minimum);
  }
  return minima;
}

std::vector<MinimumFinding> refineMinima(FunctionSource& source, const SampleSet& samples) {
  std::vector<MinimumFinding> minima = findMinima(samples);
  for (MinimumFinding& minimum : minima) refineMinimum(source, samples, minimum);
  return minima;
}

}  // namespace stabcrit::stabscan
