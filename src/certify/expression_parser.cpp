// The tree of a function text, read by the notation's parser (the work
// program's scanner and grammar, notation/expression_parser.h) and built here
// from what it finds: the arithmetic part, every number exactly as its
// literal says.
#include "notation/expression_parser.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "certify/expression_tree.h"
#include "notation/scanner.h"

namespace stabcrit::certify {
namespace {

using notation::BinaryOperator;
using notation::Builtin;

struct NamedFunction {
  std::string_view name;
  Function function;
};

// The nine functions of the work program.
constexpr NamedFunction WorkProgramFunctions[] = {
    {"FNA", Function::F1},  {"FNB", Function::F2},  {"FNC", Function::F3},
    {"FND", Function::F4},  {"FNU1", Function::U1}, {"FNU2", Function::U2},
    {"FNU3", Function::U3}, {"FNY", Function::H1},  {"FNZ", Function::H2},
};

// The text goes into the refusal message of binary(), so only operators without a certified
// evaluation need an entry.
std::string_view symbolOf(BinaryOperator op) {
  switch (op) {
    case BinaryOperator::Imp: return "IMP";
    case BinaryOperator::Eqv: return "EQV";
    case BinaryOperator::Xor: return "XOR";
    case BinaryOperator::Or: return "OR";
    case BinaryOperator::And: return "AND";
    case BinaryOperator::Equal: return "=";
    case BinaryOperator::NotEqual: return "<>";
    case BinaryOperator::Less: return "<";
    case BinaryOperator::Greater: return ">";
    case BinaryOperator::LessEqual: return "<=";
    case BinaryOperator::GreaterEqual: return ">=";
    case BinaryOperator::Modulo: return "MOD";
    case BinaryOperator::IntegerDivide: return "\\";
    // Add, Subtract, Multiply, Divide and Power land here; binary() asks for a symbol only after
    // arithmeticKind has refused the operator, so their empty text is never shown.
    default: return {};
  }
}

// The kinds of the operators with a certified evaluation.
std::optional<ExpressionNode::Kind> arithmeticKind(BinaryOperator op) {
  switch (op) {
    case BinaryOperator::Add: return ExpressionNode::Kind::Add;
    case BinaryOperator::Subtract: return ExpressionNode::Kind::Subtract;
    case BinaryOperator::Multiply: return ExpressionNode::Kind::Multiply;
    case BinaryOperator::Divide: return ExpressionNode::Kind::Divide;
    case BinaryOperator::Power: return ExpressionNode::Kind::Power;
    default: return std::nullopt;
  }
}

// nullopt makes builtin() refuse the call at its column.
std::optional<Function> functionOf(Builtin builtin) {
  switch (builtin) {
    case Builtin::Sin: return Function::Sin;
    case Builtin::Cos: return Function::Cos;
    case Builtin::Tan: return Function::Tan;
    case Builtin::Atn: return Function::Atn;
    case Builtin::Exp: return Function::Exp;
    case Builtin::Log: return Function::Log;
    case Builtin::Sqr: return Function::Sqr;
    case Builtin::Abs: return Function::Abs;
    default: return std::nullopt;  // INT FIX SGN CINT CSNG CDBL EOF
  }
}

std::string_view nameOf(Builtin builtin) {
  // The enumerator's value is the index, so the names must stand in the order of Builtin, and a
  // new enumerator needs its name at the same place.
  static constexpr std::string_view Names[] = {"SIN", "COS", "TAN", "ATN",  "EXP",  "LOG",  "SQR", "ABS",
                                               "INT", "FIX", "SGN", "CINT", "CSNG", "CDBL", "EOF"};
  return Names[static_cast<std::size_t>(builtin)];
}

std::string notContinuous(std::string_view what) {
  return std::string(what) + " has no certified evaluation: it is not a continuous function of x";
}

// Builds the tree from the operations in postfix order, on a stack of the
// operands waiting for their operation; refuses what has no certified value
// with its column.
class TreeBuilder : public notation::ExpressionBuilder {
 public:
  using Node = std::unique_ptr<ExpressionNode>;

  // A node's digits carry no sign, so a negative literal is pushed as its absolute value and then
  // wrapped in a Negate at the same column: digits 25, exponent -1 and the negative flag become
  // Negate(2.5).
  bool number(const notation::Token& literal) override {
    notation::ExactDigits exact = notation::exactDigits(literal);
    auto node = leaf(ExpressionNode::Kind::Number, literal.column);
    node->digits = std::move(exact.digits);
    node->exponent = exact.exponent;
    operands_.push_back(std::move(node));
    if (exact.negative) return unary(notation::UnaryOperator::Negate, literal.column);
    return true;
  }

  bool name(const std::string& name, int column) override {
    if (name != "X") {
      return refuse(column, "the variable " + name +
                                " is not x (the work program reads it as 0): --certify takes functions of x only");
    }
    operands_.push_back(leaf(ExpressionNode::Kind::X, column));
    return true;
  }

