/*
 * Turns an expression tree into a fraction, a polynomial over a product of powers of graph nodes,
 * and separately into a graph node that follows the expression as written. For the fraction,
 * fromTree and fromNode recurse through the tree and join the operands' fractions; for the node,
 * direct and writtenCall do so, using fromTree only to recognise constant exponents. A polynomial
 * maps monomials, lists of (node, exponent) sorted by node, to non-zero coefficients, and the
 * helpers rely on both properties. Both translations add their nodes to the same graph_.
 * Numerators that grow too long are folded into one node, and spend() limits the exact
 * multiplication.
 */
#include "certify/fraction_form.h"

#include <algorithm>
#include <optional>

namespace stabcrit::certify {
namespace {

// Constant integral exponents up to this size are expanded by multiplication; larger ones are
// treated like any other real exponent.
constexpr long MaxIntegerExponent = 1000;
// A polynomial of more terms is folded into one atom; a product of more
// term pairs folds its larger factor first.
constexpr std::size_t MaxTerms = 300;
constexpr std::size_t MaxTermPairs = 4096;

// A term whose coefficients cancel is erased, so that an empty map is the one form of the zero
// polynomial, which cancel() and divide() test for. A new term is stored unchecked, so c must not
// be 0.
void addTerm(Polynomial& p, const Monomial& m, const Rational& c) {
  auto [at, added] = p.try_emplace(m, c);
  if (added) return;
  at->second = at->second + c;
  if (at->second.isZero()) p.erase(at);
}

// Merges two lists sorted by node and adds the exponents of a node found in both: {(3,1), (5,2)}
// times {(5,1)} is {(3,1), (5,3)}. The result stays sorted, so equal products compare as equal
// keys. The sum is formed in long long, before boundedExponent checks it, so that int cannot
// overflow.
Monomial times(const Monomial& a, const Monomial& b) {
  Monomial result;
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && a[i].first < b[j].first)) {
      result.push_back(a[i++]);
    } else if (i == a.size() || b[j].first < a[i].first) {
      result.push_back(b[j++]);
    } else {
      result.emplace_back(a[i].first, boundedExponent(static_cast<long long>(a[i].second) + b[j].second));
      ++i, ++j;
    }
  }
  return result;
}

Polynomial constantPolynomial(const Rational& c) {
  Polynomial p;
  if (!c.isZero()) p.emplace(Monomial{}, c);
  return p;
}

std::optional<Rational> constantOf(const Polynomial& p) {
  if (p.empty()) return Rational(0);
  if (p.size() == 1 && p.begin()->first.empty()) return p.begin()->second;
  return std::nullopt;
}

Polynomial scaled(const Polynomial& p, const Rational& c) {
  Polynomial result;
  if (c.isZero()) return result;
  for (const auto& [m, coefficient] : p) result.emplace(m, coefficient * c);
  return result;
}

// p times the product of the atoms.
Polynomial shifted(const Polynomial& p, const std::map<NodeId, int>& atoms) {
  if (atoms.empty()) return p;
  // A map iterates in key order, so this is already a sorted monomial.
  const Monomial factor(atoms.begin(), atoms.end());
  Polynomial result;
  // Multiplying by one common factor keeps different monomials different, so emplace never meets a
  // key that is taken.
  for (const auto& [m, coefficient] : p) result.emplace(times(m, factor), coefficient);
  return result;
}

Polynomial plus(Polynomial a, const Polynomial& b, bool subtracting) {
  for (const auto& [m, c] : b) addTerm(a, m, subtracting ? -c : c);
  return a;
}

// The factors `have` lacks to make `common`.
std::map<NodeId, int> missing(const std::map<NodeId, int>& common, const std::map<NodeId, int>& have) {
  std::map<NodeId, int> rest;
  for (const auto& [factor, multiplicity] : common) {
    const auto found = have.find(factor);
    const int extra = multiplicity - (found == have.end() ? 0 : found->second);
    if (extra > 0) rest[factor] = extra;
  }
  return rest;
}

// count += extra, within the bound of exponents.
void raise(int& count, int extra) { count = boundedExponent(static_cast<long long>(count) + extra); }

}  // namespace

