#pragma once
// Errors of the runner as values: a code for what went wrong, turned into the
// GW-BASIC-like text in one place.
#include <string>
#include <string_view>

namespace stabcrit::runner {

enum class ErrorCode {
  SyntaxError,
  DivisionByZero,
  Overflow,
  IllegalFunctionCall,
  UndefinedFunction,    // detail: the FN name, "FNQ"
  UndefinedLineNumber,  // detail: the missing line number
  NextWithoutFor,
  ForWithoutNext,
  ReturnWithoutGosub,
  OutOfMemory,  // FN calls or GOSUBs nested too deeply
  ExpressionTooComplex,
  TypeMismatch,
  BadFileNumber,
  BadFileName,  // detail: the name as written
  BadFileMode,
  FileNotFound,
  FileAlreadyOpen,
  InputPastEnd,
  PathFileAccessError,
  DiskFull,
  DeviceIoError,
  DirectStatementInFile,  // detail: where in the text
  StepLimitReached,
  StatementAfterDefinition,  // a DEF FN line holds only the definition
};

// "Syntax error", "Undefined function FNQ", "Bad file name \"../x\"", ...
std::string errorMessage(ErrorCode code, std::string_view detail = {});

}  // namespace stabcrit::runner

namespace stabcrit::runner {

// An error on its way out of the executor, before it has a line. Errors inside
// a DEF FN body get the line of that DEF as they leave it.
struct Fault {
  ErrorCode code;
  std::string detail;
  int line = -1;   // -1: not yet known
  int column = 0;  // a statement that did not parse: where in its line
};

}  // namespace stabcrit::runner
