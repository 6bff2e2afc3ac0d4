#pragma once
// The size of a program file the runner's tools read. A work program is a few
// kilobytes (GW-BASIC held at most 64 KB of program and data); its text is
// read whole before it is parsed, so what is read is bounded, far above any
// real program.
#include <cstddef>

namespace stabcrit::runner {

inline constexpr std::size_t ProgramFileLimit = 1 << 20;

}  // namespace stabcrit::runner
