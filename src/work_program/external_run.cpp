#include "work_program/external_run.h"

#include <filesystem>
#include <system_error>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_names.h"

namespace stabcrit::work_program {
namespace {

constexpr int ResultFile = 1;

bool isRegularFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void removeResultFile() {
  // Host names differing only in case ("data", "DATA") are all the one DOS
  // file; each pass removes the one the name resolves to. A file that cannot
  // be removed ends the loop: the read afterwards then finds it as before.
  for (;;) {
    auto existing = platform::resolveDosName(ResultFileName);
    if (!existing || !isRegularFile(*existing)) return;
    std::error_code ec;
    if (!std::filesystem::remove(*existing, ec) || ec) return;
  }
}

void readResultFile(platform::Machine& machine, state::ProgramVariables& variables) {
  variables.SampleCount = 0;
  auto existing = platform::resolveDosName(ResultFileName);
  if (!existing || !isRegularFile(*existing)) return;

  platform::DosFiles& files = machine.files();
  files.openInput(ResultFileName, ResultFile);
  // Numbers past the capacity of the table are left unread.
  while (variables.SampleCount < state::SampleCapacity && !files.endOfFile(ResultFile)) {
    variables.SampleValues[variables.SampleCount] = files.readNumber(ResultFile);
    ++variables.SampleCount;
  }
  files.close(ResultFile);
}

void externalRun(platform::Machine& machine, state::ProgramVariables& variables) {
  // Black on black: the commands' messages stay invisible unless they choose colours.
  machine.color(0, 0);
  machine.cls();
  removeResultFile();
  machine.runCommandProcessor("copy work1.bas + bucl2.bas,work.bas ");
  machine.runCommandProcessor("kestrol.exe work.bas");
  readResultFile(machine, variables);
}

}  // namespace stabcrit::work_program
