#include "certify/certified_scan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "certify/exact_points.h"

namespace stabcrit::certify {
namespace {

// Below this width (relative beyond |x| = 1) a piece is not split again.
constexpr double NarrowestPiece = 0x1p-42;
// Roots and poles are narrowed to this width, far inside the 1e-12 promised.
constexpr double NarrowedWidth = 0x1p-48;
constexpr int MaxNarrowingSteps = 200;
// An end of the interval where the function or a denominator may vanish moves
// out by this much (relative), at most this often.
constexpr double EndShift = 0x1p-40;
constexpr int MaxEndShifts = 8;

double scale(double lo, double hi) { return std::max({1.0, std::fabs(lo), std::fabs(hi)}); }
double below(double x) { return std::nextafter(x, -std::numeric_limits<double>::infinity()); }
double above(double x) { return std::nextafter(x, std::numeric_limits<double>::infinity()); }

// What is known of one target (the numerator, a denominator factor, the
// function as written) over a piece; the numerator's is not always computed.
struct Enclosure {
  Ball value;
  Ball slope;
  Domain domain = Domain::Inside;
  bool computed = true;
  bool usable() const { return computed && domain == Domain::Inside && value.finite() && slope.finite(); }
};

// The signs of the targets at one point: +1, -1, 0 where the ball holds 0,
// Undefined where the point is outside the domain.
using PointSigns = std::vector<int>;
constexpr int Undefined = 2;

bool strict(int sign) { return sign == 1 || sign == -1; }

class Scan {
 public:
  Scan(const StabilityFunction& function, const ScanLimits& limits)
      : function_(function), limits_(limits), evaluator_(function.graph(), limits.precision) {
    targets_.push_back(function.numerator());
    for (const DenominatorFactor& factor : function.denominator()) targets_.push_back(factor.node);
    factorsEnd_ = targets_.size();
    if (function.written() >= 0) {
      written_ = targets_.size();
      targets_.push_back(function.written());
    }
    all_ = function.graph().cone(targets_);
    light_ = function.graph().cone(std::vector<NodeId>(targets_.begin() + 1, targets_.end()));
    for (NodeId target : targets_) cones_.push_back(function.graph().cone({target}));
    numeratorCheap_ = !written_ || cones_[0].size() <= 2 * cones_[*written_].size();
    dependsOnX_ = std::any_of(targets_.begin(), targets_.end(),
                              [&](NodeId target) { return function.graph().node(target).dependsOnX; });
  }

  CertifiedScan run(double from, double to) {
    CertifiedScan result;
    if (function_.graph().isConstant(function_.numerator(), 0)) {
      unresolved(from, to, "the function is 0 for every x");
    } else {
      Piece piece;
      piece.known.assign(targets_.size(), 0);
      piece.lo = movedEnd(from, -1, piece.atLo);
      piece.hi = movedEnd(to, +1, piece.atHi);
      from = piece.lo;
      to = piece.hi;
      analyse(std::move(piece));
    }
    result.from = from;
    result.to = to;
    result.blocks = std::move(blocks_);
    if (stopped_ && stoppedAt_ < to) result.stoppedAt = stoppedAt_;
    result.work = evaluator_.work();
    nameCritical(result);
    return result;
  }

 private:
  struct Piece {
    double lo = 0, hi = 0;
    std::vector<int> known;  // signs of the denominator factors proved on the whole piece (0: not known)
    PointSigns atLo, atHi;
  };

  // --- evaluation ---------------------------------------------------------------------

  // Whether the numerator and every factor have a sign, or any is 0, at a point.
  bool allStrict(const PointSigns& signs) const {
    return std::all_of(signs.begin(), signs.begin() + static_cast<std::ptrdiff_t>(factorsEnd_), strict);
  }
  bool anyZero(const PointSigns& signs) const {
    return std::any_of(signs.begin(), signs.begin() + static_cast<std::ptrdiff_t>(factorsEnd_),
                       [](int sign) { return sign == 0; });
  }

