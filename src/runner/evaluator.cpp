#include "runner/evaluator.h"

#include <cfloat>
#include <cmath>

#include "runner/file_table.h"

namespace stabcrit::runner {
namespace {

// Values from here on round to infinity as floats (half an ulp above FLT_MAX).
constexpr Number SingleOverflow = static_cast<Number>(FLT_MAX) + 0x1p103L;

bool failWith(Session& session, ErrorCode code) {
  session.fault = Fault{code, {}};
  return false;
}

// Values are kept within the double range, beyond it is an overflow, so that
// every value can go through the double-precision library functions.
bool checked(Session& session, Number value, Number& result) {
  if (!(std::fabs(value) <= DBL_MAX)) return failWith(session, ErrorCode::Overflow);
  result = value;
  return true;
}

// An integral exponent by multiplication: exact where the product is, faster
// than the library's power, and defined for negative bases.
Number integerPower(Number base, long exponent) {
  Number result = 1;
  for (unsigned long n = static_cast<unsigned long>(exponent < 0 ? -exponent : exponent); n != 0; n >>= 1) {
    if (n & 1) result *= base;
    base *= base;
  }
  return exponent < 0 ? 1 / result : result;
}

bool power(Session& session, Number base, Number exponent, Number& result) {
  if (base == 0 && exponent < 0) return failWith(session, ErrorCode::DivisionByZero);
  const bool integral = exponent == std::floor(exponent);
  if (base < 0 && !integral) return failWith(session, ErrorCode::IllegalFunctionCall);
  if (integral && std::fabs(exponent) <= 64)
    return checked(session, integerPower(base, static_cast<long>(exponent)), result);
  return checked(session, std::pow(static_cast<double>(base), static_cast<double>(exponent)), result);
}

bool integerOperation(Session& session, Op op, Number a, Number b, Number& result) {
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

// The transcendental functions come from the double-precision library: they
// are accurate to far below single precision, and the extended ones are
// several times slower.
bool builtin(Session& session, Builtin function, Number x, Number& result) {
  const double d = static_cast<double>(x);
  switch (function) {
    case Builtin::Sin: result = std::sin(d); return true;
    case Builtin::Cos: result = std::cos(d); return true;
    case Builtin::Tan: return checked(session, std::tan(d), result);
    case Builtin::Atn: result = std::atan(d); return true;
    case Builtin::Exp: return checked(session, std::exp(d), result);
    case Builtin::Log:
      if (x <= 0) return failWith(session, ErrorCode::IllegalFunctionCall);
      result = std::log(d);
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

bool endOfFile(Session& session, Number number, Number& result) {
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

bool toSingle(Number value, float& single) {
  if (!(std::fabs(value) < SingleOverflow)) return false;
  single = static_cast<float>(value);
  return true;
}

bool toInteger(Number value, int& integer) {
  if (!(value > -32768.5L && value < 32767.5L)) return false;
  int truncated = static_cast<int>(value);
  const Number fraction = value - truncated;
  if (fraction >= 0.5L) ++truncated;
  else if (fraction <= -0.5L) --truncated;
  integer = truncated;
  return true;
}

bool callFunction(Session& session, int function, const Number* arguments, int count, Number& result) {
  const int definitionIndex = session.definitionOf[static_cast<std::size_t>(function)];
  if (definitionIndex < 0) {
    session.fault = Fault{ErrorCode::UndefinedFunction, session.program.functionNames[function]};
    return false;
  }
  const FunctionDefinition& definition = session.program.definitions[definitionIndex];
  if (definition.parameters != count) return failWith(session, ErrorCode::SyntaxError);
  if (session.callDepth >= MaxCallDepth) return failWith(session, ErrorCode::OutOfMemory);
  const bool single = session.precision == Precision::Single;
  Number parameters[MaxParameters];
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

bool evaluate(Session& session, int expression, const Number* parameters, Number& result) {
  const Expression& e = session.program.expressions[static_cast<std::size_t>(expression)];
  Number v[MaxValues];
  const std::size_t count = e.code.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Instruction& in = e.code[i];
    Number& r = v[i];
    // Operands are read only by the operators that have them: the slots a
    // leaf's operand fields point at may not be written yet.
    auto left = [&] { return v[in.left]; };
    auto right = [&] { return v[in.right]; };
    switch (in.op) {
      case Op::Constant: r = in.value; break;
      case Op::Variable: r = session.variables[static_cast<std::size_t>(in.index)]; break;
      case Op::Parameter: r = parameters[in.index]; break;
      case Op::Negate: r = -left(); break;
      case Op::Add:
        if (!checked(session, left() + right(), r)) return false;
        break;
      case Op::Subtract:
        if (!checked(session, left() - right(), r)) return false;
        break;
      case Op::Multiply:
        if (!checked(session, left() * right(), r)) return false;
        break;
      case Op::Divide:
        // GW-BASIC reports a division by zero and goes on with the largest
        // number; a work program's samples would then be silently wrong, so
        // the runner stops with the error instead.
        if (right() == 0) return failWith(session, ErrorCode::DivisionByZero);
        if (!checked(session, left() / right(), r)) return false;
        break;
      case Op::Power:
        if (!power(session, left(), right(), r)) return false;
        break;
      case Op::IntegerDivide:
      case Op::Modulo:
      case Op::And:
      case Op::Or:
        if (!integerOperation(session, in.op, left(), right(), r)) return false;
        break;
      case Op::Equal: r = left() == right() ? -1 : 0; break;
      case Op::NotEqual: r = left() != right() ? -1 : 0; break;
      case Op::Less: r = left() < right() ? -1 : 0; break;
      case Op::Greater: r = left() > right() ? -1 : 0; break;
      case Op::LessEqual: r = left() <= right() ? -1 : 0; break;
      case Op::GreaterEqual: r = left() >= right() ? -1 : 0; break;
      case Op::Not: {
        int x = 0;
        if (!toInteger(left(), x)) return failWith(session, ErrorCode::Overflow);
        r = ~x;
        break;
      }
      case Op::Builtin:
        if (!builtin(session, static_cast<Builtin>(in.index), left(), r)) return false;
        break;
      case Op::EndOfFile:
        if (!endOfFile(session, left(), r)) return false;
        break;
      case Op::CallFunction: {
        Number arguments[MaxParameters];
        for (int k = 0; k < in.count; ++k) arguments[k] = v[e.arguments[static_cast<std::size_t>(in.left + k)]];
        if (!callFunction(session, in.index, arguments, in.count, r)) return false;
        break;
      }
    }
  }
  result = v[e.result];
  return true;
}

}  // namespace stabcrit::runner