// The count runs over the builder's whole life, not one product. fromTree turns the exception into
// a FractionError with the column of the node being built.
void FractionBuilder::spend(long bits) {
  work_ += static_cast<std::uint64_t>(bits);
  if (work_ > MaxExactWork) {
    throw ExactNumberTooLarge("the function's exact form takes more than the certified scan spends on it (" +
                              std::to_string(MaxExactWork) + " bits multiplied)");
  }
}

Polynomial FractionBuilder::atom(NodeId id) const {
  Polynomial p;
  // A constant node becomes a coefficient and not a factor, so that constantOf() recognises it and
  // the constant 0 gives the empty polynomial.
  if (graph_.isConstant(id)) return constantPolynomial(graph_.constantValue(id));
  p.emplace(Monomial{{id, 1}}, Rational(1));
  return p;
}

NodeId FractionBuilder::node(const Polynomial& p) {
  // The empty polynomial gives the constant 0. Terms are added in map order, so equal polynomials
  // are built by the same sequence of graph calls.
  NodeId total = graph_.constant(Rational(0));
  for (const auto& [m, c] : p) {
    NodeId term = graph_.constant(c);
    for (const auto& [factor, exponent] : m) term = graph_.multiply(term, graph_.power(factor, exponent));
    total = graph_.add(total, term);
  }
  return total;
}

Polynomial FractionBuilder::folded(const Polynomial& p) {
  // A single term is left alone: folding would not shorten it, and would hide its factors from
  // cancel(), which looks only at the factors of monomials.
  if (p.size() <= 1) return p;
  return atom(node(p));
}

Polynomial FractionBuilder::product(const Polynomial& a, const Polynomial& b) {
  if (a.size() * b.size() > MaxTermPairs) {
    // With 300 and 14 terms there would be 4200 pairs; the factor of 300 becomes a single term and
    // 14 pairs remain. A folded factor has at most one term, so the recursion ends.
    return a.size() >= b.size() ? product(folded(a), b) : product(a, folded(b));
  }
  Polynomial result;
  for (const auto& [ma, ca] : a) {
    for (const auto& [mb, cb] : b) {
      spend(ca.bits() + cb.bits());
      addTerm(result, times(ma, mb), ca * cb);
    }
  }
  return result.size() > MaxTerms ? folded(result) : result;
}

Polynomial FractionBuilder::value(const Fraction& a) {
  // Without a denominator the polynomial is used as it is; otherwise the whole quotient becomes
  // one atom. Its denominator is then inside a node and no longer a factor of the fraction being
  // built.
  if (a.denominator.empty()) return a.numerator;
  Polynomial denominator;
  denominator.emplace(Monomial(a.denominator.begin(), a.denominator.end()), Rational(1));
  return atom(graph_.divide(node(a.numerator), node(denominator)));
}

// Cancels every denominator factor that divides all terms of the numerator.
Fraction FractionBuilder::cancel(Fraction a) const {
  if (a.numerator.empty()) return constant(Rational(0));
  // The loop runs over a copy, because entries of a.denominator are erased on the way.
  for (const auto& [atom, multiplicity] : std::map<NodeId, int>(a.denominator)) {
    const NodeId factor = atom;
    int common = multiplicity;
    // The power to cancel is the least exponent of the factor over all terms, at most its
    // multiplicity: for (x^3 + x^2 s) / x^4 it is 2, which leaves (x + s) / x^2. One term without
    // the factor makes it 0.
    for (const auto& [m, c] : a.numerator) {
      const auto at = std::find_if(m.begin(), m.end(), [factor](const auto& e) { return e.first == factor; });
      common = std::min(common, at == m.end() ? 0 : at->second);
    }
    if (common == 0) continue;
    Polynomial reduced;
    for (const auto& [m, c] : a.numerator) {
      Monomial less;
      for (const auto& [atomId, exponent] : m) {
        const int left = atomId == factor ? exponent - common : exponent;
        if (left > 0) less.emplace_back(atomId, left);
      }
      reduced.emplace(std::move(less), c);
    }
    a.numerator = std::move(reduced);
    if ((a.denominator[factor] -= common) == 0) a.denominator.erase(factor);
  }
  return a;
}