  // The signs at the point the evaluator last computed: the numerator's,
  // when it was not computed, from the function as written and the factors
  // where they all have a sign (N = W a_1^m_1 ...), else by computing it.
  PointSigns pointSigns(const Ball& x, bool numeratorComputed) {
    PointSigns signs;
    for (NodeId target : targets_) {
      const Jet& jet = evaluator_.jet(target);
      signs.push_back(jet.domain == Domain::Inside && jet.value.finite() ? jet.value.sign() : Undefined);
    }
    if (numeratorComputed) return signs;
    int product = signs[*written_];
    for (std::size_t t = 1; t < factorsEnd_ && strict(product); ++t) {
      if (!strict(signs[t])) product = 0;
      if (signs[t] < 0 && function_.denominator()[t - 1].multiplicity % 2 == 1) product = -product;
    }
    if (!strict(product)) {
      evaluator_.evaluate(x, cones_[0]);
      const Jet& n = evaluator_.jet(targets_[0]);
      product = n.domain == Domain::Inside && n.value.finite() ? n.value.sign() : Undefined;
    }
    signs[0] = product;
    return signs;
  }

  PointSigns signsAt(double x) {
    const Ball point(x);
    evaluator_.evaluate(point, written_ ? light_ : all_);
    return pointSigns(point, !written_);
  }

  // The natural enclosure of a target intersected with its mean value form
  // centre + slope (X - m).
  void meanValue(Enclosure& e, const Jet& centre, const Ball& offset) const {
    if (!e.usable() || centre.domain != Domain::Inside || !centre.value.finite()) return;
    const slong p = limits_.precision;
    Ball form, both;
    arb_mul(form.get(), e.slope.get(), offset.get(), p);
    arb_add(form.get(), form.get(), centre.value.get(), p);
    if (arb_intersection(both.get(), e.value.get(), form.get(), p)) e.value = both;
  }

  // Each target over [lo, hi], and the signs at m, which the mean value form
  // needs anyway. The numerator (the largest part of the graph, a
  // determinant's scaled entries) only when asked for or when there is no
  // function as written to stand in for it.
  std::vector<Enclosure> enclose(double lo, double hi, double m, PointSigns& atM, bool withNumerator) {
    const bool full = withNumerator || !written_;
    const std::vector<NodeId>& cone = full ? all_ : light_;
    const Ball whole = Ball::interval(lo, hi, limits_.precision), point(m);
    evaluator_.evaluate(whole, cone);
    std::vector<Enclosure> enclosures;
    for (NodeId target : targets_) {
      const Jet& jet = evaluator_.jet(target);
      enclosures.push_back(Enclosure{jet.value, jet.slope, jet.domain});
    }
    if (!full) enclosures[0].computed = false;
    evaluator_.evaluate(point, cone);
    atM = pointSigns(point, full);
    Ball offset;
    arb_sub(offset.get(), whole.get(), point.get(), limits_.precision);
    for (std::size_t t = 0; t < targets_.size(); ++t) meanValue(enclosures[t], evaluator_.jet(targets_[t]), offset);
    return enclosures;
  }

  // The numerator's enclosure over [lo, hi], when enclose() left it out.
  void addNumerator(std::vector<Enclosure>& e, double lo, double hi, double m) {
    if (e[0].computed) return;
    const Ball whole = Ball::interval(lo, hi, limits_.precision), point(m);
    evaluator_.evaluate(whole, cones_[0]);
    const Jet& jet = evaluator_.jet(targets_[0]);
    e[0] = Enclosure{jet.value, jet.slope, jet.domain};
    evaluator_.evaluate(point, cones_[0]);
    Ball offset;
    arb_sub(offset.get(), whole.get(), point.get(), limits_.precision);
    meanValue(e[0], evaluator_.jet(targets_[0]), offset);
  }

  // --- the pieces ---------------------------------------------------------------------

  bool narrow(double lo, double hi) const {
    const double m = lo + (hi - lo) / 2;
    return hi - lo <= NarrowestPiece * scale(lo, hi) || !(m > lo && m < hi);
  }

  bool outOfWork() const { return evaluator_.work() >= limits_.work; }

