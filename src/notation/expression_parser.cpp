/*
 * Turns one expression into builder calls by recursive descent, reading tokens from a shared
 * scanner with one token of lookahead. Control runs from the loosest binary operators down a table
 * of levels to signs, powers and primaries, and comes back up through parentheses, argument lists
 * and NOT. Each rule reports its operation after its operands have been reported, which gives the
 * postfix order. A false result ends every rule above it, whether the text or the builder caused
 * it. The nesting counter belongs to the caller and bounds the recursion.
 */
#include "notation/expression_parser.h"

#include <algorithm>
#include <iterator>

namespace stabcrit::notation {
// Every keyword without a case of its own comes out as Sgn, Sgn itself included, so the caller
// must have checked isKeywordFunction first; parsePrimary does.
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
  // The first failure is kept and later ones are dropped, so the report names the place where
  // parsing stopped. The constant false lets a rule fail and return in one statement.
  if (!failure_) failure_ = ParseFailure{column, problem, std::move(detail)};
  return false;
}

bool ExpressionParser::failHere(ParseProblem problem) { return fail(problem, scanner_.column()); }

bool ExpressionParser::closeParenthesis() { return scanner_.accept(")") || failHere(ParseProblem::ParenthesisOpen); }

bool ExpressionParser::parseName(std::string& name) {
  if (scanner_.peek().kind != TokenKind::Identifier) return failHere();
  name = scanner_.next().text;
  return true;
}

// ---------------------------------------------------------------------------
// The rules, lowest precedence first (see the grammar in the header)

namespace {

// Named because parseNot starts its operand at this level; it must stay equal to the level of the
// comparison rows in the table.
constexpr int RelationLevel = 5;

// A binary operator as the scanner gives it, a symbol or (with an empty
// symbol) a keyword, and the level of its precedence, 0 the lowest.
struct OperatorToken {
  int level;
  BinaryOperator operation;
  std::string_view symbol;
  // Compared only when symbol is empty; in the rows with a symbol the default is just a filler.
  Keyword keyword = Keyword::Let;

  bool matches(const Token& t) const {
    return symbol.empty() ? t.kind == TokenKind::Keyword && t.keyword == keyword : isSymbol(t, symbol);
  }
};

constexpr OperatorToken Operators[] = {
    {0, BinaryOperator::Imp, {}, Keyword::Imp},
    {1, BinaryOperator::Eqv, {}, Keyword::Eqv},
    {2, BinaryOperator::Xor, {}, Keyword::Xor},
    {3, BinaryOperator::Or, {}, Keyword::Or},
    {4, BinaryOperator::And, {}, Keyword::And},
    {RelationLevel, BinaryOperator::Equal, "="},
    {RelationLevel, BinaryOperator::NotEqual, "<>"},
    {RelationLevel, BinaryOperator::Less, "<"},
    {RelationLevel, BinaryOperator::Greater, ">"},
    {RelationLevel, BinaryOperator::LessEqual, "<="},
    {RelationLevel, BinaryOperator::GreaterEqual, ">="},
    {6, BinaryOperator::Add, "+"},
    {6, BinaryOperator::Subtract, "-"},
    {7, BinaryOperator::Modulo, {}, Keyword::Mod},
    {8, BinaryOperator::IntegerDivide, "\\"},
    {9, BinaryOperator::Multiply, "*"},
    {9, BinaryOperator::Divide, "/"},
};
// One more than the highest level in the table. A row added at level 10 without raising this would
// not be matched, because level 9 takes its operands straight from parseNegation.
constexpr int Levels = 10;

}  // namespace

// Success means only that an expression was read. In "1)" it returns true with the ")" still
// unread, so the caller must check what follows.
bool ExpressionParser::parse() { return parseLevel(0); }

// level := operand { operator-of-the-level operand }, each level left to
// right: imp, eqv, xor, or, and, relation, additive, modulo,
// integer-division, term. The operand is the next level, below the last a
// negation.
bool ExpressionParser::parseLevel(int level) {
  auto operand = [&] { return level + 1 < Levels ? parseLevel(level + 1) : parseNegation(); };
  if (!operand()) return false;
  for (;;) {
    const Token& t = scanner_.peek();
    const auto found = std::find_if(std::begin(Operators), std::end(Operators),
                                    [&](const OperatorToken& o) { return o.level == level && o.matches(t); });
    // An operator of another level stays unread for an outer call. In 1+2*3 level 9 reads the 1,
    // finds "+" and returns; level 6 takes the "+", and its right operand reads 2*3 whole, so the
    // builder gets 1 2 3 * +.
    if (found == std::end(Operators)) return true;
    const BinaryOperator operation = found->operation;
    const int column = scanner_.next().column;
    // Reporting before looking for the next operator groups to the left: 8-3-2 is told as 8 3 - 2
    // -, which is 3.
    if (!operand() || !builder_.binary(operation, column)) return false;
  }
}

