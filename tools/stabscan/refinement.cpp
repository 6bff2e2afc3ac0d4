// Root or pole by shrinking each bracket; roots refined by TOMS 748.
#include "refinement.h"

#include <algorithm>
#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace stabcrit::stabscan {
namespace {

constexpr int MaxHalvings = 48;
constexpr int FewestHalvings = 8;  // below this the trend says too little
constexpr double RootTolerance = 1e-12;
constexpr double ShrinkWidth = 1e-13;  // the shrinking stops at this width (relative beyond |x| = 1)
constexpr std::uintmax_t MaxSolverIterations = 200;

struct End {
  double x = 0;
  double f = 0;
};

bool sameSign(double a, double b) { return (a > 0) == (b > 0); }

// The ends of a bracket whose values differ in sign in double precision: the
// bracket's own samples, or failing that the samples one further out on each
// side (a sample may lie closer to the root than single rounding can tell).
std::optional<std::pair<End, End>> signChangeEnds(FunctionSource& source, const SampleSet& samples,
                                                  const Bracket& bracket) {
  auto end = [&](int i) {
    return End{samples.x[static_cast<std::size_t>(i)], source.precise(samples.x[static_cast<std::size_t>(i)])};
  };
  const int last = static_cast<int>(samples.size()) - 1;
  for (int widen = 0; widen <= 1; ++widen) {
    const End a = end(std::max(0, bracket.previous - widen));
    const End b = end(std::min(last, bracket.index + widen));
    if (std::isnan(a.f) || std::isnan(b.f)) continue;
    if (a.f == 0 || b.f == 0 || !sameSign(a.f, b.f)) return a.x <= b.x ? std::pair{a, b} : std::pair{b, a};
  }
  return std::nullopt;
}

struct Shrunk {
  End a{}, b{};
  int halvings = 0;
  std::optional<double> exactZero;  // a point where f is exactly 0
  bool failed = false;              // f could not be evaluated inside
};

Shrunk shrink(FunctionSource& source, End a, End b) {
  Shrunk s;
  s.a = a;
  s.b = b;
  while (s.halvings < MaxHalvings) {
    const double m = s.a.x + (s.b.x - s.a.x) / 2;
    if (!(m > s.a.x && m < s.b.x)) break;
    const double fm = source.precise(m);
    if (std::isnan(fm)) {
      s.failed = true;
      break;
    }
    if (fm == 0) {
      s.exactZero = m;
      break;
    }
    (sameSign(fm, s.a.f) ? s.a : s.b) = End{m, fm};
    ++s.halvings;
    if (s.b.x - s.a.x <= ShrinkWidth * std::max(1.0, std::fabs(m))) break;
  }
  return s;
}

BracketFinding classify(FunctionSource& source, const End& a, const End& b) {
  BracketFinding finding;
  if (a.f == 0 || b.f == 0) {
    finding.verdict = Verdict::Root;
    finding.location = a.f == 0 ? a.x : b.x;
    return finding;
  }
  const Shrunk s = shrink(source, a, b);
  if (s.failed) {
    finding.note = "the function cannot be evaluated inside the bracket";
    return finding;
  }
  if (s.exactZero) {
    finding.verdict = Verdict::Root;
    finding.location = *s.exactZero;
    return finding;
  }
  if (s.halvings < FewestHalvings) {
    finding.note = "the bracket is too narrow to shrink in double precision";
    return finding;
  }
  const double startMin = std::min(std::fabs(a.f), std::fabs(b.f));
  const double startMax = std::max(std::fabs(a.f), std::fabs(b.f));
  const double endMin = std::min(std::fabs(s.a.f), std::fabs(s.b.f));
  const double endMax = std::max(std::fabs(s.a.f), std::fabs(s.b.f));
  const double factor = std::exp2(s.halvings / 2.0);
  finding.location = s.a.x + (s.b.x - s.a.x) / 2;
  if (endMin >= startMin * factor) {
    finding.verdict = Verdict::Pole;
  } else if (endMax <= startMax / factor || endMin <= startMin / factor) {
    finding.verdict = Verdict::Root;
  } else {
    finding.verdict = Verdict::Jump;
  }
  return finding;
}

// The largest |f| on a grid over [lo, hi], and where it is.
End largestOnGrid(FunctionSource& source, double lo, double hi, int intervals) {
  End best{lo, 0};
  for (int k = 0; k <= intervals; ++k) {
    const double x = k == intervals ? hi : lo + (hi - lo) * k / intervals;
    const double f = std::fabs(source.precise(x));
    if (f > best.f) best = End{x, f};
  }
  return best;
}

// A pole of any order between lo and hi, also one without a sign change: the
// largest |f| on a grid, then on finer and finer grids around it. Near a pole
// it grows without bound as the grid closes in (by about the zoom factor per
// step for a simple pole); a bounded maximum settles. Growth by 2 per zoom on
// average decides.
std::optional<double> poleWithin(FunctionSource& source, double lo, double hi) {
  constexpr int FirstGrid = 64, ZoomGrid = 16, MaxZooms = 20, FewestZooms = 6;
  End best = largestOnGrid(source, lo, hi, FirstGrid);
  const double first = best.f;
  double spacing = (hi - lo) / FirstGrid;
  int zooms = 0;
  while (zooms < MaxZooms && first > 0) {
    const double a = std::max(lo, best.x - spacing), b = std::min(hi, best.x + spacing);
    if (b - a <= ShrinkWidth * std::max(1.0, std::fabs(best.x))) break;
    best = largestOnGrid(source, a, b, ZoomGrid);
    spacing = (b - a) / ZoomGrid;
    ++zooms;
  }
  if (zooms < FewestZooms || !(best.f >= first * std::exp2(zooms))) return std::nullopt;
  return best.x;
}

// A root within one step of a pole: one of the brackets, or one found near it.
void flagRootsNearPoles(FunctionSource& source, std::vector<BracketFinding>& findings, float step) {
  const double reach = std::fabs(static_cast<double>(step));
  for (BracketFinding& root : findings) {
    if (root.verdict != Verdict::Root) continue;
    for (const BracketFinding& pole : findings) {
      if (pole.verdict == Verdict::Pole && std::fabs(root.location - pole.location) <= reach)
        root.nearPole = pole.location;
    }
    if (!root.nearPole) root.nearPole = poleWithin(source, root.location - reach, root.location + reach);
  }
}

}  // namespace

