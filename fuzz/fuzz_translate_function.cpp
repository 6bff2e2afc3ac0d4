// TranslateFunction on any text the first line of DAT. may hold. Besides not
// failing, the translation must be what the editor's check sees
// (translatedForm), the text must come back upper-cased, and the translation
// of a prefix must be a prefix of the translation: the editor relies on that
// to put an error's caret under the typed character that caused it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "function/translate_function.h"

namespace {

void fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s for \"%s\"\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace stabcrit::function;
  // A line read from DAT. has at most 255 characters.
  if (size > 255) return 0;
  const std::string original(reinterpret_cast<const char*>(data), size);

  std::string functionText = original, translatedText;
  TranslateFunction(functionText, translatedText);
  if (functionText.size() != original.size()) fail("the text changed its length", original);
  for (char c : functionText)
    if (c >= 'a' && c <= 'z') fail("a lower-case letter was left", original);
  if (translatedForm(original) != translatedText) fail("translatedForm differs from TranslateFunction", original);

  for (std::size_t length = 0; length < original.size(); ++length) {
    std::string prefixTranslation = translatedForm(original.substr(0, length));
    if (translatedText.compare(0, prefixTranslation.size(), prefixTranslation) != 0)
      fail("the translation of a prefix is not a prefix of the translation", original);
  }
  return 0;
}