  void analyse(Piece piece) {
    if (stopped_) return;
    if (outOfWork()) {
      return unresolved(piece.lo, piece.hi,
                        "the scan ran out of work (" + std::to_string(limits_.work) +
                            " node evaluations) before deciding this stretch");
    }
    const double m = piece.lo + (piece.hi - piece.lo) / 2;
    PointSigns atM;
    std::vector<Enclosure> e = enclose(piece.lo, piece.hi, m, atM, false);
    if (!e[written_.value_or(0)].usable()) addNumerator(e, piece.lo, piece.hi, m);
    const auto factors = e.begin() + static_cast<std::ptrdiff_t>(factorsEnd_);
    if (std::any_of(e.begin(), factors, [](const Enclosure& t) { return t.computed && t.domain == Domain::Outside; })) {
      return unresolved(piece.lo, piece.hi,
                        "the function cannot be evaluated here: outside the domain of LOG, SQR, a power or a "
                        "division inside an argument");
    }
    const bool evaluable = e[0].usable() || (written_ && e[*written_].usable());
    if (!evaluable || !std::all_of(e.begin() + 1, factors, [](const Enclosure& t) { return t.usable(); })) {
      // A function of no x is the same on every piece: splitting cannot help.
      if (narrow(piece.lo, piece.hi) || !dependsOnX_) {
        return unresolved(piece.lo, piece.hi,
                          "the function cannot be evaluated throughout: at the edge of the domain of LOG, SQR, a "
                          "power, or at a pole inside an argument, or beyond the range of the balls");
      }
      return split(std::move(piece), m, atM);
    }
    std::vector<std::size_t> candidates;
    for (std::size_t t = 1; t < factorsEnd_; ++t) {
      if (piece.known[t] == 0) piece.known[t] = e[t].value.sign();
      if (piece.known[t] == 0) candidates.push_back(t);
    }
    if (candidates.empty()) return numerator(std::move(piece), std::move(e), m, atM);
    denominators(std::move(piece), std::move(e), candidates, m, atM);
  }

  // Every denominator factor is nonzero on the piece: f = N / D is smooth
  // there, and equals the function as written where that is defined, which
  // is tried first: its enclosures are the tighter ones.
  void numerator(Piece piece, std::vector<Enclosure> e, double m, const PointSigns& atM) {
    std::vector<std::size_t> forms;
    const bool written = written_ && e[*written_].usable();
    if (written) forms.push_back(*written_);
    // The numerator decides where the function as written cannot be evaluated,
    // or where its exact cancellations help ((x+1)^2 - x^2 - 2x is 1); when it
    // costs much more to evaluate (a determinant's scaled entries), it is
    // tried only before the piece is given up.
    if (!written || numeratorCheap_ || narrow(piece.lo, piece.hi)) forms.push_back(0);
    for (std::size_t t : forms) {
      if (t == 0) addNumerator(e, piece.lo, piece.hi, m);
      const Enclosure& f = e[t];
      if (!f.usable()) continue;
      if (f.value.excludesZero()) return;
      if (!f.slope.excludesZero()) continue;
      const int lo = piece.atLo[t], hi = piece.atHi[t];
      if (strict(lo) && lo == hi) return;
      if (strict(lo) && hi == -lo) {
        const auto [a, b] = narrowRoot(t, piece.lo, piece.hi, lo, f.slope);
        return emit(CertifiedBlock{CertifiedBlock::Kind::Root, a, b, 0, true, {}});
      }
    }
    if (narrow(piece.lo, piece.hi)) {
      return unresolved(piece.lo, piece.hi,
                        "the function and its slope may both vanish here: a multiple root, or roots closer "
                        "together than the precision tells apart");
    }
    split(std::move(piece), m, atM);
  }

  // Some denominator factors may vanish on the piece.
  void denominators(Piece piece, std::vector<Enclosure> e, const std::vector<std::size_t>& candidates, double m,
                    const PointSigns& atM) {
    std::vector<std::size_t> crossing;
    bool undecided = false;
    for (std::size_t t : candidates) {
      const int lo = piece.atLo[t], hi = piece.atHi[t];
      if (!e[t].slope.excludesZero() || !strict(lo)) {
        undecided = true;
      } else if (lo == hi) {
        piece.known[t] = lo;  // monotone with one sign at both ends
      } else if (hi == -lo) {
        crossing.push_back(t);
      } else {
        undecided = true;
      }
    }
    if (!undecided && crossing.empty()) return numerator(std::move(piece), std::move(e), m, atM);
    if (!undecided) return zeros(std::move(piece), crossing, e);
    if (narrow(piece.lo, piece.hi)) {
      return unresolved(piece.lo, piece.hi,
                        "a denominator may vanish here, and it could not be told whether the function is "
                        "unbounded");
    }
    split(std::move(piece), m, atM);
  }

  struct Zero {
    std::size_t target;
    double a, b;  // the zero lies inside (a, b)
  };

