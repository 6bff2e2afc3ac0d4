#include "runner/evaluator.h"

#include <cmath>

namespace stabcrit::runner {
namespace {

bool failWith(Session& session, ErrorCode code) {
  session.fault = Fault{code, {}};
  return false;
}

// The value of an expression with the given parameters (one kind or the
// other, or none outside a DEF FN).
Number evaluateWith(Session& session, int expression, const float* singleParameters, const Number* parameters) {
  const Expression& e = session.program.expressions[static_cast<std::size_t>(expression)];
  Number slots[MaxValues];
  Frame frame{session, session.variables.data(), singleParameters, parameters, slots};
  const Node& root = e.nodes.back();
  return root.value(root, frame);
}

// The body of definition on parameters already rounded as the precision
// asks, its result not yet rounded. An error inside is the error of the
// statement that made the call, as in GW-BASIC: it names that line.
Number callBody(Session& session, const FunctionDefinition& definition, const float* singleParameters,
                const Number* parameters) {
  ++session.callDepth;
  const Number result = evaluateWith(session, definition.body, singleParameters, parameters);
  --session.callDepth;
  if (session.fault) [[unlikely]]
    return 0;
  return result;
}

// A call of a definition whose result or parameters are not all single
// precision: each argument rounded to its parameter's type, the result to
// the function's.
Number callTyped(Session& session, const FunctionDefinition& definition, const Number* arguments) {
  Number parameters[MaxParameters];
  for (int i = 0; i < definition.parameters; ++i)
    if (!roundToType(session, definition.parameterTypes[i], arguments[i], parameters[i])) return 0;
  const Number result = callBody(session, definition, nullptr, parameters);
  Number rounded = 0;
  if (session.fault || !roundToType(session, definition.result, result, rounded)) return 0;
  return rounded;
}

// A call of one float argument in Precision::Single before its result is
// rounded: that of the native form, of the body, or (anything unusual) the
// general way, already rounded.
Number callWithSingleUnrounded(Session& session, int function, const float* x) {
  const Callee& callee = session.callees[static_cast<std::size_t>(function)];
  // A native form exists only for a definition of one parameter.
  if (callee.native) {
    const Number result = callee.native->single(x, session.sinesAndCosines);
    if (!std::isnan(result)) [[likely]]
      return result;
  }
  if (!callee.singleOfOne || session.callDepth >= MaxCallDepth) [[unlikely]] {
    const Number argument = *x;
    return callFunction(session, function, &argument, 1);
  }
  return callBody(session, *callee.definition, x, nullptr);
}

}  // namespace

Session::Session(const Program& p, Precision precisionMode, bool native)
    : program(p),
      precision(precisionMode),
      nativeForms(native),
      variables(p.variableNames.size(), 0.0f),
      doubleVariables(p.variableNames.size(), 0.0),
      callees(p.functionNames.size()) {}

void Session::define(int definition) {
  const FunctionDefinition& d = program.definitions[static_cast<std::size_t>(definition)];
  callees[static_cast<std::size_t>(d.function)] =
      Callee{&d, nativeForms ? d.native : nullptr, d.parameters == 1 && d.plain};
}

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

bool roundToType(Session& session, NumberType type, Number value, Number& rounded) {
  switch (type) {
    case NumberType::Single: rounded = toSingleWarning(session, value); return true;
    case NumberType::Double: rounded = toDoubleWarning(session, value); return true;
    case NumberType::Integer: {
      int integer = 0;
      if (!toInteger(value, integer)) return failWith(session, ErrorCode::Overflow);
      rounded = integer;
      return true;
    }
  }
  return true;
}

bool storeVariable(Session& session, int variable, Number value) {
  const auto slot = static_cast<std::size_t>(variable);
  switch (session.program.variableTypes[slot]) {
    case NumberType::Single: session.variables[slot] = toSingleWarning(session, value); return true;
    case NumberType::Double: session.doubleVariables[slot] = toDoubleWarning(session, value); return true;
    case NumberType::Integer: {
      Number rounded = 0;
      if (!roundToType(session, NumberType::Integer, value, rounded)) return false;
      session.variables[slot] = static_cast<float>(rounded);
      return true;
    }
  }
  return true;
}

Number evaluate(Session& session, int expression) { return evaluateWith(session, expression, nullptr, nullptr); }

bool evaluateTest(Session& session, int expression) {
  const Expression& e = session.program.expressions[static_cast<std::size_t>(expression)];
  Number slots[MaxValues];
  Frame frame{session, session.variables.data(), nullptr, nullptr, slots};
  const Node& root = e.nodes.back();
  return root.test(root, frame);
}

Number callFunction(Session& session, int function, const Number* arguments, int count) {
  const Callee& callee = session.callees[static_cast<std::size_t>(function)];
  if (!callee.definition) {
    session.fault = Fault{ErrorCode::UndefinedFunction, session.program.functionNames[function]};
    return 0;
  }
  const FunctionDefinition& definition = *callee.definition;
  if (definition.parameters != count || session.callDepth >= MaxCallDepth) {
    failWith(session, definition.parameters != count ? ErrorCode::SyntaxError : ErrorCode::OutOfMemory);
    return 0;
  }
  const bool single = session.precision == Precision::Single;
  if (single && !definition.plain) return callTyped(session, definition, arguments);
  float singleParameters[MaxParameters];
  Number parameters[MaxParameters];
  for (int i = 0; i < count; ++i) {
    if (single) singleParameters[i] = toSingleWarning(session, arguments[i]);
    else parameters[i] = arguments[i];
  }
  // A native form gives NaN where the body would warn or stop; the body then
  // runs, and does so.
  if (callee.native) {
    const Number result = single ? callee.native->single(singleParameters, session.sinesAndCosines)
                                 : callee.native->extended(parameters[0], session.sinesAndCosines);
    if (!std::isnan(result)) return single ? toSingleWarning(session, result) : result;
  }
  if (!single) return callBody(session, definition, nullptr, parameters);
  const Number result = callBody(session, definition, singleParameters, nullptr);
  return session.fault ? 0 : toSingleWarning(session, result);
}

Number callWithSingle(Session& session, int function, const float* argument) {
  const Number result = callWithSingleUnrounded(session, function, argument);
  return session.fault ? 0 : toSingleWarning(session, result);
}

float callWithSingleResult(Session& session, int function, const float* argument) {
  const Number result = callWithSingleUnrounded(session, function, argument);
  return session.fault ? 0 : toSingleWarning(session, result);
}

}  // namespace stabcrit::runner
