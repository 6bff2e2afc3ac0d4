#include "copy_command.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "console_output.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/regular_file.h"
#include "platform/dos/replacement_file.h"

namespace stabcrit::doscmd {
namespace fs = std::filesystem;
using platform::dosUpperCase;

namespace {

constexpr char EndOfText = 26;

struct CopyRequest {
  std::vector<std::string> sources;
  std::optional<std::string> destination;
  std::optional<bool> ascii;  // from /A or /B
};

// Sources joined by '+', then at most one destination.
std::optional<CopyRequest> parseCopy(const std::vector<std::string>& arguments) {
  CopyRequest request;
  bool expectSource = true;
  for (const std::string& word : arguments) {
    if (word.size() == 2 && word[0] == '/') {
      char option = static_cast<char>(word[1] & ~0x20);
      if (option == 'A') request.ascii = true;
      if (option == 'B') request.ascii = false;
      continue;
    }
    if (word == "+") {
      expectSource = true;
    } else if (expectSource || request.sources.empty()) {
      request.sources.push_back(word);
      expectSource = false;
    } else if (!request.destination) {
      request.destination = word;
    } else {
      printLine("Too many parameters");
      return std::nullopt;
    }
  }
  if (request.sources.empty()) {
    printLine("Required parameter missing");
    return std::nullopt;
  }
  return request;
}

bool hasDirectoryPart(const std::string& name) {
  platform::DosPath path = platform::splitDosPath(name);
  return path.drive || path.absolute || !path.directories.empty();
}

// A file the program ships (bucl2.bas) comes from its data directory, never
// from the working directory, where anyone may have left one. Any other name
// is the file of the current directory (what stands there, a FIFO included:
// the copy refuses what is not a regular file), else one of the data directory.
std::optional<fs::path> findSource(const std::string& name) {
  const bool plain = !hasDirectoryPart(name);
  if (plain && platform::isShippedDataFile(name)) return platform::findDataFile(name);
  std::error_code ec;
  if (auto here = platform::resolveDosName(name); here && !fs::is_directory(*here, ec)) return here;
  if (!plain) return std::nullopt;
  return platform::findDataFile(name);
}

// Streams one source onto the copy; in ASCII mode up to its first character 26.
// False when it cannot be read.
bool appendSource(platform::RegularFile& source, platform::ReplacementFile& out, bool ascii) {
  std::array<char, 1 << 16> buffer;
  for (;;) {
    const ssize_t n = source.read(buffer.data(), buffer.size());
    if (n < 0) return false;
    if (n == 0) return true;
    std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
    const std::size_t end = ascii ? bytes.find(EndOfText) : std::string_view::npos;
    out.write(bytes.substr(0, end));
    if (end != std::string_view::npos) return true;
  }
}

// Where the copy goes: the destination named, inside it when it is a
// directory (a link to one is not: it is replaced like any name); the first
// source of a join without destination (DOS appends to it); the source's own
// name in the current directory otherwise.
std::optional<fs::path> destinationPath(const CopyRequest& request, const fs::path& firstSource) {
  std::string name = request.destination          ? *request.destination
                     : request.sources.size() > 1 ? request.sources.front()
                                                  : platform::splitDosPath(request.sources.front()).name;
  auto target = platform::targetFilePath(name);
  std::error_code ec;
  if (target && fs::is_directory(fs::symlink_status(*target, ec))) return *target / firstSource.filename();
  return target;
}

bool sameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

std::string messageFor(const std::system_error& e) {
  switch (e.code().value()) {
    case ENOSPC:
    case EDQUOT: return "Insufficient disk space";
    case EACCES:
    case EPERM:
    case EROFS: return "Access denied";
    default: return "File creation error";
  }
}

int copied(int count) {
  char line[40];
  std::snprintf(line, sizeof line, "%9d file(s) copied", count);
  printLine(line);
  return count > 0 ? 0 : 1;
}

}  // namespace

int copyCommand(const std::vector<std::string>& arguments) {
  auto request = parseCopy(arguments);
  if (!request) return 1;
  bool ascii = request->ascii.value_or(request->sources.size() > 1);

  std::vector<fs::path> sources;
  for (const std::string& name : request->sources) {
    auto found = findSource(name);
    if (!found) {
      printLine("File not found - " + dosUpperCase(name));
      return copied(0);
    }
    sources.push_back(*found);
  }

  auto target = destinationPath(*request, sources.front());
  if (!target) {
    printLine("Path not found");
    return copied(0);
  }
  if (sources.size() == 1 && sameFile(sources.front(), *target)) {
    printLine("File cannot be copied onto itself");
    return copied(0);
  }

  // Every source is opened before the copy starts: one that is not a regular
  // file (a FIFO, a device) is refused at once, without waiting on it.
  std::vector<platform::RegularFile> opened;
  for (const fs::path& source : sources) {
    opened.emplace_back(source);
    if (!opened.back().isOpen()) {
      printLine("Access denied");
      return copied(0);
    }
  }

  // The destination is a new file renamed over the name: a link standing
  // there is replaced, and what it points to is never written.
  try {
    platform::ReplacementFile out(*target);
    for (platform::RegularFile& source : opened) {
      if (!appendSource(source, out, ascii)) {
        printLine("Access denied");
        return copied(0);
      }
    }
    if (ascii) out.write(std::string_view(&EndOfText, 1));
    out.commit();
  } catch (const std::system_error& e) {
    printLine(messageFor(e));
    return copied(0);
  }
  return copied(1);
}

}  // namespace stabcrit::doscmd
