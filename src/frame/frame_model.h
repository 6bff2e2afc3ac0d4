#pragma once
// A plane frame as its file describes it: joints with their supports, bars
// with their stiffnesses, axial forces and hinges, and the bar whose nu is
// the critical parameter. Every number is exact; where each statement stood
// in the file is kept for the messages.
#include <optional>
#include <string>
#include <vector>

#include "frame/exact_rational.h"

namespace stabcrit::frame {

struct Place {
  int line = 0;    // 1-based
  int column = 0;  // 1-based, 0 for the line as a whole
};

struct Joint {
  std::string name;
  ExactRational x, y;
  bool holdX = false, holdY = false, holdRotation = false;
  Place place;
};

struct Bar {
  std::string name;
  int ends[2] = {-1, -1};                       // joint indices: the bar runs from ends[0] to ends[1]
  ExactRational bendingStiffness;               // EI > 0
  ExactRational axialForce;                     // N: compression in units of P (negative: tension)
  std::optional<ExactRational> axialStiffness;  // EA > 0; none: inextensible
  bool hinged[2] = {false, false};              // the end pinned to its joint
  Place place;
};

// What x is measured by: nu of the parameter bar, x = L sqrt(N P / EI).
struct ParameterReference {
  ExactRational squaredLength, axialForce, bendingStiffness;
};

struct FrameModel {
  std::string name;  // the file's name, for messages
  std::vector<Joint> joints;
  std::vector<Bar> bars;
  int parameterBar = -1;         // a compressed bar
  ParameterReference reference;  // of the parameter bar
};

// What the geometry and the loads give each bar, exactly.
ExactRational projectionX(const FrameModel& frame, const Bar& bar);  // x of the far end minus x of the near end
ExactRational projectionY(const FrameModel& frame, const Bar& bar);
ExactRational squaredLength(const FrameModel& frame, const Bar& bar);

// The reference of a compressed bar.
ParameterReference referenceOf(const FrameModel& frame, const Bar& bar);

// r_k with nu_k^2 = x^2 r_k for the parameter x: (L_k/L_ref)^2 (N_k/N_ref)
// (EI_ref/EI_k); 0 for a bar without axial force, negative in tension.
ExactRational loadRatio(const FrameModel& frame, const Bar& bar);

}  // namespace stabcrit::frame
