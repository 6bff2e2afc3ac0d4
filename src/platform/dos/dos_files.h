#pragma once
// The DOS file services of the virtual PC: sequential text files by file
// number in the current directory, files read and replaced whole, the
// directory listing (the machine prints it) and the change of directory. Names are DOS names, mapped onto
// the host directory by dos_names.h. Failures throw BasicError.
//
// The directory holds what other people sent. A read opens only a regular
// file (a FIFO, a device or a socket, or a link to one, is error 75 at once,
// never waited for) and holds no more of it than a small buffer, or a bound
// the caller gives; a write replaces the name as a directory entry (see
// replacement_file.h), through a link only where the caller's link rule
// allows, and a whole-file read follows a link only within the directory.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/replacement_file.h"

namespace stabcrit::platform {

struct DosEntry;

// The lines of a directory listing, for the listing service and its tests:
// one 18-column entry per name (name padded to 8, "." and extension padded
// together to 4, "<DIR> " or 6 blanks), four to a row.
std::string directoryListingEntry(const DosEntry& entry);
std::vector<std::string> directoryListingRows(const std::vector<DosEntry>& entries);
// " 123456 Bytes free": the count as a number text, blank before and after.
std::string freeBytesLine(std::uint64_t freeBytes);

// The first line of a text file's bytes as the read-line service reads it:
// up to CR, at most 255 characters, the file ending at character 26; nullopt
// for a file with no line at all.
std::optional<std::string> firstTextLine(std::string_view bytes);

// What a DOS name stands for in the host directory, looked at without
// opening it (links followed), for telling the user why a file was refused.
enum class DosFileKind { Missing, RegularFile, Directory, NotRegular };
DosFileKind dosFileKind(std::string_view dosName);

class DosFiles {
 public:
  DosFiles();
  ~DosFiles();

  // Creates or empties: the file is written anew and replaces what stood
  // under the name, a link included, at close.
  void openOutput(std::string_view dosName, int number);
  // Missing file: error 53; a directory or anything but a regular file: error 75.
  void openInput(std::string_view dosName, int number);
  // The length in bytes of a file open for input, as it was opened (LOF).
  std::uint64_t length(int number);
  void writeLine(int number, std::string_view text);  // text + CR LF
  // Up to CR (at most 255 characters), consuming CR and a following LF; at end: error 62.
  std::string readLine(int number);
  // One numeric item: the reading rule of the result file (see dos_files.cpp); at end: error 62.
  float readNumber(int number);
  bool endOfFile(int number);  // all bytes read, or character 26 next
  void close(int number);
  void closeAll();  // never throws: a file that cannot be finished keeps its old contents

  // Why a whole file was not read.
  enum class ReadRefusal { None, Missing, Directory, NotRegular, OutsideDirectory, TooLarge, Unreadable };
  struct WholeFile {
    ReadRefusal refusal = ReadRefusal::None;
    int error = 0;  // the errno of an Unreadable file
    std::string bytes;
    mode_t permissions = 0;  // of the file read
  };
  // A file read whole from one open, never more than `limit` bytes: only a
  // regular file (a FIFO or a device is refused unopened), reached through a
  // link only while the link stays in the current directory (see
  // open_beneath.h). What the caller checks in the bytes is what it copies.
  WholeFile readWholeFile(std::string_view dosName, std::uint64_t limit);
  // Writes the bytes as destination, created or replaced through a temporary
  // file and a rename: a failed write leaves the destination as it was. A
  // destination that is a link is treated by `rule`; the new file gets no
  // permission bit that `permissionLimit` lacks. Returns false (with a reason
  // in `why` when given) instead of throwing. A copy passes the permissions
  // of the file it read: it is never readable by more people than its source.
  bool replaceFile(std::string_view destinationDosName, std::string_view bytes, LinkRule rule,
                   mode_t permissionLimit = 07777, std::string* why = nullptr);

  // The DOS listing of the pattern ("*.DAT"), handed line by line to `printLine`:
  // an empty line first; no match: error 53 after it. Hidden entries are left out.
  void listDirectory(std::string_view pattern, const std::function<void(std::string_view)>& printLine);
  void changeDirectory(std::string_view dosPath);  // missing: error 76

 private:
  struct OpenFile;
  OpenFile& slot(int number, const char* service);
  std::map<int, std::unique_ptr<OpenFile>> open_;
};

}  // namespace stabcrit::platform
