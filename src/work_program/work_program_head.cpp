/*
 * Turns the interval, step and translated function into numbered program lines and writes them to
 * disk, opening and closing the file within one call.
 */
#include "work_program/work_program_head.h"

#include "platform/basic/basic_strings.h"
#include "platform/dos/dos_files.h"

namespace stabcrit::work_program {
namespace {

constexpr int FileNumber = 1;

}  // namespace

std::vector<std::string> workProgramHeadLines(const state::ProgramVariables& variables) {
  // The order is part of the result, since the writer outputs the lines exactly as listed here.
  return {
      "1 Xmin=" + platform::numberText(variables.Xmin),
      "2 Xmax=" + platform::numberText(variables.Xmax),
      "3 stp=" + platform::numberText(variables.Step),
      "11 def fnu(x)=" + variables.TranslatedText,
  };
}

void writeWorkProgramHead(platform::Machine& machine, const state::ProgramVariables& variables) {
  platform::DosFiles& files = machine.files();
  files.openOutput(WorkProgramHeadName, FileNumber);
  for (const std::string& line : workProgramHeadLines(variables)) files.writeLine(FileNumber, line);
  files.close(FileNumber);
}

}  // namespace stabcrit::work_program
