#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/dos/replacement_file.h"

namespace stabcrit::stabscan {
namespace {

constexpr std::size_t BufferSize = 64 * 1024;

std::string systemError(int number) { return std::strerror(number); }

// Writes all the bytes to the descriptor; false with the reason.
bool writeAll(int fd, std::string_view bytes, const std::string& path, std::string& problem) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = "cannot write " + path + ": " + systemError(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A regular file replaced through a rename.
class ReplacedOutput : public OutputFile {
 public:
  ReplacedOutput(const std::string& path) : OutputFile(path), file_(path) {}

 private:
  bool send(std::string_view bytes, std::string& problem) override {
    try {
      file_.write(bytes);
      return true;
    } catch (const std::system_error& e) {
      problem = e.what();
      return false;
    }
  }
  bool complete(std::string& problem) override {
    try {
      file_.commit();
      return true;
    } catch (const std::system_error& e) {
      problem = e.what();
      return false;
    }
  }

  platform::ReplacementFile file_;
};

// A descriptor written straight into: one opened on the output, or standard
// output or standard error when the output is the same file (kept open).
class StraightOutput : public OutputFile {
 public:
  StraightOutput(const std::string& path, int fd, bool owned) : OutputFile(path), fd_(fd), owned_(owned) {}
  ~StraightOutput() override {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }

 private:
  bool send(std::string_view bytes, std::string& problem) override { return writeAll(fd_, bytes, path(), problem); }
  bool complete(std::string& problem) override {
    if (!owned_) return true;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
      problem = "cannot write " + path() + ": " + systemError(errno);
      return false;
    }
    return true;
  }

  int fd_;
  bool owned_;
};

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Standard output or standard error when `target` is the file it writes to.
std::optional<int> standardStreamOf(const struct stat& target) {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && sameFile(stream, target)) return fd;
  }
  return std::nullopt;
}

// The typed path made absolute, without its "." components and repeated
// slashes. A ".." stays: after a link it would not mean the parent the text shows.
std::string absoluteText(const std::string& path) {
  const std::string whole = path.starts_with('/') ? path : std::filesystem::current_path().string() + "/" + path;
  std::string text;
  for (std::size_t start = 0; start <= whole.size();) {
    std::size_t end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    const std::string_view part = std::string_view(whole).substr(start, end - start);
    if (!part.empty() && part != ".") text += "/" + std::string(part);
    start = end + 1;
  }
  return text.empty() ? "/" : text;
}

// Why a device may not be written through this path, or nothing when the path
// is the device's own under /dev, each of its components a real directory
// rather than a link. A node elsewhere (devout.csv) or a link on the way to one
// (out.csv -> /dev/sda, dlink/null with dlink -> /dev) may have come with an
// unpacked archive rather than from the user.
std::optional<std::string> deviceRefusal(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec) return "it is a device whose path cannot be resolved: " + ec.message();
  const std::string rule = "a device is written only when named by its own path under /dev";
  if (absoluteText(path) != real.string())
    return "it is a link to a device (" + real.string() + "), or a path through one; " + rule;
  if (!real.string().starts_with("/dev/")) return "it is a device node outside /dev; " + rule;
  return std::nullopt;
}

// Opens what is not a regular file without waiting: a FIFO with no reader is
// refused at once instead of blocking the open for ever. Once open, writes
// wait as usual (a slow reader is waited for). The descriptor must be the very
// file that was checked.
std::unique_ptr<OutputFile> openStraight(const std::string& path, const struct stat& checked, std::string& problem) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int number = errno;
    if (number == ENXIO && S_ISFIFO(checked.st_mode))
      problem = "cannot write " + path + ": it is a FIFO with no reader";
    else problem = "cannot open " + path + ": " + systemError(number);
    return nullptr;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !sameFile(opened, checked) ||
      (opened.st_mode & S_IFMT) != (checked.st_mode & S_IFMT)) {
    ::close(fd);
    problem = "cannot write " + path + ": it was replaced while being opened";
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<StraightOutput>(path, fd, true);
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::open(const std::string& path, std::string& problem) {
  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  if (exists) {
    if (const auto stream = standardStreamOf(target)) return std::make_unique<StraightOutput>(path, *stream, false);
    if (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode)) {
      if (const auto refusal = deviceRefusal(path)) {
        problem = "cannot write " + path + ": " + *refusal;
        return nullptr;
      }
    }
    if (!S_ISREG(target.st_mode)) return openStraight(path, target, problem);
  }
  try {
    return std::make_unique<ReplacedOutput>(path);
  } catch (const std::system_error& e) {
    problem = e.what();
    return nullptr;
  }
}

void OutputFile::write(std::string_view bytes) {
  if (!failure_.empty()) return;
  if (buffer_.size() + bytes.size() > BufferSize && !flush()) return;
  if (bytes.size() >= BufferSize) {
    send(bytes, failure_);
    return;
  }
  buffer_.append(bytes);
}

bool OutputFile::flush() {
  if (buffer_.empty()) return true;
  const bool sent = send(buffer_, failure_);
  buffer_.clear();
  return sent;
}

bool OutputFile::finish(std::string& problem) {
  if (failure_.empty() && flush() && complete(failure_)) return true;
  problem = failure_;
  return false;
}

bool writeWholeOutput(const std::string& path, std::string_view bytes, std::string& problem) {
  const auto out = OutputFile::open(path, problem);
  if (!out) return false;
  out->write(bytes);
  return out->finish(problem);
}

}  // namespace stabcrit::stabscan
