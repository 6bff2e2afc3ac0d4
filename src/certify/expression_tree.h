#pragma once
// A stability function as a tree, read from its text in the work program's
// syntax (the user's function after the translation: fna(X) for F1(x), ...).
// Numbers keep their decimal digits, so that 2.5 stands for exactly 5/2.
//
// The text is read by the work program's own parser (its grammar is in
// notation/expression_parser.h), of which --certify takes the arithmetic part:
// numbers, X, + - * / ^ and signs (-2^2 is -(2^2), 2^3^2 is (2^3)^2, 2^-1^2
// is 2^-(1^2)), the nine functions and SIN COS TAN ATN EXP LOG SQR ABS.
// IMP, EQV, XOR, OR, AND, NOT, relations, MOD, '\', INT, FIX, SGN, CINT,
// CSNG, CDBL and variables other than X are refused with their column: they
// are not continuous functions of x, or the work program reads them as 0.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stabcrit::certify {

enum class Function {
  F1,  // fna
  F2,  // fnb
  F3,  // fnc, the same formula as F1
  F4,  // fnd: F1(x/2)
  U1,  // fnu1: x tan x
  U2,  // fnu2: x / sin x
  U3,  // fnu3: x / cos x
  H1,  // fny
  H2,  // fnz: H1(x/2)
  Sin,
  Cos,
  Tan,
  Atn,
  Exp,
  Log,
  Sqr,  // the square root, as in BASIC
  Abs,
};

struct ExpressionNode {
  enum class Kind { Number, X, Negate, Add, Subtract, Multiply, Divide, Power, Call };
  Kind kind = Kind::Number;
  int column = 0;  // 1-based position in the text of the token that makes the node
  // A number: the value is digits * 10^exponent, exactly (digits without sign).
  std::string digits;
  long exponent = 0;
  Function function = Function::Sin;
  std::vector<std::unique_ptr<ExpressionNode>> operands;
};

struct ParseProblem {
  int column = 0;  // 1-based position in the text
  std::string message;
};

struct ParseResult {
  std::unique_ptr<ExpressionNode> tree;  // null when there is a problem
  std::optional<ParseProblem> problem;
};

ParseResult parseExpression(std::string_view text);

}  // namespace stabcrit::certify
