#include "runner/native_functions.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "runner/arithmetic.h"
#include "runner/sine_cosine_cache.h"

namespace stabcrit::runner {
namespace {

// --- The kinds of value the forms are written in ----------------------------------------

// Computes. NaN marks a value whose computation would warn or stop; it goes
// through every later operation. Sines and cosines come from the run's cache.
struct NativeValue {
  Number v;
  SineCosineCache* cache;
};

constexpr Number Irregular = std::numeric_limits<Number>::quiet_NaN();

// The operations of arithmetic.h, without machine infinity: a result beyond
// the double range, or a quotient by zero, is irregular. (NaN stays NaN.)
NativeValue regular(Number r, SineCosineCache* cache) { return {inDoubleRange(r) ? r : Irregular, cache}; }
NativeValue operator+(NativeValue a, NativeValue b) { return regular(a.v + b.v, a.cache); }
NativeValue operator-(NativeValue a, NativeValue b) { return regular(a.v - b.v, a.cache); }
NativeValue operator*(NativeValue a, NativeValue b) { return regular(a.v * b.v, a.cache); }
NativeValue operator/(NativeValue a, NativeValue b) {
  return b.v == 0 ? NativeValue{Irregular, a.cache} : regular(a.v / b.v, a.cache);
}
NativeValue equal(NativeValue a, Number b) { return {std::isnan(a.v) ? a.v : truth(a.v == b), a.cache}; }
// As sine, cosine and tangent in arithmetic.h.
NativeValue sine(NativeValue a) { return {a.cache->of(a.v).sine, a.cache}; }
NativeValue cosine(NativeValue a) { return {a.cache->of(a.v).cosine, a.cache}; }
std::pair<NativeValue, NativeValue> sineAndCosine(NativeValue a) {
  const SineCosineCache::Entry& entry = a.cache->of(a.v);
  return {{entry.sine, a.cache}, {entry.cosine, a.cache}};
}
NativeValue tangent(NativeValue a) { return regular(runner::tangent(a.v), a.cache); }

// Computes without looking: for the arguments where no operation of a form
// but its last can leave the double range (see onArgument).
struct PlainValue {
  Number v;
  SineCosineCache* cache;
};

PlainValue operator+(PlainValue a, PlainValue b) { return {a.v + b.v, a.cache}; }
PlainValue operator-(PlainValue a, PlainValue b) { return {a.v - b.v, a.cache}; }
PlainValue operator*(PlainValue a, PlainValue b) { return {a.v * b.v, a.cache}; }
PlainValue operator/(PlainValue a, PlainValue b) { return {a.v / b.v, a.cache}; }
PlainValue equal(PlainValue a, Number b) { return {truth(a.v == b), a.cache}; }
PlainValue sine(PlainValue a) { return {a.cache->of(a.v).sine, a.cache}; }
PlainValue cosine(PlainValue a) { return {a.cache->of(a.v).cosine, a.cache}; }
std::pair<PlainValue, PlainValue> sineAndCosine(PlainValue a) {
  const SineCosineCache::Entry& entry = a.cache->of(a.v);
  return {{entry.sine, a.cache}, {entry.cosine, a.cache}};
}
PlainValue tangent(PlainValue a) { return {runner::tangent(a.v), a.cache}; }

// Writes the operations down as the parser's straight-line code would have
// them (without reusing values: the comparison below does not need that).
struct Trace {
  std::vector<Instruction> code;
};

struct TracedValue {
  Trace* trace;
  int index;
};

TracedValue record(Trace* trace, Instruction in) {
  trace->code.push_back(in);
  return {trace, static_cast<int>(trace->code.size()) - 1};
}
TracedValue operation(Op op, TracedValue a, TracedValue b) {
  return record(a.trace, Instruction{op, 0, false, 0, a.index, b.index});
}
TracedValue constant(Trace* trace, Number value) {
  return record(trace, Instruction{Op::Constant, 0, false, 0, 0, 0, value});
}
TracedValue function(Builtin builtin, TracedValue a) {
  return record(a.trace, Instruction{Op::Builtin, 0, false, static_cast<std::int32_t>(builtin), a.index});
}

TracedValue operator+(TracedValue a, TracedValue b) { return operation(Op::Add, a, b); }
TracedValue operator-(TracedValue a, TracedValue b) { return operation(Op::Subtract, a, b); }
TracedValue operator*(TracedValue a, TracedValue b) { return operation(Op::Multiply, a, b); }
TracedValue operator/(TracedValue a, TracedValue b) { return operation(Op::Divide, a, b); }
TracedValue equal(TracedValue a, Number b) { return operation(Op::Equal, a, constant(a.trace, b)); }
TracedValue sine(TracedValue a) { return function(Builtin::Sin, a); }
TracedValue cosine(TracedValue a) { return function(Builtin::Cos, a); }
// SIN(a) and COS(a), which the other kinds of value take from one entry of
// the cache.
std::pair<TracedValue, TracedValue> sineAndCosine(TracedValue a) { return {sine(a), cosine(a)}; }
TracedValue tangent(TracedValue a) { return function(Builtin::Tan, a); }

// A constant on either side of an operator.
template <class R>
R lift(Number value, R like) {
  if constexpr (std::is_same_v<R, TracedValue>) {
    return constant(like.trace, value);
  } else {
    return R{value, like.cache};
  }
}
template <class R>
concept Value = std::is_same_v<R, NativeValue> || std::is_same_v<R, PlainValue> || std::is_same_v<R, TracedValue>;
template <Value R>
R operator+(Number a, R b) {
  return lift(a, b) + b;
}
template <Value R>
R operator*(Number a, R b) {
  return lift(a, b) * b;
}
template <Value R>
R operator/(R a, Number b) {
  return a / lift(b, a);
}

// bucl2.bas's guard: (N*(1+G)+K*G)/denominator(G), where G is -1 where the
// denominator is 0 and 0 elsewhere, is N/denominator(0) but where the
// denominator is 0 (see its remarks). The operations are those of the line.
template <class R, class Denominator>
R guarded(R n, Number k, R g, Denominator denominator) {
  return (n * (1 + g) + k * g) / denominator(g);
}

// Where G is 0 the same needs fewer operations: 1+G is 1 and N*1 is N, K*G is
// +0 (K is positive) and N+0 is N but for -0, which becomes +0; the
// denominator with G is that with 0 added, which is itself unless it is 0,
// and then the quotient leaves the double range either way (an infinity or
// NaN), which the entry point hands over to the body.
struct Zero {};
PlainValue operator+(PlainValue a, Zero) { return a; }
template <class Denominator>
PlainValue guarded(PlainValue n, Number k, PlainValue g, Denominator denominator) {
  if (g.v == 0) return PlainValue{n.v + 0.0L, n.cache} / denominator(Zero{});
  return (n * (1 + g) + k * g) / denominator(g);
}

// --- The forms, each below the DEF line of bucl2.bas it stands for ----------------------

// Line 201 of bucl2.bas (221, fnc, is the same function of C):
// DEF fna(A)=(A*A*SIN(A)*(1+(SIN(A)-A*COS(A)=0))+3E+10*(SIN(A)-A*COS(A)=0))/(3*(SIN(A)-A*COS(A)+(SIN(A)-A*COS(A)=0)))
template <class R>
R f1(R a) {
  const auto [s, c] = sineAndCosine(a);
  const R d = s - a * c;
  const R g = equal(d, 0);
  return guarded(a * a * s, 3E+10, g, [&](auto with) { return 3 * (d + with); });
}

// Line 211 of bucl2.bas:
// DEF
// fnb(B)=(B*COS(B/2)*(SIN(B)-B*COS(B))*(1+(SIN(B/2)*COS(B/2)*(SIN(B/2)-B/2*COS(B/2))=0))+1E+10*(SIN(B/2)*COS(B/2)*(SIN(B/2)-B/2*COS(B/2))=0))/(16*SIN(B/2)*COS(B/2)*(SIN(B/2)-B/2*COS(B/2))+(SIN(B/2)*COS(B/2)*(SIN(B/2)-B/2*COS(B/2))=0))
template <class R>
R f2(R b) {
  const R h = b / 2;
  const auto [sh, ch] = sineAndCosine(h);
  const auto [sb, cb] = sineAndCosine(b);
  const R q = 16 * sh * ch;  // named for the lambda below: clang 14 lets none take sh and ch
  const R t = sh - h * ch;
  const R g = equal(sh * ch * t, 0);
  return guarded(b * ch * (sb - b * cb), 1E+10, g, [&](auto with) { return q * t + with; });
}

// Line 231 of bucl2.bas:
// DEF
// fnd(D)=(D/2*D/2*SIN(D/2)*(1+(SIN(D/2)-D/2*COS(D/2)=0))+3E+10*(SIN(D/2)-D/2*COS(D/2)=0))/(3*(SIN(D/2)-D/2*COS(D/2)+(SIN(D/2)-D/2*COS(D/2)=0)))
template <class R>
R f4(R x) {
  const R h = x / 2;
  const auto [s, c] = sineAndCosine(h);
  const R d = s - h * c;
  const R g = equal(d, 0);
  return guarded(h * x / 2 * s, 3E+10, g, [&](auto with) { return 3 * (d + with); });
}

// Line 241 of bucl2.bas:
// DEF fny(Y)=(Y*Y*Y*COS(Y)*(1+(SIN(Y)-Y*COS(Y)=0))+3E+10*(SIN(Y)-Y*COS(Y)=0))/(3*(SIN(Y)-Y*COS(Y)+(SIN(Y)-Y*COS(Y)=0)))
template <class R>
R h1(R y) {
  const auto [s, c] = sineAndCosine(y);
  const R d = s - y * c;
  const R g = equal(d, 0);
  return guarded(y * y * y * c, 3E+10, g, [&](auto with) { return 3 * (d + with); });
}

// Line 251 of bucl2.bas:
// DEF
// fnz(Z)=(Z/2*Z/2*Z/2*COS(Z/2)*(1+(SIN(Z/2)-Z/2*COS(Z/2)=0))+3E+10*(SIN(Z/2)-Z/2*COS(Z/2)=0))/(3*(SIN(Z/2)-Z/2*COS(Z/2)+(SIN(Z/2)-Z/2*COS(Z/2)=0)))
template <class R>
R h2(R z) {
  const R h = z / 2;
  const auto [s, c] = sineAndCosine(h);
  const R d = s - h * c;
  const R g = equal(d, 0);
  return guarded(h * z / 2 * z / 2 * c, 3E+10, g, [&](auto with) { return 3 * (d + with); });
}

// Line 261 of bucl2.bas:
// DEF fnu1(U)=U*TAN(U)
template <class R>
R u1(R u) {
  return u * tangent(u);
}

// Line 271 of bucl2.bas:
// DEF fnu2(V)=(V*(1+(SIN(V)=0))+1E+10*(SIN(V)=0))/(SIN(V)+(SIN(V)=0))
template <class R>
R u2(R v) {
  const R s = sine(v);
  const R g = equal(s, 0);
  return guarded(v, 1E+10, g, [&](auto with) { return s + with; });
}

// Line 281 of bucl2.bas:
// DEF fnu3(W)=(W*(1+(COS(W)=0))+1E+10*(COS(W)=0))/(COS(W)+(COS(W)=0))
template <class R>
R u3(R w) {
  const R c = cosine(w);
  const R g = equal(c, 0);
  return guarded(w, 1E+10, g, [&](auto with) { return c + with; });
}

// --- Matching ----------------------------------------------------------------------------

// Below this argument every value a form computes but its last (a quotient,
// or for U1 a product) stays far inside the double range: sines and cosines
// are at most 1, the guards 0 or -1, TAN of a double below 2^54; so the
// products are below 2^80 (Y*Y*Y*COS(Y) the largest but for U*TAN(U)), the
// sums below 2^81. Only the last operation can overflow, or divide by zero
// (then giving an infinity or NaN): a result in the double range is the
// body's, and no check is needed on the way.
constexpr Number PlainLimit = 0x1p20L;

// The entry point of a form for a float argument, as a run passes it, and
// for an extended one. The form is compiled into it: passed to a function, a
// value would go through memory.
template <PlainValue (*Plain)(PlainValue), NativeValue (*Checked)(NativeValue), class Argument>
[[gnu::flatten]] Number onArgument(Argument x, SineCosineCache& cache) {
  if (!(std::fabs(x) <= PlainLimit)) return Checked(NativeValue{x, &cache}).v;
  const Number r = Plain(PlainValue{x, &cache}).v;
  return inDoubleRange(r) ? r : Irregular;
}
template <PlainValue (*Plain)(PlainValue), NativeValue (*Checked)(NativeValue)>
[[gnu::flatten]] Number onSingle(const float* x, SineCosineCache& cache) {
  return onArgument<Plain, Checked, float>(*x, cache);
}
template <PlainValue (*Plain)(PlainValue), NativeValue (*Checked)(NativeValue)>
constexpr NativeForm NativeOf{&onSingle<Plain, Checked>, &onArgument<Plain, Checked, Number>};

struct Form {
  const NativeForm* native;
  TracedValue (*traced)(TracedValue);
};

constexpr Form Forms[] = {
    {&NativeOf<&f1<PlainValue>, &f1<NativeValue>>, &f1<TracedValue>},
    {&NativeOf<&f2<PlainValue>, &f2<NativeValue>>, &f2<TracedValue>},
    {&NativeOf<&f4<PlainValue>, &f4<NativeValue>>, &f4<TracedValue>},
    {&NativeOf<&h1<PlainValue>, &h1<NativeValue>>, &h1<TracedValue>},
    {&NativeOf<&h2<PlainValue>, &h2<NativeValue>>, &h2<TracedValue>},
    {&NativeOf<&u1<PlainValue>, &u1<NativeValue>>, &u1<TracedValue>},
    {&NativeOf<&u2<PlainValue>, &u2<NativeValue>>, &u2<TracedValue>},
    {&NativeOf<&u3<PlainValue>, &u3<NativeValue>>, &u3<TracedValue>},
};

struct TracedForm {
  Trace trace;
  int result = 0;
};

TracedForm traceForm(const Form& form) {
  TracedForm traced;
  const TracedValue parameter = record(&traced.trace, Instruction{Op::Parameter, 0, false, 0});
  traced.result = form.traced(parameter).index;
  return traced;
}

// Whether value i of a and value j of b are the same computation: the same
// operations on the same operands, constants equal, parameter 0 for the
// parameter. Pairs already found equal are remembered, so shared values are
// compared once.
class Comparison {
 public:
  Comparison(const std::vector<Instruction>& a, const std::vector<Instruction>& b)
      : a_(a), b_(b), known_(a.size() * b.size(), false) {}

