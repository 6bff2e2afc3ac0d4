/*
 * Evaluates a program's DEF FN functions by name, outside a run. One session is built with every
 * definition entered and is then reused, so each evaluation first resets what the last one left in
 * it. Calls on one evaluator must therefore not overlap.
 */
#include <algorithm>
#include <cctype>

#include "runner/evaluator.h"
#include "runner/runner.h"

namespace stabcrit::runner {
namespace {

std::string upper(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

}  // namespace

struct FunctionEvaluator::State {
  explicit State(const Program& program) : session(program, Precision::Single) {
    for (std::size_t i = 0; i < program.definitions.size(); ++i) session.define(static_cast<int>(i));
  }
  Session session;
};

FunctionEvaluator::FunctionEvaluator(const Program& program) : state_(std::make_unique<State>(program)) {}

// Defined here, where State is complete, as unique_ptr needs to delete it.
FunctionEvaluator::~FunctionEvaluator() = default;

// A slot alone is not enough: it must also hold a definition.
bool FunctionEvaluator::has(std::string_view name) const {
  int slot = state_->session.program.findFunction(upper(name));
  return slot >= 0 && state_->session.callees[static_cast<std::size_t>(slot)].definition != nullptr;
}

Expected<double> FunctionEvaluator::evaluate(std::string_view name, double x, Precision precision) {
  Session& session = state_->session;
  const std::string wanted = upper(name);
  int slot = session.program.findFunction(wanted);
  if (slot < 0) return Error{Error::NoLine, 0, errorMessage(ErrorCode::UndefinedFunction, wanted)};
  session.precision = precision;
  // A fault left from an earlier call would otherwise be reported for this one.
  session.fault.reset();
  session.callDepth = 0;
  const Number argument = x;
  const Number result = callFunction(session, slot, &argument, 1);
  if (session.fault) {
    // The function asked for stands where a run has the calling statement:
    // an error anywhere in its evaluation names the line of its DEF.
    const Fault& fault = *session.fault;
    const FunctionDefinition* definition = session.callees[static_cast<std::size_t>(slot)].definition;
    const int line = fault.line >= 0 ? fault.line : definition ? definition->line : Error::NoLine;
    return Error{line, 0, errorMessage(fault.code, fault.detail)};
  }
  return static_cast<double>(result);
}

}  // namespace stabcrit::runner
