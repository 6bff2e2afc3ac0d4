// The tree of a function text. The tokens are those of the work program's
// scanner: a word is a letter followed by letters, digits and dots,
// upper-cased; a number is digits [ '.' digits ] [ (E|D) [+-] digits ] [!|#].
#include <cctype>
#include <charconv>
#include <system_error>
#include <utility>

#include "certify/expression_tree.h"

namespace stabcrit::certify {
namespace {

// The parser's recursion runs through parenthesized(), so this also bounds the depth of the call
// stack: the 100th level is taken, the 101st is refused with its column. Runs of signs and chains
// such as x+x+x are read in loops and do not count.
constexpr int MaxNesting = 100;  // parentheses and calls inside each other

// The cast is needed because std::isalpha is undefined for a negative char, which a byte above 127
// is where char is signed.
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number leaves text empty and has the value digits * 10^exponent. An overflow is only marked
// here, since the lexer has no way to report a problem; Parser::number() turns the mark into one.
struct Token {
  enum class Kind { End, Number, Word, Symbol };
  Kind kind = Kind::End;
  std::string text;  // the word upper-cased, or the symbol
  std::string digits;
  long exponent = 0;
  bool overflow = false;
  int column = 0;
};

struct NamedFunction {
  std::string_view name;
  Function function;
};

// Words are upper-cased before the comparison, so the names here must be in capitals. A word that
// begins with FN and is missing from the table ends as "there is no function".
constexpr NamedFunction Functions[] = {
    {"FNA", Function::F1},  {"FNB", Function::F2},  {"FNC", Function::F3},  {"FND", Function::F4},
    {"FNU1", Function::U1}, {"FNU2", Function::U2}, {"FNU3", Function::U3}, {"FNY", Function::H1},
    {"FNZ", Function::H2},  {"SIN", Function::Sin}, {"COS", Function::Cos}, {"TAN", Function::Tan},
    {"ATN", Function::Atn}, {"EXP", Function::Exp}, {"LOG", Function::Log}, {"SQR", Function::Sqr},
    {"ABS", Function::Abs},
};

// Words and symbols the work program takes that have no certified evaluation.
bool refusedWord(std::string_view word) {
  for (std::string_view w : {"MOD", "AND", "OR", "NOT", "INT", "FIX", "SGN", "EOF"})
    if (word == w) return true;
  return false;
}
bool refusedSymbol(std::string_view symbol) {
  for (std::string_view s : {"\\", "=", "<", ">", "<>", "<=", ">="})
    if (symbol == s) return true;
  return false;
}

// Keeps one token of lookahead: the constructor reads the first, and current_ is the next unread
// token from then on. A reference from peek() shows the following token once next() has run, so a
// caller that still needs the old one must keep the copy next() returns. The text is only viewed
// and must outlive the lexer.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) { advance(); }
  const Token& peek() const { return current_; }
  Token next() {
    Token token = std::move(current_);
    advance();
    return token;
  }

 private:
  void advance() {
    while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) ++position_;
    // The full reset matters: next() has moved the strings out of current_, and word() and
    // number() append to them and rely on the defaults of the other fields.
    current_ = Token{};
    current_.column = static_cast<int>(position_) + 1;
    // The end is a token too, with a column one past the text, and further calls of next() yield
    // it again.
    if (position_ >= text_.size()) return;
    const char c = text_[position_];
    if (isLetter(c)) return word();
    // A dot starts a number only when a digit follows: .5 is a number, a lone dot becomes a
    // symbol.
    if (isDigit(c) || (c == '.' && position_ + 1 < text_.size() && isDigit(text_[position_ + 1]))) return number();
    symbol();
  }

  void word() {
    current_.kind = Token::Kind::Word;
    while (position_ < text_.size() &&
           (isLetter(text_[position_]) || isDigit(text_[position_]) || text_[position_] == '.')) {
      current_.text += static_cast<char>(std::toupper(static_cast<unsigned char>(text_[position_++])));
    }
    // The type mark is skipped and not stored, so X! and X are the same word.
    if (position_ < text_.size() && text_[position_] == '!') ++position_;
  }

