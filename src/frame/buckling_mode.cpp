/*
 * Turns a critical value into its buckling modes. ModeSolver::modes cuts the bars into pieces,
 * builds the cut frame's unknowns and stiffness matrix, evaluates the matrix at the middle of the
 * value's interval and lets inverse iteration draw out one vector per multiplicity.
 * ModeDescription then carries each vector back to the uncut frame: it samples the bars, decides
 * whether joints, bars or both buckle, and scales the result last. The cut frame stays in the
 * solver and is reused while the piece counts stay the same.
 */
#include "frame/buckling_mode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/banded_solver.h"
#include "frame/bar_functions.h"
#include "frame/bar_shape.h"
#include "frame/kinematics.h"
#include "frame/stiffness_assembly.h"

namespace stabcrit::frame {

// A bar's direction, length and load ratio in double precision.
struct BarGeometry {
  // Here c and s are the cosine and sine of the bar's direction; the signed nu^2 of the bar
  // functions is x^2 times ratio.
  double c = 1, s = 0, length = 1, ratio = 0;
};

namespace {

// Divides by the length, so the two ends of a bar must not coincide.
BarGeometry geometryOf(const FrameModel& model, const Bar& bar) {
  const double dx = projectionX(model, bar).toDouble(), dy = projectionY(model, bar).toDouble();
  const double length = std::hypot(dx, dy);
  return BarGeometry{dx / length, dy / length, length, loadRatio(model, bar).toDouble()};
}

constexpr long MaxPieces = 20000;
constexpr double Negligible = 1e-7;   // of the mode's largest displacement
constexpr double OwnBuckling = 1e-4;  // a bar's own part, of the same
constexpr int InverseIterations = 4;
constexpr slong ModePrecision = 128;

}  // namespace

struct Refinement {
  FrameModel model;
  std::vector<std::vector<int>> pieces;  // per bar of the frame: its bars in the model, first end to second
};

namespace {

// The bar cut into `count` equal pieces, rigidly joined.
void cutBar(const FrameModel& frame, const Bar& bar, long count, Refinement& refinement) {
  // One entry is added per call, so the calls must follow the order of the frame's bars for
  // pieces[b] to belong to bar b.
  std::vector<int>& pieces = refinement.pieces.emplace_back();
  // These refer to the uncut frame's joints, not to the model's, which the loop below extends and
  // may reallocate.
  const Joint& first = frame.joints[static_cast<std::size_t>(bar.ends[0])];
  const Joint& second = frame.joints[static_cast<std::size_t>(bar.ends[1])];
  int previous = bar.ends[0];
  for (long k = 1; k <= count; ++k) {
    int next = bar.ends[1];
    if (k < count) {
      // Exact shares keep the inner joints exactly on the bar's line: three pieces put them at 1/3
      // and 2/3.
      const ExactRational share = ExactRational(k) / ExactRational(count);
      Joint inner;
      inner.name = bar.name + "#" + std::to_string(k);
      inner.x = first.x + (second.x - first.x) * share;
      inner.y = first.y + (second.y - first.y) * share;
      inner.place = bar.place;
      next = static_cast<int>(refinement.model.joints.size());
      refinement.model.joints.push_back(std::move(inner));
    }
    Bar piece = bar;
    piece.ends[0] = previous;
    piece.ends[1] = next;
    // Only the outer ends of the first and last piece inherit a hinge; one at an inner joint would
    // let the bar fold there.
    piece.hinged[0] = k == 1 && bar.hinged[0];
    piece.hinged[1] = k == count && bar.hinged[1];
    pieces.push_back(static_cast<int>(refinement.model.bars.size()));
    refinement.model.bars.push_back(std::move(piece));
    previous = next;
  }
}

// How many pieces each bar is cut into for values up to hi: enough that no
// piece reaches nu = 2 pi, its first clamped buckling value.
std::vector<long> pieceCounts(const std::vector<BarGeometry>& bars, double hi) {
  std::vector<long> counts;
  for (const BarGeometry& bar : bars) {
    long count = 1;
    // Only a compressed bar has clamped buckling values. At nu = 10, 10 / (2 pi) = 1.59 gives 2
    // pieces of nu = 5 each; at nu = 2 pi the factor 1 + 1e-6 lifts the quotient past 1 despite
    // rounding, and the bar gets 2 pieces as well.
    if (bar.ratio > 0)
      count = static_cast<long>(std::floor(hi * std::sqrt(bar.ratio) * (1 + 1e-6) / (2 * std::numbers::pi))) + 1;
    counts.push_back(count);
  }
  return counts;
}

// The frame's joints are copied before any cut adds its own, so joint j has the same index in both
// models. ModeDescription relies on this when it reads the motions of the frame's joints.
Refinement refine(const FrameModel& frame, const std::vector<long>& counts) {
  Refinement refinement;
  refinement.model.name = frame.name;
  refinement.model.joints = frame.joints;
  refinement.model.parameterBar = frame.parameterBar;
  refinement.model.reference = frame.reference;
  for (std::size_t b = 0; b < frame.bars.size(); ++b) cutBar(frame, frame.bars[b], counts[b], refinement);
  return refinement;
}

// The m vectors (in the matrix's rows) that the solver's inverse takes furthest.
std::vector<std::vector<double>> inverseIteration(const BandedSolver& solver, int n, long m) {
  std::vector<std::vector<double>> vectors(static_cast<std::size_t>(m),
                                           std::vector<double>(static_cast<std::size_t>(n)));
  // Fixed, irregular starting values, different for each k, so that the same matrix gives the same
  // modes on each run.
  for (std::size_t k = 0; k < vectors.size(); ++k)
    for (int i = 0; i < n; ++i)
      vectors[k][static_cast<std::size_t>(i)] = std::sin(1.3 * i + 2.1 * static_cast<double>(k) + 0.4);
  // Each solve multiplies a component by the inverse of its eigenvalue: with eigenvalues 1e-10 and
  // 1, one round favours the first by 1e10.
  for (int round = 0; round < InverseIterations; ++round) {
    for (std::size_t k = 0; k < vectors.size(); ++k) {
      solver.solve(vectors[k]);
      // Gram-Schmidt against the vectors before it, then unit length.
      for (std::size_t j = 0; j < k; ++j) {
        // Without this step the vectors would all drift to the same direction when the
        // multiplicity is above 1. The projection does not divide by the length of vector j, so it
        // needs that vector already normalised in this round.
        double dot = 0;
        for (int i = 0; i < n; ++i)
          dot += vectors[k][static_cast<std::size_t>(i)] * vectors[j][static_cast<std::size_t>(i)];
        for (int i = 0; i < n; ++i)
          vectors[k][static_cast<std::size_t>(i)] -= dot * vectors[j][static_cast<std::size_t>(i)];
      }
      double norm = 0;
      for (double value : vectors[k]) norm += value * value;
      norm = std::sqrt(norm);
      if (norm > 0 && std::isfinite(norm))
        for (double& value : vectors[k]) value /= norm;
    }
  }
  return vectors;
}

}  // namespace

// The frame cut into pieces, with its unknowns: kept for the next critical
// value that cuts the bars alike.
struct CutFrame {
  explicit CutFrame(Refinement cut, Kinematics motion) : refinement(std::move(cut)), kinematics(std::move(motion)) {
    for (const Bar& bar : refinement.model.bars) pieces.push_back(geometryOf(refinement.model, bar));
  }
  Refinement refinement;
  Kinematics kinematics;
  std::vector<BarGeometry> pieces;  // per bar of the cut frame
  // Must stay declared after refinement and kinematics: members are initialised in the order of
  // their declaration, and this one is built from both.
  StiffnessAssembly assembly{refinement.model, kinematics};
};

namespace {

// A mode of the cut frame, described on the bars and joints of the frame.
class ModeDescription {
 public:
  ModeDescription(const FrameModel& frame, const std::vector<BarGeometry>& bars, const CutFrame& cut, double x)
      : frame_(frame),
        bars_(bars),
        refinement_(cut.refinement),
        kinematics_(cut.kinematics),
        pieces_(cut.pieces),
        x_(x) {}

