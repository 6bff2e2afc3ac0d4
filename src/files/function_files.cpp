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

// Why DAT. cannot be saved, or empty when its bytes were read; named as the
// window of the own-function screen names it, on one row of the save window.
std::string workingFileProblem(const platform::DosFiles::WholeFile& dat) {
  using Refusal = platform::DosFiles::ReadRefusal;
  switch (dat.refusal) {
    case Refusal::None: return {};
    case Refusal::NotRegular: return text("ФАЙЛ DAT. - ") + toolbox::notRegularFileReason();
    case Refusal::Directory: return text("ФАЙЛ DAT. - ") + toolbox::directoryReason();
    case Refusal::OutsideDirectory: return text("ФАЙЛ DAT. - ") + toolbox::linkOutOfDirectoryReason();
    case Refusal::TooLarge:
      return text("ФАЙЛ DAT. БОЛЬШЕ ") + std::to_string(state::FunctionFileLimit / 1024) +
             text(" КБ - ЭТО НЕ ФАЙЛ ФУНКЦИИ");
    case Refusal::Unreadable: return text("ФАЙЛ DAT. НЕ УДАЕТСЯ ПРОЧИТАТЬ");
    case Refusal::Missing: break;
  }
  return text("НЕТ РАБОЧЕГО ФАЙЛА DAT. (ФУНКЦИЯ НЕ ВВЕДЕНА)");
}

// What the user is told when the write onto `name` failed; the write itself
// says only that it failed and, for the developer, why.
std::string copyFailureReason(const std::string& name, const std::string& why) {
  std::error_code ec;
  if (auto target = platform::resolveDosName(name)) {
    if (platform::linkLeavesDirectory(*target)) return toolbox::linkOutOfDirectoryReason();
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
// directory (or below it). What is written is DAT. as read once, at most a
// function file's size, with no permission DAT. lacks. The copy replaces the
// target whole or not at all, and a copy that fails is reported: a silent
// failure would leave the user believing the function saved.
void saveUnder(platform::Machine& machine, const std::string& name) {
  if (const std::string problem = saveNameProblem(name); !problem.empty()) return showSaveFailure(machine, problem);
  platform::DosFiles& files = machine.files();
  const platform::DosFiles::WholeFile dat = files.readWholeFile(WorkingFile, state::FunctionFileLimit);
  if (const std::string problem = workingFileProblem(dat); !problem.empty()) return showSaveFailure(machine, problem);
  std::string why;
  if (!files.replaceFile(name, dat.bytes, platform::LinkRule::FollowWithinDirectory, dat.permissions, &why))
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

// A window above the File menu, open while the chooser is, that says the
// list holds only the first names of the directory.
void openListCutNote(toolbox::WindowStack& windows) {
  constexpr int TitleTopCentre = 2;
  windows.WOPEN(2, 11, 3, 60, COLORATTR(14, 1), 2, 2, 0);
  windows.WTITLE(TitleTopCentre, text("[ СПИСОК НЕПОЛОН ]"));
  const std::string limit = std::to_string(NameListLimit);
  windows.WCENTER(1, text("ФАЙЛОВ *.DAT БОЛЬШЕ ") + limit + text(": ПОКАЗАНЫ ПЕРВЫЕ ") + limit);
}

// A window over the Function menu's background that says why nothing was
// loaded, until a key is pressed.
void showReadFailure(platform::Machine& machine, toolbox::WindowStack& windows, const std::string& name,
                     const std::string& reason) {
  toolbox::FileNotice(machine, windows, toolbox::functionNotLoadedTitle(), name, reason);
}

std::string readFailureReason(const platform::DosFiles::WholeFile& whole) {
  using Refusal = platform::DosFiles::ReadRefusal;
  switch (whole.refusal) {
    case Refusal::None: break;
    case Refusal::Missing: return text("ФАЙЛ НЕ НАЙДЕН");
    case Refusal::Directory: return toolbox::directoryReason();
    case Refusal::NotRegular: return toolbox::notRegularFileReason();
    case Refusal::OutsideDirectory: return toolbox::linkOutOfDirectoryReason();
    case Refusal::TooLarge: return toolbox::tooLargeFunctionFileReason(state::FunctionFileLimit);
    case Refusal::Unreadable:
      if (whole.error == EACCES || whole.error == EPERM) return text("НЕТ ДОСТУПА К ФАЙЛУ");
      break;
  }
  return text("ФАЙЛ НЕ УДАЕТСЯ ПРОЧИТАТЬ");
}

// The chosen file, read once and whole, and its first line; or nothing when
// it cannot be read, is not a regular file, is a link that leads out of the
// working directory, is larger than any function file or holds no line at
// all: the user is told and goes back to the menu, where the run-time error
// would have ended the program. The line is at most 255 characters.
bool readFunctionBytes(platform::Machine& machine, toolbox::WindowStack& windows, const std::string& name,
                       platform::DosFiles::WholeFile& whole, std::string& line) {
  whole = machine.files().readWholeFile(name, state::FunctionFileLimit);
  if (whole.refusal != platform::DosFiles::ReadRefusal::None) {
    showReadFailure(machine, windows, name, readFailureReason(whole));
    return false;
  }
  const auto first = platform::firstTextLine(whole.bytes);
  if (!first) {
    showReadFailure(machine, windows, name, text("ФАЙЛ ПУСТ"));
    return false;
  }
  line = *first;
  return true;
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
  const bool cut = files.directory.NameListCut;
  if (cut) openListCutNote(windows);
  FileChooser(machine, windows, menu, variables.MenuChoice, files.chooser, files.directory, variables.FileName);
  if (cut) windows.WCLOSE();  // the note
  windows.WCLOSE();           // the Function menu's window
  if (variables.FileName.empty()) return;

  // The entries are 8.3 names padded with a NUL and blanks to 12 characters.
  const std::string name = variables.FileName.substr(0, variables.FileName.find('\0'));
  platform::DosFiles::WholeFile whole;
  std::string firstLine;
  if (!readFunctionBytes(machine, windows, name, whole, firstLine)) return;
  machine.color(7, 7, 7);
  // The loaded function counts only once DAT. holds it: the new-function
  // screen works on DAT., so a copy that fails leaves FunctionText as it was.
  // DAT. is the program's own file: a link under its name is replaced. It
  // gets the bytes the line was taken from, and no permission their file lacks.
  if (!machine.files().replaceFile(WorkingFile, whole.bytes, platform::LinkRule::ReplaceLink, whole.permissions)) {
    showReadFailure(machine, windows, name, text("НЕ УДАЕТСЯ ЗАПИСАТЬ РАБОЧИЙ ФАЙЛ DAT."));
    return;
  }
  variables.FunctionText = firstLine;
}

}  // namespace stabcrit::files
