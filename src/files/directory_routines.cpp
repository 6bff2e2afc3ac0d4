#include "files/directory_routines.h"

#include "files/directory_calls.h"
#include "files/name_template.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_interrupt.h"
#include "platform/dos/register_image.h"

namespace stabcrit::files {
namespace {

using platform::FarAddress;
namespace find_data = platform::find_data;

constexpr std::size_t DirectoryBufferSize = 64;
constexpr std::size_t NameFieldWidth = 12;
constexpr char KeyEsc = 27;

// One level's find data block in the DOS memory, given back when the scan ends.
class EntryBlock {
 public:
  explicit EntryBlock(platform::DosMemory& memory) : memory_(memory), address_(memory.reserve(find_data::Size, ' ')) {}
  ~EntryBlock() { memory_.release(address_); }
  EntryBlock(const EntryBlock&) = delete;
  EntryBlock& operator=(const EntryBlock&) = delete;

  FarAddress address() const { return address_; }
  std::uint8_t attribute() const { return memory_.peek(address_.plus(find_data::Attribute)); }
  std::string nameField() const { return memory_.read(address_.plus(find_data::Name), NameFieldWidth); }
  // So that no part of a longer previous name survives the next find call.
  void blankName() { memory_.write(address_.plus(find_data::Name), std::string(NameFieldWidth, ' ')); }

 private:
  platform::DosMemory& memory_;
  FarAddress address_;
};

void selectDisk(platform::Machine& machine, int drive) {
  platform::RegisterImage registers;
  registers.set(platform::RegisterImage::AX, 0x0E00);
  registers.set(platform::RegisterImage::DX, drive);
  machine.dos().call(platform::DosInterrupt::DosInterruptNumber, registers);
}

char upperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A key during the scan: Esc ends it (true), any other pauses it until a
// further key, which is discarded. Never waits when no key is there.
bool scanInterrupted(platform::Machine& machine, const DirectoryState& directory) {
  if (!machine.keyAvailable()) return false;
  const std::string key = machine.inkey();
  if (key.size() == 1 && key[0] == KeyEsc) {
    RestoreDirectory(machine, directory);
    return true;
  }
  if (key.empty()) return false;
  machine.waitUntilKeyAvailable();
  machine.inkey();
  return false;
}

void appendName(DirectoryState& directory, const std::string& nameField) {
  ++directory.NameCount;
  if (static_cast<std::size_t>(directory.NameCount) >= directory.NameList.size())
    directory.NameList.resize(directory.NameCount + 1);
  directory.NameList[directory.NameCount] = nameField;
}

}  // namespace

const std::string& nameListEntry(const DirectoryState& directory, int index) {
  static const std::string None;
  if (index < 0 || static_cast<std::size_t>(index) >= directory.NameList.size()) return None;
  return directory.NameList[index];
}

void eraseNameList(DirectoryState& directory) {
  for (std::string& entry : directory.NameList) entry.clear();
}

void ChangeDirectory(platform::Machine& machine, std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') selectDisk(machine, static_cast<std::uint8_t>(upperLetter(path[0]) - 65));
  machine.files().changeDirectory(path);
}

void SaveDirectory(platform::Machine& machine, DirectoryState& directory) {
  directory.SavedDirectory.assign(DirectoryBufferSize, ' ');
  std::int16_t drive = 0;
  GETDRIVE(machine, drive);
  GETDIR(machine, 0, directory.SavedDirectory);
  directory.SavedDirectory = std::string(1, static_cast<char>('A' + drive)) + ":\\" + directory.SavedDirectory;
  GETDTA(machine, directory.SavedTransferArea.segment, directory.SavedTransferArea.offset);
  directory.SearchSpec = std::string("????????.dat") + '\0';
}

void RestoreDirectory(platform::Machine& machine, const DirectoryState& directory) {
  ChangeDirectory(machine, directory.SavedDirectory);
  SETDTA(machine, directory.SavedTransferArea.segment, directory.SavedTransferArea.offset, FarAddress{});
}

std::string savedDirectoryPath(const DirectoryState& directory) {
  return directory.SavedDirectory.substr(0, directory.SavedDirectory.find('\0'));
}

// Every entry that find-first returns is examined, the first one included.
// Directories are neither scanned nor listed: a name found in a subdirectory
// could not be opened from the directory the read action works in, and a
// directory itself cannot be read as a function file. Esc ends the scan,
// since the transfer address no longer points at this scan's block.
void ScanDirectory(platform::Machine& machine, DirectoryState& directory, std::string_view path,
                   std::string_view pattern) {
  directory.NameCount = 0;
  directory.NameListCut = false;
  EntryBlock block(machine.dos().memory());
  ChangeDirectory(machine, path);
  SETDTA(machine, 0, 0, block.address());

  block.blankName();
  int result = FindFirst(machine, directory.SearchSpec);
  while (result == 0) {
    if (scanInterrupted(machine, directory)) return;
    const bool isDirectory = (block.attribute() & platform::dos_attribute::Directory) != 0;
    if (!isDirectory && NameMatches(pattern, block.nameField()) == 1) {
      if (directory.NameCount == NameListLimit) {
        directory.NameListCut = true;
        return;
      }
      appendName(directory, block.nameField());
    }
    block.blankName();
    result = FindNext(machine);
  }
}

}  // namespace stabcrit::files