  // Decides the kind on the unscaled vector and scales at the end, because the thresholds are
  // fractions of the largest unscaled displacement. The bars' samples count towards that largest
  // value too; in a member mode the joints alone would give about 0.
  BucklingMode describe(const std::vector<double>& values, const CriticalValue& value) {
    BucklingMode mode;
    const std::vector<JointMotion> motions = jointMotions(kinematics_, values);
    std::vector<std::array<double, BarSamples>> transverse(frame_.bars.size());
    mode.bars.resize(frame_.bars.size());
    double largest = 0;
    for (std::size_t b = 0; b < frame_.bars.size(); ++b) {
      sampleBar(static_cast<int>(b), motions, values, mode.bars[b], transverse[b]);
      for (const auto& point : mode.bars[b]) largest = std::max(largest, std::hypot(point[0], point[1]));
    }
    for (std::size_t j = 0; j < frame_.joints.size(); ++j)
      largest = std::max(largest, std::hypot(motions[j].u, motions[j].v));
    // A mean bar length turns a rotation into a displacement, so that both can be held against the
    // same threshold.
    const double lengthScale = typicalLength();
    bool jointsStill = true;
    double translation = 0, rotation = 0;
    for (std::size_t j = 0; j < frame_.joints.size(); ++j) {
      JointDisplacement joint{motions[j].u, motions[j].v, std::nullopt};
      // A joint whose rotation is not an unknown keeps r empty rather than 0.
      if (kinematics_.jointTurns[j]) joint.r = motions[j].r;
      translation = std::max({translation, std::fabs(joint.u), std::fabs(joint.v)});
      rotation = std::max(rotation, std::fabs(joint.r.value_or(0)));
      mode.joints.push_back(joint);
    }
    const double threshold = Negligible * largest;
    jointsStill = translation <= threshold && rotation * lengthScale <= threshold;
    if (jointsStill) {
      mode.kind = ModeKind::Member;
      // With the joints at rest, a bar that deflects can only be buckling by itself, so the
      // deflection alone decides.
      for (std::size_t b = 0; b < frame_.bars.size(); ++b) {
        double deflection = 0;
        for (double w : transverse[b]) deflection = std::max(deflection, std::fabs(w));
        if (deflection > threshold) mode.ownBars.push_back(static_cast<int>(b));
      }
    } else {
      // Here bars also bend because their ends move, so deflection proves nothing; only bars
      // listed at a clamped value are tested, against the shape that their ends impose.
      for (int bar : value.clampedBars)
        if (buckledOnItsOwn(bar, motions, values, transverse[static_cast<std::size_t>(bar)], value, largest))
          mode.ownBars.push_back(bar);
      mode.kind = mode.ownBars.empty() ? ModeKind::Joint : ModeKind::Mixed;
    }
    scale(mode,
          translation > threshold              ? Scale::Translation
          : rotation * lengthScale > threshold ? Scale::Rotation
                                               : Scale::Deflection,
          threshold, lengthScale);
    return mode;
  }

