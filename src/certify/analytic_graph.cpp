/*
 * Builds a function of x as a graph of shared nodes with exact rational constants, then evaluates
 * it in jets over a ball. The builder methods simplify what they can and pass the rest to intern,
 * which gives equal expressions one id and appends a node only after its operands. cone picks the
 * nodes that some targets need, in ascending order, and GraphEvaluator::evaluate computes them in
 * that order, each from operand jets already stored. The graph has to be complete before an
 * evaluator is made for it, because the evaluator sizes its storage once.
 */
#include "certify/analytic_graph.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "certify/jet_determinant.h"

namespace stabcrit::certify {
namespace {

// Only these operations let intern swap the operands; for Subtract, Divide and RealPower the order
// changes the value.
bool commutative(Operation operation) { return operation == Operation::Add || operation == Operation::Multiply; }

// Operations that have no value for some real operands, such as a zero divisor or the logarithm of
// a negative number. intern passes the mark up to every node built on them.
bool partialOperation(Operation operation) {
  return operation == Operation::Divide || operation == Operation::Log || operation == Operation::Sqrt ||
         operation == Operation::RealPower;
}

}  // namespace

// Takes a long long so that power() can multiply two int exponents without overflow before the
// range is tested. Both ends, MaxExponent and -MaxExponent, are accepted.
int boundedExponent(long long exponent) {
  if (exponent > MaxExponent || exponent < -MaxExponent) {
    throw ExactNumberTooLarge("a power here is beyond the exponent " + std::to_string(MaxExponent) +
                              " the certified scan takes");
  }
  return static_cast<int>(exponent);
}

std::vector<NodeId> AnalyticGraph::operandsOf(NodeId id) const {
  // A determinant keeps its operands in a list of its own, not in left and right.
  if (node(id).operation == Operation::Determinant) return operandList(id);
  std::vector<NodeId> operands;
  // A negative id means that there is no such operand, so a unary node gives one entry.
  for (NodeId operand : {node(id).left, node(id).right})
    if (operand >= 0) operands.push_back(operand);
  return operands;
}

// Returns the id of an equal node or appends this one. For a Constant or a Determinant the caller
// must just have pushed the value or the entries at the back of constants_ or lists_, since a
// repeat is undone by popping that last element.
NodeId AnalyticGraph::intern(GraphNode node) {
  // A constant factor stays on the left, where multiply() looks for it.
  const bool constantFactor = node.operation == Operation::Multiply && isConstant(node.left);
  // Puts the smaller id first, so that nodes 5 + 3 and 3 + 5 get the same key.
  if (commutative(node.operation) && !constantFactor && node.left > node.right) std::swap(node.left, node.right);
  std::string key;
  key += static_cast<char>(node.operation);
  // The commas keep the operands 1 and 23 apart from 12 and 3.
  key += std::to_string(node.left) + "," + std::to_string(node.right) + "," + std::to_string(node.exponent);
  // A constant is keyed by its value and not by its slot: each call of constant() takes a new
  // slot, so with the slot in the key equal constants would never meet.
  if (node.operation == Operation::Constant) key += "," + constants_[static_cast<std::size_t>(node.constant)].text();
  if (node.operation == Operation::Determinant) {
    for (NodeId entry : lists_[static_cast<std::size_t>(node.operands)]) key += "," + std::to_string(entry);
  }
  if (auto found = index_.find(key); found != index_.end()) {
    if (node.operation == Operation::Constant) constants_.pop_back();
    if (node.operation == Operation::Determinant) lists_.pop_back();
    return found->second;
  }
  if (node.operation == Operation::Constant) {
    // Repeats have returned above, so each distinct constant counts once, and the limit holds for
    // the whole graph and not for a single number.
    constantBits_ += constants_.back().bits();
    if (constantBits_ > MaxConstantBits) {
      throw ExactNumberTooLarge("the function's exact constants grow beyond the " + std::to_string(MaxConstantBits) +
                                " bits the certified scan keeps");
    }
  }
  node.partial = partialOperation(node.operation);
  node.dependsOnX = node.operation == Operation::X;
  const std::vector<NodeId> operands = node.operation == Operation::Determinant
                                           ? lists_[static_cast<std::size_t>(node.operands)]
                                           : std::vector<NodeId>{node.left, node.right};
  // The operands were interned earlier and their flags are final, so one step covers everything
  // below: in SQRT(x) + 1 the sum becomes partial and dependent on x through its operand.
  for (NodeId operand : operands) {
    if (operand < 0) continue;
    // The parameter named node hides the method, hence this->.
    node.dependsOnX = node.dependsOnX || this->node(operand).dependsOnX;
    node.partial = node.partial || this->node(operand).partial;
  }
  // The id is the position in nodes_, and therefore larger than the id of every operand.
  const NodeId id = static_cast<NodeId>(nodes_.size());
  nodes_.push_back(node);
  index_.emplace(std::move(key), id);
  return id;
}

NodeId AnalyticGraph::constant(const Rational& value) {
  constants_.push_back(value);
  GraphNode node;
  node.operation = Operation::Constant;
  node.constant = static_cast<int>(constants_.size()) - 1;
  return intern(node);
}

NodeId AnalyticGraph::x() {
  GraphNode node;
  node.operation = Operation::X;
  return intern(node);
}

// May return an operand or an existing node, so a caller cannot count on a new id.
NodeId AnalyticGraph::add(NodeId a, NodeId b) {
  if (isConstant(a) && isConstant(b)) return constant(constantValue(a) + constantValue(b));
  if (isConstant(a, 0)) return b;
  if (isConstant(b, 0)) return a;
  return intern(GraphNode{Operation::Add, a, b});
}

NodeId AnalyticGraph::subtract(NodeId a, NodeId b) {
  if (isConstant(a) && isConstant(b)) return constant(constantValue(a) - constantValue(b));
  // Comparing ids is enough to find equal expressions, because intern shares them: SIN(x) - SIN(x)
  // becomes 0.
  if (a == b) return constant(Rational(0));
  if (isConstant(b, 0)) return a;
  if (isConstant(a, 0)) return negate(b);
  return intern(GraphNode{Operation::Subtract, a, b});
}

// Gathers constant factors into one on the left: 2 * (3 * y) becomes 6 * y, and 2 * (-y) becomes
// -2 * y.
NodeId AnalyticGraph::multiply(NodeId a, NodeId b) {
  if (isConstant(b)) std::swap(a, b);
  if (isConstant(a)) {
    if (isConstant(b)) return constant(constantValue(a) * constantValue(b));
    if (isConstant(a, 0)) return a;
    if (isConstant(a, 1)) return b;
    if (isConstant(a, -1)) return negate(b);
    const GraphNode inner = node(b);  // a copy: constant() below may move the nodes
    if (inner.operation == Operation::Multiply && isConstant(inner.left)) {
      // Goes through multiply() again because the merged factor may itself be 0, 1 or -1: 1/2 * (2
      // * y) ends as y.
      return multiply(constant(constantValue(a) * constantValue(inner.left)), inner.right);
    }
    if (inner.operation == Operation::Negate) return multiply(constant(-constantValue(a)), inner.left);
  }
  return intern(GraphNode{Operation::Multiply, a, b});
}

NodeId AnalyticGraph::divide(NodeId a, NodeId b) {
  // y / 4 becomes 1/4 * y, which merges with other constant factors and does not count as partial.
  // An exact zero has no reciprocal and must not get here.
  if (isConstant(b) && !constantValue(b).isZero()) return multiply(constant(constantValue(b).reciprocal()), a);
  if (isConstant(a, 0)) return a;
  return intern(GraphNode{Operation::Divide, a, b});
}

NodeId AnalyticGraph::negate(NodeId a) {
  if (isConstant(a)) return constant(-constantValue(a));
  if (node(a).operation == Operation::Negate) return node(a).left;
  return intern(GraphNode{Operation::Negate, a});
}

NodeId AnalyticGraph::power(NodeId a, int exponent) {
  if (exponent < 0) throw std::logic_error("AnalyticGraph::power takes exponents >= 0");
  // Comes before the test for a constant base, so 0 to the power 0 is 1 here.
  if (exponent == 0) return constant(Rational(1));
  if (exponent == 1) return a;
  if (isConstant(a)) return constant(constantValue(a).power(exponent));
  if (node(a).operation == Operation::Power) {
    // (y^2)^3 becomes y^6; the product is formed in long long and checked before it is narrowed to
    // int.
    return power(node(a).left, boundedExponent(static_cast<long long>(node(a).exponent) * exponent));
  }
  GraphNode n{Operation::Power, a};
  n.exponent = exponent;
  return intern(n);
}

// Not folded even for two constants, since the result need not be rational: 2 to the power 1/2 is
// not.
NodeId AnalyticGraph::realPower(NodeId base, NodeId exponent) {
  return intern(GraphNode{Operation::RealPower, base, exponent});
}

NodeId AnalyticGraph::apply(Operation operation, NodeId a) {
  // With no partial operation at or below a, the answer is 1 for every x and needs no node of its
  // own.
  if (operation == Operation::Defined && !node(a).partial) return constant(Rational(1));
  return intern(GraphNode{operation, a});
}

NodeId AnalyticGraph::determinant(const std::vector<NodeId>& entries, int n) {
  lists_.push_back(entries);
  GraphNode node{Operation::Determinant};
  // The exponent field holds the size n here; the key, the work count and compute() read it from
  // there.
  node.exponent = n;
  node.operands = static_cast<int>(lists_.size()) - 1;
  return intern(node);
}

// If node 7 is the sum of 2 and 5, and 5 is the sine of 2, the target 7 gives 2, 5, 7. The
// explicit stack keeps a deep expression from using up the call stack.
std::vector<NodeId> AnalyticGraph::cone(const std::vector<NodeId>& targets) const {
  std::vector<bool> needed(nodes_.size(), false);
  std::vector<NodeId> stack(targets.begin(), targets.end());
  while (!stack.empty()) {
    const NodeId id = stack.back();
    stack.pop_back();
    // A shared node can be pushed several times; only its first visit goes on to its operands.
    // Negative targets are skipped.
    if (id < 0 || needed[static_cast<std::size_t>(id)]) continue;
    needed[static_cast<std::size_t>(id)] = true;
    for (NodeId operand : operandsOf(id)) stack.push_back(operand);
  }
  // Operands are interned before the nodes that use them: ascending ids are an order of evaluation.
  std::vector<NodeId> order;
  for (std::size_t id = 0; id < needed.size(); ++id)
    if (needed[id]) order.push_back(static_cast<NodeId>(id));
  return order;
}

// Every node gets its slot now; one interned later would have none.
GraphEvaluator::GraphEvaluator(const AnalyticGraph& graph, slong precision)
    : graph_(graph), precision_(precision), jets_(graph.size()), fixed_(graph.size(), false) {}

// The order must put operands before their users, as cone() does. The results stay in jets_ until
// the next evaluation overwrites them.
void GraphEvaluator::evaluate(const Ball& x, const std::vector<NodeId>& order) {
  for (NodeId id : order) {
    const auto at = static_cast<std::size_t>(id);
    const GraphNode& node = graph_.node(id);
    // A node computed once still counts, so that a function of no x at all
    // (EXP(1E300), never finite) runs out of work as any other.
    ++work_;
    // A node without x keeps its first jet for all later balls.
    if (!node.dependsOnX) {
      if (fixed_[at]) continue;
      fixed_[at] = true;
    }
    jets_[at] = compute(id, x);
    const auto n = static_cast<std::uint64_t>(node.exponent);
    // Together with the 1 added above, a computed determinant costs n cubed, 27 for n = 3.
    if (node.operation == Operation::Determinant) work_ += n * n * n - 1;
  }
}

Jet GraphEvaluator::compute(NodeId id, const Ball& x) const {
  const GraphNode& node = graph_.node(id);
  const slong p = precision_;
  // Null when the operand is absent; each case below dereferences only the operands that its
  // operation has.
  const Jet* a = node.left >= 0 ? &jets_[static_cast<std::size_t>(node.left)] : nullptr;
  const Jet* b = node.right >= 0 ? &jets_[static_cast<std::size_t>(node.right)] : nullptr;
  switch (node.operation) {
    // The exact rational is turned into a ball of the working precision only here.
    case Operation::Constant: return constantJet(graph_.constantValue(id).ball(p));
    case Operation::X: return variableJet(x);
    case Operation::Add: return add(*a, *b, p);
    case Operation::Subtract: return subtract(*a, *b, p);
    case Operation::Multiply: return multiply(*a, *b, p);
    case Operation::Divide: return divide(*a, *b, p);
    case Operation::Negate: return negate(*a);
    case Operation::Power: return power(*a, node.exponent, p);
    case Operation::Sin: return sine(*a, p);
    case Operation::Cos: return cosine(*a, p);
    case Operation::Sinc: return sinc(*a, p);
    case Operation::Buckling: return buckling(*a, p);
    case Operation::Exp: return exponential(*a, p);
    case Operation::Log: return logarithm(*a, p);
    case Operation::Sqrt: return squareRoot(*a, p);
    case Operation::Atan: return arcTangent(*a, p);
    case Operation::Abs: return absolute(*a, p);
    case Operation::RealPower: return realPower(*a, *b, p);
    case Operation::Defined: return defined(*a);
    case Operation::Determinant: {
      std::vector<Jet> entries;
      // Copies the jets, because determinant() is handed the vector to keep while other nodes may
      // still need the entries.
      for (NodeId entry : graph_.operandList(id)) entries.push_back(jets_[static_cast<std::size_t>(entry)]);
      return determinant(std::move(entries), static_cast<std::size_t>(node.exponent), p);
    }
  }
  throw std::logic_error("GraphEvaluator: unknown operation");
}

}  // namespace stabcrit::certify
