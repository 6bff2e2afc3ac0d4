// The samples as CSV, written whole or not at all.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "report.h"

namespace stabcrit::stabscan {
namespace {

std::string systemError() { return std::strerror(errno); }

// What a file created by fopen would get under the current umask.
mode_t ordinaryFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool writeCsv(const std::string& path, const SampleSet& samples, std::string& problem) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temporary = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) {
    problem = "cannot create a file in " + directory.string() + ": " + systemError();
    return false;
  }
  FILE* file = ::fdopen(descriptor, "w");
  if (!file) {
    problem = "cannot write " + path + ": " + systemError();
    ::close(descriptor);
    ::unlink(temporary.c_str());
    return false;
  }
  std::fputs("index,x,f\n", file);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    std::fprintf(file, "%zu,%s,%s\n", i, shortestText(samples.x[i]).c_str(), shortestText(samples.f[i]).c_str());
  }
  const bool written = std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !written) {
    problem = "cannot write " + path + ": " + systemError();
    ::unlink(temporary.c_str());
    return false;
  }
  // mkstemp makes the file private; a CSV is an ordinary file.
  ::chmod(temporary.c_str(), ordinaryFileMode());
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    problem = "cannot replace " + path + ": " + systemError();
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace stabcrit::stabscan