 private:
  enum class Scale { Translation, Rotation, Deflection };

  double typicalLength() const {
    double sum = 0;
    for (const BarGeometry& bar : bars_) sum += bar.length;
    return sum / static_cast<double>(bars_.size());
  }

  // The bar's displacement at its samples, from its pieces' end values and shapes.
  void sampleBar(int bar, const std::vector<JointMotion>& motions, const std::vector<double>& values,
                 std::array<std::array<double, 2>, BarSamples>& points,
                 std::array<double, BarSamples>& transverse) const {
    const std::vector<int>& pieces = refinement_.pieces[static_cast<std::size_t>(bar)];
    const auto count = static_cast<double>(pieces.size());
    for (int k = 0; k < BarSamples; ++k) {
      // The position in units of pieces: with 3 pieces, sample 16 of 0 to 32 lies at 1.5, halfway
      // along piece 1. The last sample lies at 3.0, and the min below keeps it in piece 2 with xi
      // = 1.
      const double along = static_cast<double>(k) / (BarSamples - 1) * count;
      const std::size_t index = std::min(pieces.size() - 1, static_cast<std::size_t>(along));
      const int piece = pieces[index];
      const Bar& part = refinement_.model.bars[static_cast<std::size_t>(piece)];
      const BarGeometry& geometry = pieces_[static_cast<std::size_t>(piece)];
      const JointMotion& first = motions[static_cast<std::size_t>(part.ends[0])];
      const JointMotion& second = motions[static_cast<std::size_t>(part.ends[1])];
      auto across = [&](const JointMotion& m) { return -geometry.s * m.u + geometry.c * m.v; };
      auto axial = [&](const JointMotion& m) { return geometry.c * m.u + geometry.s * m.v; };
      const double s = x_ * x_ * geometry.ratio;
      // The pieces are cut to stay below nu = 2 pi up to the value's hi, and x_ does not exceed
      // it, so the end values decide each shape and determined() is not asked.
      const BarShape shape(s, geometry.length, across(first), endRotation(kinematics_, piece, 0, values),
                           across(second), endRotation(kinematics_, piece, 1, values));
      const double xi = along - static_cast<double>(index);
      // The axial displacement runs linearly between the ends; the next line turns both parts from
      // the bar's axes back to x and y.
      const double w = shape.at(xi), a = axial(first) + (axial(second) - axial(first)) * xi;
      points[static_cast<std::size_t>(k)] = {a * geometry.c - w * geometry.s, a * geometry.s + w * geometry.c};
      transverse[static_cast<std::size_t>(k)] = w;
    }
  }