Fraction FractionBuilder::constant(const Rational& value) const { return Fraction{constantPolynomial(value), {}}; }

Fraction FractionBuilder::negate(const Fraction& a) const {
  return Fraction{scaled(a.numerator, Rational(-1)), a.denominator};
}

Fraction FractionBuilder::sum(const Fraction& a, const Fraction& b, bool subtracting) {
  std::map<NodeId, int> common = a.denominator;
  // The common denominator takes the larger multiplicity of each factor, not the sum: for p/c^2 +
  // q/(c s) it is c^2 s, so p is multiplied by s and q by c. A factor that only b has starts from
  // the 0 that operator[] inserts.
  for (const auto& [factor, multiplicity] : b.denominator) common[factor] = std::max(common[factor], multiplicity);
  Polynomial numerator = plus(shifted(a.numerator, missing(common, a.denominator)),
                              shifted(b.numerator, missing(common, b.denominator)), subtracting);
  // After folding, the numerator is a single atom, so cancel() can no longer find factors that its
  // terms had in common.
  if (numerator.size() > MaxTerms) numerator = folded(numerator);
  return cancel(Fraction{std::move(numerator), std::move(common)});
}

Fraction FractionBuilder::multiply(const Fraction& a, const Fraction& b) {
  Fraction result{product(a.numerator, b.numerator), a.denominator};
  for (const auto& [factor, multiplicity] : b.denominator) raise(result.denominator[factor], multiplicity);
  return cancel(std::move(result));
}

Fraction FractionBuilder::divide(const Fraction& a, const Fraction& b, int position) {
  if (b.numerator.empty()) throw FractionError(position, "division by zero: the divisor is 0 for every x");
  // a / b is a times b's denominator over a's denominator times b's numerator; the first product
  // is formed here, the second below.
  Fraction result{shifted(a.numerator, b.denominator), a.denominator};
  // A divisor of one term is split: dividing by 2 c s scales the numerator by 1/2 and adds c and s
  // as separate factors, which can later cancel one by one.
  if (b.numerator.size() == 1) {
    const auto& [m, c] = *b.numerator.begin();
    result.numerator = scaled(result.numerator, c.reciprocal());
    for (const auto& [factor, exponent] : m) raise(result.denominator[factor], exponent);
  } else {
    // A sum has no factors to read off, so the whole polynomial becomes one denominator node.
    raise(result.denominator[node(b.numerator)], 1);
  }
  return cancel(std::move(result));
}

// b^0 is 1 wherever b is defined: the denominators of b go with it (a factor
// of multiplicity 0 is no factor, so 1/(x-3) to the power 0 has no pole), and
// only the parts of b with a partial operation (LOG, SQR, a division inside an
// argument, a real power) keep their domain, through a factor that is 1 there.
Fraction FractionBuilder::definedOne(const Fraction& base) {
  Polynomial one = constantPolynomial(Rational(1));
  // The numerator and each denominator factor are guarded one by one, not the quotient, so that a
  // zero of the denominator itself does not limit the domain.
  std::vector<NodeId> parts{node(base.numerator)};
  for (const auto& [factor, multiplicity] : base.denominator) parts.push_back(factor);
  for (NodeId part : parts) {
    const NodeId guard = graph_.apply(Operation::Defined, part);
    if (!graph_.isConstant(guard)) one = product(one, atom(guard));
  }
  return Fraction{std::move(one), {}};
}

Fraction FractionBuilder::integerPower(const Fraction& base, long exponent, int position) {
  if (exponent == 0) return definedOne(base);
  // The fraction is inverted first, so the loop below sees only a positive exponent; a base that
  // is 0 is refused by divide().
  const Fraction raised = exponent < 0 ? divide(constant(Rational(1)), base, position) : base;
  const long times = exponent < 0 ? -exponent : exponent;
  Polynomial result = constantPolynomial(Rational(1)), square = raised.numerator;
  // Repeated squaring: for exponent 5 (binary 101) the result takes b, then the square grows to
  // b^2 and b^4, and the result becomes b^5. The last squaring is skipped, since nothing would use
  // it and it would still count towards spend().
  for (long bits = times; bits > 0; bits >>= 1) {
    if (bits & 1) result = product(result, square);
    if (bits > 1) square = product(square, square);
  }
  Fraction power{std::move(result), {}};
  for (const auto& [factor, multiplicity] : raised.denominator)
    power.denominator[factor] = boundedExponent(static_cast<long long>(multiplicity) * times);
  return power;
}

