#include "notation/scanner.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

namespace stabcrit::notation {
namespace {

struct KeywordName {
  std::string_view name;
  Keyword keyword;
};

constexpr std::array<KeywordName, 46> Keywords{{
    {"LET", Keyword::Let},       {"DEF", Keyword::Def},       {"FN", Keyword::Fn},         {"FOR", Keyword::For},
    {"TO", Keyword::To},         {"STEP", Keyword::Step},     {"NEXT", Keyword::Next},     {"IF", Keyword::If},
    {"THEN", Keyword::Then},     {"ELSE", Keyword::Else},     {"GOTO", Keyword::Goto},     {"GOSUB", Keyword::Gosub},
    {"RETURN", Keyword::Return}, {"OPEN", Keyword::Open},     {"OUTPUT", Keyword::Output}, {"INPUT", Keyword::Input},
    {"APPEND", Keyword::Append}, {"AS", Keyword::As},         {"PRINT", Keyword::Print},   {"CLOSE", Keyword::Close},
    {"END", Keyword::End},       {"SYSTEM", Keyword::System}, {"COLOR", Keyword::Color},   {"CLS", Keyword::Cls},
    {"NOT", Keyword::Not},       {"AND", Keyword::And},       {"OR", Keyword::Or},         {"XOR", Keyword::Xor},
    {"EQV", Keyword::Eqv},       {"IMP", Keyword::Imp},       {"MOD", Keyword::Mod},       {"SIN", Keyword::Sin},
    {"COS", Keyword::Cos},       {"TAN", Keyword::Tan},       {"ATN", Keyword::Atn},       {"EXP", Keyword::Exp},
    {"LOG", Keyword::Log},       {"SQR", Keyword::Sqr},       {"ABS", Keyword::Abs},       {"INT", Keyword::Int},
    {"FIX", Keyword::Fix},       {"SGN", Keyword::Sgn},       {"CINT", Keyword::Cint},     {"CSNG", Keyword::Csng},
    {"CDBL", Keyword::Cdbl},     {"EOF", Keyword::Eof},
}};

// Keywords that GW-BASIC programs often write glued to a line number or a
// value: "GOTO100", "THEN20", "TO10".
constexpr std::array<std::string_view, 7> GluedKeywords{"GOTO", "GOSUB", "THEN", "ELSE", "TO", "STEP", "RETURN"};

const KeywordName* findKeyword(std::string_view word) {
  for (const auto& k : Keywords)
    if (k.name == word) return &k;
  return nullptr;
}

bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The digits of a mantissa such as "0.00123" without its leading zeros.
int significantDigits(std::string_view mantissa) {
  int digits = 0;
  for (char c : mantissa)
    if (isDigit(c) && (digits > 0 || c != '0')) ++digits;
  return digits;
}

// The value of a digit in base radix (16 or 8), or -1.
int digitValue(char c, int radix) {
  const char u = upper(c);
  const int value = isDigit(u) ? u - '0' : (u >= 'A' && u <= 'F') ? u - 'A' + 10 : -1;
  return value < radix ? value : -1;
}

}  // namespace

// The digits of the mantissa without its point, less a power of ten for each
// after the point, then the exponent's, bounded so that it cannot wrap (such
// a literal is beyond the double range either way). What reads as 0, and a
// 16-bit literal, are their value.
ExactDigits exactDigits(const Token& number) {
  if (number.value == 0 || number.text.starts_with('&'))
    return ExactDigits{std::to_string(static_cast<long>(std::fabs(number.value))), 0, number.value < 0};
  ExactDigits exact;
  std::size_t i = 0;
  const std::string& text = number.text;
  for (bool fraction = false; i < text.size() && (isDigit(text[i]) || text[i] == '.'); ++i) {
    if (text[i] == '.') {
      fraction = true;
      continue;
    }
    exact.digits += text[i];
    if (fraction) --exact.exponent;
  }
  if (i < text.size() && (upper(text[i]) == 'E' || upper(text[i]) == 'D')) {
    const bool negative = ++i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    long power = 0;
    for (; i < text.size() && isDigit(text[i]); ++i)
      if (power < 100000) power = power * 10 + (text[i] - '0');
    exact.exponent += negative ? -power : power;
  }
  return exact;
}

std::string_view keywordName(Keyword keyword) {
  for (const auto& k : Keywords)
    if (k.keyword == keyword) return k.name;
  return {};
}

bool isKeywordFunction(Keyword keyword) {
  switch (keyword) {
    case Keyword::Sin:
    case Keyword::Cos:
    case Keyword::Tan:
    case Keyword::Atn:
    case Keyword::Exp:
    case Keyword::Log:
    case Keyword::Sqr:
    case Keyword::Abs:
    case Keyword::Int:
    case Keyword::Fix:
    case Keyword::Sgn:
    case Keyword::Cint:
    case Keyword::Csng:
    case Keyword::Cdbl:
    case Keyword::Eof: return true;
    default: return false;
  }
}

const Token& Scanner::peek() {
  if (!hasLookahead_) {
    lookahead_ = scan();
    hasLookahead_ = true;
  }
  return lookahead_;
}

Token Scanner::next() {
  peek();
  hasLookahead_ = false;
  return std::move(lookahead_);
}

int Scanner::column() { return peek().column; }

bool Scanner::accept(std::string_view symbol) {
  if (!isSymbol(peek(), symbol)) return false;
  hasLookahead_ = false;
  return true;
}

bool Scanner::accept(Keyword keyword) {
  if (!isKeyword(peek(), keyword)) return false;
  hasLookahead_ = false;
  return true;
}

void Scanner::skipBlanks() {
  while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) ++position_;
}

