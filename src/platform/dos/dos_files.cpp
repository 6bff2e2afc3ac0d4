/*
 * Carries out BASIC's file statements on host files and turns host failures into BASIC error
 * numbers. Each public call checks its file number or DOS name first. Reads then go through
 * readSource and a buffered RegularFile, while writes go through writeTarget and a ReplacementFile
 * that takes the target's place only at commit. Numbered files live in open_ from a successful
 * open until close, and the reading calls share one position per file, so their order matters.
 * Whole-file reads and replacements use no number and report failure in their result instead of
 * throwing BasicError. The remaining functions build the directory listing and change the
 * process's directory.
 */
#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/basic/basic_error.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/open_beneath.h"
#include "platform/dos/regular_file.h"

namespace stabcrit::platform {
namespace fs = std::filesystem;

namespace {

// BASIC error numbers of the file services that only this file meets.
constexpr int FileAlreadyOpen = 55;
constexpr int DiskFull = 61;
constexpr int BadFileName = 64;

constexpr char EndOfText = 26;  // character 26 ends a DOS text file
// Bounds a line and a numeric item alike. What exceeds it is not dropped: it stays in the file for
// the next read.
constexpr std::size_t MaxItem = 255;
constexpr int MaxFileNumber = 255;

// Unlisted values, EACCES among them, fall to AccessDenied, so any host failure yields some BASIC
// error.
int errorForErrno(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return error::PathNotFound;
    case EROFS: return error::WriteProtected;
    case ENOSPC:
    case EDQUOT: return DiskFull;
    case EMFILE:
    case ENFILE: return error::TooManyFiles;
    case EIO: return error::DiskNotReady;
    default: return error::AccessDenied;
  }
}

std::string describe(const char* service, std::string_view name) {
  return std::string(service) + " \"" + std::string(name) + "\"";
}

bool hasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// "SUB\\*.DAT" gives "SUB\\", "C:DAT." gives "C:".
std::string directoryPartOf(std::string_view dosPath) {
  // Works by length, so the name must be the unaltered tail of the path: "SUB\*.DAT" has 9
  // characters and its name 5, which leaves the first 4.
  return std::string(dosPath.substr(0, dosPath.size() - splitDosPath(dosPath).name.size()));
}

// The file a write to dosName replaces or creates, under the link rule, in
// its directory held open; throws the DOS error. A link the rule refuses is
// denied access, as DOS denies a file it may not write. A link the rule
// follows is resolved beneath the name's directory, which the write then
// happens in, whatever is renamed there meanwhile.
WriteTarget writeTarget(std::string_view dosName, const char* service, LinkRule rule) {
  std::string name = withoutTrailingDot(splitDosPath(dosName.substr(0, dosName.find('\0'))).name);
  if (name.empty() || hasWildcard(name)) throw BasicError(BadFileName, describe(service, dosName));
  auto named = targetFilePath(dosName);
  if (!named) throw BasicError(error::PathNotFound, describe(service, dosName));
  // A bare file name has an empty parent path, which cannot be opened as a directory; "." stands
  // in for it.
  const fs::path directoryPath = named->parent_path().empty() ? fs::path(".") : named->parent_path();
  DirectoryHandle directory;
  try {
    directory = DirectoryHandle::open(directoryPath);
  } catch (const std::system_error& e) {
    throw BasicError(errorForErrno(e.code().value()), describe(service, dosName));
  }
  auto target = writeTargetBeneath(directory.fd(), directoryPath, named->filename(), rule);
  if (!target)
    throw BasicError(error::AccessDenied, describe(service, dosName) + ": a link that leads out of the directory");
  // A name that does not exist yet fails fstatat and passes, since the write will create it. Links
  // are not followed here, so a link still standing at this point is judged as a link and not by
  // what it points to.
  struct stat st {};
  if (::fstatat(target->directory.fd(), target->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) throw BasicError(error::AccessDenied, describe(service, dosName));
    // Renaming over a file needs write permission on the directory only, so without this test a
    // read-only file would be replaced. AT_EACCESS asks for the effective user, the one the write
    // runs as.
    if (S_ISREG(st.st_mode) && ::faccessat(target->directory.fd(), target->name.c_str(), W_OK, AT_EACCESS) != 0)
      throw BasicError(error::AccessDenied, describe(service, dosName));
  }
  return std::move(*target);
}

// The host file a read of dosName opens; throws 53 (or 76 for a missing directory).
fs::path readSource(std::string_view dosName, const char* service) {
  std::string name = withoutTrailingDot(splitDosPath(dosName.substr(0, dosName.find('\0'))).name);
  if (name.empty() || hasWildcard(name)) throw BasicError(BadFileName, describe(service, dosName));
  if (auto found = resolveDosName(dosName)) {
    // An error from is_directory counts as "not a directory"; the open that follows then meets the
    // real failure and reports it.
    std::error_code ec;
    if (fs::is_directory(*found, ec)) throw BasicError(error::AccessDenied, describe(service, dosName));
    return *found;
  }
  // Looked up only after the name was not found, to choose between the two errors: "SUB\X.DAT"
  // gives PathNotFound without SUB and FileNotFound when SUB exists but lacks the file.
  bool directoryExists = resolveDosDirectory(directoryPartOf(dosName)).has_value();
  throw BasicError(directoryExists ? error::FileNotFound : error::PathNotFound, describe(service, dosName));
}

// Opens the source of a read as a regular file; a FIFO, a device or a socket
// is refused unread with error 75, as DOS refuses to open a directory.
RegularFile openRegular(const fs::path& path, const char* service, std::string_view dosName) {
  RegularFile file(path);
  // Asked before isOpen, so that a refused kind of file gets its own message whatever error()
  // holds.
  if (file.notRegular()) throw BasicError(error::AccessDenied, describe(service, dosName) + ": not a regular file");
  if (!file.isOpen()) throw BasicError(errorForErrno(file.error()), describe(service, dosName));
  return file;
}

// Independent of the locale and valid for negative char values, unlike std::isdigit.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The leading numeric part of an item, read the way text-to-number reads it:
// blanks and tabs, sign, digits with one point, then an exponent (E or D, with
// a sign) when digits follow it. No digits give 0. Values beyond single
// precision stop at its largest value, as BASIC's overflow on input does.
float itemValue(std::string_view item) {
  // Collects a cleaned copy in number for strtod. For " -1.5D2X" the blank is skipped, "-1.5" is
  // copied, "D2" becomes "e2" and X ends the scan, so the result is -150. A second point also ends
  // it: "1.2.3" gives 1.2.
  std::size_t i = 0;
  while (i < item.size() && (item[i] == ' ' || item[i] == '\t')) ++i;
  std::string number;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) number += item[i++];
  bool digits = false, point = false;
  for (; i < item.size(); ++i) {
    if (isDigit(item[i])) {
      digits = true;
    } else if (item[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += item[i];
  }
  if (!digits) return 0.0f;
  if (i < item.size() && std::string_view("EeDd").find(item[i]) != std::string_view::npos) {
    std::size_t j = i + 1;
    // The letter is always written as "e", because strtod does not know D as an exponent mark. The
    // exponent is built apart and appended only once a digit is seen, so "12E+" still reads as 12.
    std::string exponent = "e";
    if (j < item.size() && (item[j] == '+' || item[j] == '-')) exponent += item[j++];
    if (j < item.size() && isDigit(item[j])) {
      while (j < item.size() && isDigit(item[j])) exponent += item[j++];
      number += exponent;
    }
  }
  double value = std::strtod(number.c_str(), nullptr);
  // Must come before the cast, as converting a double outside float's range is undefined. "1E39"
  // fits a double but exceeds FLT_MAX, so it is caught by the second test; "1E999" is already
  // infinite.
  if (std::isinf(value) || std::fabs(value) > FLT_MAX) return value < 0 ? -FLT_MAX : FLT_MAX;
  return static_cast<float>(value);
}

// Counts the blocks open to ordinary users, widened to 64 bits before the multiplication. A failed
// query gives 0, so the listing still gets its last line. The local fs hides the namespace alias
// inside this function.
std::uint64_t freeBytesOf(const fs::path& directory) {
  struct statvfs fs {};
  if (::statvfs(directory.c_str(), &fs) != 0) return 0;
  return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

}  // namespace

// One numbered file. The mode decides which pointer is in use: input for reading, output for
// writing. In Output mode the pointer becomes null after a failed write.
struct DosFiles::OpenFile {
  enum class Mode { Input, Output };
  Mode mode = Mode::Input;
  std::string dosName;
  // Input: read through a small buffer, so that a file of any size costs no
  // more memory than the buffer and a line or an item no more than 255 characters.
  std::unique_ptr<RegularFile> input;
  std::array<char, 4096> buffer{};
  // The unread bytes are buffer[begin] up to but not including buffer[end]; equal values mean that
  // the buffer is used up.
  std::size_t begin = 0, end = 0;
  // Output: written beside the target and renamed over it at close.
  std::unique_ptr<ReplacementFile> output;

  // The next byte, character 26 at the end of the file.
  char peek() {
    // A real character 26 in the data and the physical end look the same to callers, which is what
    // makes either of them end the file.
    if (begin == end && !fill()) return EndOfText;
    return buffer[begin];
  }
  char take() {
    const char c = peek();
    // At the physical end begin equals end and nothing moves. The reading methods test before they
    // take, so they never step past a character 26, and every later read meets the end again.
    if (begin < end) ++begin;
    return c;
  }
  bool atEnd() { return peek() == EndOfText; }

 private:
  bool fill() {
    // Overwrites the whole buffer, so it may run only when no unread byte is left, as peek
    // ensures. A read of 0 bytes leaves begin and end both 0.
    const ssize_t n = input->read(buffer.data(), buffer.size());
    if (n < 0) throw BasicError(error::DiskNotReady, describe("read", dosName));
    begin = 0;
    end = static_cast<std::size_t>(n);
    return n > 0;
  }
};

DosFileKind dosFileKind(std::string_view dosName) {
  auto found = resolveDosName(dosName.substr(0, dosName.find('\0')));
  if (!found) return DosFileKind::Missing;
  std::error_code ec;
  const fs::file_status status = fs::status(*found, ec);
  // A name that was found but whose status cannot be had, such as a link to nothing, counts as
  // Missing.
  if (ec || !fs::exists(status)) return DosFileKind::Missing;
  if (fs::is_directory(status)) return DosFileKind::Directory;
  return fs::is_regular_file(status) ? DosFileKind::RegularFile : DosFileKind::NotRegular;
}

// Defined here and not in the header because the map's unique_ptr members need the complete
// OpenFile to destroy it; the same holds for the destructor.
DosFiles::DosFiles() = default;

// Output files still open are committed here, not discarded.
DosFiles::~DosFiles() { closeAll(); }

// The reference is good only until close erases the slot. Numbers out of range need no test of
// their own, since the open calls never store them.
DosFiles::OpenFile& DosFiles::slot(int number, const char* service) {
  auto it = open_.find(number);
  if (it == open_.end()) throw BasicError(error::BadFileNumber, std::string(service) + " #" + std::to_string(number));
  return *it->second;
}

void DosFiles::openOutput(std::string_view dosName, int number) {
  if (number < 1 || number > MaxFileNumber)
    throw BasicError(error::BadFileNumber, describe("open for output", dosName));
  // Checked before the name is looked at, so a number in use fails without touching the disk.
  if (open_.count(number)) throw BasicError(FileAlreadyOpen, describe("open for output", dosName));
  WriteTarget target = writeTarget(dosName, "open for output", LinkRule::ReplaceLink);
  auto file = std::make_unique<OpenFile>();
  file->mode = OpenFile::Mode::Output;
  file->dosName = dosName;
  try {
    file->output = std::make_unique<ReplacementFile>(std::move(target));
  } catch (const std::system_error& e) {
    throw BasicError(errorForErrno(e.code().value()), describe("open for output", dosName) + ": " + e.what());
  }
  // Stored only after everything has succeeded, so a failed open leaves the number free.
  open_[number] = std::move(file);
}

void DosFiles::openInput(std::string_view dosName, int number) {
  if (number < 1 || number > MaxFileNumber) throw BasicError(error::BadFileNumber, describe("open for input", dosName));
  if (open_.count(number)) throw BasicError(FileAlreadyOpen, describe("open for input", dosName));
  fs::path source = readSource(dosName, "open for input");
  auto file = std::make_unique<OpenFile>();
  file->dosName = dosName;
  // The mode keeps its default, Input, which the reading calls test for.
  file->input = std::make_unique<RegularFile>(openRegular(source, "open for input", dosName));
  open_[number] = std::move(file);
}

std::uint64_t DosFiles::length(int number) {
  OpenFile& file = slot(number, "length");
  if (file.mode != OpenFile::Mode::Input) throw BasicError(error::BadFileMode, describe("length", file.dosName));
  return file.input->size();
}

void DosFiles::writeLine(int number, std::string_view text) {
  OpenFile& file = slot(number, "write line");
  if (file.mode != OpenFile::Mode::Output) throw BasicError(error::BadFileMode, describe("write line", file.dosName));
  // Reached after an earlier write has failed and dropped the output: further lines are refused
  // until the number is closed, so a file with a gap is never committed.
  if (!file.output) throw BasicError(error::DiskNotReady, describe("write line", file.dosName));
  try {
    file.output->write(std::string(text) + "\r\n");
  } catch (const std::system_error& e) {
    file.output.reset();  // the target stays as it was; close only forgets the slot
    throw BasicError(errorForErrno(e.code().value()), describe("write line", file.dosName) + ": " + e.what());
  }
}

std::string DosFiles::readLine(int number) {
  OpenFile& file = slot(number, "read line");
  if (file.mode != OpenFile::Mode::Input) throw BasicError(error::BadFileMode, describe("read line", file.dosName));
  if (file.atEnd()) throw BasicError(error::InputPastEnd, describe("read line", file.dosName));
  std::string line;
  while (!file.atEnd() && file.peek() != '\r' && line.size() < MaxItem) line += file.take();
  // Only CR ends a line, and a lone LF stays in the text. A line of 300 characters comes back as
  // 255 and then 45. One of exactly 255 has its CR taken here, so no empty line follows it.
  if (file.peek() == '\r') {
    file.take();
    // Peeking may refill the buffer, so a CR LF pair split between two fills is still taken whole.
    if (file.peek() == '\n') file.take();
  }
  return line;
}

float DosFiles::readNumber(int number) {
  OpenFile& file = slot(number, "read number");
  if (file.mode != OpenFile::Mode::Input) throw BasicError(error::BadFileMode, describe("read number", file.dosName));
  if (file.atEnd()) throw BasicError(error::InputPastEnd, describe("read number", file.dosName));
  while (file.peek() == ' ') file.take();
  std::string item;
  // A tab does not end an item: 1, tab, 2 is a single item, and itemValue reads it as 1.
  auto endsItem = [](char c) { return c == ',' || c == ' ' || c == '\r' || c == '\n' || c == EndOfText; };
  while (!file.atEnd() && !endsItem(file.peek()) && item.size() < MaxItem) item += file.take();
  while (file.peek() == ' ' || file.peek() == '\t') file.take();
  // The separator is consumed along with the item, so endOfFile is already true after the last
  // number of a file ending in CR LF. From "1.5 , 2" the first call takes "1.5 ," and returns 1.5.
  // In "1,,2" the second item is empty and gives 0.
  if (file.peek() == ',') {
    file.take();
  } else if (file.peek() == '\r') {
    // After CR only LFs are skipped, so with CR LF line ends an empty line counts as an item of
    // its own, with value 0.
    file.take();
    while (file.peek() == '\n') file.take();
  } else if (file.peek() == '\n') {
    // After a leading LF the whole run of CRs and LFs goes, so with LF line ends empty lines are
    // skipped.
    file.take();
    while (file.peek() == '\r' || file.peek() == '\n') file.take();
  }
  return itemValue(item);
}

bool DosFiles::endOfFile(int number) {
  OpenFile& file = slot(number, "end test");
  if (file.mode != OpenFile::Mode::Input) throw BasicError(error::BadFileMode, describe("end test", file.dosName));
  return file.atEnd();
}

void DosFiles::close(int number) {
  auto it = open_.find(number);
  if (it == open_.end()) {
    if (number < 1 || number > MaxFileNumber)
      throw BasicError(error::BadFileNumber, "close #" + std::to_string(number));
    return;  // closing a number that is not open does nothing, as in BASIC
  }
  std::unique_ptr<OpenFile> file = std::move(it->second);
  // The slot goes before the commit. If the commit throws, the number is free again and closeAll,
  // which loops until the map is empty, still comes to its end.
  open_.erase(it);
  if (file->output) {
    try {
      file->output->commit();
    } catch (const std::system_error& e) {
      throw BasicError(errorForErrno(e.code().value()), describe("close", file->dosName) + ": " + e.what());
    }
  }
}

// Takes the lowest number afresh each time round, because close erases the entry and an iterator
// to it would not survive.
void DosFiles::closeAll() {
  while (!open_.empty()) {
    try {
      close(open_.begin()->first);
    } catch (const BasicError&) {
      // The end of the program closes files on its way out and has no one to
      // tell; a file that cannot be finished leaves its target as it was.
    }
  }
}

DosFiles::WholeFile DosFiles::readWholeFile(std::string_view dosName, std::uint64_t limit) {
  WholeFile whole;
  auto refused = [&](ReadRefusal why, int errnoValue = 0) {
    whole.refusal = why;
    whole.error = errnoValue;
    return whole;
  };
  fs::path source;
  try {
    source = readSource(dosName, "read");
  } catch (const BasicError& e) {
    // Relies on readSource throwing AccessDenied for a directory only. Its other errors, an empty
    // name or a wildcard included, count as Missing.
    return refused(e.number() == error::AccessDenied ? ReadRefusal::Directory : ReadRefusal::Missing);
  }
  RegularFile in(AT_FDCWD, source);
  if (in.leadsOutOfDirectory()) return refused(ReadRefusal::OutsideDirectory);
  if (in.notRegular()) return refused(ReadRefusal::NotRegular);
  // The file can vanish between the lookup and this open, so ENOENT is still possible and reported
  // as Missing.
  if (!in.isOpen()) return refused(in.error() == ENOENT ? ReadRefusal::Missing : ReadRefusal::Unreadable, in.error());
  switch (in.readWhole(limit, whole.bytes)) {
    case RegularFile::Whole::Read: break;
    case RegularFile::Whole::TooLarge: return refused(ReadRefusal::TooLarge);
    // errno is picked up at once, before another library call can change it.
    case RegularFile::Whole::Failed: return refused(ReadRefusal::Unreadable, errno);
  }
  whole.permissions = in.permissions();
  return whole;
}

bool DosFiles::replaceFile(std::string_view destinationDosName, std::string_view bytes, LinkRule rule,
                           mode_t permissionLimit, std::string* why) {
  try {
    // If a later step throws, out is destroyed without a commit. BasicError comes from choosing
    // the target and system_error from the file work, hence the two handlers.
    ReplacementFile out(writeTarget(destinationDosName, "write", rule));
    out.write(bytes);
    // Must precede the commit, or the file would stand under its final name for a moment with
    // wider permissions.
    out.limitPermissions(permissionLimit);
    out.commit();
    return true;
  } catch (const BasicError& e) {
    if (why) *why = e.what();
  } catch (const std::system_error& e) {
    if (why) *why = e.what();
  }
  return false;
}

std::optional<std::string> firstTextLine(std::string_view bytes) {
  // Without a character 26 find gives npos and substr keeps everything. A file that starts with
  // one counts as empty and gives nullopt, while one that starts with CR has a first line, the
  // empty string.
  bytes = bytes.substr(0, bytes.find(EndOfText));
  if (bytes.empty()) return std::nullopt;
  // With no CR, npos loses to MaxItem, and substr stops at the end of shorter text.
  return std::string(bytes.substr(0, std::min(bytes.find('\r'), MaxItem)));
}

std::string directoryListingEntry(const DosEntry& entry) {
  std::size_t dot = entry.dosName.find('.');
  std::string name = entry.dosName.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : entry.dosName.substr(dot);
  // Resizing pads and also cuts, which keeps each entry at 8 + 4 + 6 = 18 columns: "README.TXT"
  // becomes "README", two blanks, ".TXT" and six blanks.
  name.resize(8, ' ');
  extension.resize(4, ' ');
  return name + extension + (entry.isDirectory ? "<DIR> " : "      ");
}

std::vector<std::string> directoryListingRows(const std::vector<DosEntry>& entries) {
  // Must match the length directoryListingEntry produces. The fourth entry brings a row to 54 + 18
  // = 72 and fits; a fifth would make 90 and starts a new row.
  constexpr std::size_t EntryWidth = 18;
  constexpr std::size_t LastColumn = 80;
  std::vector<std::string> rows;
  std::string row;
  for (const DosEntry& entry : entries) {
    // An entry that would reach column 80 starts a new row.
    if (!row.empty() && row.size() + EntryWidth >= LastColumn) {
      rows.push_back(row);
      row.clear();
    }
    row += directoryListingEntry(entry);
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

std::string freeBytesLine(std::uint64_t freeBytes) { return " " + std::to_string(freeBytes) + " Bytes free"; }

void DosFiles::listDirectory(std::string_view pattern, const std::function<void(std::string_view)>& printLine) {
  std::string namePattern = splitDosPath(pattern).name;
  // A pattern that names only a directory, such as "SUB\", lists everything in it.
  if (namePattern.empty()) namePattern = "*.*";
  // A missing directory is not reported as such: it leaves matches empty and ends in the same
  // FileNotFound as a pattern without a match.
  auto directory = resolveDosDirectory(directoryPartOf(pattern));

  std::vector<DosEntry> matches;
  if (directory)
    for (DosEntry& entry : listHostDirectory(*directory))
      if (!entry.hidden && dosWildcardMatch(namePattern, entry.dosName)) matches.push_back(std::move(entry));

  printLine("");
  if (matches.empty()) throw BasicError(error::FileNotFound, describe("directory listing", pattern));
  for (const std::string& row : directoryListingRows(matches)) printLine(row);
  // Dereferencing directory is valid here, because matches can be non-empty only when it was
  // resolved.
  printLine(freeBytesLine(freeBytesOf(*directory)));
}

void DosFiles::changeDirectory(std::string_view dosPath) {
  // The path may come from a fixed-length field, so it ends at the first NUL and loses its
  // trailing blanks. If nothing remains, the call fails with PathNotFound.
  std::string_view trimmed = dosPath.substr(0, dosPath.find('\0'));
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  auto directory = trimmed.empty() ? std::nullopt : resolveDosDirectory(trimmed);
  if (!directory) throw BasicError(error::PathNotFound, describe("change directory", dosPath));
  // Changes the directory of the whole process, so relative host paths used anywhere afterwards
  // start from the new one.
  if (::chdir(directory->c_str()) != 0) {
    // errno is read before describe builds its strings, since allocation could overwrite it.
    int number = errno == EACCES ? error::AccessDenied : error::PathNotFound;
    throw BasicError(number, describe("change directory", dosPath));
  }
}

}  // namespace stabcrit::platform
