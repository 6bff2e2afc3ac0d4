#include "runner/parser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "runner/arithmetic.h"
#include "runner/value_tree.h"

namespace stabcrit::runner {
namespace {

constexpr int MaxLineNumber = 65529;

// Whether GW-BASIC computes the value of an operation in double precision:
// arithmetic on a double operand, ABS, INT and FIX of one, CDBL. Powers and the
// other functions are single precision, the integer and logical operators and
// relations integers, variables and FN results single.
bool isDoublePrecision(const Instruction& in, bool leftDouble, bool rightDouble) {
  switch (in.op) {
    case Op::Negate: return leftDouble;
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply:
    case Op::Divide: return leftDouble || rightDouble;
    case Op::Builtin:
      switch (static_cast<Builtin>(in.index)) {
        case Builtin::Abs:
        case Builtin::Int:
        case Builtin::Fix: return leftDouble;
        case Builtin::Cdbl: return true;
        default: return false;
      }
    default: return false;
  }
}

// The value of an operation on constants, as the program would compute it;
// false when it would warn or stop, so that it does so when it runs.
bool foldConstant(const Instruction& in, long double a, long double b, long double& r) {
  Outcome outcome = Outcome::IllegalFunctionCall;
  switch (in.op) {
    case Op::Negate: r = -a; return true;
    case Op::Add: outcome = add(a, b, in.doublePrecision, r); break;
    case Op::Subtract: outcome = subtract(a, b, in.doublePrecision, r); break;
    case Op::Multiply: outcome = multiply(a, b, in.doublePrecision, r); break;
    case Op::Divide: outcome = divide(a, b, in.doublePrecision, r); break;
    case Op::Power: outcome = power(a, b, in.doublePrecision, r); break;
    case Op::IntegerDivide:
    case Op::Modulo:
    case Op::And:
    case Op::Or:
    case Op::Xor:
    case Op::Eqv:
    case Op::Imp: outcome = integerOperation(in.op, a, b, r); break;
    case Op::Not: outcome = logicalNot(a, r); break;
    case Op::Equal: r = truth(a == b); return true;
    case Op::NotEqual: r = truth(a != b); return true;
    case Op::Less: r = truth(a < b); return true;
    case Op::Greater: r = truth(a > b); return true;
    case Op::LessEqual: r = truth(a <= b); return true;
    case Op::GreaterEqual: r = truth(a >= b); return true;
    case Op::Builtin: outcome = builtin(static_cast<Builtin>(in.index), a, r); break;
    default: return false;
  }
  return outcome == Outcome::Ok;
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers

bool Parser::fail(ErrorCode code, int column, std::string detail) {
  if (!failure_) failure_ = Failure{column, code, std::move(detail)};
  return false;
}

bool Parser::failHere(ErrorCode code) { return fail(code, scanner_->column()); }

Error Parser::toError(int line) const {
  const Failure failure = failure_.value_or(Failure{0, ErrorCode::SyntaxError, {}});
  return Error{line, failure.column, errorMessage(failure.code, failure.detail)};
}

bool Parser::expect(std::string_view symbol) { return scanner_->accept(symbol) || failHere(); }
bool Parser::expect(Keyword keyword) { return scanner_->accept(keyword) || failHere(); }

bool Parser::atStatementEnd() {
  const Token& t = scanner_->peek();
  return t.kind == TokenKind::End || t.kind == TokenKind::Remark || isSymbol(t, ":") || isKeyword(t, Keyword::Else);
}

int Parser::popOperand() {
  int value = operands_.back();
  operands_.pop_back();
  return value;
}

// Appends the instruction unless the expression already computes the same
// value, and leaves its value as the newest operand. An operation on constants
// becomes the constant it computes.
void Parser::emit(Op op, std::int32_t index, std::uint8_t count, long double value, bool doublePrecision) {
  Expression& e = program_.expressions[static_cast<std::size_t>(code_)];
  Instruction in{op, count, doublePrecision, index, 0, 0, value};
  std::vector<std::int32_t> arguments;
  switch (op) {
    case Op::Constant:
    case Op::Variable:
    case Op::DoubleVariable:
    case Op::Parameter: break;
    case Op::Negate:
    case Op::Not:
    case Op::Builtin:
    case Op::EndOfFile: in.left = popOperand(); break;
    case Op::CallFunction:
      arguments.resize(count);
      for (int k = count - 1; k >= 0; --k) arguments[static_cast<std::size_t>(k)] = popOperand();
      break;
    default:
      in.right = popOperand();
      in.left = popOperand();
      break;
  }
  if (op != Op::Constant && op != Op::Variable && op != Op::DoubleVariable && op != Op::Parameter &&
      op != Op::CallFunction && !tooComplex_) {
    const Instruction& left = e.code[static_cast<std::size_t>(in.left)];
    const Instruction& right = e.code[static_cast<std::size_t>(in.right)];
    in.doublePrecision = isDoublePrecision(in, left.doublePrecision, right.doublePrecision);
    const bool binary = op != Op::Negate && op != Op::Not && op != Op::Builtin && op != Op::EndOfFile;
    long double folded = 0;
    if (left.op == Op::Constant && (!binary || right.op == Op::Constant) &&
        foldConstant(in, left.value, right.value, folded)) {
      in = Instruction{Op::Constant, 0, in.doublePrecision, 0, 0, 0, folded};
    }
  }
  // The key of a value: the instruction's fields (the 10 bytes of an
  // extended constant, not its padding) and the call's arguments.
  std::string key(reinterpret_cast<const char*>(&in.op), 1);
  auto add = [&key](const auto& field) { key.append(reinterpret_cast<const char*>(&field), sizeof field); };
  add(in.count), add(in.doublePrecision), add(in.index), add(in.left), add(in.right);
  key.append(reinterpret_cast<const char*>(&in.value), 10);
  for (std::int32_t a : arguments) add(a);
  if (auto it = values_.find(key); it != values_.end()) {
    operands_.push_back(it->second);
    return;
  }
  if (static_cast<int>(e.code.size()) >= MaxValues) {
    tooComplex_ = true;
    operands_.push_back(0);
    return;
  }
  if (in.op == Op::CallFunction) {
    in.left = static_cast<std::int32_t>(e.arguments.size());
    e.arguments.insert(e.arguments.end(), arguments.begin(), arguments.end());
  }
  const int result = static_cast<int>(e.code.size());
  e.code.push_back(in);
  values_.emplace(std::move(key), result);
  operands_.push_back(result);
}

int Parser::beginExpression() {
  program_.expressions.emplace_back();
  code_ = static_cast<int>(program_.expressions.size()) - 1;
  operands_.clear();
  values_.clear();
  tooComplex_ = false;
  return code_;
}

int Parser::variableSlot(const std::string& name) {
  auto [it, added] = variables_.try_emplace(name, static_cast<int>(program_.variableNames.size()));
  if (added) {
    program_.variableNames.push_back(name);
    program_.variableTypes.push_back(numberTypeOf(name));
  }
  return it->second;
}

int Parser::functionSlot(const std::string& name) {
  auto [it, added] = functions_.try_emplace(name, static_cast<int>(program_.functionNames.size()));
  if (added) program_.functionNames.push_back(name);
  return it->second;
}

int Parser::stringIndex(std::string text) {
  program_.strings.push_back(std::move(text));
  return static_cast<int>(program_.strings.size()) - 1;
}

int Parser::addStatement(StatementBody body) {
  program_.statements.push_back(Statement{line_, std::move(body)});
  return static_cast<int>(program_.statements.size()) - 1;
}

bool Parser::takeVariableName(std::string& name) {
  const Token& t = scanner_->peek();
  if (t.kind != TokenKind::Identifier) return failHere();
  name = scanner_->next().text;
  return true;
}

// ---------------------------------------------------------------------------
// Entry points

void Parser::parseLine(int lineNumber, std::string_view text, int base) {
  Scanner scanner(text, base);
  scanner_ = &scanner;
  line_ = lineNumber;
  nesting_ = 0;
  failure_.reset();
  parseStatements(false);
  scanner_ = nullptr;
}

std::optional<Error> Parser::parseLoneExpression(std::string_view text, std::span<const FunctionSignature> functions) {
  Scanner scanner(text);
  scanner_ = &scanner;
  nesting_ = 0;
  failure_.reset();
  knownFunctions_ = functions;
  checkFunctions_ = true;
  int expression = 0;
  bool ok = parseExpression(expression);
  if (ok && scanner.peek().kind != TokenKind::End) ok = failHere();
  scanner_ = nullptr;
  checkFunctions_ = false;
  if (ok) return std::nullopt;
  return toError(Error::NoLine);
}

// ---------------------------------------------------------------------------
// Statements

// statements := [ statement ] { ':' [ statement ] } [ remark ]
// Inside an IF the list also ends before ELSE. A statement that does not
// parse becomes a FailedStatement, and the rest of the line goes with it.
void Parser::parseStatements(bool insideIf) {
  for (;;) {
    const Token& t = scanner_->peek();
    if (t.kind == TokenKind::End) return;
    if (t.kind == TokenKind::Remark) {
      scanner_->next();
      return;
    }
    if (insideIf && isKeyword(t, Keyword::Else)) return;
    if (scanner_->accept(":")) continue;
    const Mark mark = markHere();
    if (!parseWholeStatement()) {
      recover(mark);
      return;
    }
  }
}

// A statement up to its end; a DEF FN up to the line end.
bool Parser::parseWholeStatement() {
  const Token& t = scanner_->peek();
  if (isKeyword(t, Keyword::Else)) return failHere();  // an ELSE without its IF
  const bool definition = isKeyword(t, Keyword::Def);
  if (!parseStatement()) return false;
  if (!atStatementEnd()) return failHere();
  return !definition || definitionEndsLine();
}

Parser::Mark Parser::markHere() const {
  return Mark{program_.statements.size(), program_.expressions.size(), program_.definitions.size(),
              program_.strings.size(), nesting_};
}

// Puts a FailedStatement with the failure where the statement begun at mark
// stood; what it had compiled goes, and the rest of the line is not read.
void Parser::recover(const Mark& mark) {
  const Failure failure = failure_.value_or(Failure{scanner_->column(), ErrorCode::SyntaxError, {}});
  failure_.reset();
  program_.statements.resize(mark.statements);
  program_.expressions.resize(mark.expressions);
  program_.definitions.resize(mark.definitions);
  program_.strings.resize(mark.strings);
  nesting_ = mark.nesting;
  parameters_ = nullptr;
  program_.failures.push_back(ParseFailure{line_, failure.column, failure.code, failure.detail});
  addStatement(FailedStatement{static_cast<int>(program_.failures.size()) - 1});
  scanner_->skipToEnd();
}

// A DEF FN line holds the definition alone, perhaps with a remark: the user's
// function becomes the body of one (line 11 of the work program), and text
// after it must not run as statements of its own (an OPEN, an endless GOTO).
bool Parser::definitionEndsLine() {
  while (scanner_->accept(":")) {
  }
  const Token& t = scanner_->peek();
  if (t.kind == TokenKind::End || t.kind == TokenKind::Remark) return true;
  return fail(ErrorCode::StatementAfterDefinition, t.column);
}

// statement := [ LET ] assignment | DEF ... | FOR ... | NEXT ... | IF ... | GOTO line
//            | GOSUB line | RETURN | OPEN ... | CLOSE ... | PRINT ... | INPUT # ...
//            | END | SYSTEM | COLOR ... | CLS
bool Parser::parseStatement() {
  const Token& t = scanner_->peek();
  if (t.kind == TokenKind::Identifier) return parseAssignment();
  if (t.kind != TokenKind::Keyword) return failHere();
  const int column = t.column;
  Keyword keyword = scanner_->next().keyword;
  switch (keyword) {
    case Keyword::Let: return parseAssignment();
    case Keyword::Def: return parseDefine();
    case Keyword::For: return parseFor();
    case Keyword::Next: return parseNext();
    case Keyword::If: return parseIf();
    case Keyword::Goto: return parseBranch(false);
    case Keyword::Gosub: return parseBranch(true);
    case Keyword::Return: addStatement(ReturnFromSubroutine{}); return true;
    case Keyword::Open: return parseOpen();
    case Keyword::Close: return parseClose();
    case Keyword::Print: return parsePrint();
    case Keyword::Input: return parseInput();
    case Keyword::End:
    case Keyword::System: addStatement(EndProgram{}); return true;
    case Keyword::Color: return parseColor();
    case Keyword::Cls: addStatement(ClearScreen{}); return true;
    default: return fail(ErrorCode::SyntaxError, column);
  }
}

// assignment := variable '=' expression
bool Parser::parseAssignment() {
  std::string name;
  if (!takeVariableName(name)) return false;
  if (isSymbol(scanner_->peek(), "(")) return failHere();  // arrays are not part of the language
  if (!expect("=")) return false;
  int value = 0;
  if (!parseExpression(value)) return false;
  addStatement(Assign{variableSlot(name), value});
  return true;
}

// define := DEF ( function-name | FN name ) [ '(' name { ',' name } ')' ] '=' expression
bool Parser::parseDefine() {
  std::string name;
  const Token& t = scanner_->peek();
  if (t.kind == TokenKind::Function) {
    name = scanner_->next().text;
  } else if (scanner_->accept(Keyword::Fn)) {
    std::string rest;
    if (!takeVariableName(rest)) return false;
    name = "FN" + rest;
  } else {
    return failHere();
  }
  std::vector<std::string> parameters;
  if (scanner_->accept("(")) {
    do {
      std::string parameter;
      if (!takeVariableName(parameter)) return false;
      if (std::find(parameters.begin(), parameters.end(), parameter) != parameters.end())
        return fail(ErrorCode::SyntaxError, scanner_->column());
      parameters.push_back(parameter);
      if (parameters.size() > MaxParameters) return failHere();
    } while (scanner_->accept(","));
    if (!expect(")")) return false;
  }
  if (!expect("=")) return false;
  parameters_ = &parameters;
  int body = 0;
  bool ok = parseExpression(body);
  parameters_ = nullptr;
  if (!ok) return false;
  FunctionDefinition definition{functionSlot(name), static_cast<int>(parameters.size()), body, line_};
  definition.result = numberTypeOf(name);
  definition.plain = definition.result == NumberType::Single;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    definition.parameterTypes[i] = numberTypeOf(parameters[i]);
    definition.plain = definition.plain && definition.parameterTypes[i] == NumberType::Single;
  }
  program_.definitions.push_back(definition);
  addStatement(DefineFunction{static_cast<int>(program_.definitions.size()) - 1});
  return true;
}

// for := FOR variable '=' expression TO expression [ STEP expression ]
// The variable is single precision or an integer: GW-BASIC does not count in
// double precision.
bool Parser::parseFor() {
  std::string name;
  const int column = scanner_->column();
  if (!takeVariableName(name)) return false;
  if (numberTypeOf(name) == NumberType::Double) return fail(ErrorCode::TypeMismatch, column);
  int start = 0, limit = 0, step = -1;
  if (!expect("=") || !parseExpression(start) || !expect(Keyword::To) || !parseExpression(limit)) return false;
  if (scanner_->accept(Keyword::Step) && !parseExpression(step)) return false;
  addStatement(ForLoop{variableSlot(name), start, limit, step});
  return true;
}

// next := NEXT [ variable { ',' variable } ]
// "NEXT I, J" is compiled as "NEXT I : NEXT J".
bool Parser::parseNext() {
  if (atStatementEnd()) {
    addStatement(NextLoop{-1});
    return true;
  }
  do {
    std::string name;
    if (!takeVariableName(name)) return false;
    addStatement(NextLoop{variableSlot(name)});
  } while (scanner_->accept(","));
  return true;
}

// if := IF expression ( THEN ( line [ statements ] | statements ) | GOTO line [ statements ] )
//       [ ELSE ( line [ statements ] | statements ) ]
// The THEN part falls through to a jump over the ELSE part; a false condition
// jumps to the ELSE part or to the next line.
bool Parser::parseIf() {
  if (++nesting_ > notation::MaxNesting) return failHere(ErrorCode::ExpressionTooComplex);
  int condition = 0;
  if (!parseExpression(condition)) return false;
  int test = addStatement(IfThen{condition, -1});
  // A part that is a line number still owns the statements after it, up to
  // ELSE or the line end: a false condition skips them too.
  auto parsePart = [&](bool branch) {
    if (branch || scanner_->peek().kind == TokenKind::Number) {
      if (!parseBranch(false)) return false;
      if (!atStatementEnd()) return failHere();
    }
    parseStatements(true);
    return true;
  };
  if (scanner_->accept(Keyword::Goto)) {
    if (!parsePart(true)) return false;
  } else {
    if (!expect(Keyword::Then) || !parsePart(false)) return false;
  }
  auto& stmts = program_.statements;
  if (scanner_->accept(Keyword::Else)) {
    int jump = addStatement(Jump{-1});
    std::get<IfThen>(stmts[test].body).elseTarget = jump + 1;
    if (!parsePart(false)) return false;
    std::get<Jump>(stmts[jump].body).target = static_cast<int>(stmts.size());
  } else {
    std::get<IfThen>(stmts[test].body).elseTarget = static_cast<int>(stmts.size());
  }
  --nesting_;
  return true;
}

// line := digits (0 to 65529)
bool Parser::parseLineNumber(int& lineNumber) {
  const Token& t = scanner_->peek();
  if (t.kind != TokenKind::Number || t.value != std::floor(t.value) || t.value > MaxLineNumber) return failHere();
  lineNumber = static_cast<int>(scanner_->next().value);
  return true;
}

// branch := line      (after GOTO, GOSUB, THEN, ELSE)
bool Parser::parseBranch(bool subroutine) {
  int lineNumber = 0;
  if (!parseLineNumber(lineNumber)) return false;
  addStatement(GotoLine{lineNumber, subroutine});
  return true;
}

// file-number := [ '#' ] expression
bool Parser::parseFileNumber(int& expression, bool hashRequired) {
  if (!scanner_->accept("#") && hashRequired) return failHere();
  return parseExpression(expression);
}

// open := OPEN string FOR ( OUTPUT | INPUT | APPEND ) AS file-number
bool Parser::parseOpen() {
  const Token& t = scanner_->peek();
  if (t.kind != TokenKind::String) return failHere();
  int name = stringIndex(scanner_->next().text);
  if (!expect(Keyword::For)) return false;
  FileMode mode;
  if (scanner_->accept(Keyword::Output)) mode = FileMode::Output;
  else if (scanner_->accept(Keyword::Input)) mode = FileMode::Input;
  else if (scanner_->accept(Keyword::Append)) mode = FileMode::Append;
  else return failHere();
  int number = 0;
  if (!expect(Keyword::As) || !parseFileNumber(number, false)) return false;
  addStatement(OpenFile{name, mode, number});
  return true;
}

// close := CLOSE [ file-number { ',' file-number } ]
bool Parser::parseClose() {
  CloseFiles close;
  if (!atStatementEnd()) {
    do {
      int number = 0;
      if (!parseFileNumber(number, false)) return false;
      close.numbers.push_back(number);
    } while (scanner_->accept(","));
  }
  addStatement(std::move(close));
  return true;
}

// print := PRINT [ '#' expression ',' ] { string | expression | ',' | ';' }
bool Parser::parsePrint() {
  PrintLine print;
  if (scanner_->accept("#")) {
    if (!parseExpression(print.file) || !expect(",")) return false;
  }
  while (!atStatementEnd()) {
    const Token& t = scanner_->peek();
    if (scanner_->accept(",")) {
      print.items.push_back({PrintItem::Kind::Comma});
    } else if (scanner_->accept(";")) {
      print.items.push_back({PrintItem::Kind::Semicolon});
    } else if (t.kind == TokenKind::String) {
      print.items.push_back({PrintItem::Kind::Text, stringIndex(scanner_->next().text)});
    } else {
      int value = 0;
      if (!parseExpression(value)) return false;
      print.items.push_back({PrintItem::Kind::Value, value});
    }
  }
  addStatement(std::move(print));
  return true;
}

// input := INPUT '#' expression ',' variable { ',' variable }
bool Parser::parseInput() {
  InputFile input;
  if (!parseFileNumber(input.file, true) || !expect(",")) return false;
  do {
    std::string name;
    if (!takeVariableName(name)) return false;
    input.variables.push_back(variableSlot(name));
  } while (scanner_->accept(","));
  addStatement(std::move(input));
  return true;
}

// color := COLOR [ expression ] [ ',' [ expression ] [ ',' [ expression ] ] ]
bool Parser::parseColor() {
  SetColor color;
  int* fields[] = {&color.foreground, &color.background, &color.border};
  for (int i = 0; i < 3; ++i) {
    if (!atStatementEnd() && !isSymbol(scanner_->peek(), ",") && !parseExpression(*fields[i])) return false;
    if (i < 2 && !scanner_->accept(",")) break;
  }
  addStatement(color);
  return true;
}

// ---------------------------------------------------------------------------
// Expressions: the notation's parser reads them, the calls below emit them

namespace {

ErrorCode errorCodeOf(notation::ParseProblem problem) {
  switch (problem) {
    case notation::ParseProblem::TooComplex: return ErrorCode::ExpressionTooComplex;
    case notation::ParseProblem::NumberOverflow: return ErrorCode::Overflow;
    case notation::ParseProblem::StringInExpression: return ErrorCode::TypeMismatch;
    default: return ErrorCode::SyntaxError;
  }
}

Op operationOf(notation::BinaryOperator op) {
  using notation::BinaryOperator;
  switch (op) {
    case BinaryOperator::Imp: return Op::Imp;
    case BinaryOperator::Eqv: return Op::Eqv;
    case BinaryOperator::Xor: return Op::Xor;
    case BinaryOperator::Or: return Op::Or;
    case BinaryOperator::And: return Op::And;
    case BinaryOperator::Equal: return Op::Equal;
    case BinaryOperator::NotEqual: return Op::NotEqual;
    case BinaryOperator::Less: return Op::Less;
    case BinaryOperator::Greater: return Op::Greater;
    case BinaryOperator::LessEqual: return Op::LessEqual;
    case BinaryOperator::GreaterEqual: return Op::GreaterEqual;
    case BinaryOperator::Add: return Op::Add;
    case BinaryOperator::Subtract: return Op::Subtract;
    case BinaryOperator::Modulo: return Op::Modulo;
    case BinaryOperator::IntegerDivide: return Op::IntegerDivide;
    case BinaryOperator::Multiply: return Op::Multiply;
    case BinaryOperator::Divide: return Op::Divide;
    case BinaryOperator::Power: return Op::Power;
  }
  return Op::Add;
}

}  // namespace

bool Parser::parseExpression(int& expression) {
  const int column = scanner_->column();
  expression = beginExpression();
  notation::ExpressionParser parser(*scanner_, *this, nesting_);
  if (!parser.parse()) {
    if (const auto& failure = parser.failure()) fail(errorCodeOf(failure->problem), failure->column);
    return false;
  }
  if (tooComplex_) return fail(ErrorCode::ExpressionTooComplex, column);
  Expression& e = program_.expressions[static_cast<std::size_t>(expression)];
  e.result = popOperand();
  compileTree(e);
  return true;
}

bool Parser::number(const Token& literal) {
  emit(Op::Constant, 0, 0, literal.value, literal.doublePrecision);
  return true;
}

bool Parser::name(const std::string& name, int) {
  const bool wide = numberTypeOf(name) == NumberType::Double;
  if (parameters_) {
    auto it = std::find(parameters_->begin(), parameters_->end(), name);
    if (it != parameters_->end()) {
      emit(Op::Parameter, static_cast<std::int32_t>(it - parameters_->begin()), 0, 0, wide);
      return true;
    }
  }
  if (wide) emit(Op::DoubleVariable, variableSlot(name), 0, 0, true);
  else emit(Op::Variable, variableSlot(name));
  return true;
}

bool Parser::unary(notation::UnaryOperator op, int) {
  emit(op == notation::UnaryOperator::Not ? Op::Not : Op::Negate);
  return true;
}

bool Parser::binary(notation::BinaryOperator op, int) {
  emit(operationOf(op));
  return true;
}

bool Parser::builtin(notation::Builtin function, int) {
  if (function == notation::Builtin::Eof) emit(Op::EndOfFile);
  else emit(Op::Builtin, static_cast<std::int32_t>(function));
  return true;
}

// A call of at most MaxParameters arguments; in a lone expression, of one of
// the functions it may call, with their number of arguments.
bool Parser::call(const std::string& name, int count, int column) {
  if (count > MaxParameters) return fail(ErrorCode::SyntaxError, column);
  if (checkFunctions_) {
    auto it = std::find_if(knownFunctions_.begin(), knownFunctions_.end(),
                           [&](const FunctionSignature& f) { return f.name == name; });
    if (it == knownFunctions_.end()) return fail(ErrorCode::UndefinedFunction, column, name);
    if (it->parameters != count) return fail(ErrorCode::SyntaxError, column);
  }
  emit(Op::CallFunction, functionSlot(name), static_cast<std::uint8_t>(count), 0,
       numberTypeOf(name) == NumberType::Double);
  return true;
}

}  // namespace stabcrit::runner
