#pragma once
// The functions of x the certified scan evaluates, as one graph of operations
// in which equal subexpressions are one node (hash-consing): F1(1.53*x) and
// H1(1.53*x) share the node of 1.53*x and so their denominators are the same
// node, which is how a pole of order two is recognised as one. Constants are
// exact rationals and fold; the few rewritings (0 + a, 1 * a, c1 * (c2 * a),
// (a^m)^n, sorted operands of + and *) keep equal things equal.
//
// Every node but Divide, Log, Sqrt and RealPower is an entire function of its
// operands; those four are partial, and where their argument leaves the
// domain their value is indeterminate.
//
// Integral exponents are at most MaxExponent, and the constants the graph
// holds at most MaxConstantBits in all: beyond, the building operation throws
// ExactNumberTooLarge rather than overflow or exhaust memory.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "certify/jet.h"
#include "certify/rational.h"

namespace stabcrit::certify {

using NodeId = int;

inline constexpr int MaxExponent = 1 << 20;
inline constexpr long MaxConstantBits = 1L << 26;

// The exponent (or multiplicity) when it is at most MaxExponent; throws ExactNumberTooLarge.
int boundedExponent(long long exponent);

enum class Operation : std::uint8_t {
  Constant,
  X,
  Add,
  Subtract,
  Multiply,
  Divide,
  Negate,
  Power,  // integral exponent >= 2
  Sin,
  Cos,
  Sinc,
  Buckling,
  Exp,
  Log,
  Sqrt,
  Atan,
  Abs,
  RealPower,
  Defined,      // 1 wherever the operand is defined, as x^0 is
  Determinant,  // of the n x n matrix of its operand list, by rows
};

struct GraphNode {
  Operation operation = Operation::Constant;
  NodeId left = -1;
  NodeId right = -1;
  int exponent = 0;   // Power; Determinant: the size n
  int constant = -1;  // Constant: index of its value
  int operands = -1;  // Determinant: index of its operand list
  bool dependsOnX = false;
  bool partial = false;  // a partial operation is among the node and its operands
};

class AnalyticGraph {
 public:
  NodeId constant(const Rational& value);
  NodeId x();
  NodeId add(NodeId a, NodeId b);
  NodeId subtract(NodeId a, NodeId b);
  NodeId multiply(NodeId a, NodeId b);
  NodeId divide(NodeId a, NodeId b);
  NodeId negate(NodeId a);
  NodeId power(NodeId a, int exponent);  // exponent >= 0
  NodeId realPower(NodeId base, NodeId exponent);
  // Sin, Cos, Sinc, Buckling, Exp, Log, Sqrt, Atan, Abs, Defined.
  NodeId apply(Operation operation, NodeId a);
  // entries: n x n by rows, n >= 2.
  NodeId determinant(const std::vector<NodeId>& entries, int n);

  const GraphNode& node(NodeId id) const { return nodes_[static_cast<std::size_t>(id)]; }
  std::size_t size() const { return nodes_.size(); }
  bool isConstant(NodeId id) const { return node(id).operation == Operation::Constant; }
  const Rational& constantValue(NodeId id) const { return constants_[static_cast<std::size_t>(node(id).constant)]; }
  bool isConstant(NodeId id, long value) const { return isConstant(id) && constantValue(id) == Rational(value); }
  const std::vector<NodeId>& operandList(NodeId id) const {
    return lists_[static_cast<std::size_t>(node(id).operands)];
  }
  // The operands of a node: left and right, or a determinant's list.
  std::vector<NodeId> operandsOf(NodeId id) const;

  // The nodes the targets are computed from, in an order that has every
  // operand before its use.
  std::vector<NodeId> cone(const std::vector<NodeId>& targets) const;

 private:
  NodeId intern(GraphNode node);

  std::vector<GraphNode> nodes_;
  std::vector<Rational> constants_;
  std::vector<std::vector<NodeId>> lists_;
  std::unordered_map<std::string, NodeId> index_;
  long constantBits_ = 0;
};

// Evaluates nodes of a graph as jets over a ball of x. Nodes that do not
// depend on x are computed once. The graph must outlive the evaluator.
class GraphEvaluator {
 public:
  GraphEvaluator(const AnalyticGraph& graph, slong precision);

  // Computes the nodes of `order` (a cone) at x.
  void evaluate(const Ball& x, const std::vector<NodeId>& order);
  const Jet& jet(NodeId id) const { return jets_[static_cast<std::size_t>(id)]; }
  slong precision() const { return precision_; }
  // Node evaluations so far (an n x n determinant counts as n^3, about the
  // operations of its elimination): the measure of work the scan's budget counts.
  std::uint64_t work() const { return work_; }

 private:
  Jet compute(NodeId id, const Ball& x) const;

  const AnalyticGraph& graph_;
  slong precision_;
  std::vector<Jet> jets_;
  std::vector<bool> fixed_;  // constant nodes already computed
  std::uint64_t work_ = 0;
};

}  // namespace stabcrit::certify
