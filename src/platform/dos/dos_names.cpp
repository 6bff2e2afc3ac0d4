#include "platform/dos/dos_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "code_page/code_page.h"
#include "platform/dos/program_lookup.h"

namespace stabcrit::platform {
namespace fs = std::filesystem;

namespace {

std::uint8_t foldByte(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 'A');
  if (c >= 0xA0 && c <= 0xAF) return static_cast<std::uint8_t>(c - 0x20);          // а..п
  if (c >= 0xE0 && c <= 0xEF) return static_cast<std::uint8_t>(c - 0x50);          // р..я
  if (c >= 0xF0 && c <= 0xF7 && (c & 1)) return static_cast<std::uint8_t>(c - 1);  // ё є ї ў
  return c;
}

// Characters that DOS does not accept in a file name (besides blanks, control
// characters and the dot, which only separates the extension).
bool forbiddenInName(std::uint8_t c) {
  static constexpr std::string_view Forbidden = "\"*+,/:;<=>?[\\]|";
  return c < 0x20 || c == ' ' || c == 0x7F || Forbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

bool hasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// The host name's characters in CP866, with '_' for those that have no form there.
std::string cp866OrUnderscore(std::string_view hostName) {
  std::string out;
  std::size_t pos = 0;
  while (pos < hostName.size()) {
    char32_t c = decodeUtf8(hostName, pos);
    auto b = c == 0xFFFD ? std::nullopt : unicodeToCp866(c);
    out += b ? static_cast<char>(*b) : '_';
  }
  return out;
}

// An alias is a stem of the host name, '~', a number and the extension; the
// stem is cut to leave room for the number, so it is kept at its longest.
struct AliasParts {
  std::string stem;  // at most 6 characters, upper case
  std::string extension;
};

constexpr std::size_t LongestStem = 6;

AliasParts aliasPartsOf(std::string_view hostName) {
  std::string name = cp866OrUnderscore(hostName);
  name.erase(0, name.find_first_not_of('.'));
  std::size_t dot = name.rfind('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  auto clean = [](const std::string& part, std::size_t width) {
    std::string out;
    for (char c : part) {
      if (out.size() == width) break;
      if (c == ' ' || c == '.') continue;
      out += forbiddenInName(static_cast<std::uint8_t>(c)) ? '_' : c;
    }
    return dosUpperCase(out);
  };
  return AliasParts{clean(base, LongestStem), clean(ext, 3)};
}

// Eight characters at most before the dot: the stem gives way to the number.
std::size_t stemWidth(std::size_t suffixLength) { return suffixLength < 8 ? 8 - suffixLength : 1; }

std::string aliasOf(const AliasParts& parts, int n) {
  std::string suffix = "~" + std::to_string(n);
  std::string stem = parts.stem.substr(0, stemWidth(suffix.size()));
  if (stem.empty()) stem = "_";
  return stem + suffix + (parts.extension.empty() ? "" : "." + parts.extension);
}

// The numbers of one count of digits give every name whose stem agrees in
// the characters they leave room for the same aliases.
std::string aliasFamily(const AliasParts& parts, int digits) {
  const std::size_t width = stemWidth(1 + static_cast<std::size_t>(digits));
  return parts.stem.substr(0, width) + '\0' + parts.extension + '\0' + std::to_string(digits);
}

int lowestOfDigits(int digits) {
  int n = 1;
  for (int d = 1; d < digits; ++d) n *= 10;
  return n;
}

// The 11 characters of a name or pattern as a DOS directory entry holds them.
std::string fcbLayout(std::string_view name) {
  std::string out(11, ' ');
  std::size_t dot = name.find('.');
  auto fill = [&](std::string_view part, std::size_t start, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(out.begin() + start + i, out.begin() + start + width, '?');
        return;
      }
      out[start + i] = static_cast<char>(foldByte(static_cast<std::uint8_t>(part[i])));
    }
  };
  fill(name.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(name.substr(dot + 1), 8, 3);
  return out;
}

fs::path join(const fs::path& directory, const std::string& hostName) {
  return directory.empty() ? fs::path(hostName) : directory / hostName;
}

fs::path here(const fs::path& directory) { return directory.empty() ? fs::path(".") : directory; }

std::vector<std::string> hostNamesIn(const fs::path& directory) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(here(directory), ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

// The directory has an entry of that name, whatever it is (a dangling link too).
bool hasEntry(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// One path component: exact host name, then DOS name (aliases included), then
// the host name regardless of case.
std::optional<fs::path> resolveComponent(const fs::path& directory, std::string_view component, bool mustBeDirectory) {
  if (component == "." || component == "..") {
    fs::path p = join(directory, std::string(component));
    return isDirectory(p) ? std::optional(p) : std::nullopt;
  }
  std::string name = withoutTrailingDot(component);
  if (name.empty() || hasWildcard(name)) return std::nullopt;
  std::string wanted = dosUpperCase(name);
  std::string wantedHost = cp866TextToUtf8(name);
  // A name spelled as on disk, the usual case, needs no listing of the directory.
  if (fs::path exact = join(directory, wantedHost); hasEntry(exact) && (!mustBeDirectory || isDirectory(exact)))
    return exact;
  std::vector<std::string> hosts = hostNamesIn(directory);

  auto accept = [&](std::size_t i) -> std::optional<fs::path> {
    fs::path p = join(directory, hosts[i]);
    if (mustBeDirectory && !isDirectory(p)) return std::nullopt;
    return p;
  };
  auto firstWhere = [&](auto matches) -> std::optional<fs::path> {
    for (std::size_t i = 0; i < hosts.size(); ++i)
      if (matches(i))
        if (auto p = accept(i)) return p;
    return std::nullopt;
  };
  std::vector<std::string> dos = assignDosNames(hosts);
  if (auto p = firstWhere([&](std::size_t i) { return dos[i] == wanted; })) return p;
  return firstWhere([&](std::size_t i) { return dosUpperCase(cp866OrUnderscore(hosts[i])) == wanted; });
}

// The directory a DOS path starts from, walked through its directory parts.
std::optional<fs::path> walkDirectories(const DosPath& path, const fs::path& base) {
  if (path.drive && *path.drive != HostDrive) return std::nullopt;
  fs::path directory = path.absolute ? fs::path("/") : base;
  for (const std::string& component : path.directories) {
    auto next = resolveComponent(directory, component, true);
    if (!next) return std::nullopt;
    directory = *next;
  }
  return directory;
}

// DOS stops reading a path at its NUL; trailing blanks are padding.
std::string_view trimmedPath(std::string_view dosPath) {
  dosPath = dosPath.substr(0, dosPath.find('\0'));
  while (!dosPath.empty() && dosPath.back() == ' ') dosPath.remove_suffix(1);
  while (!dosPath.empty() && dosPath.front() == ' ') dosPath.remove_prefix(1);
  return dosPath;
}

}  // namespace

std::string dosUpperCase(std::string_view cp866Name) {
  std::string out(cp866Name);
  for (char& c : out) c = static_cast<char>(foldByte(static_cast<std::uint8_t>(c)));
  return out;
}

bool sameDosName(std::string_view a, std::string_view b) {
  return dosUpperCase(withoutTrailingDot(a)) == dosUpperCase(withoutTrailingDot(b));
}

std::string withoutTrailingDot(std::string_view dosName) {
  while (!dosName.empty() && (dosName.back() == '.' || dosName.back() == ' ')) {
    std::string_view rest = dosName.substr(0, dosName.size() - 1);
    // "." and ".." name directories; they keep their dots.
    if (rest.empty() || rest == ".") break;
    dosName = rest;
  }
  return std::string(dosName);
}

std::optional<std::string> hostNameToCp866(std::string_view hostName) {
  std::string out;
  std::size_t pos = 0;
  while (pos < hostName.size()) {
    char32_t c = decodeUtf8(hostName, pos);
    if (c == 0xFFFD) return std::nullopt;
    auto b = unicodeToCp866(c);
    if (!b) return std::nullopt;
    out += static_cast<char>(*b);
  }
  return out;
}

std::optional<std::string> validShortName(std::string_view hostName) {
  auto name = hostNameToCp866(hostName);
  if (!name || name->empty()) return std::nullopt;
  std::size_t dot = name->find('.');
  std::size_t baseLength = dot == std::string::npos ? name->size() : dot;
  if (baseLength == 0 || baseLength > 8) return std::nullopt;
  if (dot != std::string::npos) {
    std::size_t extLength = name->size() - dot - 1;
    if (extLength == 0 || extLength > 3 || name->find('.', dot + 1) != std::string::npos) return std::nullopt;
  }
  for (std::size_t i = 0; i < name->size(); ++i)
    if (i != dot && forbiddenInName(static_cast<std::uint8_t>((*name)[i]))) return std::nullopt;
  return dosUpperCase(*name);
}

std::string aliasName(std::string_view hostName, int n) { return aliasOf(aliasPartsOf(hostName), n); }

std::vector<std::string> assignDosNames(const std::vector<std::string>& hostNames) {
  std::vector<std::size_t> order(hostNames.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return hostNames[a] < hostNames[b]; });

  std::vector<std::string> dos(hostNames.size());
  std::unordered_set<std::string> taken;
  std::vector<std::size_t> needAlias;
  for (std::size_t i : order) {
    auto shortName = validShortName(hostNames[i]);
    if (shortName && taken.insert(*shortName).second) dos[i] = *shortName;
    else needAlias.push_back(i);
  }
  // Each alias is the smallest number whose alias is free. The aliases of
  // one count of digits form a family shared by every name with the same
  // shortened stem and extension; as names are only ever taken, the first
  // free number of a family never goes down, so each family remembers where
  // its search stopped and no number is tried twice.
  std::unordered_map<std::string, int> firstUntried;
  for (std::size_t i : needAlias) {
    const AliasParts parts = aliasPartsOf(hostNames[i]);
    for (int digits = 1; dos[i].empty(); ++digits) {
      const int last = digits >= 10 ? std::numeric_limits<int>::max() : lowestOfDigits(digits + 1) - 1;
      int& n = firstUntried.try_emplace(aliasFamily(parts, digits), lowestOfDigits(digits)).first->second;
      for (; n <= last; ++n) {
        std::string alias = aliasOf(parts, n);
        if (taken.insert(alias).second) {
          dos[i] = std::move(alias);
          ++n;
          break;
        }
      }
    }
  }
  return dos;
}

bool dosWildcardMatch(std::string_view pattern, std::string_view dosName) {
  std::string p = fcbLayout(pattern);
  std::string n = fcbLayout(dosName);
  for (std::size_t i = 0; i < p.size(); ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

DosPath splitDosPath(std::string_view dosPath) {
  DosPath out;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    out.drive = static_cast<char>(foldByte(static_cast<std::uint8_t>(dosPath[0])));
    dosPath.remove_prefix(2);
  }
  auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  out.absolute = !dosPath.empty() && isSeparator(dosPath.front());
  std::string part;
  for (char c : dosPath) {
    if (isSeparator(c)) {
      if (!part.empty()) out.directories.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  out.name = part;
  return out;
}

std::vector<DosEntry> listHostDirectory(const fs::path& directory) {
  std::vector<std::string> hosts = hostNamesIn(directory);
  std::vector<std::string> dos = assignDosNames(hosts);
  std::vector<DosEntry> entries;
  entries.reserve(hosts.size());
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    DosEntry e;
    e.dosName = dos[i];
    e.hostName = hosts[i];
    e.hidden = !hosts[i].empty() && hosts[i].front() == '.';
    std::string path = join(directory, hosts[i]).string();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      e.isDirectory = S_ISDIR(st.st_mode);
      e.size = e.isDirectory ? 0 : static_cast<std::uint64_t>(st.st_size);
      e.mtime = st.st_mtime;
    }
    e.readOnly = ::access(path.c_str(), W_OK) != 0;
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(), [](const DosEntry& a, const DosEntry& b) { return a.dosName < b.dosName; });
  return entries;
}

std::optional<fs::path> resolveDosName(std::string_view dosName, const fs::path& base) {
  DosPath path = splitDosPath(trimmedPath(dosName));
  auto directory = walkDirectories(path, base);
  if (!directory) return std::nullopt;
  if (path.name.empty()) return here(*directory);
  return resolveComponent(*directory, path.name, false);
}

std::optional<fs::path> resolveDosDirectory(std::string_view dosPath, const fs::path& base) {
  DosPath path = splitDosPath(trimmedPath(dosPath));
  if (!path.name.empty()) {
    path.directories.push_back(path.name);
    path.name.clear();
  }
  auto directory = walkDirectories(path, base);
  if (!directory) return std::nullopt;
  return here(*directory);
}

std::optional<fs::path> newFilePath(std::string_view dosName, const fs::path& base) {
  DosPath path = splitDosPath(trimmedPath(dosName));
  std::string name = withoutTrailingDot(path.name);
  if (name.empty() || name == "." || name == ".." || hasWildcard(name)) return std::nullopt;
  auto directory = walkDirectories(path, base);
  if (!directory) return std::nullopt;
  return join(*directory, cp866TextToUtf8(name));
}

std::optional<fs::path> targetFilePath(std::string_view dosName, const fs::path& base) {
  if (splitDosPath(trimmedPath(dosName)).name.empty()) return std::nullopt;
  if (auto existing = resolveDosName(dosName, base)) return existing;
  return newFilePath(dosName, base);
}

std::string dosDirectoryOf(const fs::path& hostDirectory) {
  std::error_code ec;
  fs::path absolute = fs::absolute(hostDirectory, ec).lexically_normal();
  std::string out;
  fs::path parent = absolute.root_path();
  for (const fs::path& component : absolute.relative_path()) {
    std::string host = component.string();
    if (host.empty()) continue;  // the trailing separator of a normalised path
    // The real name where a DOS path can carry it: an alias of a directory
    // depends on its siblings, which may come and go between saving a path
    // and going back to it. A name that CP866 cannot spell, that holds a
    // backslash, or that ends in a dot or a blank (which a DOS path drops)
    // goes by its alias.
    std::string name = utf8ToCp866(host);
    if (cp866TextToUtf8(name) != host || name.find('\\') != std::string::npos || withoutTrailingDot(name) != name) {
      std::vector<std::string> hosts = hostNamesIn(parent);
      std::vector<std::string> dos = assignDosNames(hosts);
      auto it = std::find(hosts.begin(), hosts.end(), host);
      name = it != hosts.end() ? dos[it - hosts.begin()] : validShortName(host).value_or(aliasName(host, 1));
    }
    out += (out.empty() ? "" : "\\") + name;
    parent /= component;
  }
  return out;
}

// A relative STABCRIT_DATA_DIR would name a place in the working directory,
// which holds what other people sent: only an absolute one counts. The
// build tree has share/stabcrit beside its bin/ as an installation has, so
// no program carries the tree it was built from.
std::vector<fs::path> dataDirectories() {
  std::vector<fs::path> directories;
  if (const char* fromEnvironment = std::getenv("STABCRIT_DATA_DIR");
      fromEnvironment && fs::path(fromEnvironment).is_absolute())
    directories.emplace_back(fromEnvironment);
  if (std::string exe = executableDirectory(); !exe.empty())
    directories.push_back((fs::path(exe) / ".." / "share" / "stabcrit").lexically_normal());
#ifdef STABCRIT_DATA_DIR
  directories.emplace_back(STABCRIT_DATA_DIR);
#endif
  return directories;
}

std::optional<fs::path> findDataFile(std::string_view dosName) {
  for (const fs::path& directory : dataDirectories()) {
    auto found = resolveDosName(dosName, directory);
    std::error_code ec;
    if (found && fs::is_regular_file(*found, ec)) return found;
  }
  return std::nullopt;
}

bool isShippedDataFile(std::string_view dosName) {
  static constexpr std::string_view Shipped[] = {"bucl2.bas"};
  for (std::string_view name : Shipped)
    if (sameDosName(dosName, name)) return true;
  return false;
}

}  // namespace stabcrit::platform
