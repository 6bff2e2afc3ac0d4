#pragma once
// The window that says a file of the working directory could not be used and
// why, over whatever screen is shown, until a key is pressed; and the reasons
// the screens give for files they refuse. The working directory holds what
// other people sent: a name there may stand for a FIFO, a device or a huge
// file, and the user is told instead of the program waiting or ending.
#include <cstdint>
#include <string>

#include "platform/machine/machine.h"
#include "toolbox/window_stack.h"

namespace stabcrit::toolbox {

// A window with `title` on its top border (CP866, with its own brackets),
// "ФАЙЛ " and the file's name, then the reason, centred; closed again after
// the key, so the screen is as it was.
void FileNotice(platform::Machine& machine, WindowStack& windows, const std::string& title, const std::string& fileName,
                const std::string& reason);

// "[ ФУНКЦИЯ НЕ ЗАГРУЖЕНА ]": the title when a function file could not be read.
std::string functionNotLoadedTitle();

// "ЭТО НЕ ОБЫЧНЫЙ ФАЙЛ (КАНАЛ ИЛИ УСТРОЙСТВО)": a FIFO, a device or a socket.
std::string notRegularFileReason();
// "ЭТО КАТАЛОГ, А НЕ ФАЙЛ".
std::string directoryReason();
// "ЭТО ССЫЛКА НА ФАЙЛ ВНЕ ТЕКУЩЕГО КАТАЛОГА": a link that a save or a read
// does not follow, since it leads out of the working directory.
std::string linkOutOfDirectoryReason();
// "ФАЙЛ БОЛЬШЕ 64 КБ - ЭТО НЕ ФАЙЛ ФУНКЦИИ" for a limit of 64 KiB.
std::string tooLargeFunctionFileReason(std::uint64_t limitBytes);

}  // namespace stabcrit::toolbox