// An integral constant exponent keeps the fraction; any other goes through
// exp(e log b), defined where the base is positive (BASIC refuses a negative
// base there too).
Fraction FractionBuilder::power(const Fraction& base, const ExpressionNode& exponentNode, int position) {
  // The exponent is evaluated before it is tested, so a constant expression such as 4/2 counts as
  // the integer 2.
  const Fraction exponent = fromTree(exponentNode);
  if (exponent.denominator.empty()) {
    if (const auto e = constantOf(exponent.numerator)) {
      if (const auto integer = e->smallInteger(MaxIntegerExponent)) {
        if (*integer < 0 && isZero(base)) throw FractionError(position, "division by zero: 0 to a negative power");
        return integerPower(base, *integer, position);
      }
    }
  }
  // Base and exponent are each reduced to one node, so the result is a single atom with no
  // denominator factors.
  return Fraction{atom(graph_.realPower(node(value(base)), node(value(exponent)))), {}};
}

Fraction FractionBuilder::call(Function function, const Fraction& argument) {
  // The argument must be a single polynomial here, so a fraction is first turned into a division
  // node. u and uNode are the same value in two forms, for products and for graph operations.
  const Polynomial u = value(argument);
  const NodeId uNode = node(u);
  const Polynomial half = scaled(u, Rational(1, 2));
  const NodeId halfNode = node(half);
  auto of = [&](Operation operation, NodeId v) { return graph_.apply(operation, v); };
  // H1(v) = cos v / buckling v;  F1(v) = H1(v) + v^2/3 = (cos v + v^2 buckling(v) / 3) / buckling v.
  auto h1 = [&](NodeId v) { return Fraction{atom(of(Operation::Cos, v)), {{of(Operation::Buckling, v), 1}}}; };
  auto f1 = [&](const Polynomial& v, NodeId vNode) {
    const Polynomial square = scaled(product(v, v), Rational(1, 3));
    return Fraction{plus(atom(of(Operation::Cos, vNode)), product(square, atom(of(Operation::Buckling, vNode))), false),
                    {{of(Operation::Buckling, vNode), 1}}};
  };
  switch (function) {
    case Function::F1:
    case Function::F3: return f1(u, uNode);
    case Function::F4: return f1(half, halfNode);
    case Function::H1: return h1(uNode);
    case Function::H2: return h1(halfNode);
    case Function::F2: {
      // F2(u) = cos h / (4 sinc h) + 3/4 F1(h), h = u/2:
      // (cos h buckling h / 4 + 3/4 sinc h (cos h + h^2 buckling h / 3)) / (sinc h buckling h).
      const Polynomial c = atom(of(Operation::Cos, halfNode)), s = atom(of(Operation::Sinc, halfNode)),
                       t = atom(of(Operation::Buckling, halfNode));
      Polynomial numerator = scaled(product(c, t), Rational(1, 4));
      numerator = plus(numerator, scaled(product(c, s), Rational(3, 4)), false);
      // The 3/4 before F1 times the 1/3 before h^2 gives this 1/4.
      numerator = plus(numerator, scaled(product(product(half, half), product(s, t)), Rational(1, 4)), false);
      return Fraction{numerator, {{of(Operation::Sinc, halfNode), 1}, {of(Operation::Buckling, halfNode), 1}}};
    }
    case Function::U1: return Fraction{product(u, atom(of(Operation::Sin, uNode))), {{of(Operation::Cos, uNode), 1}}};
    // u / sin u is written as 1 / sinc u, which has no 0/0 at u = 0: sinc is 1 there, and so is
    // the result.
    case Function::U2: return Fraction{constantPolynomial(Rational(1)), {{of(Operation::Sinc, uNode), 1}}};
    case Function::U3: return Fraction{u, {{of(Operation::Cos, uNode), 1}}};
    case Function::Tan: return Fraction{atom(of(Operation::Sin, uNode)), {{of(Operation::Cos, uNode), 1}}};
    case Function::Sin: return Fraction{atom(of(Operation::Sin, uNode)), {}};
    case Function::Cos: return Fraction{atom(of(Operation::Cos, uNode)), {}};
    case Function::Atn: return Fraction{atom(of(Operation::Atan, uNode)), {}};
    case Function::Exp: return Fraction{atom(of(Operation::Exp, uNode)), {}};
    case Function::Log: return Fraction{atom(of(Operation::Log, uNode)), {}};
    case Function::Sqr: return Fraction{atom(of(Operation::Sqrt, uNode)), {}};
    case Function::Abs: return Fraction{atom(of(Operation::Abs, uNode)), {}};
  }
  throw std::logic_error("FractionBuilder: unknown function");
}

