#pragma once
// Points and values that the construction of a function gives exactly. A
// denominator atom a x + b, sin(a x + b), cos(a x + b) or sinc(a x + b), with
// rational a and b, vanishes only at points alpha + beta pi with rational
// alpha and beta; since pi is irrational, two such atoms vanish at the same
// point exactly when their alphas and betas are equal, which balls alone
// could never prove. At such a point a node built from x, rational constants,
// +, -, *, integral powers, and sin, cos and sinc of multiples of pi/2 has an
// exact value too, so that a numerator can be proved to vanish there.
#include <optional>

#include "certify/analytic_graph.h"

namespace stabcrit::certify {

// rational + pi * (the number pi).
struct PiMultiple {
  Rational rational;
  Rational pi;
  bool operator==(const PiMultiple& other) const { return rational == other.rational && pi == other.pi; }
  bool isZero() const { return rational.isZero() && pi.isZero(); }
  Ball ball(slong precision) const;
};

// The zero of `atom` in [lo, hi], when the atom is one of the forms above and
// only one of its zeros can lie there. The caller has proved that the atom
// vanishes in [lo, hi] exactly once.
std::optional<PiMultiple> exactZero(const AnalyticGraph& graph, NodeId atom, double lo, double hi, slong precision);

// The value of `target` at `point`, when the construction gives it exactly.
std::optional<PiMultiple> exactValue(const AnalyticGraph& graph, NodeId target, const PiMultiple& point);

}  // namespace stabcrit::certify
