#pragma once
// The evaluation of compiled expressions (the trees of value_tree.h), and the
// state it works on. Values are Number; variables, FN parameters and results
// single.
#include <optional>
#include <vector>

#include "runner/arithmetic.h"
#include "runner/error.h"
#include "runner/program.h"
#include "runner/runner.h"
#include "runner/sine_cosine_cache.h"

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

// The function an FN name stands for while the program runs.
struct Callee {
  const FunctionDefinition* definition = nullptr;  // null before its DEF ran
  const NativeForm* native = nullptr;              // null: the body is interpreted
  // One parameter, it and the result single precision: the short way of a
  // call with a float argument applies.
  bool singleOfOne = false;
};

struct Session {
  Session(const Program& program, Precision precision, bool nativeForms = true);

  // Makes definition the one in force for its FN name, as its DEF does.
  void define(int definition);

  const Program& program;
  Precision precision;
  bool nativeForms;                     // run the native forms of the special functions
  std::vector<float> variables;         // single precision and integers, by slot
  std::vector<double> doubleVariables;  // double precision, by slot
  std::vector<Callee> callees;          // per FN slot
  FileTable* files = nullptr;           // for EOF(); null when nothing can be open
  WarningSink* warnings = nullptr;      // null: warnings are not shown
  int callDepth = 0;
  std::optional<Fault> fault;  // set when an evaluation stopped with an error
  SineCosineCache sinesAndCosines;
};

// What one evaluation of an expression works on: the session, the DEF FN's
// arguments (single precision in a run, extended in Precision::Double), the
// slots of values used more than once.
struct Frame {
  Session& session;
  const float* variables;
  const float* singleParameters;  // null: the parameters are extended
  const Number* parameters;
  Number* slots;

  Number parameter(int i) const { return singleParameters ? singleParameters[i] : parameters[i]; }
  bool failed() const { return session.fault.has_value(); }
};

// What an arithmetic outcome means for the run: a warning is shown and the
// run goes on (true), an error is recorded in session.fault (false).
bool settle(Session& session, Outcome outcome);

// Rounds to single precision; a value beyond its range gives an "Overflow"
// warning and machine infinity.
inline float toSingleWarning(Session& session, Number value) {
  float single = 0;
  if (toSingle(value, single) != Outcome::Ok) [[unlikely]]
    settle(session, Outcome::Overflow);
  return single;
}

// Rounds to double precision; a value beyond its range gives an "Overflow"
// warning and machine infinity.
inline double toDoubleWarning(Session& session, Number value) {
  double result = 0;
  if (toDouble(value, result) != Outcome::Ok) [[unlikely]]
    settle(session, Outcome::Overflow);
  return result;
}

// Rounds value as a variable, parameter or result of the type holds it:
// single or double precision, with a warning beyond the range; an integer,
// rounded as CINT, where a value outside -32768..32767 is an error ("Overflow",
// recorded in session.fault: false).
bool roundToType(Session& session, NumberType type, Number value, Number& rounded);

// Stores value in the variable of that slot, rounded as its type asks; false
// after an error.
bool storeVariable(Session& session, int variable, Number value);

// The value of expression outside a DEF FN, and whether it is not 0. On an
// error session.fault is set and the value means nothing. (The value comes
// back in a register: through memory, it would wait for the write to arrive.)
Number evaluate(Session& session, int expression);
bool evaluateTest(Session& session, int expression);

// The same for the root node of an expression, in a frame made once for
// many evaluations outside a DEF FN.
inline Number evaluate(Frame& frame, const Node& root) { return root.value(root, frame); }
inline bool evaluateTest(Frame& frame, const Node& root) { return root.test(root, frame); }

// The value of FN function for the arguments, rounded to single precision
// in Precision::Single.
Number callFunction(Session& session, int function, const Number* arguments, int count);
// The same in Precision::Single for one argument, a float where it is
// (a variable, a parameter): the commonest call. The float is read where it
// stands, so that a value written long ago is not copied through a register
// into memory just written. The second gives the result as a float.
Number callWithSingle(Session& session, int function, const float* argument);
float callWithSingleResult(Session& session, int function, const float* argument);

}  // namespace stabcrit::runner
