/*
 * Brings patterns and file names into one fixed layout, so that matching needs no more than a
 * comparison position by position. MatchTemplate looks up the first "*" and the first "." and
 * hands both positions to namePart and extensionPart, with npos meaning that the character is
 * absent. NameMatches sends both the pattern and the name through it.
 */
#include "files/name_template.h"

#include "platform/basic/basic_strings.h"

namespace stabcrit::files {
namespace {

constexpr std::size_t NameWidth = 8;
constexpr std::size_t ExtensionWidth = 3;

std::string paddedWithQuestionMarks(std::string_view part, std::size_t width) {
  std::string out(part.substr(0, width));
  out.resize(width, '?');
  return out;
}

std::string namePart(std::string_view pattern, std::size_t star, std::size_t dot) {
  const bool hasStar = star != std::string_view::npos;
  const bool hasDot = dot != std::string_view::npos;
  // Without a dot the whole text is the name part, so blanks and NULs are taken out first; left
  // in, they would count as characters to match.
  if (!hasStar) return paddedWithQuestionMarks(hasDot ? pattern.substr(0, dot) : StripBlanks(pattern), NameWidth);
  if (star == 0) return std::string(NameWidth, '?');
  if (!hasDot || star < dot) return paddedWithQuestionMarks(pattern.substr(0, star), NameWidth);
  return paddedWithQuestionMarks(pattern.substr(0, dot), NameWidth);  // the "*" is in the extension
}

std::string extensionPart(std::string_view pattern, std::size_t dot) {
  if (dot == std::string_view::npos || dot + 1 >= pattern.size()) return std::string(ExtensionWidth, '?');
  const std::string_view afterDot = pattern.substr(dot + 1);
  const std::size_t star = afterDot.find('*');
  if (star == std::string_view::npos) {
    // The blanks and NUL that fill up a name field would end up in the extension. Stripping can
    // move the dot, so it is looked up again.
    const std::string stripped = StripBlanks(pattern);
    const std::size_t strippedDot = stripped.find('.');
    return paddedWithQuestionMarks(std::string_view(stripped).substr(strippedDot + 1), ExtensionWidth);
  }
  return paddedWithQuestionMarks(afterDot.substr(0, star), ExtensionWidth);
}

}  // namespace

std::string StripBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\0') out += c;
  return out;
}

std::string MatchTemplate(std::string_view pattern) {
  const std::size_t star = pattern.find('*');
  const std::size_t dot = pattern.find('.');
  return platform::upperCase(namePart(pattern, star, dot) + "." + extensionPart(pattern, dot));
}

int NameMatches(std::string_view pattern, std::string_view nameField) {
  constexpr std::size_t FieldWidth = 12;
  const std::string_view name = nameField.substr(0, FieldWidth);
  if (!name.empty() && name.front() == '.') return 0;
  const std::string p = MatchTemplate(pattern);
  const std::string n = MatchTemplate(name);
  // Only a "?" in the pattern matches anything. Pattern "ABC.DAT" against name "AB.DAT" compares
  // "C" with the padding "?" at index 2 and fails.
  for (std::size_t i = 0; i < p.size(); ++i)
    if (p[i] != '?' && p[i] != n[i]) return 0;
  return 1;
}

}  // namespace stabcrit::files
