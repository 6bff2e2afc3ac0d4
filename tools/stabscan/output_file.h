#pragma once
// Where a report file (--csv, --png) goes. A regular file, or a name not yet
// taken, is replaced whole: written beside it and renamed over it once
// complete, so a failed write leaves what was there. A symbolic link to a
// regular file, or one that leads nowhere, is replaced itself, as a name: the
// file it points to is never written. Anything else (a FIFO, a terminal,
// /dev/null, a socket, stabscan's own standard output named as /dev/stdout)
// is written straight into, as a shell redirection would: renaming a plain
// file over it would put a file where the device or the pipe was, and leave
// the reader of a pipe waiting for ever. It is opened without waiting, so a
// FIFO with no reader is refused rather than blocking. A device is written
// only when the path names it as itself under /dev, through no link (or when
// it is stabscan's own standard output or error): a device node elsewhere, or
// a link on the way to one, may have come with the directory.
#include <memory>
#include <string>
#include <string_view>

namespace stabcrit::stabscan {

class OutputFile {
 public:
  // Opens the output; nullptr with the reason in `problem` when it cannot.
  static std::unique_ptr<OutputFile> open(const std::string& path, std::string& problem);
  virtual ~OutputFile() = default;

  // Buffered. A failure is kept and reported by finish().
  void write(std::string_view bytes);
  // Writes out what is buffered and completes the output: a replacement is
  // renamed over its target. False, with the reason in `problem`, when any
  // write failed or the output could not be completed; a replacement is then
  // removed and the target left as it was.
  bool finish(std::string& problem);

 protected:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  // Writes the bytes out; false with the reason in `problem`.
  virtual bool send(std::string_view bytes, std::string& problem) = 0;
  virtual bool complete(std::string& problem) = 0;

 private:
  bool flush();

  std::string path_;
  std::string buffer_;
  std::string failure_;
};

// The bytes as one output through OutputFile; false with the reason.
bool writeWholeOutput(const std::string& path, std::string_view bytes, std::string& problem);

}  // namespace stabcrit::stabscan
