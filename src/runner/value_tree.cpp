#include "runner/value_tree.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "runner/evaluator.h"
#include "runner/file_table.h"

namespace stabcrit::runner {
namespace {

// --- Operands ---------------------------------------------------------------------------

const Node& child(const Node& n, const NodeOperand& o) { return (&n)[o.index]; }

// The kind is a template argument, so the choice is made at compile time and a leaf operand costs
// one read.
template <Operand K>
Number fetch(const Node& n, const NodeOperand& o, Frame& f) {
  if constexpr (K == Operand::Node) {
    // The index of a Node operand is an offset from n itself, negative because children are
    // appended before their user.
    const Node& c = child(n, o);
    return c.value(c, f);
  } else if constexpr (K == Operand::Constant) {
    return o.constant;
  } else if constexpr (K == Operand::Variable) {
    return f.variables[o.index];
  } else if constexpr (K == Operand::Parameter) {
    return f.parameter(o.index);
  } else {
    return f.slots[o.index];
  }
}

// Whether the operand is not 0; a node answers as a condition.
template <Operand K>
bool fetchTest(const Node& n, const NodeOperand& o, Frame& f) {
  // The child answers through test, so a relation's truth need not become a Number and be compared
  // with 0 again.
  if constexpr (K == Operand::Node) {
    const Node& c = child(n, o);
    return c.test(c, f);
  } else {
    return fetch<K>(n, o, f) != 0;
  }
}

// Chooses the kind at run time, for callValue, whose number of arguments varies and so has no
// table of specialised functions.
Number fetchAny(const Node& n, const NodeOperand& o, Frame& f) {
  switch (o.kind) {
    case Operand::Node: return fetch<Operand::Node>(n, o, f);
    case Operand::Constant: return fetch<Operand::Constant>(n, o, f);
    case Operand::Variable: return fetch<Operand::Variable>(n, o, f);
    case Operand::Parameter: return fetch<Operand::Parameter>(n, o, f);
    case Operand::Slot: return fetch<Operand::Slot>(n, o, f);
  }
  return 0;
}

// Both operands of a node, in the order of the straight-line code: a
// computed one first unless the other needs no computation; nothing more
// after an error.
template <Operand A, Operand B, class Value, class Fetch>
bool fetchBoth(const Node& n, Frame& f, Value& a, Value& b, Fetch fetchOne) {
  // The right operand may be the slot that the left one fills. If both factors of a product are
  // the same computed value, the left is its node and the right its slot, so the right must be
  // read second.
  if constexpr (A == Operand::Node) {
    a = fetchOne.template operator()<A>(n.a);
    if (f.failed()) [[unlikely]]
      return false;
    b = fetchOne.template operator()<B>(n.b);
  } else {
    // Here the left operand is only read, so the right can go first and no extended value waits in
    // memory while a child runs.
    b = fetchOne.template operator()<B>(n.b);
    if constexpr (B == Operand::Node)
      if (f.failed()) [[unlikely]]
        return false;
    a = fetchOne.template operator()<A>(n.a);
  }
  // The right child has not been checked yet in this case; in the other cases the check after the
  // single child was enough.
  if constexpr (A == Operand::Node && B == Operand::Node)
    if (f.failed()) [[unlikely]]
      return false;
  return true;
}

// --- The rare ends of the arithmetic, out of line -------------------------------------

[[gnu::noinline, gnu::cold]] Number warned(Frame& f, Outcome outcome, Number r) {
  // The number is handed back whatever the outcome, so after an error it means nothing and the
  // caller has to ask f.failed().
  settle(f.session, outcome);
  return r;
}

// Called by checked once r has failed inDoubleRange, so the answer of inRange is not looked at.
[[gnu::noinline, gnu::cold]] Number overflowed(Frame& f, Number r, bool wide) {
  inRange(r, wide);
  return warned(f, Outcome::Overflow, r);
}

// The outcome is known before divide is called; the call serves to fill r with the value that goes
// with a zero divisor.
[[gnu::noinline, gnu::cold]] Number dividedByZero(Frame& f, Number dividend, bool wide) {
  Number r = 0;
  divide(dividend, 0, wide, r);
  return warned(f, Outcome::DivisionByZero, r);
}

// A result of arithmetic.h's outcome: a warning is shown, an error recorded.
Number settled(Frame& f, Outcome outcome, Number r) {
  if (outcome != Outcome::Ok) [[unlikely]]
    return warned(f, outcome, r);
  return r;
}

// The four operations as add ... divide in arithmetic.h compute them.
Number checked(const Node& n, Frame& f, Number r) {
  // The usual case is one test and a return. The node's precision matters only on the rare path
  // and is not read before it.
  if (inDoubleRange(r)) [[likely]]
    return r;
  return overflowed(f, r, n.doublePrecision);
}

// --- Operations -------------------------------------------------------------------------

struct AddOp {
  // apply works on extended values and reports overflow; single works on floats and reports
  // nothing, leaving the check to singleArithmetic.
  static Number apply(const Node& n, Frame& f, Number a, Number b) { return checked(n, f, a + b); }
  static float single(float a, float b) { return a + b; }
};
struct SubtractOp {
  static Number apply(const Node& n, Frame& f, Number a, Number b) { return checked(n, f, a - b); }
  static float single(float a, float b) { return a - b; }
};
struct MultiplyOp {
  static Number apply(const Node& n, Frame& f, Number a, Number b) { return checked(n, f, a * b); }
  static float single(float a, float b) { return a * b; }
};
struct DivideOp {
  static Number apply(const Node& n, Frame& f, Number a, Number b) {
    // Tested before dividing, so that a zero divisor gives its own warning and not that of an
    // overflow. A divisor of -0 is caught too.
    if (b == 0) [[unlikely]]
      return dividedByZero(f, a, n.doublePrecision);
    return checked(n, f, a / b);
  }
  // A zero divisor needs no test here: the quotient is then infinite or not a number, which
  // singleArithmetic turns down.
  static float single(float a, float b) { return a / b; }
};
struct PowerOp {
  static Number apply(const Node& n, Frame& f, Number a, Number b) {
    if (b == 2) return checked(n, f, a * a);  // as power() in arithmetic.h
    Number r = 0;
    const Outcome outcome = generalPower(a, b, n.doublePrecision, r);
    return settled(f, outcome, r);
  }
};
// \ MOD AND OR XOR EQV IMP on 16-bit integers.
struct IntegerOp {
  // One function serves all these operators, since integerOperation gets the operator from the
  // node at run time.
  static Number apply(const Node& n, Frame& f, Number a, Number b) {
    Number r = 0;
    const Outcome outcome = integerOperation(n.op, a, b, r);
    return settled(f, outcome, r);
  }
};

// The relations are templates over the operand type because relationTest compares Numbers and
// singleRelationTest compares floats.
struct EqualOp {
  template <class T>
  static bool holds(T a, T b) {
    return a == b;
  }
};
struct NotEqualOp {
  template <class T>
  static bool holds(T a, T b) {
    return a != b;
  }
};
struct LessOp {
  template <class T>
  static bool holds(T a, T b) {
    return a < b;
  }
};
struct GreaterOp {
  template <class T>
  static bool holds(T a, T b) {
    return a > b;
  }
};
struct LessEqualOp {
  template <class T>
  static bool holds(T a, T b) {
    return a <= b;
  }
};
struct GreaterEqualOp {
  template <class T>
  static bool holds(T a, T b) {
    return a >= b;
  }
};

// The logical operators on truth values (-1 or 0): their bits are the
// truth of the result.
struct TruthAnd {
  // The && skips no evaluation: logicTest has computed both operands before it calls holds.
  static bool holds(bool x, bool y) { return x && y; }
};
struct TruthOr {
  static bool holds(bool x, bool y) { return x || y; }
};
struct TruthXor {
  static bool holds(bool x, bool y) { return x != y; }
};
struct TruthEqv {
  // Equal truths give true, as the bits do: 0 EQV 0 is -1, and -1 EQV 0 is 0.
  static bool holds(bool x, bool y) { return x == y; }
};
struct TruthImp {
  // False only for a true x and a false y: -1 IMP 0 is 0, the other three pairs give -1.
  static bool holds(bool x, bool y) { return !x || y; }
};

struct NegateOp {
  // Changing the sign cannot take a value out of range, so there is no check.
  static Number apply(const Node&, Frame&, Number a) { return -a; }
};
struct NotOp {
  static Number apply(const Node&, Frame& f, Number a) {
    Number r = 0;
    const Outcome outcome = logicalNot(a, r);
    return settled(f, outcome, r);
  }
};
// SIN and COS as sine and cosine in arithmetic.h compute them.
struct SineOp {
  // Both functions go to the one cache in the session, so SIN and COS of the same argument can
  // share a single computation.
  static Number apply(const Node&, Frame& f, Number a) { return f.session.sinesAndCosines.sine(a); }
};
struct CosineOp {
  static Number apply(const Node&, Frame& f, Number a) { return f.session.sinesAndCosines.cosine(a); }
};
struct BuiltinOp {
  static Number apply(const Node& n, Frame& f, Number a) {
    Number r = 0;
    const Outcome outcome = builtin(n.builtin, a, r);
    return settled(f, outcome, r);
  }
};
struct EndOfFileOp {
  // Each failure puts its fault in the session and returns 0 as a filler. The tests run in order:
  // the number must fit an integer, there must be a file table, and the table must accept the
  // number.
  [[gnu::noinline]] static Number apply(const Node&, Frame& f, Number a) {
    Session& session = f.session;
    int number = 0;
    if (!toInteger(a, number)) {
      session.fault = Fault{ErrorCode::Overflow, {}};
      return 0;
    }
    // Without a file table no number can name an open file, so each is a bad one.
    if (!session.files) {
      session.fault = Fault{ErrorCode::BadFileNumber, {}};
      return 0;
    }
    bool end = false;
    if (auto fault = session.files->atEnd(number, end)) {
      session.fault = fault;
      return 0;
    }
    // The result is a truth value, yet markTruthValues does not count it as one, so NOT of it goes
    // through NotOp.
    return truth(end);
  }
};

// --- Single precision -------------------------------------------------------------------
//
// An operation on two single-precision operands (variables, constants that
// are floats) whose result is rounded to single gives the same bits when it is
// done in single precision: for + - * / the extended result has more than
// twice the bits of a float, so rounding it to a float rounds the exact
// result, and it can neither leave the double range nor divide by zero where
// the float result is finite. Comparisons of such operands are exact either
// way. Single precision keeps the values out of the x87 registers, so a
// variable stored by one statement and read by the next does not wait for
// its write.

template <Operand K>
float fetchSingle(const NodeOperand& o, const Frame& f) {
  // The float of a constant may be used only because isSingle has found it equal to the full
  // constant.
  if constexpr (K == Operand::Variable) return f.variables[o.index];
  else return o.single;
}

// The float result stands as it is within GW-BASIC's range, 0 excepted
// (see toSingle); outside it, and for 0, the general way decides.
template <class Operation, Operand A, Operand B>
bool singleArithmetic(const Node& n, Frame& f, float& r) {
  r = Operation::single(fetchSingle<A>(n.a, f), fetchSingle<B>(n.b, f));
  const float magnitude = std::fabs(r);
  return magnitude < 0x1p127f && magnitude >= 0x1p-128f;
}

// Neither operand is a node here, so nothing can fail and there is no error check.
template <class Relation, Operand A, Operand B>
bool singleRelationTest(const Node& n, Frame& f) {
  return Relation::holds(fetchSingle<A>(n.a, f), fetchSingle<B>(n.b, f));
}
template <class Relation, Operand A, Operand B>
Number singleRelationValue(const Node& n, Frame& f) {
  return truth(singleRelationTest<Relation, A, B>(n, f));
}

// --- Node functions ---------------------------------------------------------------------

template <class Operation, Operand A, Operand B>
Number binaryValue(const Node& n, Frame& f) {
  Number a = 0, b = 0;
  // The lambda takes the kind as a template argument, which lets fetchBoth order the two reads
  // while the caller decides how one is done.
  auto one = [&]<Operand K>(const NodeOperand& o) { return fetch<K>(n, o, f); };
  // The 0 is a filler: an error is pending and the operation must not run on half-fetched
  // operands, or it could add a warning of its own.
  if (!fetchBoth<A, B>(n, f, a, b, one)) [[unlikely]]
    return 0;
  return Operation::apply(n, f, a, b);
}

template <class Relation, Operand A, Operand B>
bool relationTest(const Node& n, Frame& f) {
  Number a = 0, b = 0;
  auto one = [&]<Operand K>(const NodeOperand& o) { return fetch<K>(n, o, f); };
  if (!fetchBoth<A, B>(n, f, a, b, one)) [[unlikely]]
    return false;
  return Relation::holds(a, b);
}
template <class Relation, Operand A, Operand B>
Number relationValue(const Node& n, Frame& f) {
  // The value form goes through the test form, so the two cannot disagree.
  return truth(relationTest<Relation, A, B>(n, f));
}

template <class Logic, Operand A, Operand B>
bool logicTest(const Node& n, Frame& f) {
  // Both operands are computed even when the first settles the result, since GW-BASIC's logical
  // operators do not short-circuit. A call or an error in the right operand therefore still takes
  // effect, and a slot filled there is ready for later readers.
  bool a = false, b = false;
  auto one = [&]<Operand K>(const NodeOperand& o) { return fetchTest<K>(n, o, f); };
  if (!fetchBoth<A, B>(n, f, a, b, one)) [[unlikely]]
    return false;
  return Logic::holds(a, b);
}
template <class Logic, Operand A, Operand B>
Number logicValue(const Node& n, Frame& f) {
  return truth(logicTest<Logic, A, B>(n, f));
}

template <class Operation, Operand A>
Number unaryValue(const Node& n, Frame& f) {
  // Reading a leaf or a slot raises no error, so the check below exists only for a child node.
  const Number a = fetch<A>(n, n.a, f);
  if constexpr (A == Operand::Node)
    if (f.failed()) [[unlikely]]
      return 0;
  return Operation::apply(n, f, a);
}

// NOT of a truth value.
template <Operand A>
bool truthNotTest(const Node& n, Frame& f) {
  // Usable only where the operand is -1 or 0. For other numbers NOT works on bits: NOT 5 is -6,
  // which is true, while !5 is false.
  const bool a = fetchTest<A>(n, n.a, f);
  if constexpr (A == Operand::Node)
    if (f.failed()) [[unlikely]]
      return false;
  return !a;
}
template <Operand A>
Number truthNotValue(const Node& n, Frame& f) {
  return truth(truthNotTest<A>(n, f));
}

// An expression that is one operand.
template <Operand A>
Number loadValue(const Node& n, Frame& f) {
  // For a result that is a bare constant, variable or parameter. The other kinds are compiled only
  // because byKind fills a whole table.
  return fetch<A>(n, n.a, f);
}

// A call with one argument. In a run the argument goes to the function as a
// float where it stands (a long double argument would go through memory);
// Call gives the result as Number or float.
template <Operand A, class Result, Result (*Call)(Session&, int, const float*)>
Result callOne(const Node& n, Frame& f) {
  Session& session = f.session;
  if constexpr (A == Operand::Variable) {
    if (session.precision == Precision::Single) return Call(session, n.function, &f.variables[n.a.index]);
  } else if constexpr (A == Operand::Parameter) {
    if (f.singleParameters) return Call(session, n.function, &f.singleParameters[n.a.index]);
  }
  const Number argument = fetch<A>(n, n.a, f);
  if constexpr (A == Operand::Node)
    if (f.failed()) [[unlikely]]
      return 0;
  if (session.precision == Precision::Single && inSingleRange(argument)) [[likely]] {
    const float x = static_cast<float>(argument);
    return Call(session, n.function, &x);
  }
  return static_cast<Result>(callFunction(session, n.function, &argument, 1));
}

// The function to call is a template argument, so it is called directly and not through a pointer
// held in the node.
template <Operand A>
Number callOneValue(const Node& n, Frame& f) {
  return callOne<A, Number, &callWithSingle>(n, f);
}

// In a run the value of a call is a float already. (The call is made: an
// error shows in the session.)
template <Operand A>
bool callOneSingle(const Node& n, Frame& f, float& r) {
  // False is returned only before the call is made, so that falling back to the node's value
  // function does not run the called function twice.
  if (f.session.precision != Precision::Single) return false;
  r = callOne<A, float, &callWithSingleResult>(n, f);
  return true;
}

// The arguments hang on holder nodes that stand directly before the call's node. With two
// arguments they are at offsets -2 and -1, in argument order. With none the loop does not run.
Number callValue(const Node& n, Frame& f) {
  Number arguments[MaxParameters];
  for (int k = 0; k < n.count; ++k) {
    const Node& holder = (&n)[k - n.count];
    // The operand is fetched relative to its holder, not to n, because build placed it from the
    // holder's position.
    arguments[k] = fetchAny(holder, holder.a, f);
    if (f.failed()) [[unlikely]]
      return 0;
  }
  return callFunction(f.session, n.function, arguments, n.count);
}

// A variable of double precision (they are not operands: rare, and kept
// apart from the floats).
Number doubleVariableValue(const Node& n, Frame& f) {
  return f.session.doubleVariables[static_cast<std::size_t>(n.a.index)];
}

// Stands in front of the node's real function, kept in compute, for a value with several uses. The
// later users read the slot, so this node has to run before them; the order of building sees to
// that.
Number storeValue(const Node& n, Frame& f) {
  const Number v = n.compute(n, f);
  f.slots[n.slot] = v;
  return v;
}

// Asks for the value even when only the truth is wanted. For a stored value this matters: its
// relation's own test function would leave the slot unwritten.
bool testByValue(const Node& n, Frame& f) { return n.value(n, f) != 0; }

// --- The functions by operand kinds -----------------------------------------------------

constexpr int Pairs = OperandKinds * OperandKinds;
// The tables count kinds from 0 to OperandKinds - 1, so the enumerators must be numbered that way
// without gaps.
constexpr Operand kindOf(std::size_t i) { return static_cast<Operand>(i); }
// Row a, column b. The tables undo it with / and %: with five kinds the pair (2, 3) has index 13,
// and 13 / 5 is 2, 13 % 5 is 3.
constexpr std::size_t pairIndex(Operand a, Operand b) {
  return static_cast<std::size_t>(a) * OperandKinds + static_cast<std::size_t>(b);
}

// The table holds one compiled function for each pair of kinds. The choice is made once, while the
// tree is built, so evaluation does not branch on binary operand kinds.
template <class Operation>
ValueCode binaryFor(Operand a, Operand b) {
  static constexpr auto table = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ValueCode, Pairs>{&binaryValue<Operation, kindOf(I / OperandKinds), kindOf(I % OperandKinds)>...};
  }
  (std::make_index_sequence<Pairs>{});
  return table[pairIndex(a, b)];
}

// Value and test functions come from the same index, so a node's two answers are for the same
// operand kinds.
template <class Relation>
std::pair<ValueCode, TestCode> relationFor(Operand a, Operand b) {
  static constexpr auto values = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ValueCode, Pairs>{
        &relationValue<Relation, kindOf(I / OperandKinds), kindOf(I % OperandKinds)>...};
  }
  (std::make_index_sequence<Pairs>{});
  static constexpr auto tests = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<TestCode, Pairs>{&relationTest<Relation, kindOf(I / OperandKinds), kindOf(I % OperandKinds)>...};
  }
  (std::make_index_sequence<Pairs>{});
  return {values[pairIndex(a, b)], tests[pairIndex(a, b)]};
}

