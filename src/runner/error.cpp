/*
 * Turns an error code into its message text, and a finished error into the text with its line
 * number. The two steps are separate: the formatter takes the message stored in the error as it
 * stands and never looks at the code, so any detail must already be in that message.
 */
#include "runner/error.h"

#include "runner/runner.h"

namespace stabcrit::runner {

std::string errorMessage(ErrorCode code, std::string_view detail) {
  // A string_view cannot be joined to a literal with +, hence the copy. Codes whose case does not
  // use it ignore the detail.
  const std::string d(detail);
  switch (code) {
    case ErrorCode::SyntaxError: return "Syntax error";
    case ErrorCode::DivisionByZero: return "Division by zero";
    case ErrorCode::Overflow: return "Overflow";
    case ErrorCode::IllegalFunctionCall: return "Illegal function call";
    case ErrorCode::UndefinedFunction: return "Undefined function " + d;
    case ErrorCode::UndefinedLineNumber: return "Undefined line number " + d;
    case ErrorCode::NextWithoutFor: return "NEXT without FOR";
    case ErrorCode::ForWithoutNext: return "FOR without NEXT";
    case ErrorCode::ReturnWithoutGosub: return "RETURN without GOSUB";
    case ErrorCode::OutOfMemory: return "Out of memory";
    case ErrorCode::ExpressionTooComplex: return "Expression too complex";
    case ErrorCode::TypeMismatch: return "Type mismatch";
    case ErrorCode::BadFileNumber: return "Bad file number";
    case ErrorCode::BadFileName: return "Bad file name \"" + d + "\"";
    case ErrorCode::BadFileMode: return "Bad file mode";
    case ErrorCode::FileNotFound: return "File not found";
    case ErrorCode::FileAlreadyOpen: return "File already open";
    case ErrorCode::InputPastEnd: return "Input past end";
    case ErrorCode::PathFileAccessError: return "Path/File access error";
    case ErrorCode::DiskFull: return "Disk full";
    case ErrorCode::DeviceIoError: return "Device I/O error";
    // The comma comes only with a detail: "X" gives "Direct statement in file, X", an empty one
    // the bare sentence.
    case ErrorCode::DirectStatementInFile: return "Direct statement in file" + (d.empty() ? d : ", " + d);
    case ErrorCode::StepLimitReached: return "Step limit reached";
    case ErrorCode::StatementAfterDefinition: return "Statement after DEF FN";
  }
  // Reached only by a value that matches no case.
  return "Internal error";
}

std::string formatError(const Error& error) {
  if (error.line == Error::NoLine) return error.message;
  return error.message + " in " + std::to_string(error.line);
}

}  // namespace stabcrit::runner
