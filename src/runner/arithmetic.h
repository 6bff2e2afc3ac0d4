#pragma once
// What each operator and numeric function of the language computes, in one
// place: the executor, the constant folding of the parser and the native forms
// of the special functions all call these, so they cannot disagree.
//
// Values are extended precision (long double) kept within the double range, so
// that every value can go through the double-precision library functions. A
// result beyond that range is an overflow, a division by zero has no result:
// both are GW-BASIC's warnings, after which the program goes on with machine
// infinity, the largest number of GW-BASIC's single or double precision, with
// the sign of the result (of the dividend for a division by zero; positive
// for 0 to a negative power). An operand of \, MOD, NOT, AND, OR, XOR, EQV, IMP
// or CINT outside -32768..32767 and the illegal arguments (LOG(0), SQR(-1),
// (-8)^(1/3)) stop the program instead.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "runner/program.h"

namespace stabcrit::runner {

using Number = long double;

enum class Outcome : std::uint8_t {
  Ok,
  DivisionByZero,       // a warning: the result is machine infinity
  Overflow,             // a warning: the result is machine infinity
  IntegerOverflow,      // stops the program with "Overflow"
  IllegalFunctionCall,  // stops the program
};

inline bool isWarning(Outcome outcome) { return outcome == Outcome::DivisionByZero || outcome == Outcome::Overflow; }

// GW-BASIC's largest numbers: 1.701412E+38 and 1.701411834604692D+38, which
// it prints for an infinite result. Both are exact in long double; the first
// is also a float.
inline constexpr Number SingleInfinity = 0x1.fffffep126L;
inline constexpr Number DoubleInfinity = 0x1.fffffffffffffep126L;

inline Number machineInfinity(bool negative, bool doublePrecision) {
  const Number infinity = doublePrecision ? DoubleInfinity : SingleInfinity;
  return negative ? -infinity : infinity;
}

inline bool inDoubleRange(Number r) { return std::fabs(r) <= DBL_MAX; }

// r must be a finite value within the double range; otherwise it becomes
// machine infinity with its sign.
inline Outcome inRange(Number& r, bool doublePrecision) {
  if (inDoubleRange(r)) [[likely]]
    return Outcome::Ok;
  r = machineInfinity(std::signbit(r), doublePrecision);
  return Outcome::Overflow;
}

inline Outcome add(Number a, Number b, bool doublePrecision, Number& r) {
  r = a + b;
  return inRange(r, doublePrecision);
}
inline Outcome subtract(Number a, Number b, bool doublePrecision, Number& r) {
  r = a - b;
  return inRange(r, doublePrecision);
}
inline Outcome multiply(Number a, Number b, bool doublePrecision, Number& r) {
  r = a * b;
  return inRange(r, doublePrecision);
}
inline Outcome divide(Number a, Number b, bool doublePrecision, Number& r) {
  if (b == 0) [[unlikely]] {
    r = machineInfinity(a < 0, doublePrecision);
    return Outcome::DivisionByZero;
  }
  r = a / b;
  return inRange(r, doublePrecision);
}

// SIN, COS and TAN come from the double-precision library: it is accurate to
// far below single precision, and the extended one is several times slower.
inline Number sine(Number x) { return std::sin(static_cast<double>(x)); }
inline Number cosine(Number x) { return std::cos(static_cast<double>(x)); }
inline Number tangent(Number x) { return std::tan(static_cast<double>(x)); }

// BASIC's truth values.
inline Number truth(bool condition) { return condition ? -1 : 0; }

// Rounds to a 16-bit integer as BASIC does for \, MOD, the logical operators,
// CINT and the numbers of files and colours (a half away from zero); false
// when the value is outside -32768..32767 after rounding.
inline bool toInteger(Number value, int& integer) {
  // Truth values, the commonest operands of the logical operators.
  if (value == 0 || value == -1) {
    integer = value == 0 ? 0 : -1;
    return true;
  }
  // Rounding in the processor's mode (to nearest, a half to even) is cheap; a
  // truncating conversion would switch the mode twice.
  Number rounded = std::rint(value);
  if (std::fabs(value - rounded) == 0.5L) rounded = value + (value < 0 ? -0.5L : 0.5L);
  if (!(rounded >= -32768 && rounded <= 32767)) return false;
  integer = static_cast<int>(static_cast<double>(rounded));
  return true;
}

// GW-BASIC's range of stored values. Its numbers have an 8-bit exponent for
// 2^-128 up to below 2^127 in both precisions: a single rounds to a float as
// IEEE's does, but from half an ulp below 2^127 on it overflows (IEEE's
// floats go on to 2^128), and below 2^-128 it is 0 (IEEE's go on, denormal,
// to 2^-149). A double beyond its largest number overflows.
inline constexpr Number SingleOverflow = 0x1.ffffffp126L;  // rounds up to 2^127
inline constexpr Number SmallestStored = 0x1p-128L;

// Whether value rounds to a float of GW-BASIC's range other than 0: the
// common case, in which static_cast<float> is the rounding.
inline bool inSingleRange(Number value) {
  const Number magnitude = std::fabs(value);
  return magnitude < SingleOverflow && magnitude >= SmallestStored;
}

// Rounds to single precision within GW-BASIC's range: a value beyond it
// overflows to single-precision machine infinity, one below it is 0.
Outcome toSingleOutOfRange(Number value, float& single);
inline Outcome toSingle(Number value, float& single) {
  if (inSingleRange(value)) [[likely]] {
    single = static_cast<float>(value);
    return Outcome::Ok;
  }
  return toSingleOutOfRange(value, single);
}

// Rounds to double precision within GW-BASIC's range, as toSingle does.
Outcome toDouble(Number value, double& result);

// A power with an exponent other than 2 (see power).
Outcome generalPower(Number base, Number exponent, bool doublePrecision, Number& r);

// An integral exponent of at most 64 is taken by multiplication (exact where
// the product is, and defined for negative bases), any other by the library's
// pow. The square, the commonest, is the product that multiplication gives.
inline Outcome power(Number base, Number exponent, bool doublePrecision, Number& r) {
  if (exponent != 2) return generalPower(base, exponent, doublePrecision, r);
  r = base * base;
  return inRange(r, doublePrecision);
}

// \ MOD AND OR XOR EQV IMP on the 16-bit integers of a and b.
inline Outcome integerOperation(Op op, Number a, Number b, Number& r) {
  int x = 0, y = 0;
  if (!toInteger(a, x) || !toInteger(b, y)) return Outcome::IntegerOverflow;
  switch (op) {
    case Op::IntegerDivide:
    case Op::Modulo:
      if (y == 0) {
        r = machineInfinity(x < 0, false);
        return Outcome::DivisionByZero;
      }
      // -32768 \ -1 is the one quotient beyond 16 bits. The remainder has
      // the sign of the dividend, as C++'s %.
      if (op == Op::IntegerDivide && x / y > 32767) return Outcome::IntegerOverflow;
      r = op == Op::Modulo ? x % y : x / y;
      return Outcome::Ok;
    case Op::And: r = x & y; return Outcome::Ok;
    case Op::Or: r = x | y; return Outcome::Ok;
    case Op::Xor: r = x ^ y; return Outcome::Ok;
    case Op::Eqv: r = ~(x ^ y); return Outcome::Ok;
    case Op::Imp: r = ~x | y; return Outcome::Ok;
    default: return Outcome::IllegalFunctionCall;
  }
}

// NOT: the bits of the 16-bit integer inverted.
inline Outcome logicalNot(Number a, Number& r) {
  int x = 0;
  if (!toInteger(a, x)) return Outcome::IntegerOverflow;
  r = ~x;
  return Outcome::Ok;
}

// The numeric functions. The transcendental ones come from the
// double-precision library, as SIN, COS and TAN.
inline Outcome builtin(Builtin function, Number x, Number& r) {
  const double d = static_cast<double>(x);
  switch (function) {
    case Builtin::Sin: r = sine(x); return Outcome::Ok;
    case Builtin::Cos: r = cosine(x); return Outcome::Ok;
    case Builtin::Tan: r = tangent(x); return inRange(r, false);
    case Builtin::Atn: r = std::atan(d); return Outcome::Ok;
    case Builtin::Exp: r = std::exp(d); return inRange(r, false);
    case Builtin::Log:
      if (x <= 0) return Outcome::IllegalFunctionCall;
      r = std::log(d);
      return Outcome::Ok;
    case Builtin::Sqr:
      if (x < 0) return Outcome::IllegalFunctionCall;
      r = std::sqrt(x);
      return Outcome::Ok;
    case Builtin::Abs: r = std::fabs(x); return Outcome::Ok;
    case Builtin::Int: r = std::floor(x); return Outcome::Ok;
    case Builtin::Fix: r = std::trunc(x); return Outcome::Ok;
    case Builtin::Sgn: r = x > 0 ? 1 : x < 0 ? -1 : 0; return Outcome::Ok;
    case Builtin::Cint: {
      int integer = 0;
      if (!toInteger(x, integer)) return Outcome::IntegerOverflow;
      r = integer;
      return Outcome::Ok;
    }
    case Builtin::Csng: {
      float single = 0;
      const Outcome outcome = toSingle(x, single);
      r = single;
      return outcome;
    }
    case Builtin::Cdbl: r = d; return Outcome::Ok;
    case Builtin::Eof: break;  // EndOfFile, an operation of its own
  }
  return Outcome::IllegalFunctionCall;
}

}  // namespace stabcrit::runner