// To be used only where both operands are known truth values; chooseCode takes IntegerOp for the
// others.
template <class Logic>
std::pair<ValueCode, TestCode> logicFor(Operand a, Operand b) {
  static constexpr auto values = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ValueCode, Pairs>{&logicValue<Logic, kindOf(I / OperandKinds), kindOf(I % OperandKinds)>...};
  }
  (std::make_index_sequence<Pairs>{});
  static constexpr auto tests = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<TestCode, Pairs>{&logicTest<Logic, kindOf(I / OperandKinds), kindOf(I % OperandKinds)>...};
  }
  (std::make_index_sequence<Pairs>{});
  return {values[pairIndex(a, b)], tests[pairIndex(a, b)]};
}

// The single forms by operand kinds, each a Variable or a Constant.
constexpr std::size_t singlePair(Operand a, Operand b) {
  // A kind that is not Variable counts as Constant, so isSingle must have passed both operands.
  // Variable and Constant give 2, which the tables read back as 2 / 2 = 1, a Variable, and 2 % 2 =
  // 0, a Constant.
  return (a == Operand::Variable ? 2 : 0) + (b == Operand::Variable ? 1 : 0);
}
constexpr Operand singleKind(std::size_t i) { return i ? Operand::Variable : Operand::Constant; }

