#include "files/function_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "code_page/code_page.h"
#include "files/save_name.h"
#include "platform/basic/basic_error.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/replacement_file.h"
#include "toolbox/file_notice.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::files {
namespace {

namespace fs = std::filesystem;
using platform::BasicError;
using toolbox::COLORATTR;

constexpr const char* WorkingFile = "DAT.";
constexpr int FileNumber = 1;
constexpr int VisibleNames = 8;

std::string text(const char* utf8) { return platform::utf8ToCp866(utf8); }

void waitForAnyKey(platform::Machine& machine) {
  machine.waitUntilKeyAvailable();
  machine.inkey();
}

// --- save -------------------------------------------------------------------------

// Rows of the save window that the failure message takes over: the warning
// lines above the prompt, which no longer apply once the save has failed.
constexpr int MessageRow = 21;
constexpr int KeyHintRow = 22;
constexpr int SaveWindowAttr = COLORATTR(14, 1);
constexpr int FailureAttr = COLORATTR(15, 4);

void showSaveFailure(platform::Machine& machine, const std::string& reason) {
  toolbox::QFILL(machine, MessageRow, 1, 2, platform::Machine::Columns, ' ', SaveWindowAttr);
  toolbox::QPRINT(machine, MessageRow, 2, text("ФУНКЦИЯ НЕ СОХРАНЕНА: ") + reason, FailureAttr);
  toolbox::QPRINT(machine, KeyHintRow, 2, text("НАЖМИТЕ ЛЮБУЮ КЛАВИШУ"), SaveWindowAttr);
  waitForAnyKey(machine);
}

bool whySays(const std::string& why, int errnoValue) {
  return why.find(std::strerror(errnoValue)) != std::string::npos;
}

// What the user is told when the copy onto `name` failed; the copy itself
// says only that it failed and, for the developer, why.
std::string copyFailureReason(const std::string& name, const std::string& why) {
  std::error_code ec;
  switch (platform::dosFileKind(WorkingFile)) {
    case platform::DosFileKind::RegularFile: break;
    // As the window of the own-function screen names it, on one row of the save window.
    case platform::DosFileKind::NotRegular: return text("ФАЙЛ DAT. - ") + toolbox::notRegularFileReason();
    case platform::DosFileKind::Directory: return text("ФАЙЛ DAT. - ") + toolbox::directoryReason();
    default: return text("НЕТ РАБОЧЕГО ФАЙЛА DAT. (ФУНКЦИЯ НЕ ВВЕДЕНА)");
  }
  if (auto target = platform::resolveDosName(name)) {
    if (platform::linkLeavesDirectory(*target)) return text("ЭТО ССЫЛКА НА ФАЙЛ ВНЕ ТЕКУЩЕГО КАТАЛОГА");
    if (fs::is_directory(*target, ec)) return text("ЕСТЬ КАТАЛОГ С ТАКИМ ИМЕНЕМ");
    if (::access(target->c_str(), W_OK) != 0 && errno != EROFS) return text("ФАЙЛ ЗАЩИЩЕН ОТ ЗАПИСИ");
  }
  if (whySays(why, ENOSPC) || whySays(why, EDQUOT)) return text("ДИСК ПЕРЕПОЛНЕН");
  if (whySays(why, EROFS)) return text("ДИСК ЗАЩИЩЕН ОТ ЗАПИСИ");
  if (::access(".", W_OK) != 0)
    return errno == EROFS ? text("ДИСК ЗАЩИЩЕН ОТ ЗАПИСИ") : text("КАТАЛОГ ЗАЩИЩЕН ОТ ЗАПИСИ");
  return text("ОШИБКА ЗАПИСИ НА ДИСК");
}

// The name is used only as a plain file name in the current directory; a
// link under it is written through only when it leads to a file in this
// directory (or below it). The copy replaces the target whole or not at all,
// and a copy that fails is reported: a silent failure would leave the user
// believing the function saved.
void saveUnder(platform::Machine& machine, const std::string& name) {
  if (const std::string problem = saveNameProblem(name); !problem.empty()) return showSaveFailure(machine, problem);
  std::string why;
  if (!machine.files().copyFile(WorkingFile, name, platform::LinkRule::FollowWithinDirectory, &why))
    showSaveFailure(machine, copyFailureReason(name, why));
}

// The listing of the function files. With none there yet (every first save
// in a new directory) the listing service reports error 53 after its first
// line end; the save goes on with the empty listing instead of ending the program.
void listFunctionFiles(platform::Machine& machine) {
  machine.locate(1, 1);
  try {
    machine.listDirectory("*.DAT");
  } catch (const BasicError& e) {
    if (e.number() != platform::error::FileNotFound) throw;
  }
}

// --- read -------------------------------------------------------------------------

void setFileMenuParameters(toolbox::MenuParameters& menu, ChooserParameters& chooser, const DirectoryState& directory) {
  menu.MenuCount = static_cast<std::int16_t>(std::min<int>(directory.NameCount, VisibleNames));
  menu.MenuItem.assign(menu.MenuCount + 1, std::string());
  for (int k = 1; k <= menu.MenuCount; ++k) menu.MenuItem[k] = nameListEntry(directory, k);
  menu.MenuTitle = text("[ МЕНЮ Файл ]");
  chooser.ChooserRow = 12;
  chooser.ChooserCol = 47;
  chooser.ChooserWidth = 30;
  chooser.ChooserAttr = COLORATTR(14, 1);
  chooser.ChooserHiAttr = COLORATTR(1, 39);
  chooser.ChooserFrame = 2;
  chooser.ChooserShadow = 2;
  chooser.ChooserExplode = 0;
  menu.MenuDefault = 1;
}

void collectFunctionFiles(platform::Machine& machine, DirectoryState& directory) {
  eraseNameList(directory);
  SaveDirectory(machine, directory);
  ScanDirectory(machine, directory, savedDirectoryPath(directory), "????????.dat");
  machine.color(14, 4, 3);
  RestoreDirectory(machine, directory);
}

// A window over the Function menu's background that says why nothing was
// loaded, until a key is pressed.
void showReadFailure(platform::Machine& machine, toolbox::WindowStack& windows, const std::string& name,
                     const std::string& reason) {
  toolbox::FileNotice(machine, windows, toolbox::functionNotLoadedTitle(), name, reason);
}

std::string readFailureReason(const BasicError& e, const std::string& name) {
  switch (e.number()) {
    case platform::error::InputPastEnd: return text("ФАЙЛ ПУСТ");
    case platform::error::FileNotFound: return text("ФАЙЛ НЕ НАЙДЕН");
    case platform::error::AccessDenied:
      switch (platform::dosFileKind(name)) {
        case platform::DosFileKind::NotRegular: return toolbox::notRegularFileReason();
        case platform::DosFileKind::Directory: return toolbox::directoryReason();
        default: return text("НЕТ ДОСТУПА К ФАЙЛУ");
      }
    default: return text("ФАЙЛ НЕ УДАЕТСЯ ПРОЧИТАТЬ");
  }
}

// The first line of the file, or nothing when it cannot be opened, is not a
// regular file, is larger than any function file or holds no line at all:
// the user is told and goes back to the menu, where the run-time error would
// have ended the program. Only the first line is read, at most 255 characters.
bool readFirstLine(platform::Machine& machine, toolbox::WindowStack& windows, const std::string& name,
                   std::string& line) {
  platform::DosFiles& files = machine.files();
  try {
    files.openInput(name, FileNumber);
    if (files.length(FileNumber) > state::FunctionFileLimit) {
      files.close(FileNumber);
      showReadFailure(machine, windows, name, toolbox::tooLargeFunctionFileReason(state::FunctionFileLimit));
      return false;
    }
    line = files.readLine(FileNumber);
    files.close(FileNumber);
    return true;
  } catch (const BasicError& e) {
    files.close(FileNumber);
    showReadFailure(machine, windows, name, readFailureReason(e, name));
    return false;
  }
}

}  // namespace