// a / b with b split at its products and integral powers, so that the
// divisor's factors (x - 1.5 of (x - 1.5)^2, each factor of (x - 1)(x - 2))
// become denominator factors of their own rather than one expanded polynomial
// with a multiple zero.
Fraction FractionBuilder::quotient(Fraction a, const ExpressionNode& divisor, int times, int position) {
  using Kind = ExpressionNode::Kind;
  // Dividing by f g is dividing by f and then by g; both inherit times, the power to which the
  // enclosing powers raise this divisor.
  if (divisor.kind == Kind::Multiply) {
    a = quotient(std::move(a), *divisor.operands[0], times, position);
    return quotient(std::move(a), *divisor.operands[1], times, position);
  }
  if (divisor.kind == Kind::Negate) return negate(quotient(std::move(a), *divisor.operands[0], times, position));
  if (divisor.kind == Kind::Power) {
    const Fraction exponent = fromTree(*divisor.operands[1]);
    const auto e = exponent.denominator.empty() ? constantOf(exponent.numerator) : std::nullopt;
    const auto integer = e ? e->smallInteger(MaxIntegerExponent) : std::nullopt;
    // Other exponents, 0 and negative ones included, leave the power whole, and it is evaluated as
    // a single divisor below.
    if (integer && *integer > 0) {
      int raised = 0;
      try {
        // Nested powers multiply: under ((x - 1)^2)^3 times goes from 1 to 3 to 6, and x - 1
        // becomes a factor of multiplicity 6.
        raised = boundedExponent(static_cast<long long>(times) * *integer);
      } catch (const ExactNumberTooLarge& e) {
        // Caught here to report the column of the power itself; fromTree would give that of an
        // enclosing node.
        throw FractionError(divisor.column, e.what());
      }
      return quotient(std::move(a), *divisor.operands[0], raised, position);
    }
  }
  const Fraction b = fromTree(divisor);
  if (times == 1) return divide(a, b, position);
  // integerPower with a negative exponent inverts b and then raises it, so b's factors get
  // multiplicities times as large.
  return multiply(a, integerPower(b, -static_cast<long>(times), position));
}

NodeId FractionBuilder::direct(const ExpressionNode& node) {
  using Kind = ExpressionNode::Kind;
  auto operand = [&](std::size_t i) { return direct(*node.operands[i]); };
  switch (node.kind) {
    case Kind::Number: return graph_.constant(Rational::decimal(node.digits, node.exponent));
    case Kind::X: return graph_.x();
    case Kind::Negate: return graph_.negate(operand(0));
    case Kind::Add: return graph_.add(operand(0), operand(1));
    case Kind::Subtract: return graph_.subtract(operand(0), operand(1));
    case Kind::Multiply: return graph_.multiply(operand(0), operand(1));
    case Kind::Divide: return graph_.divide(operand(0), operand(1));
    case Kind::Power: {
      const NodeId base = operand(0);
      // The fraction form serves only to see whether the exponent is an integral constant; if it
      // is not, operand(1) builds the exponent as written.
      const Fraction exponent = fromTree(*node.operands[1]);
      const auto e = exponent.denominator.empty() ? constantOf(exponent.numerator) : std::nullopt;
      const auto integer = e ? e->smallInteger(MaxIntegerExponent) : std::nullopt;
      if (!integer) return graph_.realPower(base, operand(1));
      // Matches definedOne() on the fraction side: the power 0 keeps the domain of the base.
      if (*integer == 0) return graph_.apply(Operation::Defined, base);
      const NodeId raised = graph_.power(base, static_cast<int>(*integer < 0 ? -*integer : *integer));
      return *integer > 0 ? raised : graph_.divide(graph_.constant(Rational(1)), raised);
    }
    case Kind::Call: return writtenCall(node.function, operand(0));
  }
  throw std::logic_error("FractionBuilder: unknown node");
}