template <class Operation>
SingleCode singleFor(Operand a, Operand b) {
  static constexpr auto table = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<SingleCode, 4>{&singleArithmetic<Operation, singleKind(I / 2), singleKind(I % 2)>...};
  }
  (std::make_index_sequence<4>{});
  return table[singlePair(a, b)];
}

// These replace the extended forms outright: a comparison of floats cannot overflow, so no
// fallback is needed.
template <class Relation>
std::pair<ValueCode, TestCode> singleRelationFor(Operand a, Operand b) {
  static constexpr auto values = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ValueCode, 4>{&singleRelationValue<Relation, singleKind(I / 2), singleKind(I % 2)>...};
  }
  (std::make_index_sequence<4>{});
  static constexpr auto tests = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<TestCode, 4>{&singleRelationTest<Relation, singleKind(I / 2), singleKind(I % 2)>...};
  }
  (std::make_index_sequence<4>{});
  return {values[singlePair(a, b)], tests[singlePair(a, b)]};
}

template <class Operation>
ValueCode unaryFor(Operand a) {
  static constexpr auto table = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ValueCode, OperandKinds>{&unaryValue<Operation, kindOf(I)>...};
  }
  (std::make_index_sequence<OperandKinds>{});
  return table[static_cast<std::size_t>(a)];
}

