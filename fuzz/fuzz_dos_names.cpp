// The mapping of DOS names onto host names. The input is a list of names, one
// per line: each goes through the pure name rules (upper case, trailing dot,
// CP866 form, 8.3 check, alias, wildcard match, path split) and, as a relative
// DOS path, through resolution in the scratch directory. Then the names are
// made the files of that directory and the names a directory search shows
// for them must be distinct valid 8.3 names, each of which opens its own file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "code_page/code_page.h"
#include "platform/dos/dos_names.h"
#include "scratch_directory.h"

namespace {

using namespace stabcrit;
namespace fs = std::filesystem;

constexpr std::size_t MaxFiles = 8;
constexpr std::size_t MaxResolved = 16;

[[noreturn]] void fail(const char* what, std::string_view name) {
  std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(name.size()), name.data());
  std::abort();
}

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A short name must read back as itself: it is what a later search shows and
// what the user types to open the file again.
void checkShortName(const std::string& dosName, std::string_view from) {
  auto again = platform::validShortName(platform::cp866TextToUtf8(dosName));
  if (!again || *again != dosName) fail("a DOS name that is not a valid 8.3 name of its own", from);
}

void pureRules(const std::string& name, const std::string& pattern) {
  std::string upper = platform::dosUpperCase(name);
  if (upper.size() != name.size() || platform::dosUpperCase(upper) != upper) fail("upper case is not stable", name);
  if (!platform::sameDosName(name, upper)) fail("a name differs from its upper case", name);
  (void)platform::withoutTrailingDot(name);
  (void)platform::hostNameToCp866(name);
  if (auto shortName = platform::validShortName(name)) checkShortName(*shortName, name);
  for (int n : {1, 9, 10, 123}) checkShortName(platform::aliasName(name, n), name);
  (void)platform::dosWildcardMatch(pattern, name);
  (void)platform::dosWildcardMatch(name, pattern);
  (void)platform::splitDosPath(name);
}

// Resolution reads directories; a path that leaves the scratch directory
// would make the run depend on the machine's files, so those are left out.
// DOS reads a path up to its NUL and without the blanks around it, so the
// path is judged in that form: " \\usr" is the usr of the root.
bool staysInside(std::string_view dosPath) {
  dosPath = dosPath.substr(0, dosPath.find('\0'));
  while (!dosPath.empty() && dosPath.front() == ' ') dosPath.remove_prefix(1);
  auto path = platform::splitDosPath(dosPath);
  return !path.drive && !path.absolute && dosPath.find("..") == std::string_view::npos;
}

bool creatable(const std::string& hostName) {
  return !hostName.empty() && hostName.size() <= 255 && hostName != "." && hostName != ".." &&
         hostName.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

void directoryOf(const std::vector<std::string>& names, const fs::path& directory) {
  std::vector<std::string> hosts;
  for (const auto& name : names)
    if (creatable(name) && std::find(hosts.begin(), hosts.end(), name) == hosts.end() && hosts.size() < MaxFiles)
      hosts.push_back(name);

  auto dos = platform::assignDosNames(hosts);
  if (dos.size() != hosts.size()) fail("a DOS name list of another length", hosts.empty() ? "" : hosts[0]);
  std::set<std::string> distinct;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    checkShortName(dos[i], hosts[i]);
    if (!distinct.insert(dos[i]).second) fail("two host names under one DOS name", dos[i]);
  }

  for (const auto& host : hosts) std::ofstream(directory / host).put('x');
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    auto found = platform::resolveDosName(dos[i], directory);
    if (!found) fail("a listed DOS name does not open", dos[i]);
    if (found->filename() != hosts[i]) fail("a listed DOS name opens another file", dos[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const auto& scratch = fuzz::ScratchDirectory::instance();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto names = linesOf(text);

  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    pureRules(name, names.front());
    // Each resolution reads the directory; a few lines show what it does.
    if (i < MaxResolved && staysInside(name)) {
      (void)platform::resolveDosName(name, scratch.work());
      (void)platform::resolveDosDirectory(name, scratch.work());
      (void)platform::newFilePath(name, scratch.work());
      (void)platform::targetFilePath(name, scratch.work());
    }
  }
  directoryOf(names, scratch.work());
  scratch.clear();
  return 0;
}