  bool unary(notation::UnaryOperator op, int column) override {
    if (op == notation::UnaryOperator::Not) return refuse(column, notContinuous("NOT"));
    operands_.push_back(make(ExpressionNode::Kind::Negate, column, 1));
    return true;
  }

  bool binary(BinaryOperator op, int column) override {
    const auto kind = arithmeticKind(op);
    if (!kind) return refuse(column, notContinuous(symbolOf(op)));
    operands_.push_back(make(*kind, column, 2));
    return true;
  }

  bool builtin(Builtin builtin, int column) override {
    const auto function = functionOf(builtin);
    if (!function) return refuse(column, notContinuous(nameOf(builtin)));
    return callOf(*function, column);
  }

  bool call(const std::string& name, int arguments, int column) override {
    // The name is looked up before the arguments are counted, so FNA with two arguments is told
    // that it takes one, while an unknown name is reported as unknown however many it has.
    for (const NamedFunction& f : WorkProgramFunctions) {
      if (name != f.name) continue;
      if (arguments != 1) return refuse(column, name + " takes one argument, in parentheses");
      return callOf(f.function, column);
    }
    return refuse(column, "there is no function " + name);
  }

  // Moves the root out, so it can be taken once, and only after a parse that succeeded: back() of
  // an empty stack is undefined.
  Node result() { return std::move(operands_.back()); }
  const std::optional<ParseProblem>& problem() const { return problem_; }

 private:
  static Node leaf(ExpressionNode::Kind kind, int column) {
    auto node = std::make_unique<ExpressionNode>();
    node->kind = kind;
    node->column = column;
    return node;
  }

  // An operation on the last `count` operands.
  Node make(ExpressionNode::Kind kind, int column, std::size_t count) {
    // The operands keep the order in which they were pushed, so operands[0] is the left one: for 2
    // - X the stack ends in 2, X and the Subtract node gets them in that order. The stack must
    // hold at least count nodes, because size() - count is unsigned and would wrap.
    auto node = leaf(kind, column);
    for (std::size_t i = operands_.size() - count; i < operands_.size(); ++i)
      node->operands.push_back(std::move(operands_[i]));
    operands_.resize(operands_.size() - count);
    return node;
  }

  bool callOf(Function function, int column) {
    auto node = make(ExpressionNode::Kind::Call, column, 1);
    node->function = function;
    operands_.push_back(std::move(node));
    return true;
  }

  // Returns false so that a callback can refuse in its return statement. A later refusal would
  // replace the message of an earlier one.
  bool refuse(int column, std::string message) {
    problem_ = ParseProblem{column, std::move(message)};
    return false;
  }

  // The rightmost operand is last; the nodes are owned here until make() or result() moves them
  // out.
  std::vector<Node> operands_;
  std::optional<ParseProblem> problem_;
};

// What stands where the parser stopped, in words.
std::string describe(const notation::ParseFailure& failure, const notation::Token& at) {
  using notation::ParseProblem;
  const bool atEnd = at.kind == notation::TokenKind::End;
  // The cases are those of notation::ParseProblem, which the using declaration puts in front of
  // this namespace's struct of the same name. ParenthesisOpen before the end of the text, and
  // Unexpected, go on to the general messages below.
  switch (failure.problem) {
    case ParseProblem::ParenthesisOpen:
      if (atEnd) return "a parenthesis is left open";
      break;
    case ParseProblem::NeedsParentheses: return failure.detail + " needs its argument in parentheses";
    case ParseProblem::TooComplex: return "the expression is nested too deeply";
    case ParseProblem::NumberOverflow: return "the number is beyond the range of double precision";
    case ParseProblem::StringInExpression: return "a string has no value here";
    case ParseProblem::Unexpected: break;
  }
  if (atEnd) return "the expression ends too early";
  // A number is shown by its kind and a keyword by its name; other tokens appear as their own
  // text.
  std::string what = at.text;
  if (at.kind == notation::TokenKind::Number) what = "number";
  else if (at.kind == notation::TokenKind::Keyword) what = notation::keywordName(at.keyword);
  return "syntax error at '" + what + "'";
}

}  // namespace

ParseResult parseExpression(std::string_view text) {
  ParseResult result;
  notation::Scanner scanner(text);
  TreeBuilder builder;
  int nesting = 0;
  notation::ExpressionParser parser(scanner, builder, nesting);
  const bool parsed = parser.parse();
  // The builder's problem goes first, because it says why an operation was refused; the parser's
  // failure is dereferenced only when the builder recorded nothing.
  if (builder.problem()) {
    result.problem = builder.problem();
  } else if (!parsed) {
    const notation::ParseFailure& failure = *parser.failure();
    result.problem = ParseProblem{failure.column, describe(failure, scanner.peek())};
  } else if (scanner.peek().kind != notation::TokenKind::End) {
    // A parse can end before the text does; the token left over makes the whole text an error at
    // its column, instead of yielding a tree of the first part. The parser reads from this same
    // scanner, so peek() shows where it stopped.
    result.problem = ParseProblem{scanner.peek().column, describe({}, scanner.peek())};
  } else {
    result.tree = builder.result();
  }
  return result;
}

}  // namespace stabcrit::certify