// A function template of one operand kind, as a table.
template <template <Operand> class Of>
auto byKind(Operand a) {
  // A function template cannot itself be a template argument, so the small structs below each wrap
  // one as a static member named code. The array takes its element type from them, ValueCode,
  // TestCode or SingleCode.
  static constexpr auto table = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array{Of<kindOf(I)>::code...};
  }
  (std::make_index_sequence<OperandKinds>{});
  return table[static_cast<std::size_t>(a)];
}
template <Operand A>
struct TruthNotValue {
  static constexpr ValueCode code = &truthNotValue<A>;
};
template <Operand A>
struct TruthNotTest {
  static constexpr TestCode code = &truthNotTest<A>;
};
template <Operand A>
struct LoadValue {
  static constexpr ValueCode code = &loadValue<A>;
};
template <Operand A>
struct CallOneValue {
  static constexpr ValueCode code = &callOneValue<A>;
};
template <Operand A>
struct CallOneSingle {
  static constexpr SingleCode code = &callOneSingle<A>;
};

// --- From straight-line code to the tree ------------------------------------------------

bool isLeaf(Op op) { return op == Op::Constant || op == Op::Variable || op == Op::Parameter; }
bool isUnary(Op op) { return op == Op::Negate || op == Op::Not || op == Op::Builtin || op == Op::EndOfFile; }
bool isRelation(Op op) {
  return op == Op::Equal || op == Op::NotEqual || op == Op::Less || op == Op::Greater || op == Op::LessEqual ||
         op == Op::GreaterEqual;
}
bool isLogical(Op op) { return op == Op::And || op == Op::Or || op == Op::Xor || op == Op::Eqv || op == Op::Imp; }
// A call that runs the short way of one argument, for an FN whose result is
// not of double precision (whose value the short way gives as a float).
bool isCallOfOne(const Instruction& in) { return in.count == 1 && !in.doublePrecision; }

