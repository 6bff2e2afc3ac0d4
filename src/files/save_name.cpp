/*
 * Decides whether a typed name can be used for saving. The name is trimmed first, then
 * saveNameProblem tests it and returns the text for the first rule it breaks; an empty result
 * means the name is accepted. Names and messages are both CP866 bytes.
 */
#include "files/save_name.h"

#include <array>
#include <climits>

#include "code_page/code_page.h"
#include "platform/basic/basic_strings.h"

namespace stabcrit::files {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The parameter is unsigned because CP866 Cyrillic letters lie above 0x7F: as negative char values
// they would pass the test for control characters and be refused.
bool forbiddenInName(unsigned char c) {
  static constexpr std::string_view Forbidden = "\"*+,;<=>?[]|";
  return c < 0x20 || c == ' ' || c == 0x7F || Forbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isDeviceName(std::string_view name) {
  static constexpr std::array<std::string_view, 5> Devices = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  // The extension does not count: "con.txt" is reduced to "CON" and found in the list.
  const std::string base = platform::upperCase(name.substr(0, name.find('.')));
  for (std::string_view device : Devices)
    if (base == device) return true;
  // The length must be exactly 4, so "COM1" is a device while "COM10" is not. It also makes
  // base[3] valid below.
  const bool numbered = base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT"));
  return numbered && base[3] >= '1' && base[3] <= '9';
}

std::string text(const char* utf8) { return platform::utf8ToCp866(utf8); }

}  // namespace

std::string trimmedSaveName(std::string_view typed) {
  const std::size_t end = typed.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(typed.substr(0, end + 1));
}

std::string saveNameProblem(std::string_view name) {
  for (char c : name)
    if (isSeparator(c)) return text("УКАЖИТЕ ТОЛЬКО ИМЯ ФАЙЛА, БЕЗ КАТАЛОГА");
  if (name.find(':') != std::string_view::npos) return text("УКАЖИТЕ ТОЛЬКО ИМЯ ФАЙЛА, БЕЗ ДИСКА");
  // An empty name gives npos here too, so it is refused before front() is called on it.
  if (name.find_first_not_of('.') == std::string_view::npos) return text("НЕДОПУСТИМОЕ ИМЯ ФАЙЛА");
  if (name.front() == '.') return text("НЕТ ИМЕНИ ФАЙЛА ПЕРЕД ТОЧКОЙ");
  for (char c : name)
    if (forbiddenInName(static_cast<unsigned char>(c))) return text("НЕДОПУСТИМЫЙ СИМВОЛ В ИМЕНИ ФАЙЛА");
  if (isDeviceName(name)) return platform::upperCase(name.substr(0, name.find('.'))) + text(" - ИМЯ УСТРОЙСТВА DOS");
  // On disk the name is UTF-8, two bytes for each Cyrillic letter, and the
  // host takes at most NAME_MAX bytes of it.
  if (platform::cp866TextToUtf8(name).size() > NAME_MAX) return text("СЛИШКОМ ДЛИННОЕ ИМЯ ФАЙЛА");
  return {};
}

}  // namespace stabcrit::files
