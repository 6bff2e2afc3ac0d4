#include "runner/accumulator_code.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace stabcrit::runner {
namespace {

bool isLeaf(Op op) { return op == Op::Constant || op == Op::Variable || op == Op::Parameter; }
bool isUnary(Op op) { return op == Op::Negate || op == Op::Not || op == Op::Builtin || op == Op::EndOfFile; }

// The step of a binary operation whose first operand is in the accumulator.
StepOp forwardStep(Op op) {
  switch (op) {
    case Op::Add: return StepOp::Add;
    case Op::Subtract: return StepOp::Subtract;
    case Op::Multiply: return StepOp::Multiply;
    case Op::Divide: return StepOp::Divide;
    case Op::Power: return StepOp::Power;
    case Op::Equal: return StepOp::Equal;
    case Op::NotEqual: return StepOp::NotEqual;
    case Op::Less: return StepOp::Less;
    case Op::Greater: return StepOp::Greater;
    case Op::LessEqual: return StepOp::LessEqual;
    case Op::GreaterEqual: return StepOp::GreaterEqual;
    default: return StepOp::Integer;  // \ MOD AND OR XOR EQV IMP
  }
}

// The step of a binary operation whose second operand is in the accumulator:
// the same operation where the order does not matter (a+b and b+a are the
// same number), the mirrored relation, or the Reverse form.
StepOp reversedStep(Op op) {
  switch (op) {
    case Op::Subtract: return StepOp::ReverseSubtract;
    case Op::Divide: return StepOp::ReverseDivide;
    case Op::Power: return StepOp::ReversePower;
    case Op::Less: return StepOp::Greater;
    case Op::Greater: return StepOp::Less;
    case Op::LessEqual: return StepOp::GreaterEqual;
    case Op::GreaterEqual: return StepOp::LessEqual;
    case Op::IntegerDivide:
    case Op::Modulo:
    case Op::Imp: return StepOp::ReverseInteger;
    default: return forwardStep(op);
  }
}

bool isRelation(Op op) {
  return op == Op::Equal || op == Op::NotEqual || op == Op::Less || op == Op::Greater || op == Op::LessEqual ||
         op == Op::GreaterEqual;
}

bool isLogical(Op op) { return op == Op::And || op == Op::Or || op == Op::Xor || op == Op::Eqv || op == Op::Imp; }

class Lowering {
 public:
  explicit Lowering(Expression& e)
      : e_(e),
        live_(e.code.size(), false),
        truth_(e.code.size(), false),
        uses_(e.code.size(), 0),
        slotOf_(e.code.size(), -1) {}

  void run() {
    markLive();
    markTruthValues();
    std::vector<int> order;
    for (std::size_t i = 0; i < e_.code.size(); ++i)
      if (live_[i] && !isLeaf(e_.code[i].op)) order.push_back(static_cast<int>(i));
    for (std::size_t p = 0; p < order.size(); ++p) {
      const int i = order[p];
      compute(i);
      accumulator_ = i;
      const int consumed = p + 1 < order.size() ? takenFromAccumulator(order[p + 1], i) : (i == e_.result ? 1 : 0);
      if (uses_[static_cast<std::size_t>(i)] > consumed) store(i);
    }
    if (accumulator_ != e_.result) load(e_.result);
    e_.steps.push_back(Step{StepOp::Return});
    e_.slots = slots_;
  }

 private:
  const Instruction& at(int i) const { return e_.code[static_cast<std::size_t>(i)]; }

  std::vector<int> operandsOf(const Instruction& in) const {
    if (isLeaf(in.op)) return {};
    if (isUnary(in.op)) return {in.left};
    if (in.op == Op::CallFunction) {
      const auto first = e_.arguments.begin() + in.left;
      return std::vector<int>(first, first + in.count);
    }
    return {in.left, in.right};
  }

  // What the result depends on, and how often each value is used.
  void markLive() {
    live_[static_cast<std::size_t>(e_.result)] = true;
    ++uses_[static_cast<std::size_t>(e_.result)];
    for (std::size_t i = e_.code.size(); i-- > 0;) {
      if (!live_[i]) continue;
      for (int j : operandsOf(e_.code[i])) {
        live_[static_cast<std::size_t>(j)] = true;
        ++uses_[static_cast<std::size_t>(j)];
      }
    }
  }

  // The values that can only be -1 or 0: relations, and the logical
  // operators on such values.
  void markTruthValues() {
    for (std::size_t i = 0; i < e_.code.size(); ++i) {
      const Instruction& in = e_.code[i];
      const auto truth = [&](int j) { return truth_[static_cast<std::size_t>(j)]; };
      truth_[i] = isRelation(in.op) || (in.op == Op::Not && truth(in.left)) ||
                  (isLogical(in.op) && truth(in.left) && truth(in.right));
    }
  }

