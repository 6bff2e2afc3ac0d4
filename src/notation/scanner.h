#pragma once
// Scanner: the bytes of one line of the work program's notation (a program
// line, or one lone expression) as tokens.
//
// A word is a letter followed by letters, digits and dots, upper-cased. It is a
// keyword when the whole word is one, so variables may contain keywords
// ("total", "stp"); the few compact GW-BASIC forms "GOTO100", "THEN20",
// "TO10" and "DEFFNA" are split. A word starting with FN names a user function
// ("fnu1" is FNU1). A name may end in a type suffix: '!' is dropped (A! is
// A), '%' and '#' are kept (A% and A# are other names). A word starting with
// REM, and an apostrophe, end the line. Numbers are decimal (1.5, 2E10, 1D-3,
// 7#, 7!, 7%) or 16-bit integers in hex (&HFFFF is -1), octal (&O17, &17).
#include <cstdint>
#include <string>
#include <string_view>

namespace stabcrit::notation {

enum class Keyword : std::uint8_t {
  Let,
  Def,
  Fn,
  For,
  To,
  Step,
  Next,
  If,
  Then,
  Else,
  Goto,
  Gosub,
  Return,
  Open,
  Output,
  Input,
  Append,
  As,
  Print,
  Close,
  End,
  System,
  Color,
  Cls,
  Not,
  And,
  Or,
  Xor,
  Eqv,
  Imp,
  Mod,
  Sin,
  Cos,
  Tan,
  Atn,
  Exp,
  Log,
  Sqr,
  Abs,
  Int,
  Fix,
  Sgn,
  Cint,
  Csng,
  Cdbl,
  Eof,
};

enum class TokenKind : std::uint8_t {
  Number,      // value, text
  String,      // text, without the quotes
  Identifier,  // text: upper-case name, with its suffix '%' or '#' (none for '!')
  Function,    // text: upper-case FN name, "FNU1", "FNA%"
  Keyword,     // keyword
  Symbol,      // text: "+", "<=", "#", ...
  Remark,      // ' or REM: the rest of the line is a comment
  End,         // end of the text
  Invalid,     // text: the offending character(s)
};

struct Token {
  TokenKind kind = TokenKind::End;
  Keyword keyword = Keyword::Let;
  double value = 0;  // a number as a double (0 below the double range)
  // A number: the literal as written ("2.5", "1D-3", "7#", "&HFF"); else as
  // TokenKind says.
  std::string text;
  int column = 0;         // 1-based, counted from the start of the scanned text plus the base offset
  bool overflow = false;  // a number literal beyond its range (double, or 16 bits for &H and &O)
  // A number GW-BASIC keeps in double precision: more than 7 significant
  // digits, a D exponent or a # suffix. It decides which largest number
  // stands in for a result that overflows or divides by zero.
  bool doublePrecision = false;
};

inline bool isSymbol(const Token& token, std::string_view symbol) {
  return token.kind == TokenKind::Symbol && token.text == symbol;
}
inline bool isKeyword(const Token& token, Keyword keyword) {
  return token.kind == TokenKind::Keyword && token.keyword == keyword;
}

class Scanner {
 public:
  // base: columns to add, so that positions count from the start of the line.
  explicit Scanner(std::string_view text, int base = 0) : text_(text), base_(base) {}

  const Token& peek();
  Token next();
  // Column where the next token starts (after blanks).
  int column();
  // Takes the next token when it is that symbol or keyword; whether it was.
  bool accept(std::string_view symbol);
  bool accept(Keyword keyword);
  // Leaves the rest of the text unread: the next token is the end.
  void skipToEnd() {
    position_ = text_.size();
    hasLookahead_ = false;
  }

 private:
  Token scan();
  Token scanWord();
  Token scanNumber();
  Token scanRadixNumber();
  Token scanString();
  Token scanSymbol();
  void skipBlanks();

  std::string_view text_;
  int base_;
  std::size_t position_ = 0;
  Token lookahead_;
  bool hasLookahead_ = false;
};

bool isKeywordFunction(Keyword keyword);

// A number as its literal says it, for a reader that takes it exactly: the
// value is (negative ? -1 : 1) * digits * 10^exponent. digits are decimal,
// without sign or point (leading zeros may stand); a literal below the double
// range has the digits "0", as the work program reads it as 0; &H and &O
// literals give their 16-bit value so (&HFFFF is -1).
struct ExactDigits {
  std::string digits;
  long exponent = 0;
  bool negative = false;
};
ExactDigits exactDigits(const Token& number);
std::string_view keywordName(Keyword keyword);  // "SIN"

}  // namespace stabcrit::notation