  // Whether a bar at its own clamped buckling value holds more than the
  // shape its end values give: that shape taken as the mean of those just
  // below and just above the value, where the value's own part cancels.
  bool buckledOnItsOwn(int bar, const std::vector<JointMotion>& motions, const std::vector<double>& values,
                       const std::array<double, BarSamples>& transverse, const CriticalValue& value,
                       double largest) const {
    const Bar& whole = frame_.bars[static_cast<std::size_t>(bar)];
    const BarGeometry& geometry = bars_[static_cast<std::size_t>(bar)];
    const double root = std::sqrt(geometry.ratio);
    // The interval is widened by a relative 1e-9, so that rounding in the product with root does
    // not push a buckling value at its edge outside.
    const std::vector<double> own = clampedBucklingValues(value.lo * root * (1 - 1e-9), value.hi * root * (1 + 1e-9));
    if (own.empty()) return false;
    const std::vector<int>& pieces = refinement_.pieces[static_cast<std::size_t>(bar)];
    auto across = [&](const JointMotion& m) { return -geometry.s * m.u + geometry.c * m.v; };
    const double t0 = across(motions[static_cast<std::size_t>(whole.ends[0])]);
    const double t1 = across(motions[static_cast<std::size_t>(whole.ends[1])]);
    // Rotations are looked up per bar of the cut frame, so the whole bar's come from the outer
    // ends of its first and last pieces.
    const double r0 = endRotation(kinematics_, pieces.front(), 0, values),
                 r1 = endRotation(kinematics_, pieces.back(), 1, values);
    const double step = 1e-4;
    // Near the value the solved shape grows like 1 / (nu - nu0), with opposite signs on the two
    // sides, so the mean drops that part. For nu0 = 2 pi the two shapes are taken at about 6.28256
    // and 6.28381, and squared because BarShape expects nu^2.
    const BarShape below(std::pow(own.front() * (1 - step), 2), geometry.length, t0, r0, t1, r1);
    const BarShape above(std::pow(own.front() * (1 + step), 2), geometry.length, t0, r0, t1, r1);
    if (!below.determined() || !above.determined()) return true;
    double rest = 0;
    for (int k = 0; k < BarSamples; ++k) {
      // The same positions as in sampleBar, measured over the whole bar, so the two curves compare
      // point by point.
      const double xi = static_cast<double>(k) / (BarSamples - 1);
      rest = std::max(rest, std::fabs(transverse[static_cast<std::size_t>(k)] - (below.at(xi) + above.at(xi)) / 2));
    }
    return rest > OwnBuckling * largest;
  }

  // Scales to 1 the largest joint translation, else joint rotation, else bar
  // deflection, with a positive sign; what is negligible becomes 0.
  static void scale(BucklingMode& mode, Scale by, double threshold, double lengthScale) {
    double pick = 0;
    auto consider = [&](double value) {
      // Keeps the sign of the largest component, so dividing by it makes that component +1: from
      // 0.25 and -0.5 come -0.5 and 1. Among equal sizes the first one wins.
      if (std::fabs(value) > std::fabs(pick)) pick = value;
    };
    for (const JointDisplacement& joint : mode.joints) {
      if (by == Scale::Translation) consider(joint.u), consider(joint.v);
      if (by == Scale::Rotation && joint.r) consider(*joint.r);
    }
    if (by == Scale::Deflection)
      for (const auto& bar : mode.bars)
        for (const auto& point : bar) consider(std::fabs(point[0]) > std::fabs(point[1]) ? point[0] : point[1]);
    if (pick == 0) return;
    // Divided rather than multiplied by the reciprocal, so that the largest
    // component comes out as exactly 1.
    const double still = threshold / std::fabs(pick), stillRotation = still / lengthScale;
    auto clean = [](double value, double limit) { return std::fabs(value) <= limit ? 0.0 : value; };
    for (JointDisplacement& joint : mode.joints) {
      joint.u = clean(joint.u / pick, still);
      joint.v = clean(joint.v / pick, still);
      if (joint.r) joint.r = clean(*joint.r / pick, stillRotation);
    }
    // The samples take the same divisor as the joints, so the bars' curves still meet the
    // displaced joints.
    for (auto& bar : mode.bars)
      for (auto& point : bar) point = {clean(point[0] / pick, still), clean(point[1] / pick, still)};
  }