class TreeBuilder {
 public:
  explicit TreeBuilder(Expression& e)
      : e_(e), uses_(e.code.size(), 0), truth_(e.code.size(), false), slotOf_(e.code.size(), -1) {}

  void run() {
    countUses();
    markTruthValues();
    const Instruction& result = at(e_.result);
    // A bare leaf needs a node of its own here, since build gives no function to leaf
    // instructions. For an expression that is just X the tree is one node that loads X.
    if (isLeaf(result.op)) {
      Node node;
      node.op = result.op;
      node.a = leaf(e_.result);
      node.value = byKind<LoadValue>(node.a.kind);
      node.test = &testByValue;
      e_.nodes.push_back(node);
    } else {
      build(e_.result);
    }
    // The number of slots a frame must provide to evaluate this tree.
    e_.slots = slots_;
  }

 private:
  const Instruction& at(int i) const { return e_.code[static_cast<std::size_t>(i)]; }
  std::size_t u(int i) const { return static_cast<std::size_t>(i); }

  std::vector<int> operandsOf(const Instruction& in) const {
    if (isLeaf(in.op) || in.op == Op::DoubleVariable) return {};
    if (isUnary(in.op)) return {in.left};
    if (in.op == Op::CallFunction) {
      const auto first = e_.arguments.begin() + in.left;
      return std::vector<int>(first, first + in.count);
    }
    return {in.left, in.right};
  }

