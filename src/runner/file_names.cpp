/*
 * Vets file names given by a program and maps them to files in one host directory. The name test
 * is purely textual and never touches the disk; the lookup does not repeat it, so a caller has to
 * run it first. The lookup prefers the exact spelling and falls back to a scan that ignores ASCII
 * case.
 */
#include "runner/file_names.h"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>

#include "code_page/code_page.h"

namespace stabcrit::runner {
namespace {

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperAscii(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) { return upperAscii(c); });
  return out;
}

bool isDeviceName(std::string_view name) {
  // Only the part before the first dot counts, without its trailing blanks: "con.txt" and "NUL
  // .DAT" are both devices.
  std::string stem = upperAscii(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  static constexpr std::array<std::string_view, 5> Devices{"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  if (std::find(Devices.begin(), Devices.end(), stem) != Devices.end()) return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.find("..") != std::string_view::npos) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  if (name.find_first_not_of(". ") == std::string_view::npos) return false;
  return !isDeviceName(name);
}

HostFile findHostFile(const std::filesystem::path& directory, std::string_view dosName) {
  if (dosName.ends_with('.')) dosName.remove_suffix(1);
  const std::string wanted = platform::cp866TextToUtf8(dosName);
  // Only ASCII letters fold; the bytes of other UTF-8 characters stay as they are, so Cyrillic
  // letters must match in case.
  const std::string folded = upperAscii(wanted);
  // Takes the file system's errors in place of exceptions: a directory that can't be opened yields
  // no match, and the result says not found.
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(directory / wanted, error)))
    return {directory / wanted, true};
  // The first match in name order, so the choice among "Data" and "data" is stable.
  std::optional<std::string> best;
  std::filesystem::directory_iterator entry(directory, error), end;
  for (; !error && entry != end; entry.increment(error)) {
    std::string name = entry->path().filename().string();
    if (upperAscii(name) == folded && (!best || name < *best)) best = name;
  }
  if (best) return {directory / *best, true};
  return {directory / wanted, false};
}

}  // namespace stabcrit::runner
