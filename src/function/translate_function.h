#pragma once
// Rewrites the user's function text into the syntax of the work program: the
// special functions F1..F4, U1..U3, H1, H2 become fna..fnd, fnu1..fnu3, fny,
// fnz. A character scanner, not a parser: it never reports an error.
#include <string>

namespace stabcrit::function {

// Upper-cases FunctionText in place (a-z only) and builds TranslatedText.
void TranslateFunction(std::string& FunctionText, std::string& TranslatedText);

// The translation of a text without touching it (the editor's live check).
std::string translatedForm(const std::string& functionText);

}  // namespace stabcrit::function
