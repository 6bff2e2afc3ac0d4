/*
 * Assembles K(x) in stages, so that the work that does not depend on x is not repeated.
 * stiffnessTerms lists the bars' exact contributions, the constructor merges them by entry of the
 * envelope pattern, and prepared turns them into balls once per precision. evaluate starts from
 * the constant part and adds the terms of the loaded bars, multiplied by their functions at x. The
 * order of terms_ ties these steps together: prepared stores the weights in that order without an
 * index, and evaluate reads them back by walking the same list.
 */
#include "frame/stiffness_assembly.h"

#include <map>
#include <memory>
#include <tuple>

#include "frame/unknown_ordering.h"

namespace stabcrit::frame {
namespace {

using certify::Ball;

// An Axial term has no function and gives null; evaluate skips such terms before it asks.
const arb_struct* valueOf(const BarFunctions& functions, Coupling coupling) {
  switch (coupling) {
    case Coupling::Shear: return functions.eta2.get();
    case Coupling::ShearRotation: return functions.phi4.get();
    case Coupling::NearRotation: return functions.phi2.get();
    case Coupling::FarRotation: return functions.phi3.get();
    case Coupling::Axial: break;
  }
  return nullptr;
}

// Pairs of unknowns of a quadratic form in `form`: each unordered pair once.
template <typename Add>
void squareOf(const SparseVector& form, Add add) {
  // q runs up to and including p: a form {1: a, 2: b} gives (1,1) with a*a, (2,1) with b*a and
  // (2,2) with b*b. The mixed product is not doubled, because its entry stands on both sides of
  // the diagonal.
  for (auto p = form.begin(); p != form.end(); ++p)
    for (auto q = form.begin(); q != std::next(p); ++q) add(p->first, q->first, p->second * q->second);
}

}  // namespace

std::vector<StiffnessTerm> stiffnessTerms(const FrameModel& frame, const Kinematics& kinematics) {
  std::vector<StiffnessTerm> terms;
  auto add = [&](int a, int b, int bar, Coupling coupling, const ExactRational& weight) {
    terms.push_back(StiffnessTerm{a, b, bar, coupling, weight});
  };
  for (std::size_t k = 0; k < frame.bars.size(); ++k) {
    const int bar = static_cast<int>(k);
    const BarFreedoms& freedoms = kinematics.bars[k];
    squareOf(freedoms.chord, [&](int p, int q, const ExactRational& w) { add(p, q, bar, Coupling::Shear, w); });
    for (int end = 0; end < 2; ++end) {
      const int r = freedoms.rotation[end];
      // A negative index means that this end has no rotation unknown, so its terms drop out.
      if (r < 0) continue;
      for (const auto& [p, g] : freedoms.chord) add(p, r, bar, Coupling::ShearRotation, g);
      add(r, r, bar, Coupling::NearRotation, ExactRational(1));
    }
    if (freedoms.rotation[0] >= 0 && freedoms.rotation[1] >= 0)
      add(freedoms.rotation[0], freedoms.rotation[1], bar, Coupling::FarRotation, ExactRational(1));
    if (frame.bars[k].axialStiffness)
      squareOf(freedoms.elongation, [&](int p, int q, const ExactRational& w) { add(p, q, bar, Coupling::Axial, w); });
  }
  return terms;
}

// Couplings of a rotation with another unknown carry half of the energy's coefficient, as the pair
// counts on both sides of the diagonal: 12 EI/L^3 becomes 6, and the 4 EI/L between the two
// rotations becomes 2.
std::pair<unsigned long, unsigned long> couplingFactor(Coupling coupling) {
  switch (coupling) {
    case Coupling::Shear: return {12, 5};
    case Coupling::ShearRotation: return {6, 3};
    case Coupling::NearRotation: return {4, 1};
    case Coupling::FarRotation: return {2, 1};
    case Coupling::Axial: return {1, 3};
  }
  return {0, 1};
}

// Keeps a reference to the frame, which must outlive the assembly; evaluate and factor read its
// bars again.
StiffnessAssembly::StiffnessAssembly(const FrameModel& frame, const Kinematics& kinematics) : frame_(frame) {
  loadedIndex_.assign(frame.bars.size(), -1);
  for (std::size_t b = 0; b < frame.bars.size(); ++b) {
    ratios_.push_back(frame::loadRatio(frame, frame.bars[b]));
    if (ratios_.back().isZero()) continue;
    loadedIndex_[b] = static_cast<int>(loadedBars_.size());
    loadedBars_.push_back(static_cast<int>(b));
  }
  std::vector<std::set<int>> neighbours(kinematics.unknowns.size());
  const std::vector<StiffnessTerm> pairs = stiffnessTerms(frame, kinematics);
  for (const StiffnessTerm& term : pairs) {
    if (term.a == term.b) continue;
    neighbours[static_cast<std::size_t>(term.a)].insert(term.b);
    neighbours[static_cast<std::size_t>(term.b)].insert(term.a);
  }
  // The pattern has to be there before the merge below, whose keys are its entry numbers.
  pattern_ = EnvelopePattern(envelopeOrder(neighbours), neighbours);
  std::map<std::tuple<std::size_t, int, Coupling>, ExactRational> merged;
  for (const StiffnessTerm& term : pairs)
    merged[{pattern_.entry(term.a, term.b), term.bar, term.coupling}] += term.weight;
  for (auto& [key, weight] : merged) {
    // A weight that cancels exactly is dropped while it is still rational; as a ball it would cost
    // work at every evaluation.
    if (weight.isZero()) continue;
    terms_.push_back(Term{std::get<0>(key), std::get<1>(key), std::get<2>(key), weight});
  }
}

Ball StiffnessAssembly::factor(int bar, Coupling coupling, slong precision) const {
  const Bar& b = frame_.bars[static_cast<std::size_t>(bar)];
  Ball length = squaredLength(frame_, b).ball(precision), result;
  arb_sqrt(length.get(), length.get(), precision);
  const Ball stiffness = (coupling == Coupling::Axial ? *b.axialStiffness : b.bendingStiffness).ball(precision);
  // multiplier * stiffness / L^power
  const auto [multiplier, power] = couplingFactor(coupling);
  arb_pow_ui(result.get(), length.get(), power, precision);
  arb_div(result.get(), stiffness.get(), result.get(), precision);
  arb_mul_ui(result.get(), result.get(), multiplier, precision);
  return result;
}

// The returned reference stays valid while the cache grows, since each Prepared is on the heap and
// the vector moves just its pointer. Nothing is evicted: there is one set of data per precision
// asked for.
const StiffnessAssembly::Prepared& StiffnessAssembly::prepared(slong precision) {
  for (const auto& [made, data] : prepared_)
    if (made == precision) return *data;
  auto data = std::make_unique<Prepared>(pattern_.entries());
  for (const Term& term : terms_) {
    Ball weight = term.weight.ball(precision);
    arb_mul(weight.get(), weight.get(), factor(term.bar, term.coupling, precision).get(), precision);
    // Must stay the exact opposite of the test for loaded terms in evaluate, or the weights would
    // be paired with the wrong terms.
    const bool constant = term.coupling == Coupling::Axial || loadedIndex_[static_cast<std::size_t>(term.bar)] < 0;
    if (constant) {
      arb_add(data->constant.at(term.entry), data->constant.at(term.entry), weight.get(), precision);
    } else {
      data->weights.push_back(std::move(weight));
    }
  }
  for (int bar : loadedBars_) data->ratios.push_back(ratios_[static_cast<std::size_t>(bar)].ball(precision));
  prepared_.emplace_back(precision, std::move(data));
  return *prepared_.back().second;
}

StiffnessAssembly::Evaluation StiffnessAssembly::evaluate(double x, slong precision, EnvelopeMatrix& matrix,
                                                          std::vector<long>* clampedPerBar) {
  const Prepared& data = prepared(precision);
  Evaluation result;
  matrix.copyFrom(data.constant);
  Ball square(x), s;
  arb_mul(square.get(), square.get(), square.get(), precision);
  std::vector<BarFunctions> functions;
  functions.reserve(loadedBars_.size());
  long clamped = 0;
  bool decided = true;
  arb_one(result.denominators.get());
  // Loaded bars start as undecided, so an early return leaves -1 for those not reached; a bar
  // without axial force counts 0.
  if (clampedPerBar) {
    clampedPerBar->assign(frame_.bars.size(), 0);
    for (int bar : loadedBars_) (*clampedPerBar)[static_cast<std::size_t>(bar)] = -1;
  }
  for (std::size_t k = 0; k < loadedBars_.size(); ++k) {
    // The functions are given nu^2 = r * x^2, which needs no square root of the load ratio.
    arb_mul(s.get(), square.get(), data.ratios[k].get(), precision);
    functions.push_back(barFunctions(s, precision));
    const BarFunctions& f = functions.back();
    if (clampedPerBar) (*clampedPerBar)[static_cast<std::size_t>(loadedBars_[k])] = f.clamped.value_or(-1);
    // The matrix holds just the constant part here and is not K(x); finite stays false to tell the
    // caller.
    if (!f.finite) return result;
    arb_mul(result.denominators.get(), result.denominators.get(), f.denominator.get(), precision);
    if (f.clamped) {
      clamped += *f.clamped;
    } else {
      decided = false;
    }
  }
  // w counts the loaded terms, not the terms, so it advances only when a weight is used.
  std::size_t w = 0;
  for (const Term& term : terms_) {
    const int loaded = loadedIndex_[static_cast<std::size_t>(term.bar)];
    if (term.coupling == Coupling::Axial || loaded < 0) continue;
    arb_addmul(matrix.at(term.entry), data.weights[w++].get(),
               valueOf(functions[static_cast<std::size_t>(loaded)], term.coupling), precision);
  }
  result.finite = true;
  // A single undecided bar leaves the sum empty, as a partial count would be too low to use.
  if (decided) result.clamped = clamped;
  return result;
}

}  // namespace stabcrit::frame
