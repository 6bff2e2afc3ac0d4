#include "runner/evaluator.h"

#include <cmath>

#include "runner/file_table.h"

namespace stabcrit::runner {
namespace {

bool failWith(Session& session, ErrorCode code) {
  session.fault = Fault{code, {}};
  return false;
}

constexpr Number NoOperand = 0;

// The arrays the operands of one evaluation are in, by Operand kind: the
// extended ones, and the single-precision variables.
struct Operands {
  const Number* of[OperandKinds];
  const float* variables;

  Operands(const Session& session, const Expression& e, const Number* frame, const Number* parameters)
      : of{&NoOperand, frame, parameters, e.constants.data(), nullptr}, variables(session.variables.data()) {}
  Number at(Operand kind, std::int32_t index) const {
    return kind == Operand::Variable ? variables[index] : of[static_cast<int>(kind)][index];
  }
  Number operator[](const Step& s) const { return at(s.kind, s.operand); }
  Number operator[](const OperandRef& r) const { return at(r.kind, r.index); }
};

bool endOfFile(Session& session, Number number, Number& result) {
  int n = 0;
  if (!toInteger(number, n)) return failWith(session, ErrorCode::Overflow);
  if (!session.files) return failWith(session, ErrorCode::BadFileNumber);
  bool end = false;
  if (auto fault = session.files->atEnd(n, end)) {
    session.fault = fault;
    return false;
  }
  result = truth(end);
  return true;
}

Number call(Session& session, const Expression& e, const Step& step, Number acc, const Operands& operands) {
  if (step.count == 1) return callFunction(session, step.target, &acc, 1);
  Number arguments[MaxParameters];
  for (int k = 0; k < step.count; ++k)
    arguments[k] = operands[e.callArguments[static_cast<std::size_t>(step.arguments + k)]];
  return callFunction(session, step.target, arguments, step.count);
}

// A call with one argument in a run, the commonest, with the argument already
// rounded to single: a function with a native form runs it straight away;
// anything unusual (no such function, a warning, an error) takes the general
// way, which does it properly.
[[gnu::noinline]] Number callWithOne(Session& session, int function, float x) {
  const int definition = session.definitionOf[static_cast<std::size_t>(function)];
  if (definition >= 0 && session.nativeForms) {
    const NativeForm* native = session.program.definitions[static_cast<std::size_t>(definition)].native;
    float y = 0;
    if (native) {
      const Number r = native->single(x);
      if (!std::isnan(r) && toSingle(r, y) == Outcome::Ok) return y;
    }
  }
  const Number argument = x;
  return callFunction(session, function, &argument, 1);
}

}  // namespace

Session::Session(const Program& p, Precision precisionMode)
    : program(p),
      precision(precisionMode),
      variables(p.variableNames.size(), 0.0f),
      definitionOf(p.functionNames.size(), -1) {}

bool settle(Session& session, Outcome outcome) {
  switch (outcome) {
    case Outcome::Ok: return true;
    case Outcome::DivisionByZero:
    case Outcome::Overflow:
      if (session.warnings)
        session.warnings->warn(outcome == Outcome::Overflow ? ErrorCode::Overflow : ErrorCode::DivisionByZero);
      return true;
    case Outcome::IntegerOverflow: return failWith(session, ErrorCode::Overflow);
    case Outcome::IllegalFunctionCall: return failWith(session, ErrorCode::IllegalFunctionCall);
  }
  return true;
}

float toSingleWarning(Session& session, Number value) {
  float single = 0;
  if (toSingle(value, single) != Outcome::Ok) settle(session, Outcome::Overflow);
  return single;
}

Number callFunction(Session& session, int function, const Number* arguments, int count) {
  const int definitionIndex = session.definitionOf[static_cast<std::size_t>(function)];
  if (definitionIndex < 0) {
    session.fault = Fault{ErrorCode::UndefinedFunction, session.program.functionNames[function]};
    return 0;
  }
  const FunctionDefinition& definition = session.program.definitions[definitionIndex];
  if (definition.parameters != count || session.callDepth >= MaxCallDepth) {
    failWith(session, definition.parameters != count ? ErrorCode::SyntaxError : ErrorCode::OutOfMemory);
    return 0;
  }
  const bool single = session.precision == Precision::Single;
  Number parameters[MaxParameters];
  for (int i = 0; i < count; ++i) parameters[i] = single ? toSingleWarning(session, arguments[i]) : arguments[i];
  // A native form gives NaN where the body would warn or stop; the body then
  // runs, and does so.
  Number result = NAN;
  if (definition.native && session.nativeForms) result = definition.native->extended(parameters[0]);
  if (std::isnan(result)) {
    ++session.callDepth;
    result = evaluate(session, definition.body, parameters);
    --session.callDepth;
    if (session.fault) {
      if (session.fault->line < 0) session.fault->line = definition.line;
      return 0;
    }
  }
  return single ? toSingleWarning(session, result) : result;
}

namespace {

// The rare ends of the arithmetic steps, out of the loop.
[[gnu::noinline, gnu::cold]] Number warned(Session& session, Outcome outcome, Number r) {
  settle(session, outcome);
  return r;
}

[[gnu::noinline, gnu::cold]] Number overflowed(Session& session, Number r, bool wide) {
  inRange(r, wide);
  return warned(session, Outcome::Overflow, r);
}

[[gnu::noinline, gnu::cold]] Number dividedByZero(Session& session, Number dividend, bool wide) {
  Number r = 0;
  divide(dividend, 0, wide, r);
  return warned(session, Outcome::DivisionByZero, r);
}

// The steps other than loads, stores and the four operations, out of the
// loop (see evaluate).
[[gnu::noinline]] Number otherStep(Session& session, const Expression& e, const Step& s, Number acc, Number b,
                                   const Operands& operands) {
  const bool wide = s.doublePrecision;
  Number r = 0;
  Outcome outcome = Outcome::Ok;
  switch (s.op) {
    case StepOp::Power: outcome = power(acc, b, wide, r); break;
    case StepOp::ReversePower: outcome = power(b, acc, wide, r); break;
    case StepOp::Integer: outcome = integerOperation(s.integerOp, acc, b, r); break;
    case StepOp::ReverseInteger: outcome = integerOperation(s.integerOp, b, acc, r); break;
    case StepOp::Not: outcome = logicalNot(acc, r); break;
    case StepOp::Sin: return sine(acc);
    case StepOp::Cos: return cosine(acc);
    case StepOp::Builtin: outcome = builtin(s.builtin, acc, r); break;
    case StepOp::Call: return call(session, e, s, acc, operands);
    case StepOp::EndOfFile: endOfFile(session, acc, r); return r;
    default: break;
  }
  if (outcome != Outcome::Ok) settle(session, outcome);
  return r;
}

}  // namespace

// The loop does the commonest steps itself and keeps the accumulator in a
// register (see accumulator_code.h); everything else is a function, so that
// the compiler need not move the accumulator to memory for its sake.
Number evaluate(Session& session, int expression, const Number* parameters) {
  const Expression& e = session.program.expressions[static_cast<std::size_t>(expression)];
  Number frame[MaxValues];
  const Operands operands(session, e, frame, parameters);
  Number acc = 0;
  for (const Step* s = e.steps.data();; ++s) {
    const Number b = operands[*s];
    Number r = 0;
    switch (s->op) {
      case StepOp::Load: acc = b; continue;
      case StepOp::Store: frame[s->target] = acc; continue;
      case StepOp::Negate: acc = -acc; continue;
      case StepOp::Add: r = acc + b; break;
      case StepOp::Subtract: r = acc - b; break;
      case StepOp::ReverseSubtract: r = b - acc; break;
      case StepOp::Multiply: r = acc * b; break;
      case StepOp::Divide:
        if (b == 0) [[unlikely]] {
          acc = dividedByZero(session, acc, s->doublePrecision);
          continue;
        }
        r = acc / b;
        break;
      case StepOp::ReverseDivide:
        if (acc == 0) [[unlikely]] {
          acc = dividedByZero(session, b, s->doublePrecision);
          continue;
        }
        r = b / acc;
        break;
      case StepOp::Equal: acc = truth(acc == b); continue;
      case StepOp::NotEqual: acc = truth(acc != b); continue;
      case StepOp::Less: acc = truth(acc < b); continue;
      case StepOp::Greater: acc = truth(acc > b); continue;
      case StepOp::LessEqual: acc = truth(acc <= b); continue;
      case StepOp::GreaterEqual: acc = truth(acc >= b); continue;
      case StepOp::TruthAnd: acc = truth(acc != 0 && b != 0); continue;
      case StepOp::TruthOr: acc = truth(acc != 0 || b != 0); continue;
      case StepOp::Call:
        if (s->count == 1 && session.precision == Precision::Single && std::fabs(acc) < SingleOverflow)
          acc = callWithOne(session, s->target, static_cast<float>(acc));
        else acc = otherStep(session, e, *s, acc, b, operands);
        if (session.fault) [[unlikely]]
          return 0;
        continue;
      case StepOp::Return: return acc;
      default:
        acc = otherStep(session, e, *s, acc, b, operands);
        if (session.fault) [[unlikely]]
          return 0;
        continue;
    }
    // The four operations as add ... divide in arithmetic.h compute them.
    acc = inDoubleRange(r) ? r : overflowed(session, r, s->doublePrecision);
  }
}

}  // namespace stabcrit::runner
