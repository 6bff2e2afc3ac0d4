#pragma once
// The expressions of the work program's notation, parsed once for every
// reader: the runner compiles what it reads into its code, the certified scan
// builds an exact tree of it. The parser knows the grammar; what an
// expression means is its reader's, told through an ExpressionBuilder in
// postfix order (the operands of an operation before it, left before right),
// as the runner evaluates them.
//
// Grammar, lowest precedence first (GW-BASIC's; each level left to right):
//   expression := imp
//   imp        := eqv { IMP eqv }, and so down through EQV, XOR, OR, AND
//   and-operand:= relation
//   relation   := additive { ( '=' | '<>' | '<' | '>' | '<=' | '>=' ) additive }
//   additive   := modulo { ( '+' | '-' ) modulo }
//   modulo     := integer-division { MOD integer-division }
//   integer-division := term { '\' term }
//   term       := negation { ( '*' | '/' ) negation }
//   negation   := { '-' | '+' } power              -2^2 is -(2^2)
//   power      := primary { '^' exponent }          2^3^2 is (2^3)^2
//   exponent   := primary | ( '-' | '+' ) { '-' | '+' } power
//                                                  2^-1^2 is 2^-(1^2), .5
//   primary    := number | name | function-call | builtin '(' expression ')'
//               | EOF '(' [ '#' ] expression ')' | NOT relation | '(' expression ')'
//   function-call := function-name [ '(' expression { ',' expression } ')' ]
// NOT stands wherever an operand may ("1+NOT 0", "2^NOT X"): its operand runs
// over everything that binds tighter than NOT, so 1+NOT 0+1 is 1+NOT(0+1) and
// NOT X=1 is NOT(X=1), and AND or a lower operator ends it. A name followed by
// '(' is refused: the notation has no arrays.
#include <cstdint>
#include <optional>
#include <string>

#include "notation/builtin.h"
#include "notation/scanner.h"

namespace stabcrit::notation {

// The function a keyword names; keyword must be a function (isKeywordFunction).
Builtin builtinOf(Keyword keyword);

enum class UnaryOperator : std::uint8_t { Negate, Not };

enum class BinaryOperator : std::uint8_t {
  Imp,
  Eqv,
  Xor,
  Or,
  And,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  Add,
  Subtract,
  Modulo,
  IntegerDivide,
  Multiply,
  Divide,
  Power,
};

// What the parser found, told as it is found. Each call returns false when
// the reader refuses it (with its own reason, kept by the reader): the parse
// then ends. Columns are those of the token that makes the operation: the
// number, the name, the operator, the first sign of a negation, the function's
// name.
class ExpressionBuilder {
 public:
  virtual bool number(const Token& literal) = 0;
  virtual bool name(const std::string& name, int column) = 0;  // upper case, with its suffix '%' or '#'
  virtual bool unary(UnaryOperator op, int column) = 0;
  virtual bool binary(BinaryOperator op, int column) = 0;
  virtual bool builtin(Builtin function, int column) = 0;  // its argument before it
  // An FN call, its arguments before it; arguments is 0 without parentheses.
  virtual bool call(const std::string& name, int arguments, int column) = 0;

 protected:
  ~ExpressionBuilder() = default;
};

// Why a text is not an expression.
enum class ParseProblem : std::uint8_t {
  Unexpected,         // the token at the column does not belong there
  ParenthesisOpen,    // ')' expected at the column (the end of the text, say)
  NeedsParentheses,   // a built-in function's argument must be in parentheses; detail: its name
  TooComplex,         // parentheses, calls, NOT and signs after ^ nested more than MaxNesting deep
  NumberOverflow,     // a number literal beyond its range
  StringInExpression  // a string where a number must stand
};

struct ParseFailure {
  int column = 0;
  ParseProblem problem = ParseProblem::Unexpected;
  std::string detail;
};

inline constexpr int MaxNesting = 60;  // parentheses and argument lists inside each other

// Parses one expression from the scanner's next token on, leaving the scanner
// after it. nesting counts what encloses the expression already (an IF of
// the runner counts too), against MaxNesting. Returns false when it stops:
// with failure() set when the text is at fault, without when the builder
// refused.
class ExpressionParser {
 public:
  ExpressionParser(Scanner& scanner, ExpressionBuilder& builder, int& nesting)
      : scanner_(scanner), builder_(builder), nesting_(nesting) {}

  bool parse();
  const std::optional<ParseFailure>& failure() const { return failure_; }

 private:
  bool parseLevel(int level);  // of the binary operators, 0 the lowest
  bool parseNot(int column);
  bool acceptSigns();
  bool parseNegation();
  bool parsePower();
  bool parseExponent();
  bool parsePrimary();
  bool parseBuiltinCall(Keyword keyword, int column);
  bool parseFunctionCall(const std::string& name, int column);
  bool parseParenthesized();
  bool parseName(std::string& name);

  bool closeParenthesis();
  bool fail(ParseProblem problem, int column, std::string detail = {});
  bool failHere(ParseProblem problem = ParseProblem::Unexpected);

  Scanner& scanner_;
  ExpressionBuilder& builder_;
  int& nesting_;
  std::optional<ParseFailure> failure_;
};

}  // namespace stabcrit::notation