  // The step of a binary operation; reversed: its second operand is in the
  // accumulator.
  StepOp binaryStep(const Instruction& in, bool reversed) const {
    if (truth_[static_cast<std::size_t>(in.left)] && truth_[static_cast<std::size_t>(in.right)]) {
      if (in.op == Op::And) return StepOp::TruthAnd;
      if (in.op == Op::Or) return StepOp::TruthOr;
    }
    return reversed ? reversedStep(in.op) : forwardStep(in.op);
  }

  // How many uses of value, which is in the accumulator, instruction next
  // takes from there.
  // An operation takes at most one operand from there; the other operand of
  // X*X, and the arguments of a call with several, come from slots.
  int takenFromAccumulator(int next, int value) const {
    const Instruction& in = at(next);
    if (in.op == Op::CallFunction && in.count != 1) return 0;
    const std::vector<int> operands = operandsOf(in);
    return std::find(operands.begin(), operands.end(), value) != operands.end() ? 1 : 0;
  }

  // A step whose operand is value j.
  Step withOperand(StepOp op, int j) {
    const Instruction& in = at(j);
    Step step{op};
    step.doublePrecision = in.doublePrecision;
    if (in.op == Op::Constant) {
      step.kind = Operand::Constant;
      step.operand = constantIndex(in.value);
    } else if (in.op == Op::Variable) {
      step.kind = Operand::Variable;
      step.operand = in.index;
    } else if (in.op == Op::Parameter) {
      step.kind = Operand::Parameter;
      step.operand = in.index;
    } else {
      step.kind = Operand::Slot;
      step.operand = slotOf_[static_cast<std::size_t>(j)];
    }
    return step;
  }

  int constantIndex(long double value) {
    for (std::size_t k = 0; k < e_.constants.size(); ++k)
      if (e_.constants[k] == value && std::signbit(e_.constants[k]) == std::signbit(value)) return static_cast<int>(k);
    e_.constants.push_back(value);
    return static_cast<int>(e_.constants.size()) - 1;
  }

  void load(int j) {
    e_.steps.push_back(withOperand(StepOp::Load, j));
    accumulator_ = j;
  }

  void store(int i) {
    slotOf_[static_cast<std::size_t>(i)] = slots_;
    Step step{StepOp::Store};
    step.target = slots_++;
    e_.steps.push_back(step);
  }

  void compute(int i) {
    const Instruction& in = at(i);
    Step step{StepOp::Return};
    if (isUnary(in.op)) {
      if (in.left != accumulator_) load(in.left);
      step.op = in.op == Op::Negate ? StepOp::Negate : in.op == Op::Not ? StepOp::Not : StepOp::EndOfFile;
      if (in.op == Op::Builtin) {
        step.builtin = static_cast<Builtin>(in.index);
        step.op = step.builtin == Builtin::Sin   ? StepOp::Sin
                  : step.builtin == Builtin::Cos ? StepOp::Cos
                                                 : StepOp::Builtin;
      }
    } else if (in.op == Op::CallFunction) {
      step = call(in);
    } else if (in.left == accumulator_) {
      step = withOperand(binaryStep(in, false), in.right);
    } else if (in.right == accumulator_) {
      step = withOperand(binaryStep(in, true), in.left);
    } else {
      load(in.left);
      step = withOperand(binaryStep(in, false), in.right);
    }
    step.doublePrecision = in.doublePrecision;
    step.integerOp = in.op;
    e_.steps.push_back(step);
  }

  // One argument goes in the accumulator; more are listed as operands.
  Step call(const Instruction& in) {
    Step step{StepOp::Call};
    step.target = in.index;
    step.count = in.count;
    if (in.count == 1) {
      const int argument = e_.arguments[static_cast<std::size_t>(in.left)];
      if (argument != accumulator_) load(argument);
      return step;
    }
    step.arguments = static_cast<std::int32_t>(e_.callArguments.size());
    for (int k = 0; k < in.count; ++k) {
      const Step operand = withOperand(StepOp::Load, e_.arguments[static_cast<std::size_t>(in.left + k)]);
      e_.callArguments.push_back(OperandRef{operand.kind, operand.operand});
    }
    return step;
  }

  Expression& e_;
  std::vector<bool> live_;
  std::vector<bool> truth_;
  std::vector<int> uses_;
  std::vector<int> slotOf_;
  int accumulator_ = -1;
  int slots_ = 0;
};

}  // namespace

void compileSteps(Expression& expression) {
  expression.steps.clear();
  expression.constants.clear();
  expression.callArguments.clear();
  Lowering(expression).run();
}

}  // namespace stabcrit::runner
