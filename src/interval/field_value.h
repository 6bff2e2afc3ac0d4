#pragma once
// The interval fields hold only the digits typed into the mask "#.####": one
// digit before the point and four after, without the point. "628" is 6.28,
// "001" is 0.01, "12345" is 1.2345, "0" and the empty text are 0.
#include <string_view>

#include "state/program_variables.h"

namespace stabcrit::interval {

// The value of a field text: its first character, a point and its characters
// 2 to 5, read as a number and rounded to single.
float fieldValue(std::string_view fieldText);

// Xmin, Xmax and Step from XminText, XmaxText and StepText.
void decodeInterval(state::ProgramVariables& variables);

}  // namespace stabcrit::interval