  // Each factor of `crossing` is monotone on the piece with opposite signs at
  // its ends: exactly one zero, a simple one. The zeros are narrowed; a gap
  // between them is cut, and zeros that cannot be told apart are one cluster.
  void zeros(Piece piece, const std::vector<std::size_t>& crossing, const std::vector<Enclosure>& e) {
    std::vector<Zero> found;
    for (std::size_t t : crossing) {
      const auto [a, b] = narrowZero(t, piece.lo, piece.hi, piece.atLo[t], e[t].slope);
      found.push_back(Zero{t, a, b});
    }
    std::sort(found.begin(), found.end(), [](const Zero& x, const Zero& y) { return x.a < y.a; });
    double clusterHi = found.front().b;
    std::size_t end = 1;
    for (; end < found.size() && found[end].a < clusterHi; ++end) clusterHi = std::max(clusterHi, found[end].b);
    if (end < found.size()) return splitAt(std::move(piece), clusterHi + (found[end].a - clusterHi) / 2);
    cluster(std::move(piece), found);
  }

  // Zeros of several factors that may be one point: they are, when the
  // construction gives each exactly and the points are equal.
  void cluster(Piece piece, const std::vector<Zero>& found) {
    double a = found.front().a, b = found.front().b;
    std::optional<PiMultiple> point;
    bool onePoint = true;
    for (const Zero& zero : found) {
      a = std::max(a, zero.a);
      b = std::min(b, zero.b);
      if (found.size() == 1) break;
      const auto exact = exactZero(function_.graph(), targets_[zero.target], piece.lo, piece.hi, limits_.precision);
      if (!exact || (point && !(*point == *exact))) onePoint = false;
      if (exact) point = exact;
    }
    if (!onePoint || !(a < b)) {
      double lo = found.front().a, hi = found.front().b;
      for (const Zero& zero : found) lo = std::min(lo, zero.a), hi = std::max(hi, zero.b);
      return beside(std::move(piece), found, lo, hi, [&] {
        unresolved(lo, hi,
                   "two denominators vanish here, at one point or closer together than the precision tells apart");
      });
    }
    beside(std::move(piece), found, a, b, [&] { pole(found, a, b, found.size() > 1 ? point : std::nullopt); });
  }

  // The piece as [lo, a], [a, b] and [b, hi], where [a, b] holds the zeros of
  // `found` and `middle` says what it holds.
  template <typename Middle>
  void beside(Piece piece, const std::vector<Zero>& found, double a, double b, Middle middle) {
    Piece left{piece.lo, a, piece.known, piece.atLo, signsAt(a)};
    Piece right{b, piece.hi, piece.known, signsAt(b), piece.atHi};
    for (const Zero& zero : found) {
      left.known[zero.target] = piece.atLo[zero.target];
      right.known[zero.target] = piece.atHi[zero.target];
    }
    analyse(std::move(left));
    middle();
    analyse(std::move(right));
  }

  // The factors of `found` vanish in (a, b) at one point, no other factor
  // does: a pole of the order of their multiplicities where the numerator
  // excludes 0; where the numerator vanishes exactly at that point and its
  // slope excludes 0, of one order less (none at all at 0: the function is
  // bounded there, and not 0, N'/D' at the point).
  void pole(const std::vector<Zero>& found, double a, double b, std::optional<PiMultiple> point) {
    long order = 0;
    for (const Zero& zero : found) order += function_.denominator()[zero.target - 1].multiplicity;
    PointSigns unused;
    const Enclosure n = enclose(a, b, a + (b - a) / 2, unused, true)[0];
    if (!n.usable()) return unresolved(a, b, "the numerator cannot be evaluated throughout beside this pole");
    if (!n.value.excludesZero()) {
      if (!point && found.size() == 1)
        point = exactZero(function_.graph(), targets_[found.front().target], a, b, limits_.precision);
      const auto atPoint = point ? exactValue(function_.graph(), targets_[0], *point) : std::nullopt;
      if (!atPoint || !atPoint->isZero() || !n.slope.excludesZero())
        return unresolved(a, b, "a denominator and the numerator vanish together here: a pole that may cancel");
      --order;
    }
    if (order > 0) emit(CertifiedBlock{CertifiedBlock::Kind::Pole, a, b, order, order % 2 == 1, {}});
  }

