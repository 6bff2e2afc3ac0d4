// The program's own 8.3 pattern test, as the directory routines use it on the
// name field of each directory entry. The input is a pattern, a newline and a
// name field. A template is always 8 characters, a dot and 3 characters, and
// a name field of at most 12 characters matches itself as a pattern.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/name_template.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

void checkTemplate(std::string_view spec) {
  std::string t = stabcrit::files::MatchTemplate(spec);
  if (t.size() != 12 || t[8] != '.') fail("a template that is not 8.3", spec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace stabcrit::files;
  if (size > 1024) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t newline = text.find('\n');
  std::string_view pattern = text.substr(0, newline);
  std::string_view nameField = newline == std::string_view::npos ? text : text.substr(newline + 1);

  checkTemplate(pattern);
  checkTemplate(nameField);
  (void)StripBlanks(text);
  int matches = NameMatches(pattern, nameField);
  if (matches != 0 && matches != 1) fail("NameMatches gave neither 0 nor 1", text);
  if (nameField.size() <= 12 && !nameField.empty() && nameField.front() != '.' &&
      NameMatches(nameField, nameField) != 1)
    fail("a name field does not match itself", nameField);
  return 0;
}
