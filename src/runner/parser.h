#pragma once
// Parser: tokens of one line at a time into the compiled form, in a single
// pass. The statements' grammar rules stand above each parse function in
// parser.cpp; expressions are read by the notation's parser
// (notation/expression_parser.h), which tells what it finds in postfix order,
// and go straight to postfix code.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "notation/expression_parser.h"
#include "notation/scanner.h"
#include "runner/error.h"
#include "runner/program.h"
#include "runner/runner.h"

namespace stabcrit::runner {

using notation::Keyword;
using notation::Scanner;
using notation::Token;
using notation::TokenKind;

class Parser : private notation::ExpressionBuilder {
 public:
  explicit Parser(Program& program) : program_(program) {}

  // Compiles the statements of one numbered line. text is the line after its
  // number; base is the number of bytes before text in the line, so columns
  // count from the line start. A statement that does not parse becomes a
  // FailedStatement (with the rest of its line), its failure in
  // Program::failures.
  void parseLine(int lineNumber, std::string_view text, int base);

  // Compiles text as one whole expression calling only the given functions.
  std::optional<Error> parseLoneExpression(std::string_view text, std::span<const FunctionSignature> functions);

 private:
  struct Failure {
    int column;
    ErrorCode code;
    std::string detail;
  };

  // How far the program was compiled when a statement began.
  struct Mark {
    std::size_t statements, expressions, definitions, strings;
    int nesting;
  };

  void parseStatements(bool insideIf);
  bool parseWholeStatement();
  Mark markHere() const;
  void recover(const Mark& mark);
  bool parseStatement();
  bool parseAssignment();
  bool parseDefine();
  bool parseFor();
  bool parseNext();
  bool parseIf();
  bool parseBranch(bool subroutine);
  bool parseOpen();
  bool parseClose();
  bool parsePrint();
  bool parseInput();
  bool parseColor();
  bool parseLineNumber(int& lineNumber);
  bool parseFileNumber(int& expression, bool hashRequired);

  bool parseExpression(int& expression);
  // What the notation's parser finds, as code (notation::ExpressionBuilder).
  bool number(const Token& literal) override;
  bool name(const std::string& name, int column) override;
  bool unary(notation::UnaryOperator op, int column) override;
  bool binary(notation::BinaryOperator op, int column) override;
  bool builtin(notation::Builtin function, int column) override;
  bool call(const std::string& name, int arguments, int column) override;

  bool atStatementEnd();
  bool definitionEndsLine();
  bool expect(std::string_view symbol);
  bool expect(Keyword keyword);
  bool fail(ErrorCode code, int column, std::string detail = {});
  bool failHere(ErrorCode code = ErrorCode::SyntaxError);
  bool takeVariableName(std::string& name);

  void emit(Op op, std::int32_t index = 0, std::uint8_t count = 0, long double value = 0, bool doublePrecision = false);
  int popOperand();
  int beginExpression();
  int variableSlot(const std::string& name);
  int functionSlot(const std::string& name);
  int stringIndex(std::string text);
  int addStatement(StatementBody body);
  Error toError(int line) const;

  Program& program_;
  Scanner* scanner_ = nullptr;
  int line_ = 0;
  int code_ = -1;                                // index of the expression being emitted into
  std::vector<int> operands_;                    // values waiting for their operator, as in postfix order
  std::unordered_map<std::string, int> values_;  // instruction -> its value, for reuse
  bool tooComplex_ = false;
  int nesting_ = 0;
  const std::vector<std::string>* parameters_ = nullptr;  // inside a DEF FN body
  std::span<const FunctionSignature> knownFunctions_;
  bool checkFunctions_ = false;
  std::optional<Failure> failure_;
  std::unordered_map<std::string, int> variables_;
  std::unordered_map<std::string, int> functions_;
};

}  // namespace stabcrit::runner
