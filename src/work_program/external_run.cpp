#include "work_program/external_run.h"

#include <filesystem>
#include <system_error>

#include "code_page/code_page.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_names.h"
#include "toolbox/file_notice.h"

namespace stabcrit::work_program {
namespace {

constexpr int ResultFile = 1;

// What stands under the name itself, a link not followed.
bool isRemovable(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace

void removeResultFile() {
  // Host names differing only in case ("data", "DATA") are all the one DOS
  // file; each pass removes the one the name resolves to. A file that cannot
  // be removed ends the loop: the read afterwards then finds it as before.
  for (;;) {
    auto existing = platform::resolveDosName(ResultFileName);
    if (!existing || !isRemovable(*existing)) return;
    std::error_code ec;
    if (!std::filesystem::remove(*existing, ec) || ec) return;
  }
}

void readResultFile(platform::Machine& machine, state::ProgramVariables& variables, std::string* refusal) {
  variables.SampleCount = 0;
  switch (platform::dosFileKind(ResultFileName)) {
    case platform::DosFileKind::Missing: return;
    case platform::DosFileKind::RegularFile: break;
    case platform::DosFileKind::Directory:
      if (refusal) *refusal = toolbox::directoryReason();
      return;
    case platform::DosFileKind::NotRegular:
      if (refusal) *refusal = toolbox::notRegularFileReason();
      return;
  }

  platform::DosFiles& files = machine.files();
  files.openInput(ResultFileName, ResultFile);
  // Numbers past the capacity of the table are left unread.
  while (variables.SampleCount < state::SampleCapacity && !files.endOfFile(ResultFile)) {
    variables.SampleValues[variables.SampleCount] = files.readNumber(ResultFile);
    ++variables.SampleCount;
  }
  files.close(ResultFile);
}

void externalRun(platform::Machine& machine, toolbox::WindowStack& windows, state::ProgramVariables& variables) {
  // Black on black: the commands' messages stay invisible unless they choose colours.
  machine.color(0, 0);
  machine.cls();
  removeResultFile();
  machine.runCommandProcessor("copy work1.bas + bucl2.bas,work.bas ");
  machine.runCommandProcessor("kestrol.exe work.bas");
  std::string refusal;
  readResultFile(machine, variables, &refusal);
  if (!refusal.empty())
    toolbox::FileNotice(machine, windows, platform::utf8ToCp866("[ РЕЗУЛЬТАТЫ НЕ ПРОЧИТАНЫ ]"), "DATA", refusal);
}

}  // namespace stabcrit::work_program