Token Scanner::scan() {
  skipBlanks();
  Token token;
  token.column = base_ + static_cast<int>(position_) + 1;
  if (position_ >= text_.size()) return token;
  char c = text_[position_];
  Token result;
  if (isLetter(c)) result = scanWord();
  else if (isDigit(c) || (c == '.' && position_ + 1 < text_.size() && isDigit(text_[position_ + 1])))
    result = scanNumber();
  else if (c == '&') result = scanRadixNumber();
  else if (c == '"') result = scanString();
  else if (c == '\'') {
    result.kind = TokenKind::Remark;
    position_ = text_.size();
  } else result = scanSymbol();
  result.column = token.column;
  return result;
}

Token Scanner::scanWord() {
  std::size_t start = position_;
  std::string word;
  while (position_ < text_.size() &&
         (isLetter(text_[position_]) || isDigit(text_[position_]) || text_[position_] == '.'))
    word += upper(text_[position_++]);
  Token token;
  if (word.starts_with("REM")) {
    token.kind = TokenKind::Remark;
    position_ = text_.size();
    return token;
  }
  if (word.starts_with("DEFFN")) {  // DEF glued to its function name
    position_ = start + 3;
    token.kind = TokenKind::Keyword;
    token.keyword = Keyword::Def;
    return token;
  }
  if (const KeywordName* k = findKeyword(word)) {
    token.kind = TokenKind::Keyword;
    token.keyword = k->keyword;
    return token;
  }
  for (std::string_view glued : GluedKeywords) {
    if (word.size() > glued.size() && word.starts_with(glued) &&
        word.find_first_not_of("0123456789", glued.size()) == std::string::npos) {
      position_ = start + glued.size();
      token.kind = TokenKind::Keyword;
      token.keyword = findKeyword(glued)->keyword;
      return token;
    }
  }
  // The type suffix: '!' is single precision, the type without one; '%' and
  // '#' stay in the name, which is another variable than the one without.
  if (position_ < text_.size() && text_[position_] == '!') ++position_;
  else if (position_ < text_.size() && (text_[position_] == '%' || text_[position_] == '#')) word += text_[position_++];
  token.kind = word.size() > 2 && word.starts_with("FN") ? TokenKind::Function : TokenKind::Identifier;
  token.text = std::move(word);
  return token;
}