  bool same(int i, int j) {
    const std::size_t pair = static_cast<std::size_t>(i) * b_.size() + static_cast<std::size_t>(j);
    if (known_[pair]) return true;
    const Instruction& x = a_[static_cast<std::size_t>(i)];
    const Instruction& y = b_[static_cast<std::size_t>(j)];
    if (x.op != y.op) return false;
    bool equal = false;
    switch (x.op) {
      case Op::Constant: equal = x.value == y.value; break;
      case Op::Parameter: equal = x.index == 0 && y.index == 0; break;
      case Op::Builtin: equal = x.index == y.index && same(x.left, y.left); break;
      case Op::Add:
      case Op::Subtract:
      case Op::Multiply:
      case Op::Divide:
      case Op::Equal: equal = same(x.left, y.left) && same(x.right, y.right); break;
      default: equal = false; break;  // nothing else occurs in the forms
    }
    if (equal) known_[pair] = true;
    return equal;
  }

 private:
  const std::vector<Instruction>& a_;
  const std::vector<Instruction>& b_;
  std::vector<bool> known_;
};

}  // namespace

void attachNativeForms(Program& program) {
  std::vector<TracedForm> traced;
  for (const Form& form : Forms) traced.push_back(traceForm(form));
  for (FunctionDefinition& definition : program.definitions) {
    if (definition.parameters != 1 || !definition.plain) continue;
    const Expression& body = program.expressions[static_cast<std::size_t>(definition.body)];
    for (std::size_t f = 0; f < traced.size(); ++f) {
      if (Comparison(body.code, traced[f].trace.code).same(body.result, traced[f].result)) {
        definition.native = Forms[f].native;
        break;
      }
    }
  }
}

}  // namespace stabcrit::runner