  // How often each value the result depends on is used.
  void countUses() {
    // Walking backwards meets each user before its operands, which stand earlier in the code, so
    // one pass finds all live values. Uses by dead instructions are not counted and cannot cause a
    // slot.
    std::vector<bool> live(e_.code.size(), false);
    live[u(e_.result)] = true;
    // The expression's own result counts as one use.
    ++uses_[u(e_.result)];
    for (std::size_t i = e_.code.size(); i-- > 0;) {
      if (!live[i]) continue;
      // An operand named twice counts twice: in T * T the value T gets 2 and so a slot.
      for (int j : operandsOf(e_.code[i])) {
        live[u(j)] = true;
        ++uses_[u(j)];
      }
    }
  }

  // The values that can only be -1 or 0: relations, and the logical
  // operators on such values.
  void markTruthValues() {
    // Forwards, so that the operands are marked before their user. (A < B) AND (C < D) is marked;
    // (A < B) AND 3 is not, since -1 AND 3 is 3.
    for (std::size_t i = 0; i < e_.code.size(); ++i) {
      const Instruction& in = e_.code[i];
      const auto truth = [&](int j) { return truth_[u(j)]; };
      truth_[i] = isRelation(in.op) || (in.op == Op::Not && truth(in.left)) ||
                  (isLogical(in.op) && truth(in.left) && truth(in.right));
    }
  }

