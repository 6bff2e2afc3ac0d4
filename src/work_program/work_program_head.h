#pragma once
// The generated head of the work program, work1.bas: the interval, the step
// and the user's function, which the fixed search-loop part bucl2.bas uses as
// Xmin, Xmax, stp and fnu.
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"
#include "state/program_variables.h"

namespace stabcrit::work_program {

inline constexpr std::string_view WorkProgramHeadName = "work1.bas";

// The four lines of the head, without their line ends: "1 Xmin=", "2 Xmax="
// and "3 stp=" followed by the number texts of Xmin, Xmax and Step, then
// "11 def fnu(x)=" followed by TranslatedText unchanged.
std::vector<std::string> workProgramHeadLines(const state::ProgramVariables& variables);

// Creates or replaces work1.bas in the current directory, as file number 1,
// each line ended by CR LF. A file error ends the program (BasicError).
void writeWorkProgramHead(platform::Machine& machine, const state::ProgramVariables& variables);

}  // namespace stabcrit::work_program
