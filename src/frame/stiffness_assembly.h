#pragma once
// The frame's stiffness matrix K(x) in the unknowns, assembled in balls at a
// given precision. Each bar's energy in its chord shift delta = tau_0 - tau_1
// and its end rotations,
//
//   12 EI eta2 / L^5 delta^2 + 12 EI phi4 / L^3 delta (r_0 + r_1)
//     + 4 EI phi2 / L (r_0^2 + r_1^2) + 4 EI phi3 / L r_0 r_1  (+ EA / L^3 elongation^2),
//
// is the exact (slope-deflection) stiffness of a beam-column with the
// stability functions of its own nu, the axial force giving the chord's P-delta
// term through eta2 = phi4 - nu^2/12. The rational weights of the unknowns in
// each entry are worked out once; an evaluation at x only computes the loaded
// bars' functions and adds them in.
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "frame/bar_functions.h"
#include "frame/envelope_matrix.h"
#include "frame/frame_model.h"
#include "frame/kinematics.h"

namespace stabcrit::frame {

// What a term multiplies: eta2, phi4, phi2, phi3 of its bar, or 1 (EA).
enum class Coupling { Shear, ShearRotation, NearRotation, FarRotation, Axial };

// One bar's part of the entry of K that couples unknowns a and b (a == b on
// the diagonal; each pair once): weight * factor * the coupling's function,
// where factor is 12 EI/L^5, 6 EI/L^3, 4 EI/L, 2 EI/L or EA/L^3 by coupling.
struct StiffnessTerm {
  int a, b, bar;
  Coupling coupling;
  ExactRational weight;
};
std::vector<StiffnessTerm> stiffnessTerms(const FrameModel& frame, const Kinematics& kinematics);
// The multiplier and the power of L of a coupling's factor.
std::pair<unsigned long, unsigned long> couplingFactor(Coupling coupling);

class StiffnessAssembly {
 public:
  StiffnessAssembly(const FrameModel& frame, const Kinematics& kinematics);
  StiffnessAssembly(const StiffnessAssembly&) = delete;
  StiffnessAssembly& operator=(const StiffnessAssembly&) = delete;

  const EnvelopePattern& pattern() const { return pattern_; }
  int unknowns() const { return pattern_.size(); }
  // The bars with axial force, whose functions depend on x.
  const std::vector<int>& loadedBars() const { return loadedBars_; }
  const ExactRational& loadRatio(int bar) const { return ratios_[static_cast<std::size_t>(bar)]; }

  struct Evaluation {
    bool finite = false;          // no bar on (or too near) a pole
    std::optional<long> clamped;  // the bars' own clamped buckling values below x, summed
    // The product of the loaded bars' denominators: det K times it has no
    // poles, and between two poles it keeps the sign of det K.
    certify::Ball denominators;
  };
  // K(x) into `matrix` (of pattern().entries()); with `clampedPerBar`, each
  // loaded bar's own count too (-1 where it is not decided).
  Evaluation evaluate(double x, slong precision, EnvelopeMatrix& matrix, std::vector<long>* clampedPerBar = nullptr);

 private:
  struct Term {
    std::size_t entry;
    int bar;
    Coupling coupling;
    ExactRational weight;
  };
  struct Prepared {
    explicit Prepared(std::size_t entries) : constant(entries) {}
    EnvelopeMatrix constant;             // the bars without axial force, and EA
    std::vector<certify::Ball> weights;  // of loadedTerms_, times the bar's factor
    std::vector<certify::Ball> ratios;   // of loadedBars_
  };

  const Prepared& prepared(slong precision);
  certify::Ball factor(int bar, Coupling coupling, slong precision) const;

  const FrameModel& frame_;
  std::vector<ExactRational> ratios_;  // per bar
  std::vector<int> loadedBars_;
  std::vector<int> loadedIndex_;  // per bar: its place in loadedBars_, or -1
  std::vector<Term> terms_;       // all; those of loaded bars (but Axial) are the loaded terms
  EnvelopePattern pattern_;
  std::vector<std::pair<slong, std::unique_ptr<Prepared>>> prepared_;
};

}  // namespace stabcrit::frame