  // A Node operand of the node at position: the offset of its node.
  static void place(NodeOperand& o, int position) {
    // A child at position 3 of a node at 5 gets -2. Other kinds keep their index, which counts
    // variables, parameters or slots. It must run once per operand.
    if (o.kind == Operand::Node) o.index -= position;
  }

  NodeOperand leaf(int j) const {
    const Instruction& in = at(j);
    NodeOperand o;
    if (in.op == Op::Constant) {
      o.kind = Operand::Constant;
      o.constant = in.value;
      // The rounding may lose bits; isSingle compares the two later to see whether the float can
      // stand for the constant.
      o.single = static_cast<float>(in.value);
    } else {
      o.kind = in.op == Op::Variable ? Operand::Variable : Operand::Parameter;
      o.index = in.index;
    }
    return o;
  }

  // Value j as an operand: read where it needs no computation (a value
  // computed before is in its slot), else its node, built now; a Node
  // operand holds the node's position until its user is placed.
  NodeOperand operand(int j) {
    if (isLeaf(at(j).op)) return leaf(j);
    NodeOperand o;
    // Set once the value's node has been built, so the first user gets the node and later ones the
    // slot.
    if (slotOf_[u(j)] >= 0) {
      o.kind = Operand::Slot;
      o.index = slotOf_[u(j)];
      return o;
    }
    o.kind = Operand::Node;
    o.index = build(j);
    return o;
  }

  // Builds the node of instruction i after those of its operands, in the
  // order of the code; returns its position.
  int build(int i) {
    const Instruction& in = at(i);
    Node node;
    node.op = in.op;
    node.doublePrecision = in.doublePrecision;
    std::vector<NodeOperand> arguments;
    if (in.op == Op::CallFunction) {
      node.function = in.index;
      node.count = in.count;
      for (int k = 0; k < in.count; ++k) arguments.push_back(operand(e_.arguments[u(in.left + k)]));
    } else if (isUnary(in.op)) {
      node.a = operand(in.left);
      node.builtin = static_cast<Builtin>(in.index);
    } else if (in.op == Op::DoubleVariable) {
      node.a.index = in.index;
    } else {
      node.a = operand(in.left);
      node.b = operand(in.right);
    }
    if (in.op == Op::CallFunction && isCallOfOne(in)) {
      node.a = arguments[0];
    } else if (in.op == Op::CallFunction) {
      for (const NodeOperand& argument : arguments) {
        Node holder;
        holder.op = Op::CallFunction;
        holder.a = argument;
        place(holder.a, static_cast<int>(e_.nodes.size()));
        e_.nodes.push_back(holder);
      }
    }
    const int position = static_cast<int>(e_.nodes.size());
    place(node.a, position);
    place(node.b, position);
    chooseCode(node, in);
    if (uses_[u(i)] > 1) {
      node.single = nullptr;
      node.compute = node.value;
      node.value = &storeValue;
      node.test = &testByValue;
      node.slot = slots_++;
      slotOf_[u(i)] = node.slot;
    }
    e_.nodes.push_back(node);
    return position;
  }

  // A variable, or a constant that is a float: a single-precision value as
  // it stands.
  static bool isSingle(const NodeOperand& o) {
    // The constant 0.5 passes, while one whose extra digits are lost in a float does not.
    // Parameters are left out, as f.parameter gives them as a Number.
    return o.kind == Operand::Variable ||
           (o.kind == Operand::Constant && static_cast<long double>(o.single) == o.constant);
  }