// number := digits [ '.' digits ] [ ('E'|'D') [ '+'|'-' ] digits ] [ '!'|'#'|'%' ]
// A '%' after a number is taken and changes nothing, as GW-BASIC reads it
// (195% is 195, 2.5% is 2.5).
Token Scanner::scanNumber() {
  const std::size_t start = position_;
  auto skipDigits = [&] {
    while (position_ < text_.size() && isDigit(text_[position_])) ++position_;
  };
  skipDigits();
  if (position_ < text_.size() && text_[position_] == '.') {
    ++position_;
    skipDigits();
  }
  const std::size_t mantissaEnd = position_;
  bool doubleExponent = false;
  std::string number(text_.substr(start, position_ - start));
  Token token;
  if (position_ < text_.size() && (upper(text_[position_]) == 'E' || upper(text_[position_]) == 'D')) {
    std::size_t exponent = position_ + 1;
    if (exponent < text_.size() && (text_[exponent] == '+' || text_[exponent] == '-')) ++exponent;
    // Without exponent digits the letter is not part of the number.
    if (exponent < text_.size() && isDigit(text_[exponent])) {
      const std::size_t mark = position_;
      doubleExponent = upper(text_[mark]) == 'D';
      position_ = exponent;
      skipDigits();
      number += 'e';
      number += text_.substr(mark + 1, position_ - mark - 1);
    }
  }
  token.kind = TokenKind::Number;
  token.doublePrecision = doubleExponent || significantDigits(text_.substr(start, mantissaEnd - start)) > 7;
  if (position_ < text_.size() && (text_[position_] == '!' || text_[position_] == '#')) {
    token.doublePrecision = text_[position_] == '#';
    ++position_;
  } else if (position_ < text_.size() && text_[position_] == '%') {
    ++position_;
  }
  token.text = std::string(text_.substr(start, position_ - start));
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), token.value);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as 0; only a too large literal is an error.
    token.overflow = number.find("e-") == std::string::npos;
    token.value = 0;
  }
  return token;
}

// radix-number := '&' ( 'H' hex-digits | 'O' octal-digits | octal-digits )
// A 16-bit value: &H8000 to &HFFFF are the negative integers. With no digits
// the value is 0, as GW-BASIC reads "&H" alone; a digit that does not belong
// to the base starts the next token.
Token Scanner::scanRadixNumber() {
  const std::size_t start = position_;
  ++position_;
  int radix = 8;
  if (position_ < text_.size() && (upper(text_[position_]) == 'H' || upper(text_[position_]) == 'O')) {
    radix = upper(text_[position_]) == 'H' ? 16 : 8;
    ++position_;
  }
  Token token;
  token.kind = TokenKind::Number;
  long value = 0;
  for (int digit; position_ < text_.size() && (digit = digitValue(text_[position_], radix)) >= 0; ++position_) {
    value = value * radix + digit;
    if (value > 0xFFFF) token.overflow = true;
    value &= 0xFFFFF;  // enough to tell an overflow, small enough not to wrap
  }
  token.value = token.overflow ? 0 : static_cast<double>(value > 0x7FFF ? value - 0x10000 : value);
  token.text = std::string(text_.substr(start, position_ - start));
  return token;
}

// string := '"' bytes [ '"' ]   (the closing quote may be left out at the line end)
Token Scanner::scanString() {
  ++position_;
  std::size_t close = text_.find('"', position_);
  Token token;
  token.kind = TokenKind::String;
  if (close == std::string_view::npos) {
    token.text = std::string(text_.substr(position_));
    position_ = text_.size();
  } else {
    token.text = std::string(text_.substr(position_, close - position_));
    position_ = close + 1;
  }
  return token;
}

Token Scanner::scanSymbol() {
  Token token;
  token.kind = TokenKind::Symbol;
  char c = text_[position_++];
  char n = position_ < text_.size() ? text_[position_] : '\0';
  token.text = std::string(1, c);
  auto pair = [&](std::string_view two) {
    token.text = std::string(two);
    ++position_;
  };
  switch (c) {
    case '<':
      if (n == '>' || n == '=') pair(n == '>' ? "<>" : "<=");
      break;
    case '>':
      if (n == '<') pair("<>");
      else if (n == '=') pair(">=");
      break;
    case '=':
      if (n == '<') pair("<=");
      else if (n == '>') pair(">=");
      break;
    case '?':
      token.kind = TokenKind::Keyword;
      token.keyword = Keyword::Print;
      break;
    case '+':
    case '-':
    case '*':
    case '/':
    case '\\':
    case '^':
    case '(':
    case ')':
    case ',':
    case ';':
    case ':':
    case '#': break;
    default: token.kind = TokenKind::Invalid; break;
  }
  return token;
}

}  // namespace stabcrit::notation
