#pragma once
// The work-program runner: a small GW-BASIC subset, compiled once and then run.
//
// The language: numbered lines, statements separated by ':', assignment (LET
// optional), single-line DEF FNname(args)=expr (alone on its line but for a
// remark: a user's function must not bring statements along), FOR/NEXT/STEP,
// IF..THEN..ELSE, GOTO, GOSUB/RETURN, OPEN "name" FOR OUTPUT|INPUT|APPEND AS #n, PRINT and
// PRINT #n with ';' and ',', INPUT #n, CLOSE, END, SYSTEM, REM and ', COLOR, CLS;
// the functions SIN COS TAN ATN EXP LOG SQR ABS INT FIX SGN CINT CSNG CDBL EOF;
// the operators ^ * / \ MOD + -, relations giving -1 or 0, NOT AND OR XOR EQV
// IMP, with GW-BASIC's precedence (NOT also after an operator, a sign after ^
// taking the rest of the power chain: 2^-1^2 is .5); numbers in decimal and as
// &H, &O and & (octal) 16-bit integers. Character 26 ends the text.
// Variables, FOR variables, DEF FN parameters and results are single
// precision, or by the suffix of their names integers (A%: 16 bits, rounded as
// CINT, an "Overflow" error beyond) or double precision (A#, not for FOR), as
// in GW-BASIC; numeric literals are double; expressions are evaluated in
// extended precision (long double, the transcendental functions from the
// double library, values limited to the double range), as the system does its
// own arithmetic: an argument such as 1.53*X then rounds to the same single as
// in the system's built-in evaluation. A value rounded to single or double
// precision has GW-BASIC's range: from 2^-128 (below it is 0) to its largest
// number. PRINT shows a value GW-BASIC computes in double precision (A#, 1/3#)
// as a double, with D before an exponent. An output file gets character 26 at
// its end when it is closed, as GW-BASIC writes it.
//
// Division by zero (/, \, MOD, 0 to a negative power) and an overflow (of the
// double range in an expression, of the single range where a value is stored,
// passed to or returned from an FN, or printed) are warnings, as in GW-BASIC:
// "Division by zero" or "Overflow" is printed on the screen and the program
// goes on with machine infinity of the right sign, GW-BASIC's largest number
// (1.701412E+38, or 1.701411834604692D+38 for a value GW-BASIC keeps in double
// precision). Integer overflow (CINT(40000), -32768\-1, AND of 40000) and an
// illegal function call stop the program with an error.
//
// Usage:
//   auto program = runner::parseProgram(text);
//   if (!program) report(runner::formatError(program.error()));
//   runner::Environment environment;  // current directory, no screen, no limit
//   if (auto error = runner::run(*program, environment)) report(runner::formatError(*error));
//
// The library knows nothing of screens and owns no global state: every run
// has its own variables, files and stacks.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/program.h"

namespace stabcrit::runner {

// What went wrong and where. Run-time errors carry a line; parse errors also a
// column; errors of a lone expression only a column.
struct Error {
  static constexpr int NoLine = -1;
  int line = NoLine;    // BASIC line number
  int column = 0;       // 1-based byte position in the text line (0: none)
  std::string message;  // "Syntax error", "Undefined function FNQ", ...
};

// The one place where an error becomes text: "Division by zero in 21", or the
// message alone when there is no line.
std::string formatError(const Error& error);

// A value or the error that stopped it.
template <class T>
class Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}
  Expected(Error error) : error_(std::move(error)) {}
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const Error& error() const { return error_; }

 private:
  std::optional<T> value_;
  Error error_;
};

// Parses a whole program text (CP866 or ASCII bytes, CR LF or LF line ends).
// Lines are ordered by number; a later line with the same number replaces the
// earlier one. Jumps to missing lines are reported when they are executed; so
// is a statement that does not parse, as in GW-BASIC, which runs the lines
// before it: it stays in the program and stops the run with its error ("Syntax
// error in 30", with its column) when it is reached. Only a text line without
// a line number, or with one beyond 65529, refuses the whole text.
Expected<Program> parseProgram(std::string_view text);

// The error of the first statement that did not parse, none when all did.
std::optional<Error> firstParseFailure(const Program& program);
// The error a FailedStatement stops the run with.
Error failureError(const ParseFailure& failure);

// Where PRINT without a file number, COLOR and CLS go. Text is CP866 bytes;
// "\n" ends a line.
class Console {
 public:
  virtual ~Console() = default;
  virtual void print(std::string_view text) = 0;
  // Arguments left out of the COLOR statement are nullopt. Values are checked:
  // foreground 0-31 (16-31 blink), background and border 0-15.
  virtual void color(std::optional<int> foreground, std::optional<int> background, std::optional<int> border) = 0;
  virtual void clear() = 0;
  // Called every few thousand statements while the program runs, so that a
  // console that holds output back can show what it holds.
  virtual void heartbeat() {}
};

struct Environment {
  // OPEN finds and creates its files here, and only here: names with a path,
  // a drive, "..", a leading dot or a device name are refused.
  std::filesystem::path directory = ".";
  Console* console = nullptr;   // null: screen output is dropped
  std::uint64_t stepLimit = 0;  // the most statements to execute; 0: no limit
  // The special functions of bucl2.bas run as machine code (see
  // native_functions.h); false interprets them, with the same results.
  bool nativeForms = true;
};

// Runs the program from its first line to END, SYSTEM or its last line. Files
// left open are closed (with what was written) also when an error stops it.
// Returns the error that stopped the program, if any.
std::optional<Error> run(const Program& program, Environment& environment);

// A function the expression check may call: "FNA" with 1 parameter.
struct FunctionSignature {
  std::string name;  // upper case, with FN
  int parameters = 1;
};

// The nine functions that bucl2.bas defines for a user's function:
// FNA FNB FNC FND FNU1 FNU2 FNU3 FNY FNZ, one parameter each.
std::span<const FunctionSignature> workProgramFunctions();

// Checks that text is one whole expression in the runner's syntax, as it will
// stand after "DEF FNU(X)=": calls only to the given functions with the right
// number of arguments. The error's column is 1-based within text; it has no line.
std::optional<Error> checkExpression(std::string_view text, std::span<const FunctionSignature> functions);

enum class Precision {
  Single,  // as the program runs: arguments and results of FN rounded to single
  Double,  // nothing rounded to single: parameters and results of nested calls
           // keep their extended value; the result is given as a double
};

// Evaluates the DEF FN functions of a parsed program without running it, as if
// every DEF statement had been executed (the last one of a name wins).
// Variables the bodies use read 0. Warnings are not shown: a division by zero
// gives machine infinity, as in a run. An error names the line of the DEF of
// the function asked for, which stands where a run has the calling statement.
// The program must outlive the evaluator.
class FunctionEvaluator {
 public:
  explicit FunctionEvaluator(const Program& program);
  ~FunctionEvaluator();
  FunctionEvaluator(const FunctionEvaluator&) = delete;
  FunctionEvaluator& operator=(const FunctionEvaluator&) = delete;

  // name: "FNU" or "fnu", a function of one parameter.
  bool has(std::string_view name) const;
  Expected<double> evaluate(std::string_view name, double x, Precision precision = Precision::Single);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace stabcrit::runner