  // Only references are held: the frame, its bar geometry and the cut frame must outlive the
  // description.
  const FrameModel& frame_;
  const std::vector<BarGeometry>& bars_;
  const Refinement& refinement_;
  const Kinematics& kinematics_;
  const std::vector<BarGeometry>& pieces_;
  double x_;
};

}  // namespace

const char* modeKindName(ModeKind kind) {
  switch (kind) {
    case ModeKind::Joint: return "joint";
    case ModeKind::Member: return "member";
    case ModeKind::Mixed: return "mixed";
  }
  return "?";
}

// Keeps a reference, so the frame must outlive the solver; it must not change either, since the
// geometry and the cut are kept between calls.
ModeSolver::ModeSolver(const FrameModel& frame) : frame_(frame) {}

// Defined here because BarGeometry and CutFrame are only declared in the header, and destroying
// the members needs them complete.
ModeSolver::~ModeSolver() = default;

ModeResult ModeSolver::modes(const CriticalValue& value) {
  ModeResult result;
  if (bars_.empty())
    for (const Bar& bar : frame_.bars) bars_.push_back(geometryOf(frame_, bar));
  const std::vector<long> counts = pieceCounts(bars_, value.hi);
  long total = 0;
  for (long count : counts) total += count;
  // Checked before anything is built, since the cut model, its unknowns and its matrix grow with
  // the pieces.
  if (total > MaxPieces) {
    result.problem = "the bars would need more than " + std::to_string(MaxPieces) + " pieces";
    return result;
  }
  if (!cut_ || counts != counts_) {
    // counts_ is updated only after a successful build. If the build fails, the empty cut_ forces
    // a new attempt even when the next counts equal the old ones.
    cut_.reset();
    Refinement refinement = refine(frame_, counts);
    auto built = buildKinematics(refinement.model);
    if (auto* problem = std::get_if<FrameProblem>(&built)) {
      result.problem = "the frame cut into pieces is a mechanism: " + problem->message;
      return result;
    }
    cut_ = std::make_unique<CutFrame>(std::move(refinement), std::get<Kinematics>(std::move(built)));
    counts_ = counts;
  }
  StiffnessAssembly& assembly = cut_->assembly;
  const EnvelopePattern& pattern = assembly.pattern();
  const int n = pattern.size();
  // A space of n unknowns holds at most n independent vectors, so a higher multiplicity could not
  // be served.
  if (n == 0 || value.multiplicity > n) {
    result.problem = "the frame cut into pieces has too few unknowns";
    return result;
  }
  // The description gets this same x, so that the pieces' shapes belong to the matrix that gave
  // their end values.
  const double x = value.lo + (value.hi - value.lo) / 2;
  EnvelopeMatrix matrix(pattern.entries());
  if (!assembly.evaluate(x, ModePrecision, matrix).finite) {
    result.problem = "a piece's stiffness is not finite at the value";
    return result;
  }
  int band = 0;
  // The half bandwidth is the widest reach left of the diagonal: a row 7 that starts at column 4
  // needs 3.
  for (int row = 0; row < n; ++row) band = std::max(band, row - pattern.first(row));
  BandedSolver solver(n, band);
  for (int row = 0; row < n; ++row) {
    // The pattern stores each row from its first column to the diagonal, so column 6 of a row
    // starting at 4 lies 2 past the row's offset. The solver takes both halves, hence the mirrored
    // set.
    for (int column = pattern.first(row); column <= row; ++column) {
      const double entry =
          arf_get_d(arb_midref(matrix.at(pattern.offset(row) + static_cast<std::size_t>(column - pattern.first(row)))),
                    ARF_RND_NEAR);
      solver.set(row, column, entry);
      solver.set(column, row, entry);
    }
  }
  // Must follow the last set and precede inverseIteration, which solves with the factors.
  solver.factor();
  ModeDescription description(frame_, bars_, *cut_, x);
  for (const std::vector<double>& rows : inverseIteration(solver, n, value.multiplicity)) {
    std::vector<double> values(static_cast<std::size_t>(n));
    // The solver's vectors follow the matrix's rows, while the kinematics reads values by unknown;
    // pattern.row leads from one order to the other.
    for (int unknown = 0; unknown < n; ++unknown)
      values[static_cast<std::size_t>(unknown)] = rows[static_cast<std::size_t>(pattern.row(unknown))];
    result.modes.push_back(description.describe(values, value));
  }
  return result;
}

// Builds and drops a cut frame on each call; for several values of one frame, a ModeSolver can
// reuse it.
ModeResult bucklingModes(const FrameModel& frame, const CriticalValue& value) { return ModeSolver(frame).modes(value); }

}  // namespace stabcrit::frame
