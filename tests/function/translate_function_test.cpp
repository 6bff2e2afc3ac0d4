/*
 * Pins how TranslateFunction upper-cases a typed formula in place and writes a second text in
 * which the special function names are replaced.
 */
#include "function/translate_function.h"

#include <gtest/gtest.h>

using stabcrit::function::TranslateFunction;

TEST(TranslateFunction, RewritesTheSpecialFunctionsAndUpperCasesTheText) {
  struct Case {
    const char* typed;
    const char* upper;
    const char* translated;
  };
  // F, H or U is consumed together with the character after it, and a pair that is not a known
  // name vanishes. So F12 gives fna2, FIX(X) leaves X(X), and H(X) leaves X).
  const Case cases[] = {
      {"F1(x)*(F2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36", "F1(X)*(F2(X)/18+H1(SQR(1/2.5)*X)/54)-F4(X)^2/36",
       "fna(X)*(fnb(X)/18+fny(SQR(1/2.5)*X)/54)-fnd(X)^2/36"},
      {"(F1(x)+1)*(0.111+0.444*H2(0.633*x)+0.111*H1(x))-0.111 * (F1(x)^2)",
       "(F1(X)+1)*(0.111+0.444*H2(0.633*X)+0.111*H1(X))-0.111 * (F1(X)^2)",
       "(fna(X)+1)*(0.111+0.444*fnz(0.633*X)+0.111*fny(X))-0.111 * (fna(X)^2)"},
      {"u2(x)+fix(x)+h(x)", "U2(X)+FIX(X)+H(X)", "fnu2(X)+X(X)+X)"},
      {"2*F", "2*F", "2*"},
      {"", "", ""},
      {"F12", "F12", "fna2"},
      {"F5(X)", "F5(X)", "(X)"},
      {"Fna(x/2)", "FNA(X/2)", "A(X/2)"},
      {"F 1(x)", "F 1(X)", "1(X)"},
      {"f3(x)+u1(x)+u3(x)", "F3(X)+U1(X)+U3(X)", "fnc(X)+fnu1(X)+fnu3(X)"},
      {"U4(x)+H3(x)+F0(x)", "U4(X)+H3(X)+F0(X)", "(X)+(X)+(X)"},
  };
  for (const Case& c : cases) {
    std::string functionText = c.typed;
    // The old content shows that the result replaces the string and is not appended to it.
    std::string translated = "old";
    TranslateFunction(functionText, translated);
    EXPECT_EQ(functionText, c.upper) << c.typed;
    EXPECT_EQ(translated, c.translated) << c.typed;
  }
}

TEST(TranslateFunction, LeavesCyrillicAndQuotesAlone) {
  std::string functionText = "\xA0\xE1 \"a:b\"";  // CP866 "ас" then a quoted text
  std::string translated;
  TranslateFunction(functionText, translated);
  // Latin letters are upper-cased even between quotes, while the lower-case Cyrillic bytes stay as
  // they are.
  EXPECT_EQ(functionText, "\xA0\xE1 \"A:B\"");
  EXPECT_EQ(translated, functionText);
}