void saveFunctionFile(platform::Machine& machine, toolbox::WindowStack& windows, state::ProgramVariables& variables) {
  machine.color(14, 1);
  windows.WOPEN(1, 1, 23, 80, SaveWindowAttr, 0, 0, 0);
  listFunctionFiles(machine);
  machine.locate(20, 2);
  machine.print(text("ВВЕДИТЕ ИМЯ ФАЙЛА ДЛЯ СОХРАНЕНИЯ ФУНКЦИИ"), true);
  machine.color(15);
  machine.print(text("ЕСЛИ ВЫ ВВЕДЕТЕ ИМЯ ФАЙЛА ИЗ СПИСКА,ТО ВСЕ ДАННЫЕ В НЕМ БУДУТ УДАЛЕНЫ И"), true);
  machine.print(text("ЗАМЕНЕНЫ ВАШИМИ !"), true);
  variables.FileName = machine.lineInput(text("Имя файла [??????.dat] <Enter - пропустить>"));
  // Enter alone, or blanks only, saves nothing.
  if (const std::string name = trimmedSaveName(variables.FileName); !name.empty()) saveUnder(machine, name);
  windows.WCLOSE();
}

void readFunctionFile(platform::Machine& machine, toolbox::WindowStack& windows, toolbox::MenuParameters& menu,
                      state::ProgramVariables& variables, FileMenuState& files) {
  collectFunctionFiles(machine, files.directory);
  setFileMenuParameters(menu, files.chooser, files.directory);
  variables.MenuChoice = 0;
  FileChooser(machine, windows, menu, variables.MenuChoice, files.chooser, files.directory, variables.FileName);
  windows.WCLOSE();  // the Function menu's window
  if (variables.FileName.empty()) return;

  // The entries are 8.3 names padded with a NUL and blanks to 12 characters.
  const std::string name = variables.FileName.substr(0, variables.FileName.find('\0'));
  std::string firstLine;
  if (!readFirstLine(machine, windows, name, firstLine)) return;
  machine.color(7, 7, 7);
  // The loaded function counts only once DAT. holds it: the new-function
  // screen works on DAT., so a copy that fails leaves FunctionText as it was.
  // DAT. is the program's own file: a link under its name is replaced.
  if (!machine.files().copyFile(name, WorkingFile, platform::LinkRule::ReplaceLink)) {
    showReadFailure(machine, windows, name, text("НЕ УДАЕТСЯ ЗАПИСАТЬ РАБОЧИЙ ФАЙЛ DAT."));
    return;
  }
  variables.FunctionText = firstLine;
}

}  // namespace stabcrit::files
