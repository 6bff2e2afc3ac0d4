#pragma once
// The accumulator machine that evaluates compiled expressions, and the state
// it works on. Values are Number; variables, FN parameters and results single.
#include <optional>
#include <vector>

#include "runner/arithmetic.h"
#include "runner/error.h"
#include "runner/program.h"
#include "runner/runner.h"

namespace stabcrit::runner {

class FileTable;

// FN calls nested deeper than this (a function calling itself) stop the
// program with "Out of memory", as GW-BASIC's stack would.
inline constexpr int MaxCallDepth = 100;

// Where the warnings that let the program go on are shown ("Division by
// zero", "Overflow"). The executor prints them on the screen.
class WarningSink {
 public:
  virtual void warn(ErrorCode code) = 0;

 protected:
  ~WarningSink() = default;
};

struct Session {
  Session(const Program& program, Precision precision);

  const Program& program;
  Precision precision;
  std::vector<float> variables;
  std::vector<int> definitionOf;    // per FN slot: the definition in force, -1 before its DEF ran
  FileTable* files = nullptr;       // for EOF(); null when nothing can be open
  WarningSink* warnings = nullptr;  // null: warnings are not shown
  bool nativeForms = true;          // run the native forms of the special functions
  int callDepth = 0;
  std::optional<Fault> fault;  // set when evaluate or callFunction return false
};

// What an arithmetic outcome means for the run: a warning is shown and the
// run goes on (true), an error is recorded in session.fault (false).
bool settle(Session& session, Outcome outcome);

// Rounds to single precision; a value beyond its range gives an "Overflow"
// warning and machine infinity.
float toSingleWarning(Session& session, Number value);

// Evaluates expression; parameters are the values of the DEF FN being
// evaluated (null outside one). On an error session.fault is set and the value
// means nothing. (Values come back in a register: through memory, each would
// wait for the write to arrive.)
Number evaluate(Session& session, int expression, const Number* parameters);

// The value of FN function for the arguments, as evaluate gives it.
Number callFunction(Session& session, int function, const Number* arguments, int count);

}  // namespace stabcrit::runner
