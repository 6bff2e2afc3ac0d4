#pragma once
// The frame file (*.frame): UTF-8 text, one statement a line, '#' starting a
// comment, keywords in any case:
//
//     node NAME X Y [fixed | pinned | free | hold=x,y,r]
//     bar NAME NODE1 NODE2 EI=VALUE [N=VALUE] [EA=VALUE] [hinge=NODE|both]
//     parameter BAR
//
// Statements may come in any order; names are case-sensitive, one space for
// joints and one for bars. The first fault found is reported with its line
// and, where it helps, its column (in characters).
#include <string>
#include <string_view>
#include <variant>

#include "frame/frame_model.h"

namespace stabcrit::frame {

inline constexpr std::size_t MaxFrameFileBytes = 1024 * 1024;
inline constexpr std::size_t MaxLineCharacters = 4096;
inline constexpr std::size_t MaxJoints = 1000;
inline constexpr std::size_t MaxBars = 2000;

struct FrameProblem {
  Place place;  // line 0: about the file as a whole
  std::string message;
};

// text: the whole file; name: how messages and reports call it.
std::variant<FrameModel, FrameProblem> readFrame(std::string_view text, const std::string& name);

}  // namespace stabcrit::frame
