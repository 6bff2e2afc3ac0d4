#pragma once
// The program-wide variables that the screens share. One instance lives in the
// program object that main creates; every screen receives it by reference.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace stabcrit::state {

inline constexpr int SampleCapacity = 5001;  // SampleValues 0..5000

// The largest function file the program copies or edits. A function file is
// a line of at most 255 characters and perhaps a few notes after it: a file
// past this size is something else, and copying it would only fill the disk.
inline constexpr std::uint64_t FunctionFileLimit = 64 * 1024;

struct ProgramVariables {
  std::int16_t MenuChoice = 0;
  std::string FunctionText;
  std::string TranslatedText;
  std::string FileName;
  std::string XminText;
  std::string XmaxText;
  std::string StepText;
  float Xmin = 0;
  float Xmax = 0;
  float Step = 0;
  std::array<float, SampleCapacity> SampleValues{};
  std::int16_t SampleCount = 0;
};

}  // namespace stabcrit::state
