#include "runner/evaluator.h"

#include <cfloat>
#include <cmath>

#include "runner/file_table.h"
#include "runner/parser.h"

namespace stabcrit::runner {
namespace {

// Doubles from here on round to infinity as floats (half an ulp above FLT_MAX).
constexpr double SingleOverflow = static_cast<double>(FLT_MAX) + 0x1p103;

bool failWith(Session& session, ErrorCode code) {
  session.fault = Fault{code, {}};
  return false;
}

bool checked(Session& session, double value, double& result) {
  if (!std::isfinite(value)) return failWith(session, ErrorCode::Overflow);
  result = value;
  return true;
}

bool power(Session& session, double base, double exponent, double& result) {
  if (base == 0 && exponent < 0) return failWith(session, ErrorCode::DivisionByZero);
  if (base < 0 && exponent != std::floor(exponent)) return failWith(session, ErrorCode::IllegalFunctionCall);
  return checked(session, std::pow(base, exponent), result);
}

bool integerOperation(Session& session, Op op, double a, double b, double& result) {
  int x = 0, y = 0;
  if (!toInteger(a, x) || !toInteger(b, y)) return failWith(session, ErrorCode::Overflow);
  switch (op) {
    case Op::IntegerDivide:
    case Op::Modulo:
      if (y == 0) return failWith(session, ErrorCode::DivisionByZero);
      result = op == Op::Modulo ? x % y : x / y;
      return true;
    case Op::And: result = x & y; return true;
    default: result = x | y; return true;
  }
}

bool builtin(Session& session, Builtin function, double x, double& result) {
  switch (function) {
    case Builtin::Sin: result = std::sin(x); return true;
    case Builtin::Cos: result = std::cos(x); return true;
    case Builtin::Tan: return checked(session, std::tan(x), result);
    case Builtin::Atn: result = std::atan(x); return true;
    case Builtin::Exp: return checked(session, std::exp(x), result);
    case Builtin::Log:
      if (x <= 0) return failWith(session, ErrorCode::IllegalFunctionCall);
      result = std::log(x);
      return true;
    case Builtin::Sqr:
      if (x < 0) return failWith(session, ErrorCode::IllegalFunctionCall);
      result = std::sqrt(x);
      return true;
    case Builtin::Abs: result = std::fabs(x); return true;
    case Builtin::Int: result = std::floor(x); return true;
    case Builtin::Fix: result = std::trunc(x); return true;
    case Builtin::Sgn: result = x > 0 ? 1 : x < 0 ? -1 : 0; return true;
  }
  return true;
}

bool endOfFile(Session& session, double number, double& result) {
  int n = 0;
  if (!toInteger(number, n)) return failWith(session, ErrorCode::Overflow);
  if (!session.files) return failWith(session, ErrorCode::BadFileNumber);
  bool end = false;
  if (auto fault = session.files->atEnd(n, end)) {
    session.fault = fault;
    return false;
  }
  result = end ? -1 : 0;
  return true;
}

}  // namespace

Session::Session(const Program& p, Precision precisionMode)
    : program(p),
      precision(precisionMode),
      variables(p.variableNames.size(), 0.0f),
      definitionOf(p.functionNames.size(), -1) {}

bool toSingle(double value, float& single) {
  if (!(std::fabs(value) < SingleOverflow)) return false;
  single = static_cast<float>(value);
  return true;
}

bool toInteger(double value, int& integer) {
  double rounded = std::round(value);
  if (!(rounded >= -32768 && rounded <= 32767)) return false;
  integer = static_cast<int>(rounded);
  return true;
}

bool callFunction(Session& session, int function, const double* arguments, int count, double& result) {
  const int definitionIndex = session.definitionOf[static_cast<std::size_t>(function)];
  if (definitionIndex < 0) {
    session.fault = Fault{ErrorCode::UndefinedFunction, session.program.functionNames[function]};
    return false;
  }
  const FunctionDefinition& definition = session.program.definitions[definitionIndex];
  if (definition.parameters != count) return failWith(session, ErrorCode::SyntaxError);
  if (session.callDepth >= MaxCallDepth) return failWith(session, ErrorCode::OutOfMemory);
  const bool single = session.precision == Precision::Single;
  double parameters[MaxParameters];
  for (int i = 0; i < count; ++i) {
    float value = 0;
    if (single && !toSingle(arguments[i], value)) return failWith(session, ErrorCode::Overflow);
    parameters[i] = single ? value : arguments[i];
  }
  ++session.callDepth;
  bool ok = evaluate(session, definition.body, parameters, result);
  --session.callDepth;
  float value = 0;
  if (ok && single) {
    if (toSingle(result, value)) result = value;
    else ok = failWith(session, ErrorCode::Overflow);
  }
  if (!ok && session.fault->line < 0) session.fault->line = definition.line;
  return ok;
}

bool evaluate(Session& session, int expression, const double* parameters, double& result) {
  const Expression& e = session.program.expressions[static_cast<std::size_t>(expression)];
  double stack[MaxStackDepth + 1];
  int top = -1;  // index of the topmost value
  for (const Instruction& in : e.code) {
    double& a = stack[top > 0 ? top - 1 : 0];  // left operand of a binary operator
    const double b = top >= 0 ? stack[top] : 0;
    switch (in.op) {
      case Op::Constant: stack[++top] = in.value; break;
      case Op::Variable: stack[++top] = session.variables[static_cast<std::size_t>(in.index)]; break;
      case Op::Parameter: stack[++top] = parameters[in.index]; break;
      case Op::Negate: stack[top] = -b; break;
      case Op::Add: if (!checked(session, a + b, a)) return false; --top; break;
      case Op::Subtract: if (!checked(session, a - b, a)) return false; --top; break;
      case Op::Multiply: if (!checked(session, a * b, a)) return false; --top; break;
      case Op::Divide:
        // GW-BASIC reports a division by zero and goes on with the largest
        // number; a work program's samples would then be silently wrong, so
        // the runner stops with the error instead.
        if (b == 0) return failWith(session, ErrorCode::DivisionByZero);
        if (!checked(session, a / b, a)) return false;
        --top;
        break;
      case Op::Power: if (!power(session, a, b, a)) return false; --top; break;
      case Op::IntegerDivide: case Op::Modulo: case Op::And: case Op::Or:
        if (!integerOperation(session, in.op, a, b, a)) return false;
        --top;
        break;
      case Op::Equal: a = a == b ? -1 : 0; --top; break;
      case Op::NotEqual: a = a != b ? -1 : 0; --top; break;
      case Op::Less: a = a < b ? -1 : 0; --top; break;
      case Op::Greater: a = a > b ? -1 : 0; --top; break;
      case Op::LessEqual: a = a <= b ? -1 : 0; --top; break;
      case Op::GreaterEqual: a = a >= b ? -1 : 0; --top; break;
      case Op::Not: {
        int x = 0;
        if (!toInteger(b, x)) return failWith(session, ErrorCode::Overflow);
        stack[top] = ~x;
        break;
      }
      case Op::Builtin:
        if (!builtin(session, static_cast<Builtin>(in.index), b, stack[top])) return false;
        break;
      case Op::EndOfFile:
        if (!endOfFile(session, b, stack[top])) return false;
        break;
      case Op::CallFunction: {
        top -= in.count;
        double value = 0;
        if (!callFunction(session, in.index, &stack[top + 1], in.count, value)) return false;
        stack[++top] = value;
        break;
      }
    }
  }
  result = stack[top];
  return true;
}

}  // namespace stabcrit::runner
