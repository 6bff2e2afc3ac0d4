#pragma once
// The files a running program has open, by file number 1-15.
// Files go through a stdio buffer both ways: an input file is read as the
// program reads it, never whole. Only regular files are opened, never
// through a link and never waiting on a FIFO. A file opened for output is
// written as a new file beside its name and renamed over it when closed: a
// hard link to the old file, wherever it stands, keeps what it held.
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runner/error.h"
#include "runner/program.h"

namespace stabcrit::runner {

class FileTable {
 public:
  static constexpr int MaxFiles = 15;

  explicit FileTable(std::filesystem::path directory) : directory_(std::move(directory)) {}
  ~FileTable();  // closes what is still open, keeping what was written
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // A file opened for APPEND loses the character 26 at its end; an output
  // file gets one when it is closed, as GW-BASIC's files do.
  std::optional<Fault> open(int number, std::string_view dosName, FileMode mode);
  std::optional<Fault> close(int number);  // a number not open is ignored
  std::optional<Fault> closeAll();

  // Bytes to an output file; lineEnd writes CR LF.
  std::optional<Fault> write(int number, std::string_view text);
  std::optional<Fault> lineEnd(int number);
  // A whole line, text that ends with CR LF, to an output file.
  std::optional<Fault> writeLine(int number, std::string_view line);
  // The print column of an output file (0 at a line start).
  int column(int number) const;
  std::optional<Fault> checkWritable(int number) const;

  // One numeric item of an input file; see readItem in file_table.cpp.
  std::optional<Fault> readNumber(int number, double& value);
  std::optional<Fault> atEnd(int number, bool& end) const;

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  struct OpenFile {
    FileMode mode = FileMode::Output;
    std::filesystem::path path;
    std::filesystem::path temporary;  // output: the new file, renamed over `path` at close
    std::unique_ptr<std::FILE, Closer> stream;
    int column = 0;
  };

  std::optional<Fault> closeSlot(std::optional<OpenFile>& slot);
  const OpenFile* find(int number) const;
  OpenFile* find(int number);

  std::filesystem::path directory_;
  std::array<std::optional<OpenFile>, MaxFiles> files_;
};

}  // namespace stabcrit::runner