// not := NOT relation
bool ExpressionParser::parseNot(int column) {
  // NOT can follow NOT without any parentheses, so it has to count as nesting too. Raising first
  // and testing with > gives the same limit as the >= tests before raising elsewhere: the 60th
  // level passes, the 61st is refused.
  if (++nesting_ > MaxNesting) return failHere(ParseProblem::TooComplex);
  const bool ok = parseLevel(RelationLevel);
  --nesting_;
  return ok && builder_.unary(UnaryOperator::Not, column);
}

// The signs before an operand; true when they make it negative.
bool ExpressionParser::acceptSigns() {
  // A loop, so a long run of signs costs no nesting. Signs cancel in pairs: for --2 the builder is
  // told of no negation at all.
  bool negative = false;
  for (;;) {
    if (scanner_.accept("-")) negative = !negative;
    else if (!scanner_.accept("+")) return negative;
  }
}

// negation := { '-' | '+' } power          (so -2^2 is -(2^2))
bool ExpressionParser::parseNegation() {
  // Taken before the signs are consumed, because a negation is reported at its first sign.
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
    if (!scanner_.accept("^")) return true;
    if (!parseExponent() || !builder_.binary(BinaryOperator::Power, column)) return false;
  }
}

// exponent := primary | ( '-' | '+' ) { '-' | '+' } power
// A sign after ^ takes the rest of the power chain, as in GW-BASIC:
// 2^-1^2 is 2^-(1^2), .5, and 2^-2^3 is 2^-(2^3).
bool ExpressionParser::parseExponent() {
  const Token& t = scanner_.peek();
  if (!isSymbol(t, "-") && !isSymbol(t, "+")) return parsePrimary();
  // A signed exponent reads a whole power, which may hold another signed exponent, so chains such
  // as 2^-2^-2 recurse and must be counted.
  if (++nesting_ > MaxNesting) return failHere(ParseProblem::TooComplex);
  const int column = t.column;
  const bool negative = acceptSigns();
  // The sign is applied after the rest of the chain: 2^-2^3 is told as 2 2 3 ^ negate ^, which is
  // 2 to the power -8.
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
      // Tested before the token is consumed, so the builder is not handed a literal that is out of
      // range.
      if (t.overflow) return fail(ParseProblem::NumberOverflow, column);
      const Token number = scanner_.next();
      return builder_.number(number);
    }
    case TokenKind::Identifier: {
      const std::string name = scanner_.next().text;
      // The name is already consumed here, so the failure points at the parenthesis and not at the
      // name.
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
        // FN read as a keyword of its own is joined to the identifier after it, so FN and A are
        // reported as FNA, at the column of FN.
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
  if (!scanner_.accept("(")) return failHere();
  ++nesting_;
  const bool ok = parseLevel(0) && closeParenthesis();
  --nesting_;
  return ok;
}

// builtin-call := builtin '(' expression ')'  |  EOF '(' [ '#' ] expression ')'
bool ExpressionParser::parseBuiltinCall(Keyword keyword, int column) {
  const Builtin function = builtinOf(keyword);
  // The column is that of the token standing where "(" was expected, while the detail carries the
  // function's name for the message.
  if (!isSymbol(scanner_.peek(), "("))
    return fail(ParseProblem::NeedsParentheses, scanner_.column(), std::string(keywordName(keyword)));
  // EOF takes its parenthesis itself because an optional "#" may stand between it and the
  // argument; the "#" is dropped without telling the builder.
  if (keyword == Keyword::Eof) {
    scanner_.next();
    scanner_.accept("#");
    if (!parseLevel(0) || !closeParenthesis()) return false;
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
    // The list needs at least one expression, so empty parentheses fail at the ")". A count of 0
    // therefore always means a call written without parentheses, and FNA(1,2) gives 2. The whole
    // list counts as one level of nesting, however many arguments it has.
    do {
      if (!parseLevel(0)) return false;
      ++count;
    } while (scanner_.accept(","));
    --nesting_;
    if (!closeParenthesis()) return false;
  }
  return builder_.call(name, count, column);
}

}  // namespace stabcrit::notation
