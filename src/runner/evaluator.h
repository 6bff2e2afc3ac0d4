#pragma once
// The stack machine that evaluates compiled expressions, and the state it
// works on. Values are Number; variables, FN parameters and results single.
#include <optional>
#include <vector>

#include "runner/error.h"
#include "runner/program.h"
#include "runner/runner.h"

namespace stabcrit::runner {

class FileTable;

// FN calls nested deeper than this (a function calling itself) stop the
// program with "Out of memory", as GW-BASIC's stack would.
inline constexpr int MaxCallDepth = 100;

using Number = long double;

struct Session {
  Session(const Program& program, Precision precision);

  const Program& program;
  Precision precision;
  std::vector<float> variables;
  std::vector<int> definitionOf;  // per FN slot: the definition in force, -1 before its DEF ran
  FileTable* files = nullptr;     // for EOF(); null when nothing can be open
  int callDepth = 0;
  std::optional<Fault> fault;  // set when evaluate or callFunction return false
};

// Rounds to single precision; false when the value is beyond its range.
bool toSingle(Number value, float& single);

// Rounds to a 16-bit integer as BASIC does for \, MOD, AND, OR, NOT and
// numbers of files and colours (a half away from zero); false on overflow.
bool toInteger(Number value, int& integer);

// Evaluates expression; parameters are the values of the DEF FN being
// evaluated (null outside one). False with session.fault set on an error.
bool evaluate(Session& session, int expression, const Number* parameters, Number& result);

bool callFunction(Session& session, int function, const Number* arguments, int count, Number& result);

}  // namespace stabcrit::runner
