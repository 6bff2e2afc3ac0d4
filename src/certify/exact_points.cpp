#include "certify/exact_points.h"

#include <vector>

namespace stabcrit::certify {
namespace {

using Value = std::optional<PiMultiple>;

PiMultiple rational(const Rational& value) { return PiMultiple{value, Rational(0)}; }

Value sum(const Value& a, const Value& b, bool subtracting) {
  if (!a || !b) return std::nullopt;
  if (subtracting) return PiMultiple{a->rational - b->rational, a->pi - b->pi};
  return PiMultiple{a->rational + b->rational, a->pi + b->pi};
}

// (r1 + s1 pi)(r2 + s2 pi) when s1 s2 = 0; 0 when either is 0, whatever the other.
Value product(const Value& a, const Value& b) {
  if ((a && a->isZero()) || (b && b->isZero())) return rational(Rational(0));
  if (!a || !b) return std::nullopt;
  if (!a->pi.isZero() && !b->pi.isZero()) return std::nullopt;
  return PiMultiple{a->rational * b->rational, a->rational * b->pi + a->pi * b->rational};
}

Value power(const Value& a, int exponent) {
  if (!a) return std::nullopt;
  if (a->isZero()) return rational(Rational(0));
  if (!a->pi.isZero()) return std::nullopt;
  return rational(a->rational.power(exponent));
}

// sin or cos of u = k pi / 2 with integral k; nothing for any other u.
Value sineOrCosine(const Value& u, bool cosine) {
  if (!u || !u->rational.isZero()) return std::nullopt;
  const Rational twice = u->pi * Rational(2);
  if (!twice.isInteger()) return std::nullopt;
  const Rational quarterTurns = twice - (twice * Rational(1, 4)).floor() * Rational(4);  // k mod 4
  const std::optional<long> k = quarterTurns.smallInteger(3);
  static constexpr long Sines[] = {0, 1, 0, -1};
  return rational(Rational(Sines[(*k + (cosine ? 1 : 0)) % 4]));
}

// sinc u = sin u / u: 1 at 0, 0 where sin u = 0 and u is not.
Value sinc(const Value& u) {
  if (!u) return std::nullopt;
  if (u->isZero()) return rational(Rational(1));
  const Value sine = sineOrCosine(u, false);
  if (sine && sine->isZero()) return sine;
  return std::nullopt;
}

Value valueOf(const AnalyticGraph& graph, NodeId id, const std::vector<Value>& values, const PiMultiple& x) {
  const GraphNode& node = graph.node(id);
  auto operand = [&](NodeId n) -> const Value& { return values[static_cast<std::size_t>(n)]; };
  switch (node.operation) {
    case Operation::Constant: return rational(graph.constantValue(id));
    case Operation::X: return x;
    case Operation::Add: return sum(operand(node.left), operand(node.right), false);
    case Operation::Subtract: return sum(operand(node.left), operand(node.right), true);
    case Operation::Negate: return sum(rational(Rational(0)), operand(node.left), true);
    case Operation::Multiply: return product(operand(node.left), operand(node.right));
    case Operation::Power: return power(operand(node.left), node.exponent);
    case Operation::Sin: return sineOrCosine(operand(node.left), false);
    case Operation::Cos: return sineOrCosine(operand(node.left), true);
    case Operation::Sinc: return sinc(operand(node.left));
    default: return std::nullopt;
  }
}

// The node as a x + b, when it is one: the form is read from the values at
// x = 0 and x = 1 and checked at x = 2 and at the transcendental x = pi, where
// the exact values of a node of higher degree would hold pi^2, which they
// cannot.
struct Linear {
  Rational a, b;
};

std::optional<Linear> linearForm(const AnalyticGraph& graph, NodeId id) {
  const Value at0 = exactValue(graph, id, rational(Rational(0)));
  const Value at1 = exactValue(graph, id, rational(Rational(1)));
  if (!at0 || !at1 || !at0->pi.isZero() || !at1->pi.isZero()) return std::nullopt;
  Linear form{at1->rational - at0->rational, at0->rational};
  const Value at2 = exactValue(graph, id, rational(Rational(2)));
  if (!at2 || !(*at2 == rational(form.a * Rational(2) + form.b))) return std::nullopt;
  const Value atPi = exactValue(graph, id, PiMultiple{Rational(0), Rational(1)});
  if (!atPi || !(*atPi == PiMultiple{form.b, form.a})) return std::nullopt;
  return form;
}

}  // namespace

Ball PiMultiple::ball(slong precision) const {
  Ball result, piBall;
  arb_const_pi(piBall.get(), precision);
  const Ball s = pi.ball(precision), r = rational.ball(precision);
  arb_mul(result.get(), piBall.get(), s.get(), precision);
  arb_add(result.get(), result.get(), r.get(), precision);
  return result;
}

std::optional<PiMultiple> exactValue(const AnalyticGraph& graph, NodeId target, const PiMultiple& point) {
  try {
    std::vector<Value> values(graph.size());
    for (NodeId id : graph.cone({target})) values[static_cast<std::size_t>(id)] = valueOf(graph, id, values, point);
    return values[static_cast<std::size_t>(target)];
  } catch (const ExactNumberTooLarge&) {
    return std::nullopt;
  }
}

// The zeros of sin(a x + b) and sinc(a x + b) are x = (k pi - b) / a, those of
// cos(a x + b) x = ((k + 1/2) pi - b) / a, for integral k (k != 0 for sinc).
std::optional<PiMultiple> exactZero(const AnalyticGraph& graph, NodeId atom, double lo, double hi, slong precision) {
  const GraphNode& node = graph.node(atom);
  if (const auto form = linearForm(graph, atom)) {
    if (form->a.isZero()) return std::nullopt;
    return PiMultiple{-form->b * form->a.reciprocal(), Rational(0)};
  }
  const Operation op = node.operation;
  if (op != Operation::Sin && op != Operation::Cos && op != Operation::Sinc) return std::nullopt;
  const auto form = linearForm(graph, node.left);
  if (!form || form->a.isZero()) return std::nullopt;
  const Rational shift = op == Operation::Cos ? Rational(1, 2) : Rational(0);
  // k over [lo, hi]: (a x + b) / pi - shift.
  const Ball piece = Ball::interval(lo, hi, precision);
  Ball k, piBall;
  arb_const_pi(piBall.get(), precision);
  arb_mul(k.get(), piece.get(), form->a.ball(precision).get(), precision);
  arb_add(k.get(), k.get(), form->b.ball(precision).get(), precision);
  arb_div(k.get(), k.get(), piBall.get(), precision);
  arb_sub(k.get(), k.get(), shift.ball(precision).get(), precision);
  if (!k.finite()) return std::nullopt;
  const Rational first = Rational::ofDouble(k.lower()).floor(), last = Rational::ofDouble(k.upper()).ceiling();
  if (Rational(8) < last - first) return std::nullopt;
  std::optional<PiMultiple> found;
  const Rational inverse = form->a.reciprocal();
  for (Rational candidate = first; candidate <= last; candidate = candidate + Rational(1)) {
    if (op == Operation::Sinc && candidate.isZero()) continue;
    const PiMultiple zero{-form->b * inverse, (candidate + shift) * inverse};
    if (!arb_overlaps(zero.ball(precision).get(), piece.get())) continue;
    if (found) return std::nullopt;
    found = zero;
  }
  return found;
}

}  // namespace stabcrit::certify