double refineRoot(FunctionSource& source, double a, double fa, double b, double fb) {
  if (fa == 0) return a;
  if (fb == 0) return b;
  auto f = [&](double x) { return source.precise(x); };
  auto done = [](double lo, double hi) {
    const double ulps = 4 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(lo), std::fabs(hi));
    return std::fabs(hi - lo) <= std::max(RootTolerance, ulps);
  };
  std::uintmax_t iterations = MaxSolverIterations;
  const auto [lo, hi] = boost::math::tools::toms748_solve(f, a, b, fa, fb, done, iterations);
  return lo + (hi - lo) / 2;
}

std::string_view verdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::Root: return "root";
    case Verdict::Pole: return "pole";
    case Verdict::Jump: return "jump";
    case Verdict::Undetermined: break;
  }
  return "undetermined";
}

Refinement refine(FunctionSource& source, const SampleSet& samples, const std::vector<Bracket>& brackets, float step) {
  Refinement refinement;
  for (const Bracket& bracket : brackets) {
    BracketFinding finding;
    const auto ends = signChangeEnds(source, samples, bracket);
    if (!ends) {
      finding.note = "the function does not change sign between these samples in double precision";
    } else {
      finding = classify(source, ends->first, ends->second);
      if (finding.verdict == Verdict::Root) {
        try {
          finding.location = refineRoot(source, ends->first.x, ends->first.f, ends->second.x, ends->second.f);
        } catch (const std::exception& e) {
          // The halving has the root to ShrinkWidth already; keep that.
          finding.note = std::string("TOMS 748 failed: ") + e.what();
        }
      }
    }
    refinement.brackets.push_back(std::move(finding));
  }
  flagRootsNearPoles(source, refinement.brackets, step);
  refinement.minima = refineMinima(source, samples);
  return refinement;
}

}  // namespace stabcrit::stabscan
