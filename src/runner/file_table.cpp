#include "runner/file_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "runner/file_names.h"
#include "runner/number_text.h"

namespace stabcrit::runner {
namespace {

constexpr char EndOfText = '\x1a';
constexpr std::size_t MaxItem = 255;

Fault faultOf(ErrorCode code) { return Fault{code, {}}; }

ErrorCode writeErrorCode(int error) { return error == ENOSPC ? ErrorCode::DiskFull : ErrorCode::DeviceIoError; }

// Opens without following a symbolic link, so a link in the directory cannot
// lead a write elsewhere.
int openHost(const std::filesystem::path& path, FileMode mode) {
  int flags = O_CLOEXEC | O_NOFOLLOW;
  switch (mode) {
    case FileMode::Input: flags |= O_RDONLY; break;
    case FileMode::Output: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case FileMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
  }
  return ::open(path.c_str(), flags, 0666);
}

bool readAll(int fd, std::string& content) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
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
  int fd = openHost(host.path, mode);
  if (fd < 0) return faultOf(errno == ENOENT ? ErrorCode::FileNotFound : ErrorCode::PathFileAccessError);
  OpenFile file;
  file.mode = mode;
  file.path = host.path;
  if (mode == FileMode::Input) {
    bool ok = readAll(fd, file.content);
    ::close(fd);
    if (!ok) return faultOf(ErrorCode::DeviceIoError);
  } else {
    file.stream.reset(::fdopen(fd, "wb"));
    if (!file.stream) {
      ::close(fd);
      return faultOf(ErrorCode::PathFileAccessError);
    }
    std::setvbuf(file.stream.get(), nullptr, _IOFBF, 1 << 16);
  }
  files_[number - 1] = std::move(file);
  return std::nullopt;
}

std::optional<Fault> FileTable::closeSlot(std::optional<OpenFile>& slot) {
  if (!slot) return std::nullopt;
  std::optional<Fault> fault;
  if (slot->stream) {
    std::FILE* f = slot->stream.release();
    bool failed = std::ferror(f) != 0;
    int error = errno;
    if (std::fclose(f) != 0 && !failed) {
      failed = true;
      error = errno;
    }
    if (failed) fault = faultOf(writeErrorCode(error));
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

int FileTable::column(int number) const {
  const OpenFile* file = find(number);
  return file ? file->column : 0;
}

std::optional<Fault> FileTable::atEnd(int number, bool& end) const {
  const OpenFile* file = find(number);
  if (!file) return faultOf(ErrorCode::BadFileNumber);
  if (file->mode != FileMode::Input) return faultOf(ErrorCode::BadFileMode);
  end = file->position >= file->content.size() || file->content[file->position] == EndOfText;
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
  OpenFile& file = *find(number);
  const std::string& s = file.content;
  std::size_t& i = file.position;
  auto at = [&](std::size_t k) { return k < s.size() ? s[k] : EndOfText; };
  while (at(i) == ' ') ++i;
  std::string item;
  for (char c = at(i); c != ',' && c != ' ' && c != '\r' && c != '\n' && c != EndOfText; c = at(++i))
    if (item.size() < MaxItem) item += c;
  while (at(i) == ' ' || at(i) == '\t') ++i;
  if (at(i) == ',') {
    ++i;
  } else if (at(i) == '\r') {
    ++i;
    while (at(i) == '\n') ++i;
  } else if (at(i) == '\n') {
    while (at(i) == '\n' || at(i) == '\r') ++i;
  }
  value = readLeadingNumber(item);
  return std::nullopt;
}

}  // namespace stabcrit::runner
