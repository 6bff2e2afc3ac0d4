#include "notation/expression_parser.h"

#include <iterator>

namespace stabcrit::notation {
namespace {

bool isSymbol(const Token& token, std::string_view symbol) {
  return token.kind == TokenKind::Symbol && token.text == symbol;
}

}  // namespace

Builtin builtinOf(Keyword keyword) {
  switch (keyword) {
    case Keyword::Sin: return Builtin::Sin;
    case Keyword::Cos: return Builtin::Cos;
    case Keyword::Tan: return Builtin::Tan;
    case Keyword::Atn: return Builtin::Atn;
    case Keyword::Exp: return Builtin::Exp;
    case Keyword::Log: return Builtin::Log;
    case Keyword::Sqr: return Builtin::Sqr;
    case Keyword::Abs: return Builtin::Abs;
    case Keyword::Int: return Builtin::Int;
    case Keyword::Fix: return Builtin::Fix;
    case Keyword::Cint: return Builtin::Cint;
    case Keyword::Csng: return Builtin::Csng;
    case Keyword::Cdbl: return Builtin::Cdbl;
    case Keyword::Eof: return Builtin::Eof;
    default: return Builtin::Sgn;
  }
}

// ---------------------------------------------------------------------------
// Helpers

bool ExpressionParser::fail(ParseProblem problem, int column, std::string detail) {
  if (!failure_) failure_ = ParseFailure{column, problem, std::move(detail)};
  return false;
}

bool ExpressionParser::failHere(ParseProblem problem) { return fail(problem, scanner_.column()); }

bool ExpressionParser::accept(std::string_view symbol) {
  if (!isSymbol(scanner_.peek(), symbol)) return false;
  scanner_.next();
  return true;
}

bool ExpressionParser::accept(Keyword keyword) {
  const Token& t = scanner_.peek();
  if (t.kind != TokenKind::Keyword || t.keyword != keyword) return false;
  scanner_.next();
  return true;
}

bool ExpressionParser::closeParenthesis() { return accept(")") || failHere(ParseProblem::ParenthesisOpen); }

bool ExpressionParser::parseName(std::string& name) {
  if (scanner_.peek().kind != TokenKind::Identifier) return failHere();
  name = scanner_.next().text;
  return true;
}

// ---------------------------------------------------------------------------
// The rules, lowest precedence first (see the grammar in the header)

bool ExpressionParser::parse() { return parseLogical(0); }

// imp := eqv { IMP eqv }      and so on down to AND, each left to right
bool ExpressionParser::parseLogical(int level) {
  static constexpr Keyword Operators[] = {Keyword::Imp, Keyword::Eqv, Keyword::Xor, Keyword::Or, Keyword::And};
  static constexpr BinaryOperator Operations[] = {BinaryOperator::Imp, BinaryOperator::Eqv, BinaryOperator::Xor,
                                                  BinaryOperator::Or, BinaryOperator::And};
  constexpr int Levels = static_cast<int>(std::size(Operators));
  auto operand = [&] { return level + 1 < Levels ? parseLogical(level + 1) : parseRelation(); };
  if (!operand()) return false;
  for (;;) {
    const int column = scanner_.column();
    if (!accept(Operators[level])) return true;
    if (!operand() || !builder_.binary(Operations[level], column)) return false;
  }
}

// not := NOT relation
bool ExpressionParser::parseNot(int column) {
  if (++nesting_ > MaxNesting) return failHere(ParseProblem::TooComplex);
  const bool ok = parseRelation();
  --nesting_;
  return ok && builder_.unary(UnaryOperator::Not, column);
}

// relation := additive { ( '=' | '<>' | '<' | '>' | '<=' | '>=' ) additive }
bool ExpressionParser::parseRelation() {
  if (!parseAdditive()) return false;
  for (;;) {
    const Token& t = scanner_.peek();
    if (t.kind != TokenKind::Symbol) return true;
    BinaryOperator op;
    if (t.text == "=") op = BinaryOperator::Equal;
    else if (t.text == "<>") op = BinaryOperator::NotEqual;
    else if (t.text == "<") op = BinaryOperator::Less;
    else if (t.text == ">") op = BinaryOperator::Greater;
    else if (t.text == "<=") op = BinaryOperator::LessEqual;
    else if (t.text == ">=") op = BinaryOperator::GreaterEqual;
    else return true;
    const int column = scanner_.next().column;
    if (!parseAdditive() || !builder_.binary(op, column)) return false;
  }
}

// additive := modulo { ( '+' | '-' ) modulo }
bool ExpressionParser::parseAdditive() {
  if (!parseModulo()) return false;
  for (;;) {
    const int column = scanner_.column();
    BinaryOperator op;
    if (accept("+")) op = BinaryOperator::Add;
    else if (accept("-")) op = BinaryOperator::Subtract;
    else return true;
    if (!parseModulo() || !builder_.binary(op, column)) return false;
  }
}

// modulo := integer-division { MOD integer-division }
bool ExpressionParser::parseModulo() {
  if (!parseIntegerDivision()) return false;
  for (;;) {
    const int column = scanner_.column();
    if (!accept(Keyword::Mod)) return true;
    if (!parseIntegerDivision() || !builder_.binary(BinaryOperator::Modulo, column)) return false;
  }
}

// integer-division := term { '\' term }
bool ExpressionParser::parseIntegerDivision() {
  if (!parseTerm()) return false;
  for (;;) {
    const int column = scanner_.column();
    if (!accept("\\")) return true;
    if (!parseTerm() || !builder_.binary(BinaryOperator::IntegerDivide, column)) return false;
  }
}

// term := negation { ( '*' | '/' ) negation }
bool ExpressionParser::parseTerm() {
  if (!parseNegation()) return false;
  for (;;) {
    const int column = scanner_.column();
    BinaryOperator op;
    if (accept("*")) op = BinaryOperator::Multiply;
    else if (accept("/")) op = BinaryOperator::Divide;
    else return true;
    if (!parseNegation() || !builder_.binary(op, column)) return false;
  }
}

// The signs before an operand; true when they make it negative.
bool ExpressionParser::acceptSigns() {
  bool negative = false;
  for (;;) {
    if (accept("-")) negative = !negative;
    else if (!accept("+")) return negative;
  }
}

// negation := { '-' | '+' } power          (so -2^2 is -(2^2))
bool ExpressionParser::parseNegation() {
  const int column = scanner_.column();
  const bool negative = acceptSigns();
  if (!parsePower()) return false;
  return !negative || builder_.unary(UnaryOperator::Negate, column);
}

// power := primary { '^' exponent }         (left to right: 2^3^2 is 64)
bool ExpressionParser::parsePower() {
  if (!parsePrimary()) return false;
  for (;;) {
    const int column = scanner_.column();
    if (!accept("^")) return true;
    if (!parseExponent() || !builder_.binary(BinaryOperator::Power, column)) return false;
  }
}

// exponent := primary | ( '-' | '+' ) { '-' | '+' } power
// A sign after ^ takes the rest of the power chain, as in GW-BASIC:
// 2^-1^2 is 2^-(1^2), .5, and 2^-2^3 is 2^-(2^3).
bool ExpressionParser::parseExponent() {
  const Token& t = scanner_.peek();
  if (!isSymbol(t, "-") && !isSymbol(t, "+")) return parsePrimary();
  if (++nesting_ > MaxNesting) return failHere(ParseProblem::TooComplex);
  const int column = t.column;
  const bool negative = acceptSigns();
  const bool ok = parsePower();
  --nesting_;
  return ok && (!negative || builder_.unary(UnaryOperator::Negate, column));
}

// primary := number | name | function-call | builtin '(' expression ')'
//          | EOF '(' [ '#' ] expression ')' | NOT relation | '(' expression ')'
bool ExpressionParser::parsePrimary() {
  const Token& t = scanner_.peek();
  const int column = t.column;
  switch (t.kind) {
    case TokenKind::Number: {
      if (t.overflow) return fail(ParseProblem::NumberOverflow, column);
      const Token number = scanner_.next();
      return builder_.number(number);
    }
    case TokenKind::Identifier: {
      const std::string name = scanner_.next().text;
      if (isSymbol(scanner_.peek(), "(")) return failHere();  // no arrays
      return builder_.name(name, column);
    }
    case TokenKind::Function: return parseFunctionCall(scanner_.next().text, column);
    case TokenKind::String: return fail(ParseProblem::StringInExpression, column);
    case TokenKind::Keyword:
      if (t.keyword == Keyword::Fn) {
        scanner_.next();
        std::string rest;
        if (!parseName(rest)) return false;
        return parseFunctionCall("FN" + rest, column);
      }
      if (t.keyword == Keyword::Not) {
        scanner_.next();
        return parseNot(column);
      }
      if (isKeywordFunction(t.keyword)) return parseBuiltinCall(scanner_.next().keyword, column);
      return failHere();
    case TokenKind::Symbol:
      if (t.text == "(") return parseParenthesized();
      return failHere();
    default: return failHere();
  }
}

// parenthesized := '(' expression ')'
bool ExpressionParser::parseParenthesized() {
  if (nesting_ >= MaxNesting) return failHere(ParseProblem::TooComplex);
  if (!accept("(")) return failHere();
  ++nesting_;
  const bool ok = parseLogical(0) && closeParenthesis();
  --nesting_;
  return ok;
}

// builtin-call := builtin '(' expression ')'  |  EOF '(' [ '#' ] expression ')'
bool ExpressionParser::parseBuiltinCall(Keyword keyword, int column) {
  const Builtin function = builtinOf(keyword);
  if (!isSymbol(scanner_.peek(), "("))
    return fail(ParseProblem::NeedsParentheses, scanner_.column(), std::string(keywordName(keyword)));
  if (keyword == Keyword::Eof) {
    scanner_.next();
    accept("#");
    if (!parseLogical(0) || !closeParenthesis()) return false;
  } else if (!parseParenthesized()) {
    return false;
  }
  return builder_.builtin(function, column);
}

// function-call := function-name [ '(' expression { ',' expression } ')' ]
bool ExpressionParser::parseFunctionCall(const std::string& name, int column) {
  int count = 0;
  if (isSymbol(scanner_.peek(), "(")) {
    if (nesting_ >= MaxNesting) return failHere(ParseProblem::TooComplex);
    scanner_.next();
    ++nesting_;
    do {
      if (!parseLogical(0)) return false;
      ++count;
    } while (accept(","));
    --nesting_;
    if (!closeParenthesis()) return false;
  }
  return builder_.call(name, count, column);
}

}  // namespace stabcrit::notation