// The special functions as products and quotients of the atoms, which lose no
// digits where x is large: F1(u) = sinc u / buckling u and F2(u) = buckling u /
// (sinc(u/2) buckling(u/2)), where the forms of call() (written in cos and
// buckling, so that poles cancel between F1 and H1) subtract terms of size
// 1/u to leave one of size 1/u^2.
NodeId FractionBuilder::writtenCall(Function function, NodeId u) {
  auto of = [&](Operation operation, NodeId v) { return graph_.apply(operation, v); };
  auto over = [&](NodeId a, NodeId b) { return graph_.divide(a, b); };
  const NodeId half = graph_.multiply(graph_.constant(Rational(1, 2)), u);
  auto f1 = [&](NodeId v) { return over(of(Operation::Sinc, v), of(Operation::Buckling, v)); };
  auto h1 = [&](NodeId v) { return over(of(Operation::Cos, v), of(Operation::Buckling, v)); };
  switch (function) {
    case Function::F1:
    case Function::F3: return f1(u);
    case Function::F4: return f1(half);
    case Function::H1: return h1(u);
    case Function::H2: return h1(half);
    case Function::F2:
      return over(of(Operation::Buckling, u),
                  graph_.multiply(of(Operation::Sinc, half), of(Operation::Buckling, half)));
    case Function::U1: return over(graph_.multiply(u, of(Operation::Sin, u)), of(Operation::Cos, u));
    case Function::U2: return over(graph_.constant(Rational(1)), of(Operation::Sinc, u));
    case Function::U3: return over(u, of(Operation::Cos, u));
    case Function::Tan: return over(of(Operation::Sin, u), of(Operation::Cos, u));
    case Function::Sin: return of(Operation::Sin, u);
    case Function::Cos: return of(Operation::Cos, u);
    case Function::Atn: return of(Operation::Atan, u);
    case Function::Exp: return of(Operation::Exp, u);
    case Function::Log: return of(Operation::Log, u);
    case Function::Sqr: return of(Operation::Sqrt, u);
    case Function::Abs: return of(Operation::Abs, u);
  }
  throw std::logic_error("FractionBuilder: unknown function");
}

// A number or an exponent that grows beyond its bound is refused at the
// innermost node where it does.
Fraction FractionBuilder::fromTree(const ExpressionNode& node) {
  try {
    return fromNode(node);
  } catch (const ExactNumberTooLarge& e) {
    throw FractionError(node.column, e.what());
  }
}

Fraction FractionBuilder::fromNode(const ExpressionNode& node) {
  auto operand = [&](std::size_t i) { return fromTree(*node.operands[i]); };
  switch (node.kind) {
    case ExpressionNode::Kind::Number: return constant(Rational::decimal(node.digits, node.exponent));
    case ExpressionNode::Kind::X: return Fraction{atom(graph_.x()), {}};
    case ExpressionNode::Kind::Negate: return negate(operand(0));
    case ExpressionNode::Kind::Add: return add(operand(0), operand(1));
    case ExpressionNode::Kind::Subtract: return subtract(operand(0), operand(1));
    case ExpressionNode::Kind::Multiply: return multiply(operand(0), operand(1));
    // The divisor is passed as a tree, not as a fraction, because quotient() has to see its
    // products and powers before they are expanded.
    case ExpressionNode::Kind::Divide: return quotient(operand(0), *node.operands[1], 1, node.column);
    case ExpressionNode::Kind::Power: return power(operand(0), *node.operands[1], node.column);
    case ExpressionNode::Kind::Call: return call(node.function, operand(0));
  }
  throw std::logic_error("FractionBuilder: unknown node");
}

}  // namespace stabcrit::certify
