#include "runner/file_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "runner/file_names.h"
#include "runner/number_text.h"

namespace stabcrit::runner {
namespace {

constexpr char EndOfText = '\x1a';
constexpr std::size_t MaxItem = 255;

Fault faultOf(ErrorCode code) { return Fault{code, {}}; }

ErrorCode writeErrorCode(int error) { return error == ENOSPC ? ErrorCode::DiskFull : ErrorCode::DeviceIoError; }

// A new file beside `path` for its output, hidden (its name starts with a
// dot) and created as a new directory entry, never through a link; its
// permissions those of an ordinary new file. -1 with errno when it cannot be.
int createBeside(const std::filesystem::path& path, std::filesystem::path& temporary) {
  static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device random;
  constexpr int Attempts = 100;
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    std::string name = ".stabcrit-";
    for (int i = 0; i < 6; ++i) name += Letters[random() % (sizeof Letters - 1)];
    temporary = path.parent_path() / name;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Opens without following a symbolic link, so a link in the directory cannot
// lead a write elsewhere, and without waiting: a FIFO named like the file
// (an open for writing waits for a reader, one for reading for a writer) or a
// device is refused at once, as anything but a regular file is. What stands
// under the name is looked at first, so that a device is never opened; fstat
// checks what the open found. Output goes to a new file beside the name
// (`temporary`). Returns the descriptor, blocking again, or -1 with errno
// (EINVAL for what is not a regular file).
int openHost(const std::filesystem::path& path, FileMode mode, std::filesystem::path& temporary) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
    return -1;
  }
  if (mode == FileMode::Output) return createBeside(path, temporary);
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  switch (mode) {
    case FileMode::Input: flags |= O_RDONLY; break;
    case FileMode::Output: break;
    case FileMode::Append: flags |= O_RDWR | O_CREAT | O_APPEND; break;  // read: the last byte
  }
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return -1;
  const int status = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// The file replacing a regular file keeps its permissions.
void keepPermissionsOf(const std::filesystem::path& replaced, int fd) {
  struct stat st {};
  if (::lstat(replaced.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
}

// A file opened for APPEND goes on before the character 26 that ended it, as
// GW-BASIC's does: the byte is cut off the end. false when that fails.
bool cutEndOfText(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (st.st_size == 0) return true;
  char last = 0;
  if (::pread(fd, &last, 1, st.st_size - 1) != 1) return false;
  return last != EndOfText || ::ftruncate(fd, st.st_size - 1) == 0;
}

// The next byte of an input file without taking it; EOF at the end.
int peekByte(std::FILE* f) {
  const int c = std::getc(f);
  if (c != EOF) std::ungetc(c, f);
  return c;
}

}  // namespace

FileTable::~FileTable() { closeAll(); }

const FileTable::OpenFile* FileTable::find(int number) const {
  if (number < 1 || number > MaxFiles || !files_[number - 1]) return nullptr;
  return &*files_[number - 1];
}

FileTable::OpenFile* FileTable::find(int number) {
  return const_cast<OpenFile*>(static_cast<const FileTable*>(this)->find(number));
}

std::optional<Fault> FileTable::open(int number, std::string_view dosName, FileMode mode) {
  if (number < 1 || number > MaxFiles) return faultOf(ErrorCode::BadFileNumber);
  if (files_[number - 1]) return faultOf(ErrorCode::FileAlreadyOpen);
  if (!isPlainFileName(dosName)) return Fault{ErrorCode::BadFileName, std::string(dosName)};
  HostFile host = findHostFile(directory_, dosName);
  for (const auto& other : files_)
    if (other && other->path == host.path && (mode != FileMode::Input || other->mode != FileMode::Input))
      return faultOf(ErrorCode::FileAlreadyOpen);
  if (mode == FileMode::Input && !host.exists) return faultOf(ErrorCode::FileNotFound);
  OpenFile file;
  int fd = openHost(host.path, mode, file.temporary);
  if (fd < 0) return faultOf(errno == ENOENT ? ErrorCode::FileNotFound : ErrorCode::PathFileAccessError);
  if (mode == FileMode::Append && !cutEndOfText(fd)) {
    const int error = errno;
    ::close(fd);
    return faultOf(writeErrorCode(error));
  }
  file.mode = mode;
  file.path = host.path;
  // Input is read through the stream's buffer as the program asks for it,
  // so a file of any size costs no more memory than that.
  file.stream.reset(::fdopen(fd, mode == FileMode::Input ? "rb" : "wb"));
  if (!file.stream) {
    ::close(fd);
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    return faultOf(ErrorCode::PathFileAccessError);
  }
  std::setvbuf(file.stream.get(), nullptr, _IOFBF, 1 << 16);
  files_[number - 1] = std::move(file);
  return std::nullopt;
}

std::optional<Fault> FileTable::closeSlot(std::optional<OpenFile>& slot) {
  if (!slot) return std::nullopt;
  std::optional<Fault> fault;
  if (slot->stream && slot->mode == FileMode::Input) {
    slot->stream.reset();
  } else if (slot->stream) {
    // A text file of DOS ends with character 26, which GW-BASIC writes when
    // it closes a file it wrote (the readers of data. stop there).
    std::FILE* f = slot->stream.release();
    std::fputc(EndOfText, f);
    bool failed = std::ferror(f) != 0;
    int error = errno;
    if (!slot->temporary.empty()) keepPermissionsOf(slot->path, ::fileno(f));
    if (std::fclose(f) != 0 && !failed) {
      failed = true;
      error = errno;
    }
    if (failed) fault = faultOf(writeErrorCode(error));
    if (!slot->temporary.empty()) {
      // Written whole: the new file takes the name, whatever stood there.
      // Not written: it goes, and the name keeps what it held.
      if (failed || ::rename(slot->temporary.c_str(), slot->path.c_str()) != 0) {
        if (!fault) fault = faultOf(ErrorCode::PathFileAccessError);
        ::unlink(slot->temporary.c_str());
      }
    }
  }
  slot.reset();
  return fault;
}

std::optional<Fault> FileTable::close(int number) {
  if (number < 1 || number > MaxFiles) return faultOf(ErrorCode::BadFileNumber);
  return closeSlot(files_[number - 1]);
}

std::optional<Fault> FileTable::closeAll() {
  std::optional<Fault> first;
  for (auto& slot : files_) {
    auto fault = closeSlot(slot);
    if (fault && !first) first = fault;
  }
  return first;
}

std::optional<Fault> FileTable::checkWritable(int number) const {
  const OpenFile* file = find(number);
  if (!file) return faultOf(ErrorCode::BadFileNumber);
  if (file->mode == FileMode::Input) return faultOf(ErrorCode::BadFileMode);
  return std::nullopt;
}

std::optional<Fault> FileTable::write(int number, std::string_view text) {
  if (auto fault = checkWritable(number)) return fault;
  OpenFile& file = *find(number);
  if (std::fwrite(text.data(), 1, text.size(), file.stream.get()) != text.size()) return faultOf(writeErrorCode(errno));
  std::size_t lastLineEnd = text.find_last_of('\n');
  if (lastLineEnd == std::string_view::npos) file.column += static_cast<int>(text.size());
  else file.column = static_cast<int>(text.size() - lastLineEnd - 1);
  return std::nullopt;
}

std::optional<Fault> FileTable::lineEnd(int number) { return write(number, "\r\n"); }

std::optional<Fault> FileTable::writeLine(int number, std::string_view line) {
  if (auto fault = checkWritable(number)) return fault;
  OpenFile& file = *find(number);
  if (std::fwrite(line.data(), 1, line.size(), file.stream.get()) != line.size()) return faultOf(writeErrorCode(errno));
  file.column = 0;
  return std::nullopt;
}

int FileTable::column(int number) const {
  const OpenFile* file = find(number);
  return file ? file->column : 0;
}

std::optional<Fault> FileTable::atEnd(int number, bool& end) const {
  const OpenFile* file = find(number);
  if (!file) return faultOf(ErrorCode::BadFileNumber);
  if (file->mode != FileMode::Input) return faultOf(ErrorCode::BadFileMode);
  const int next = peekByte(file->stream.get());
  if (next == EOF && std::ferror(file->stream.get())) return faultOf(ErrorCode::DeviceIoError);
  end = next == EOF || next == EndOfText;
  return std::nullopt;
}

// A numeric item: blanks before it are skipped; its characters run up to the
// next comma, blank, CR or LF (at most 255 are kept); after it blanks and tabs
// are skipped, then a comma, or a CR with the LFs after it, or an LF with the
// CRs and LFs after it, end it. An empty item reads as 0.
std::optional<Fault> FileTable::readNumber(int number, double& value) {
  bool end = false;
  if (auto fault = atEnd(number, end)) return fault;
  if (end) return faultOf(ErrorCode::InputPastEnd);
  std::FILE* f = find(number)->stream.get();
  // The byte at the reading position, character 26 at the end of the file.
  auto at = [f] {
    const int c = peekByte(f);
    return c == EOF ? EndOfText : static_cast<char>(c);
  };
  auto skip = [f] { std::getc(f); };
  while (at() == ' ') skip();
  std::string item;
  for (char c = at(); c != ',' && c != ' ' && c != '\r' && c != '\n' && c != EndOfText; c = at()) {
    if (item.size() < MaxItem) item += c;
    skip();
  }
  while (at() == ' ' || at() == '\t') skip();
  if (at() == ',') {
    skip();
  } else if (at() == '\r') {
    skip();
    while (at() == '\n') skip();
  } else if (at() == '\n') {
    while (at() == '\n' || at() == '\r') skip();
  }
  if (std::ferror(f)) return faultOf(ErrorCode::DeviceIoError);
  value = readLeadingNumber(item);
  return std::nullopt;
}

}  // namespace stabcrit::runner