  // Collects the digits without the dot and corrects the exponent for it: 2.50E1 gives digits 250,
  // two of them after the dot, and the exponent 1 - 2 = -1, hence 250 * 10^-1 = 25 exactly.
  void number() {
    current_.kind = Token::Kind::Number;
    std::string normal;  // for the range check, as the work program reads it
    long fractionDigits = 0;
    bool fraction = false;
    // A second dot ends the number: 1.2.3 is read as 1.2 and then .3, which the parser meets where
    // it wants an operator.
    while (position_ < text_.size() && (isDigit(text_[position_]) || (!fraction && text_[position_] == '.'))) {
      const char c = text_[position_++];
      normal += c;
      if (c == '.') {
        fraction = true;
        continue;
      }
      current_.digits += c;
      if (fraction) ++fractionDigits;
    }
    long exponent = 0;
    if (position_ < text_.size() &&
        (text_[position_] == 'E' || text_[position_] == 'e' || text_[position_] == 'D' || text_[position_] == 'd')) {
      // A separate index looks ahead, so position_ moves only if digits really follow. In 2E+ the
      // number is 2 and E is left to be the next word.
      std::size_t at = position_ + 1;
      bool negative = false;
      if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) negative = text_[at++] == '-';
      if (at < text_.size() && isDigit(text_[at])) {
        normal += negative ? "e-" : "e";
        while (at < text_.size() && isDigit(text_[at])) {
          normal += text_[at];
          // Growth stops at six digits, at most 999999, so the long cannot overflow. The string
          // for the range check still receives every digit.
          if (exponent < 100000) exponent = exponent * 10 + (text_[at] - '0');
          ++at;
        }
        if (negative) exponent = -exponent;
        position_ = at;
      }
    }
    if (position_ < text_.size() && (text_[position_] == '!' || text_[position_] == '#')) ++position_;
    // Only the error code of this conversion is used; the rounded value is dropped and the exact
    // one stays in digits and exponent.
    double value = 0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
      // Beyond the double range the work program stops; below it it reads 0.
      current_.overflow = normal.find("e-") == std::string::npos;
      // 1E-400 becomes the digit 0, and the early return leaves the exponent at its default 0.
      if (!current_.overflow) {
        current_.digits.assign(1, '0');
        return;
      }
    }
    current_.exponent = exponent - fractionDigits;
  }

  void symbol() {
    current_.kind = Token::Kind::Symbol;
    const char c = text_[position_++];
    current_.text = std::string(1, c);
    const char n = position_ < text_.size() ? text_[position_] : '\0';
    if ((c == '<' && (n == '>' || n == '=')) || (c == '>' && (n == '<' || n == '=')) ||
        (c == '=' && (n == '<' || n == '>'))) {
      current_.text += n;
      ++position_;
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
  Token current_;
};

class Parser {
 public:
  explicit Parser(std::string_view text) : lexer_(text) {}

  // A complete sum followed by anything but the end is a problem as well, as in 2 x, since no
  // multiplication is implied. The result holds either the tree or the problem.
  ParseResult parse() {
    ParseResult result;
    auto tree = sum();
    if (tree && lexer_.peek().kind != Token::Kind::End) tree = unexpected();
    if (problem_) {
      result.problem = problem_;
    } else {
      result.tree = std::move(tree);
    }
    return result;
  }

 private:
  using Node = std::unique_ptr<ExpressionNode>;

  // Only the first problem is kept. The null it returns makes each caller return null in turn, so
  // the parse stops without exceptions.
  Node fail(int column, std::string message) {
    if (!problem_) problem_ = ParseProblem{column, std::move(message)};
    return nullptr;
  }

  // What stands where an operand or the end was expected.
  Node unexpected() {
    const Token& t = lexer_.peek();
    if (t.kind == Token::Kind::End) return fail(t.column, "the expression ends too early");
    // Reached for an operator position too: in x MOD 2 the sum ends after x, and parse() finds MOD
    // where the end should be.
    if ((t.kind == Token::Kind::Word && refusedWord(t.text)) ||
        (t.kind == Token::Kind::Symbol && refusedSymbol(t.text))) {
      return fail(t.column, t.text + " has no certified evaluation: it is not a continuous function of x");
    }
    return fail(t.column, "syntax error at '" + (t.kind == Token::Kind::Number ? std::string("number") : t.text) + "'");
  }

  // Consumes the token only on a match, so the callers can try one symbol after another.
  bool acceptSymbol(std::string_view symbol) {
    const Token& t = lexer_.peek();
    if (t.kind != Token::Kind::Symbol || t.text != symbol) return false;
    lexer_.next();
    return true;
  }

  // Operands are stored left to right; Negate and Call pass no right one and get a single operand.
  static Node make(ExpressionNode::Kind kind, int column, Node left, Node right = nullptr) {
    auto node = std::make_unique<ExpressionNode>();
    node->kind = kind;
    node->column = column;
    node->operands.push_back(std::move(left));
    if (right) node->operands.push_back(std::move(right));
    return node;
  }

  // sum := product { ('+' | '-') product }
  Node sum() {
    Node left = product();
    // The tree so far becomes the left operand of the next node, which makes equal ranks group
    // from the left: 1-2-3 is (1-2)-3.
    while (left) {
      const int column = lexer_.peek().column;
      ExpressionNode::Kind kind;
      if (acceptSymbol("+")) kind = ExpressionNode::Kind::Add;
      else if (acceptSymbol("-")) kind = ExpressionNode::Kind::Subtract;
      else break;
      Node right = product();
      if (!right) return nullptr;
      left = make(kind, column, std::move(left), std::move(right));
    }
    return left;
  }

  // product := negation { ('*' | '/') negation }
  Node product() {
    Node left = negation();
    while (left) {
      const int column = lexer_.peek().column;
      ExpressionNode::Kind kind;
      if (acceptSymbol("*")) kind = ExpressionNode::Kind::Multiply;
      else if (acceptSymbol("/")) kind = ExpressionNode::Kind::Divide;
      else break;
      Node right = negation();
      if (!right) return nullptr;
      left = make(kind, column, std::move(left), std::move(right));
    }
    return left;
  }

  // { '-' | '+' } then `operand`: the signs of a negation or of an exponent.
  template <typename Operand>
  Node withSigns(Operand operand) {
    // The signs are counted by parity: --x yields x itself with no node, and -+x yields one Negate
    // at the column of the first sign.
    const int column = lexer_.peek().column;
    bool negative = false;
    for (;;) {
      if (acceptSymbol("-")) negative = !negative;
      else if (!acceptSymbol("+")) break;
    }
    Node value = operand();
    if (!value || !negative) return value;
    return make(ExpressionNode::Kind::Negate, column, std::move(value));
  }

  // negation := { '-' | '+' } power
  Node negation() {
    return withSigns([this] { return power(); });
  }

  // power := primary { '^' exponent };  exponent := { '-' | '+' } primary
  Node power() {
    Node left = primary();
    while (left) {
      const int column = lexer_.peek().column;
      if (!acceptSymbol("^")) break;
      // The exponent is a signed primary and not another power, so a second ^ is left to this loop
      // and applies to the whole power before it.
      Node right = withSigns([this] { return primary(); });
      if (!right) return nullptr;
      left = make(ExpressionNode::Kind::Power, column, std::move(left), std::move(right));
    }
    return left;
  }

  // primary := number | X | name '(' sum ')' | '(' sum ')'
  Node primary() {
    const Token& t = lexer_.peek();
    switch (t.kind) {
      case Token::Kind::Number: return number();
      case Token::Kind::Word: return word();
      case Token::Kind::Symbol:
        if (t.text == "(") return parenthesized();
        return unexpected();
      case Token::Kind::End: break;
    }
    return unexpected();
  }

  Node number() {
    Token t = lexer_.next();
    if (t.overflow) return fail(t.column, "the number is beyond the range of double precision");
    auto node = std::make_unique<ExpressionNode>();
    node->kind = ExpressionNode::Kind::Number;
    node->column = t.column;
    node->digits = std::move(t.digits);
    node->exponent = t.exponent;
    return node;
  }

  Node word() {
    const Token& t = lexer_.peek();
    // Tested while the word is still unread, because unexpected() describes the token that peek()
    // shows.
    if (refusedWord(t.text)) return unexpected();
    for (const NamedFunction& f : Functions) {
      if (t.text == f.name) return call(f.function);
    }
    const Token name = lexer_.next();
    if (name.text == "X") {
      auto node = std::make_unique<ExpressionNode>();
      node->kind = ExpressionNode::Kind::X;
      node->column = name.column;
      return node;
    }
    if (name.text.starts_with("FN")) return fail(name.column, "there is no function " + name.text);
    return fail(name.column, "the variable " + name.text +
                                 " is not x (the work program reads it as 0): --certify takes functions of x only");
  }

  // The name is still the current token on entry. It is taken first so that its column can mark
  // the node, while a missing parenthesis is reported at the token found in its place.
  Node call(Function function) {
    const Token name = lexer_.next();
    if (lexer_.peek().kind != Token::Kind::Symbol || lexer_.peek().text != "(")
      return fail(lexer_.peek().column, name.text + " needs its argument in parentheses");
    auto argument = parenthesized();
    if (!argument) return nullptr;
    auto node = make(ExpressionNode::Kind::Call, name.column, std::move(argument));
    node->function = function;
    return node;
  }

  // '(' sum ')'
  Node parenthesized() {
    const int column = lexer_.next().column;
    // The count is not restored on this exit, which does no harm: the problem recorded here
    // already ends the parse.
    if (++nesting_ > MaxNesting) return fail(column, "the expression is nested too deeply");
    Node inside = sum();
    --nesting_;
    if (!inside) return nullptr;
    if (!acceptSymbol(")")) {
      if (lexer_.peek().kind == Token::Kind::End) return fail(lexer_.peek().column, "a parenthesis is left open");
      return unexpected();
    }
    return inside;
  }

  Lexer lexer_;
  std::optional<ParseProblem> problem_;
  int nesting_ = 0;
};

}  // namespace

ParseResult parseExpression(std::string_view text) { return Parser(text).parse(); }

}  // namespace stabcrit::certify