  // The relation of the node's operands, in single precision where both are.
  template <class Relation>
  static std::pair<ValueCode, TestCode> relation(const Node& node) {
    if (isSingle(node.a) && isSingle(node.b)) return singleRelationFor<Relation>(node.a.kind, node.b.kind);
    return relationFor<Relation>(node.a.kind, node.b.kind);
  }
  // The arithmetic, and its single form where both operands are single.
  template <class Operation>
  static void arithmetic(Node& node) {
    node.value = binaryFor<Operation>(node.a.kind, node.b.kind);
    // Added beside the extended form, not in place of it, because the single form can refuse a
    // result.
    if (isSingle(node.a) && isSingle(node.b)) node.single = singleFor<Operation>(node.a.kind, node.b.kind);
  }

  void chooseCode(Node& node, const Instruction& in) const {
    const Operand a = node.a.kind, b = node.b.kind;
    node.test = &testByValue;
    auto both = [&node](std::pair<ValueCode, TestCode> codes) {
      node.value = codes.first;
      node.test = codes.second;
    };
    const bool truthOperands = isLogical(in.op) && truth_[u(in.left)] && truth_[u(in.right)];
    switch (in.op) {
      case Op::Negate: node.value = unaryFor<NegateOp>(a); break;
      case Op::Not:
        if (truth_[u(in.left)]) {
          node.value = byKind<TruthNotValue>(a);
          node.test = byKind<TruthNotTest>(a);
        } else {
          node.value = unaryFor<NotOp>(a);
        }
        break;
      case Op::Builtin:
        node.value = node.builtin == Builtin::Sin   ? unaryFor<SineOp>(a)
                     : node.builtin == Builtin::Cos ? unaryFor<CosineOp>(a)
                                                    : unaryFor<BuiltinOp>(a);
        break;
      case Op::EndOfFile: node.value = unaryFor<EndOfFileOp>(a); break;
      case Op::Add: arithmetic<AddOp>(node); break;
      case Op::Subtract: arithmetic<SubtractOp>(node); break;
      case Op::Multiply: arithmetic<MultiplyOp>(node); break;
      case Op::Divide: arithmetic<DivideOp>(node); break;
      case Op::Power: node.value = binaryFor<PowerOp>(a, b); break;
      case Op::IntegerDivide:
      case Op::Modulo: node.value = binaryFor<IntegerOp>(a, b); break;
      case Op::Equal: both(relation<EqualOp>(node)); break;
      case Op::NotEqual: both(relation<NotEqualOp>(node)); break;
      case Op::Less: both(relation<LessOp>(node)); break;
      case Op::Greater: both(relation<GreaterOp>(node)); break;
      case Op::LessEqual: both(relation<LessEqualOp>(node)); break;
      case Op::GreaterEqual: both(relation<GreaterEqualOp>(node)); break;
      case Op::And:
        if (truthOperands) both(logicFor<TruthAnd>(a, b));
        else node.value = binaryFor<IntegerOp>(a, b);
        break;
      case Op::Or:
        if (truthOperands) both(logicFor<TruthOr>(a, b));
        else node.value = binaryFor<IntegerOp>(a, b);
        break;
      case Op::Xor:
        if (truthOperands) both(logicFor<TruthXor>(a, b));
        else node.value = binaryFor<IntegerOp>(a, b);
        break;
      case Op::Eqv:
        if (truthOperands) both(logicFor<TruthEqv>(a, b));
        else node.value = binaryFor<IntegerOp>(a, b);
        break;
      case Op::Imp:
        if (truthOperands) both(logicFor<TruthImp>(a, b));
        else node.value = binaryFor<IntegerOp>(a, b);
        break;
      case Op::CallFunction:
        node.value = isCallOfOne(in) ? byKind<CallOneValue>(a) : &callValue;
        if (isCallOfOne(in)) node.single = byKind<CallOneSingle>(a);
        break;
      case Op::DoubleVariable: node.value = &doubleVariableValue; break;
      case Op::Constant:
      case Op::Variable:
      case Op::Parameter: break;  // operands of other nodes
    }
  }

  // Its code is read and its nodes are appended to. References into code stay valid while nodes
  // grows.
  Expression& e_;
  std::vector<int> uses_;
  std::vector<bool> truth_;
  // The slot of each instruction's value, or -1 while it has none.
  std::vector<int> slotOf_;
  int slots_ = 0;
};

}  // namespace

// Old nodes are dropped first, so an expression can be compiled again. The node of the result is
// the last one appended.
void compileTree(Expression& expression) {
  expression.nodes.clear();
  expression.slots = 0;
  TreeBuilder(expression).run();
}

}  // namespace stabcrit::runner
