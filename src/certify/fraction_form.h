#pragma once
// Fractions P / (a_1^m_1 ... a_k^m_k) over an analytic graph, and the
// arithmetic that keeps a text in that form. P is a polynomial with exact
// rational coefficients in "atoms": graph nodes such as x, cos(u),
// buckling(u), sinc(u), a square root; the a_i are atoms too. So
//
//   - a sum brings its terms to the least common denominator of their
//     factors (F1(1.53x)^2 - F1(1.53x) H1(1.53x) keeps buckling(1.53x)^2, not ^4);
//   - a factor a_i that divides every term of P cancels exactly. The
//     bar-stability functions are written in the same atoms, with
//     F1(u) = H1(u) + u^2/3 and F2(u) = cos(u/2) / (4 sinc(u/2)) + 3/4 F1(u/2),
//     so that a pole which cancels between them (as in
//     (F1+1)(0.111 + 0.111 H1) - 0.111 F1^2) is seen to cancel;
//   - a quotient makes the divisor's atoms (or, for a divisor of several
//     terms, its value) new denominator factors.
// A polynomial that grows beyond a few hundred terms is folded into one atom:
// still exact, only no longer searched for cancelling factors. Exponents and
// multiplicities are at most MaxExponent, and the coefficients as bounded as
// every Rational.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "certify/analytic_graph.h"
#include "certify/expression_tree.h"

namespace stabcrit::certify {

using Monomial = std::vector<std::pair<NodeId, int>>;  // atoms by id, exponents >= 1
using Polynomial = std::map<Monomial, Rational>;       // no zero coefficients

struct Fraction {
  Polynomial numerator;
  std::map<NodeId, int> denominator;  // atom -> multiplicity >= 1
};

// A text that has no value anywhere (a division by a constant 0), or whose
// exact form grows beyond its bounds (ExactNumberTooLarge): where it is.
class FractionError : public std::runtime_error {
 public:
  FractionError(int position, const std::string& message) : std::runtime_error(message), position_(position) {}
  int position() const { return position_; }

 private:
  int position_;
};

class FractionBuilder {
 public:
  // The products of coefficients one builder forms, counted by the bits of
  // their factors: about a second of multiplications. Beyond it the builder
  // throws ExactNumberTooLarge, so that a text whose numbers each stay
  // within their bound still cannot take minutes to expand.
  static constexpr std::uint64_t MaxExactWork = std::uint64_t{1} << 27;

  explicit FractionBuilder(AnalyticGraph& graph) : graph_(graph) {}

  // Throws FractionError.
  Fraction fromTree(const ExpressionNode& node);
  // The node of the text's value as written: its operations one by one, each
  // special function in its regular form. Where no denominator vanishes it
  // is the fraction's value without the cancellation of a numerator that has
  // every denominator multiplied in. Throws ExactNumberTooLarge.
  NodeId direct(const ExpressionNode& node);

  Fraction constant(const Rational& value) const;
  Fraction add(const Fraction& a, const Fraction& b) { return sum(a, b, false); }
  Fraction subtract(const Fraction& a, const Fraction& b) { return sum(a, b, true); }
  Fraction multiply(const Fraction& a, const Fraction& b);
  Fraction negate(const Fraction& a) const;
  static bool isZero(const Fraction& a) { return a.numerator.empty(); }

  // The graph node of a polynomial's value.
  NodeId node(const Polynomial& p);

 private:
  Fraction divide(const Fraction& a, const Fraction& b, int position);
  Fraction quotient(Fraction a, const ExpressionNode& divisor, int times, int position);
  Fraction power(const Fraction& base, const ExpressionNode& exponent, int position);
  Fraction integerPower(const Fraction& base, long exponent, int position);
  Fraction definedOne(const Fraction& base);
  Fraction fromNode(const ExpressionNode& node);
  Fraction call(Function function, const Fraction& argument);
  NodeId writtenCall(Function function, NodeId argument);
  Fraction sum(const Fraction& a, const Fraction& b, bool subtracting);
  Fraction cancel(Fraction a) const;

  Polynomial atom(NodeId id) const;
  Polynomial product(const Polynomial& a, const Polynomial& b);
  Polynomial folded(const Polynomial& p);
  // The value as one polynomial: the numerator, or one atom for a quotient.
  Polynomial value(const Fraction& a);

  void spend(long bits);

  AnalyticGraph& graph_;
  std::uint64_t work_ = 0;
};

}  // namespace stabcrit::certify
