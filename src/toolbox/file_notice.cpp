/*
 * Builds the refusal texts as CP866 strings and shows one in a modal window. The text functions
 * touch no screen; a caller picks a reason and hands it to FileNotice, which opens, fills and
 * closes its own window.
 */
#include "toolbox/file_notice.h"

#include "code_page/code_page.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::toolbox {
namespace {

std::string text(const char* utf8) { return platform::utf8ToCp866(utf8); }

constexpr int TitleTopCentre = 2;
constexpr int TitleBottomCentre = 5;

}  // namespace

void FileNotice(platform::Machine& machine, WindowStack& windows, const std::string& title, const std::string& fileName,
                const std::string& reason) {
  windows.WOPEN(10, 11, 5, 60, COLORATTR(15, 4), 2, 2, 0);
  windows.WTITLE(TitleTopCentre, title);
  // The file name is appended unconverted, so it must already be CP866.
  windows.WCENTER(1, text("ФАЙЛ ") + fileName);
  windows.WCENTER(2, reason);
  windows.WTITLE(TitleBottomCentre, text("[ НАЖМИТЕ ЛЮБУЮ КЛАВИШУ ]"));
  machine.waitUntilKeyAvailable();
  // Takes the key out of the queue, so the screen underneath does not act on it.
  machine.inkey();
  windows.WCLOSE();
}

std::string functionNotLoadedTitle() { return text("[ ФУНКЦИЯ НЕ ЗАГРУЖЕНА ]"); }

std::string notRegularFileReason() { return text("ЭТО НЕ ОБЫЧНЫЙ ФАЙЛ (КАНАЛ ИЛИ УСТРОЙСТВО)"); }

std::string directoryReason() { return text("ЭТО КАТАЛОГ, А НЕ ФАЙЛ"); }

std::string linkOutOfDirectoryReason() { return text("ЭТО ССЫЛКА НА ФАЙЛ ВНЕ ТЕКУЩЕГО КАТАЛОГА"); }

std::string tooLargeFunctionFileReason(std::uint64_t limitBytes) {
  // Whole KB, remainder dropped: 65536 gives 64, 1023 would give 0.
  return text("ФАЙЛ БОЛЬШЕ ") + std::to_string(limitBytes / 1024) + text(" КБ - ЭТО НЕ ФАЙЛ ФУНКЦИИ");
}

}  // namespace stabcrit::toolbox
