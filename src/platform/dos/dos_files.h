#pragma once
// The DOS file services of the virtual PC: sequential text files by file
// number in the current directory, the plain file copy, the directory listing
// (the machine prints it) and the change of directory. Names are DOS names, mapped onto
// the host directory by dos_names.h. Failures throw BasicError.
//
// The directory holds what other people sent. A read opens only a regular
// file (a FIFO, a device or a socket, or a link to one, is error 75 at once,
// never waited for) and holds no more of it than a small buffer; a write
// replaces the name as a directory entry (see replacement_file.h), through a
// link only where the caller's link rule allows.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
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

  // Copies the bytes of source onto destination, created or replaced through a
  // temporary file and a rename: a failed copy leaves the destination as it was.
  // The source is streamed and must be a regular file; a destination that is
  // a link is treated by `rule`. Returns false (with a reason in `why` when
  // given) instead of throwing.
  bool copyFile(std::string_view sourceDosName, std::string_view destinationDosName, LinkRule rule,
                std::string* why = nullptr);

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