  // Splits where no target vanishes (so that no root or pole sits on the
  // cut): the middle if it will do, else one of a few points near it, else
  // the doubles on either side of the middle, with the one between as a
  // piece of its own.
  void split(Piece piece, double m, const PointSigns& atM) {
    double cut = m;
    PointSigns atCut = atM;
    for (double share : {0.375, 0.625, 0.3125, 0.6875}) {
      if (allStrict(atCut)) break;
      const double candidate = piece.lo + (piece.hi - piece.lo) * share;
      PointSigns signs = signsAt(candidate);
      if (allStrict(signs)) {
        cut = candidate;
        atCut = std::move(signs);
      }
    }
    if (!allStrict(atCut) && stepOff(piece, m)) return;
    Piece left{piece.lo, cut, piece.known, std::move(piece.atLo), atCut};
    Piece right{cut, piece.hi, std::move(piece.known), std::move(atCut), std::move(piece.atHi)};
    analyse(std::move(left));
    analyse(std::move(right));
  }

  // Every cut tried is a zero of a target (the roots of (x-5)(x-6)(x-8) fall
  // on them): the doubles a and b around the cut, when every target has a
  // sign there, make [a, b] a piece of its own that holds the zero.
  bool stepOff(Piece& piece, double cut) {
    const double a = below(cut), b = above(cut);
    if (!(piece.lo < a && b < piece.hi)) return false;
    PointSigns atA = signsAt(a), atB = signsAt(b);
    if (!allStrict(atA) || !allStrict(atB)) return false;
    Piece left{piece.lo, a, piece.known, std::move(piece.atLo), atA};
    Piece middle{a, b, piece.known, atA, atB};
    Piece right{b, piece.hi, std::move(piece.known), std::move(atB), std::move(piece.atHi)};
    analyse(std::move(left));
    analyse(std::move(middle));
    analyse(std::move(right));
    return true;
  }

  // The piece cut at `cut` when every target has a sign there, else as split() cuts it.
  void splitAt(Piece piece, double cut) {
    PointSigns atCut = signsAt(cut);
    if (!allStrict(atCut) || !(piece.lo < cut && cut < piece.hi)) {
      const double m = piece.lo + (piece.hi - piece.lo) / 2;
      return split(std::move(piece), m, signsAt(m));
    }
    Piece left{piece.lo, cut, piece.known, std::move(piece.atLo), atCut};
    Piece right{cut, piece.hi, std::move(piece.known), std::move(atCut), std::move(piece.atHi)};
    analyse(std::move(left));
    analyse(std::move(right));
  }

  // The root of target t (the function as written or the numerator),
  // monotone on [lo, hi] with sign `sign` at lo, narrowed; where the function
  // as written cannot be evaluated precisely enough to narrow it (its values
  // at points lose digits the numerator's keep), the numerator narrows on.
  std::pair<double, double> narrowRoot(std::size_t t, double lo, double hi, int sign, const Ball& slope) {
    auto [a, b] = narrowZero(t, lo, hi, sign, slope);
    if (t == 0 || b - a <= NarrowedWidth * scale(a, b)) return {a, b};
    PointSigns atM;
    std::vector<Enclosure> e = enclose(a, b, a + (b - a) / 2, atM, true);
    const PointSigns atA = signsAt(a), atB = signsAt(b);
    if (!e[0].usable() || !e[0].slope.excludesZero() || !strict(atA[0]) || atB[0] != -atA[0]) return {a, b};
    return narrowZero(0, a, b, atA[0], e[0].slope);
  }

