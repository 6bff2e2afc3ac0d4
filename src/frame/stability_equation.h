#pragma once
// The frame's stability equation in the program's notation, for stabcrit and
// for stabscan's --matrix: the canonical equations of the displacement
// method in the unknowns, each entry a sum of constants and F2, F4, H2 of the
// bar's own nu (c x, c = sqr(r) for its load ratio r), with phi3 = 3 F4 - 2 F2;
// and their determinant expanded into one function. The rows are scaled to
// shorten the text (a translation so that the first bar it moves turns its
// chord by 1, everything divided by i of the parameter bar): the determinant
// changes by a positive factor, its roots not at all.
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "frame/critical_search.h"
#include "frame/frame_model.h"
#include "frame/kinematics.h"

namespace stabcrit::frame {

struct StabilityMatrix {
  std::vector<std::vector<std::string>> entries;  // by rows
  std::vector<std::string> unknowns;              // the name of each row's unknown
};

// The matrix, or why there is none: a bar in tension (the program's
// functions have no hyperbolic forms), or no unknowns.
std::variant<StabilityMatrix, std::string> stabilityMatrix(const FrameModel& frame, const Kinematics& kinematics);

// The determinant, expanded along the rows; nullopt when it would take more
// than `limit` characters.
std::optional<std::string> determinantText(const StabilityMatrix& matrix, std::size_t limit);

// Why det K = 0 would not show these critical values: one of them multiple
// (no sign change), or at a bar's own clamped buckling value (det K has a
// pole there or stays finite), or not all proved. nullopt when it shows them.
std::optional<std::string> determinantBlindSpot(const FrameModel& frame, const SearchResult& result);

}  // namespace stabcrit::frame
