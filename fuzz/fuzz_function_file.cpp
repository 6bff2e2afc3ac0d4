// The first line of a function file as the program takes it after the editor
// (readWorkingFunction on DAT.), then every line of the same file through the
// file services, as a loader reading it line by line would. A line holds at
// most 255 characters and never a CR; the file is closed again afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "function/new_function.h"
#include "platform/basic/basic_error.h"
#include "platform/dos/dos_files.h"
#include "platform/headless/headless_display.h"
#include "platform/machine/machine.h"
#include "scratch_directory.h"

namespace {

using namespace stabcrit;

constexpr int FileNumber = 1;

void writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::perror(name);
    std::abort();
  }
}

void requireSoundLine(const std::string& line, const char* where) {
  if (line.size() <= 255 && line.find('\r') == std::string::npos) return;
  std::fprintf(stderr, "%s: a line of %zu characters%s\n", where, line.size(),
               line.find('\r') == std::string::npos ? "" : " with a CR");
  std::abort();
}

// Reads every line; the number of lines cannot exceed the number of bytes.
void readAllLines(platform::DosFiles& files, std::size_t size) {
  files.openInput("dat.", FileNumber);
  std::size_t lines = 0;
  while (!files.endOfFile(FileNumber)) {
    requireSoundLine(files.readLine(FileNumber), "readLine");
    if (++lines > size) {
      std::fprintf(stderr, "%zu lines from %zu bytes\n", lines, size);
      std::abort();
    }
  }
  files.close(FileNumber);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& scratch = fuzz::ScratchDirectory::instance();
  scratch.enterWork();
  static platform::Machine machine(std::make_unique<platform::HeadlessDisplay>());
  writeFile("DAT", data, size);

  try {
    requireSoundLine(function::readWorkingFunction(machine), "readWorkingFunction");
    readAllLines(machine.files(), size);
  } catch (const platform::BasicError& e) {
    std::fprintf(stderr, "reading a readable file failed: %s\n", e.what());
    std::abort();
  }
  scratch.clear();
  return 0;
}