  // Target t is monotone on [lo, hi] with sign `sign` at lo and -sign at hi:
  // interval Newton steps (every zero in [a, b] lies in m - g(m) / g'([a, b]))
  // and the sign at the middle narrow [a, b]; its ends keep strict signs, so
  // the zero stays inside the open interval.
  std::pair<double, double> narrowZero(std::size_t t, double lo, double hi, int sign, Ball slope) {
    const slong p = limits_.precision;
    const NodeId target = targets_[t];
    double a = lo, b = hi;
    for (int step = 0; step < MaxNarrowingSteps && b - a > NarrowedWidth * scale(a, b); ++step) {
      const double m = a + (b - a) / 2;
      evaluator_.evaluate(Ball::interval(a, b, p), cones_[t]);
      Ball tighter;
      if (arb_intersection(tighter.get(), slope.get(), evaluator_.jet(target).slope.get(), p) && tighter.excludesZero())
        slope = tighter;
      evaluator_.evaluate(Ball(m), cones_[t]);
      const Jet& centre = evaluator_.jet(target);
      double na = a, nb = b;
      if (centre.domain == Domain::Inside && centre.value.finite()) {
        Ball newton;
        arb_div(newton.get(), centre.value.get(), slope.get(), p);
        arb_sub(newton.get(), Ball(m).get(), newton.get(), p);
        if (newton.finite()) {
          na = std::max(na, below(newton.lower()));
          nb = std::min(nb, above(newton.upper()));
        }
        const int s = centre.value.sign();
        if (s == sign) na = std::max(na, m);
        if (s == -sign) nb = std::min(nb, m);
      }
      if (!(na < nb) || (na == a && nb == b)) break;
      a = na;
      b = nb;
    }
    return {a, b};
  }

  // --- ends and blocks ----------------------------------------------------------------

  // An end of the interval, moved outwards (direction -1 or +1) while the
  // function or a denominator factor may vanish on it.
  double movedEnd(double end, int direction, PointSigns& signs) {
    signs = signsAt(end);
    double shift = EndShift * std::max(1.0, std::fabs(end));
    for (int i = 0; i < MaxEndShifts && anyZero(signs); ++i, shift *= 2) {
      end += direction * shift;
      signs = signsAt(end);
    }
    return end;
  }

  void unresolved(double lo, double hi, std::string reason) {
    if (stopped_) return;
    if (!blocks_.empty() && blocks_.back().kind == CertifiedBlock::Kind::Unresolved && blocks_.back().hi == lo) {
      blocks_.back().hi = hi;
      return;
    }
    emit(CertifiedBlock{CertifiedBlock::Kind::Unresolved, lo, hi, 0, false, std::move(reason)});
  }

  // A root or an unresolved block decides the critical parameter: with
  // untilCritical nothing after it is scanned.
  void emit(CertifiedBlock block) {
    if (stopped_) return;
    if (limits_.untilCritical && block.kind != CertifiedBlock::Kind::Pole) {
      stopped_ = true;
      stoppedAt_ = block.hi;
    }
    blocks_.push_back(std::move(block));
  }

  static void nameCritical(CertifiedScan& scan) {
    for (std::size_t i = 0; i < scan.blocks.size(); ++i) {
      const CertifiedBlock& block = scan.blocks[i];
      if (block.kind == CertifiedBlock::Kind::Root) {
        scan.critical = i;
        return;
      }
      if (block.kind == CertifiedBlock::Kind::Unresolved) {
        scan.criticalReason = "the stretch before the first proved root is not proved root-free (an unresolved block)";
        return;
      }
    }
    scan.criticalReason = "there is no root in the interval: the critical parameter lies beyond it, if anywhere";
  }

  const StabilityFunction& function_;
  ScanLimits limits_;
  GraphEvaluator evaluator_;
  // The numerator, the denominator factors up to factorsEnd_, then the
  // function as written (written_) when there is one: it only helps to
  // decide, a point where it is undefined or 0 is no obstacle.
  std::vector<NodeId> targets_;
  std::size_t factorsEnd_ = 0;
  std::optional<std::size_t> written_;
  std::vector<NodeId> all_;
  std::vector<NodeId> light_;  // all but the numerator
  bool numeratorCheap_ = true;
  bool dependsOnX_ = true;
  std::vector<std::vector<NodeId>> cones_;
  std::vector<CertifiedBlock> blocks_;
  bool stopped_ = false;
  double stoppedAt_ = 0;
};

}  // namespace

bool CertifiedScan::decided() const {
  return !stoppedAt && std::none_of(blocks.begin(), blocks.end(),
                                    [](const CertifiedBlock& b) { return b.kind == CertifiedBlock::Kind::Unresolved; });
}

CertifiedScan certifiedScan(const StabilityFunction& function, double from, double to, const ScanLimits& limits) {
  return Scan(function, limits).run(from, to);
}

std::optional<std::pair<double, double>> decimalBounds(const std::string& text) {
  Ball value;
  if (arb_set_str(value.get(), text.c_str(), 256) != 0 || !value.finite()) return std::nullopt;
  const double lo = value.lower(), hi = value.upper();
  if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
  return std::pair{lo, hi};
}

}  // namespace stabcrit::certify
