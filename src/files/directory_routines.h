#pragma once
// The directory routines of the read action: remember the current drive,
// directory and transfer address, collect the names of the function files of
// a directory into NameList, and put the remembered directory and transfer
// address back.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_memory.h"
#include "platform/machine/machine.h"

namespace stabcrit::files {

// NameCount is a 16-bit counter: the list holds at most this many names.
inline constexpr int NameListLimit = 32767;

// Program-wide state of the directory routines, owned by the program object.
struct DirectoryState {
  // Entries 1..NameCount; element 0 is unused. Every entry is 12 characters:
  // the upper-case 8.3 name, then, when shorter, a NUL and blanks. The list
  // grows with the names found.
  std::vector<std::string> NameList = std::vector<std::string>(1);
  std::int16_t NameCount = 0;
  // The last scan found more names than the list holds (NameListLimit) and
  // stopped at the first one that did not fit.
  bool NameListCut = false;
  // Drive letter, ":\", the current directory, its NUL and the rest of a
  // 64-character blank buffer (a longer directory is kept whole).
  std::string SavedDirectory;
  platform::FarAddress SavedTransferArea;
  std::string SearchSpec;  // "????????.dat" and a NUL
};

// NameList(index), or the empty text past the end of the list.
const std::string& nameListEntry(const DirectoryState& directory, int index);
// Every entry becomes the empty text; NameCount is left to the next scan.
void eraseNameList(DirectoryState& directory);

// Selects the drive of a path that begins with "X:", then changes the current
// directory (a path that does not exist: error 76).
void ChangeDirectory(platform::Machine& machine, std::string_view path);
void SaveDirectory(platform::Machine& machine, DirectoryState& directory);
void RestoreDirectory(platform::Machine& machine, const DirectoryState& directory);
// The saved directory as DOS reads it: up to its NUL. The blanks before the
// NUL belong to the names of the directories ("Рабочий стол"), so they are
// kept; only the padding after it goes.
std::string savedDirectoryPath(const DirectoryState& directory);

// Changes to `path` and puts the names there that match `pattern` into
// NameList(1..NameCount), in name order. A key pressed during the scan
// pauses it until a further key; Esc puts the saved directory back and ends
// the scan with the names found so far. A name beyond NameListLimit ends the
// scan with NameListCut set. The current directory is left where the scan
// put it; the caller restores it.
void ScanDirectory(platform::Machine& machine, DirectoryState& directory, std::string_view path,
                   std::string_view pattern);

}  // namespace stabcrit::files
