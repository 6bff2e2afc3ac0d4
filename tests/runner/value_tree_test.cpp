// The tree that runs an expression against its straight-line code, for
// thousands of random expressions: a reference evaluator below executes the
// code instruction by instruction, in its order, with the operations of
// arithmetic.h. A run must print the same warnings in the same order, then
// the same value or the same error; IF must take the same branch; an FN
// evaluated in double precision must give the same bits. Expressions repeat
// subexpressions (values the tree keeps in slots), call FNs of one and two
// parameters, and reach every warning and error the operators have.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runner/arithmetic.h"
#include "runner/number_text.h"
#include "runner/runner.h"
#include "text_console.h"

using namespace stabcrit::runner;

namespace {

// --- The reference: straight-line code, one instruction after the other ---------------

struct Reference {
  // Held by reference, so the program must outlive the evaluator. It is the same parsed program
  // that run gets: the test compares two ways of executing it and says nothing about the parsing.
  const Program& program;
  // Decides only whether call rounds arguments and results to single; the precision of an operator
  // comes from its instruction.
  Precision precision = Precision::Single;
  std::string shown;  // the warnings, as the screen shows them
  // Once set it stops the evaluation at every depth, and it stays set until the caller resets it.
  std::optional<std::string> error;
  // Indexed like the program's variableNames and 0 at the start, as BASIC variables are before
  // their first assignment.
  std::vector<float> variables;
  // How many FN calls are open. A random FNA may call itself, and with nothing to end that
  // recursion only the limit in call does.
  int depth = 0;

  explicit Reference(const Program& p) : program(p), variables(p.variableNames.size(), 0.0f) {}

  // A division by zero or a floating overflow adds a line to the screen text and execution goes on
  // with the value the operation gave. An integer overflow or an illegal call sets the error
  // instead. The two overflows share a word, but only the floating one reaches the screen text.
  bool settle(Outcome outcome) {
    if (outcome == Outcome::DivisionByZero) shown += "Division by zero\n";
    if (outcome == Outcome::Overflow) shown += "Overflow\n";
    if (outcome == Outcome::IntegerOverflow) error = "Overflow";
    if (outcome == Outcome::IllegalFunctionCall) error = "Illegal function call";
    return !error;
  }
  // Rounding can itself overflow and add a warning, so the moment at which this is called is part
  // of the order being tested.
  float single(Number v) {
    float f = 0;
    settle(toSingle(v, f));
    return f;
  }

  // The scan goes on after a match, so the last definition of a name wins; null means there is
  // none.
  const FunctionDefinition* definition(int function) const {
    const FunctionDefinition* found = nullptr;
    for (const FunctionDefinition& d : program.definitions)
      if (d.function == function) found = &d;
    return found;
  }

  // The checks come before any argument is rounded, so a refused call adds no warnings of its own.
  // The arguments are then rounded from left to right, then the body runs, then the result is
  // rounded, and each step may warn in that order.
  Number call(int function, const std::vector<Number>& arguments) {
    const FunctionDefinition* d = definition(function);
    if (!d) {
      error = "Undefined function " + program.functionNames[static_cast<std::size_t>(function)];
      return 0;
    }
    // With depth counted from 0, a hundred calls may be open at once and the one after them fails.
    if (d->parameters != static_cast<int>(arguments.size()) || depth >= 100) {
      error = d->parameters != static_cast<int>(arguments.size()) ? "Syntax error" : "Out of memory";
      return 0;
    }
    std::vector<Number> parameters;
    for (Number a : arguments) parameters.push_back(precision == Precision::Single ? single(a) : a);
    ++depth;
    const Number r = evaluate(d->body, parameters);
    --depth;
    // After an error the result is not rounded, which could otherwise add a warning that the run
    // never shows.
    if (error) return 0;
    return precision == Precision::Single ? single(r) : r;
  }

  // Works in two passes: from the result backwards to mark the instructions it depends on, then
  // forwards to execute just those. An instruction nothing uses must not run, because its warning
  // or error would have no counterpart on the screen.
  Number evaluate(int expression, const std::vector<Number>& parameters) {
    const Expression& e = program.expressions[static_cast<std::size_t>(expression)];
    std::vector<bool> live(e.code.size(), false);
    live[static_cast<std::size_t>(e.result)] = true;
    // Operands stand before the instruction that uses them, so one backward sweep has settled
    // whether an instruction is needed by the time it gets there.
    for (std::size_t i = e.code.size(); i-- > 0;) {
      if (!live[i]) continue;
      const Instruction& in = e.code[i];
      // For a call, left is no operand but the place in e.arguments where its list of count
      // operands begins.
      if (in.op == Op::CallFunction) {
        for (int k = 0; k < in.count; ++k) live[static_cast<std::size_t>(e.arguments[in.left + k])] = true;
      } else if (in.op != Op::Constant && in.op != Op::Variable && in.op != Op::DoubleVariable &&
                 in.op != Op::Parameter) {
        live[static_cast<std::size_t>(in.left)] = true;
        // These four operations have one operand, so right must not be followed.
        if (in.op != Op::Negate && in.op != Op::Not && in.op != Op::Builtin && in.op != Op::EndOfFile)
          live[static_cast<std::size_t>(in.right)] = true;
      }
    }
    std::vector<Number> v(e.code.size(), 0);
    // Stops at the first error, so later instructions can neither warn nor replace it.
    for (std::size_t i = 0; i < e.code.size() && !error; ++i) {
      if (!live[i]) continue;
      const Instruction& in = e.code[i];
      // Fetched before the operation is known, so left and right may not be operands at all. The
      // range check keeps such a read inside v, and the value goes unused in those cases.
      const Number a = in.left >= 0 && static_cast<std::size_t>(in.left) < v.size() ? v[in.left] : 0;
      const Number b = in.right >= 0 && static_cast<std::size_t>(in.right) < v.size() ? v[in.right] : 0;
      const bool wide = in.doublePrecision;
      Number r = 0;
      switch (in.op) {
        case Op::Constant: r = in.value; break;
        case Op::Variable: r = variables[static_cast<std::size_t>(in.index)]; break;
        case Op::Parameter: r = parameters[static_cast<std::size_t>(in.index)]; break;
        case Op::Negate: r = -a; break;
        case Op::Add: settle(add(a, b, wide, r)); break;
        case Op::Subtract: settle(subtract(a, b, wide, r)); break;
        case Op::Multiply: settle(multiply(a, b, wide, r)); break;
        case Op::Divide: settle(divide(a, b, wide, r)); break;
        case Op::Power: settle(power(a, b, wide, r)); break;
        case Op::IntegerDivide:
        case Op::Modulo:
        case Op::And:
        case Op::Or:
        case Op::Xor:
        case Op::Eqv:
        case Op::Imp: settle(integerOperation(in.op, a, b, r)); break;
        case Op::Not: settle(logicalNot(a, r)); break;
        case Op::Equal: r = truth(a == b); break;
        case Op::NotEqual: r = truth(a != b); break;
        case Op::Less: r = truth(a < b); break;
        case Op::Greater: r = truth(a > b); break;
        case Op::LessEqual: r = truth(a <= b); break;
        case Op::GreaterEqual: r = truth(a >= b); break;
        case Op::Builtin: settle(builtin(static_cast<Builtin>(in.index), a, r)); break;
        // Arguments are earlier instructions, already computed with their warnings shown; call
        // adds only the warnings of rounding and of the body.
        case Op::CallFunction: {
          std::vector<Number> arguments;
          for (int k = 0; k < in.count; ++k) arguments.push_back(v[static_cast<std::size_t>(e.arguments[in.left + k])]);
          r = call(in.index, arguments);
          break;
        }
        case Op::EndOfFile: error = "Bad file number"; break;
        case Op::DoubleVariable: error = "no double-precision variables here"; break;  // the generator makes none
      }
      v[i] = r;
    }
    // The 0 after an error is only a filler: callers have to look at error before they use the
    // value.
    return error ? 0 : v[static_cast<std::size_t>(e.result)];
  }
};

// --- Random expressions -----------------------------------------------------------------

class Generator {
 public:
  // A fixed seed makes a failure repeatable with the same build. Another standard library may map
  // the same random numbers to other expressions, as the distribution is left to it.
  explicit Generator(unsigned seed) : random_(seed) {}

  // One time in six an earlier piece is used again, whatever its depth; this is what gives the
  // tree repeated subexpressions. Otherwise it is a leaf when depth is used up, or one time in
  // four, and else an operation. Only pieces under 60 characters are kept, which holds down the
  // growth of the text.
  std::string expression(int depth, const std::vector<std::string>& names) {
    if (!made_.empty() && pick(6) == 0) return made_[pick(static_cast<int>(made_.size()))];  // used again
    std::string e = depth <= 0 || pick(4) == 0 ? leaf(names) : inner(depth, names);
    if (e.size() < 60) made_.push_back(e);
    return e;
  }
  // Called before each new expression, since the kept pieces contain the names of the last one: a
  // P from FNA's body would be a stray variable in the printed value.
  void forget() { made_.clear(); }

 private:
  // From 0 to n-1; n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // Half the leaves are names, so names must not be empty. The numbers sit at edges: 32767 is the
  // last that fits 16 bits and 40000 does not, while 1D+300 is far beyond single precision.
  std::string leaf(const std::vector<std::string>& names) {
    static const char* const Numbers[] = {"0",     "1",     "2",  ".5",     "3",   "32767", "40000", "3E+38",
                                          "1E-30", "1E+20", "-1", "1D+300", "2.5", "&HFF",  "1E+10", ".1"};
    if (pick(2) == 0) return names[static_cast<std::size_t>(pick(static_cast<int>(names.size())))];
    return Numbers[pick(static_cast<int>(std::size(Numbers)))];
  }

  // Two in three are binary operations, the rest calls or signs. The parentheses keep the operands
  // together whatever the precedence of the operators.
  std::string inner(int depth, const std::vector<std::string>& names) {
    static const char* const Binary[] = {"+", "-", "*",  "/",  "^",     "\\",   " MOD ", "=",     "<>",
                                         "<", ">", "<=", ">=", " AND ", " OR ", " XOR ", " EQV ", " IMP "};
    static const char* const Functions[] = {"SIN", "COS", "TAN",  "ATN",  "EXP",  "LOG", "SQR", "ABS", "INT",
                                            "FIX", "SGN", "CINT", "CSNG", "CDBL", "FNA", "-",   "NOT "};
    auto sub = [&] { return expression(depth - 1, names); };
    switch (pick(3)) {
      case 0:
      case 1: return "(" + sub() + Binary[pick(static_cast<int>(std::size(Binary)))] + sub() + ")";
      default: {
        // One more choice than the table has: with 17 entries the numbers 0 to 16 pick from it and
        // 17 stands for FNB, which needs two arguments.
        const int f = pick(static_cast<int>(std::size(Functions)) + 1);
        if (f == static_cast<int>(std::size(Functions))) return "FNB(" + sub() + "," + sub() + ")";
        return std::string(Functions[f]) + "(" + sub() + ")";
      }
    }
  }

  std::mt19937 random_;
  std::vector<std::string> made_;
};

using Screen = stabcrit::runner::testing::TextConsole;

struct Case {
  std::string text;  // the program
  Program program;
};

// Each round writes a random program, runs it on a text screen, and then builds the expected
// screen from the reference, step by step in the order of the statements. Only when that agrees
// and no error ended the run is FNA also compared in double precision.
TEST(ValueTree, RunsAsTheStraightLineCodeInItsOrder) {
  Generator generate(11);
  int parsed = 0, warned = 0, failed = 0;
  for (int n = 0; n < 3000; ++n) {
    generate.forget();
    // X is not a parameter of FNA, so its body can also read a variable of the program.
    const std::string fna = generate.expression(3, {"P", "X"});
    generate.forget();
    const std::string fnb = generate.expression(2, {"P", "Q"});
    generate.forget();
    const std::string value = generate.expression(4, {"X", "Y"});
    // Z is an operation on two operands that need no computation: it can be
    // done in single precision, where the edges of the range are.
    static const char* const Values[] = {"1.5", "-2", "3E+38", "-3E+38", "1E-38", "1E-45", "0", "7", "1E+20", ".1"};
    static const char* const Operators[] = {"+", "-", "*", "/"};
    // All 100 pairs of values come round as n counts. For n = 23, X is -3E+38, Y is 3E+38 and
    // Z=X/Y; for n = 15 the line reads Z=3E+38-2.
    const std::string x = Values[n % std::size(Values)], y = Values[(n / 10) % std::size(Values)];
    const std::string z = std::string(n % 3 ? "X" : Values[(n / 7) % std::size(Values)]) +
                          Operators[(n / 3) % std::size(Operators)] + (n % 5 ? "Y" : "2");
    const std::string text = "10 DEF FNA(P)=" + fna + "\n20 DEF FNB(P,Q)=" + fnb + "\n30 X=" + x + ": Y=" + y +
                             "\n35 Z=" + z + ": PRINT Z\n40 PRINT " + value + "\n50 IF " + value +
                             " THEN PRINT \"then\" ELSE PRINT \"else\"\n";
    auto program = parseProgram(text);
    if (!program) continue;  // too complex, say
    ++parsed;
    Screen screen;
    Environment environment;
    environment.console = &screen;
    const auto error = run(*program, environment);

    Reference reference(*program);
    for (int k : {2, 3, 4}) {  // X=, Y=, Z=
      const Assign& assign = std::get<Assign>(program->statements[static_cast<std::size_t>(k)].body);
      reference.variables[static_cast<std::size_t>(assign.variable)] =
          reference.single(reference.evaluate(assign.value, {}));
    }
    std::string expected = reference.shown +
                           formatNumber(reference.variables[static_cast<std::size_t>(program->findVariable("Z"))]) +
                           " \n";
    // The warnings so far are already in expected; left in place they would be counted again with
    // the next statement.
    reference.shown.clear();
    const int printed = std::get<PrintLine>(program->statements[6].body).items[0].index;
    const Number v = reference.evaluate(printed, {});
    if (!reference.error) {
      const Expression& e = program->expressions[static_cast<std::size_t>(printed)];
      std::string digits;
      // The conversion for printing may warn too, and that warning comes before the digits, so
      // shown is added only after it.
      if (e.code[static_cast<std::size_t>(e.result)].doublePrecision) {  // PRINT shows a double as one
        double d = 0;
        reference.settle(toDouble(v, d));
        digits = formatDouble(d);
      } else {
        digits = formatNumber(reference.single(v));
      }
      expected += reference.shown + digits + " \n";
      reference.shown.clear();
      // IF evaluates the expression afresh, with all its warnings, and tests the value without
      // rounding it to single.
      const Number again = reference.evaluate(printed, {});
      if (!reference.error) expected += reference.shown + (again != 0 ? "then\n" : "else\n");
    }
    // Covers an error in either evaluation: what was shown up to that point still belongs on the
    // screen, and nothing after it.
    if (reference.error) {
      expected += reference.shown;
      ++failed;
    }
    warned +=
        expected.find("Division by zero") != std::string::npos || expected.find("Overflow\n") != std::string::npos;
    ASSERT_EQ(screen.shown, expected) << text;
    ASSERT_EQ(error.has_value(), reference.error.has_value()) << text;
    if (error) {
      ASSERT_EQ(error->message, *reference.error) << text;
      continue;
    }

    // FNA in double precision: no rounding anywhere, the same bits.
    Reference wide(*program);
    wide.precision = Precision::Double;
    FunctionEvaluator evaluator(*program);
    for (double x : {0.0, 1.5, -3.0, 1e30}) {
      // An error left from the argument before would keep the body from being evaluated at all.
      wide.error.reset();
      const Number expectedValue = wide.call(program->findFunction("FNA"), {static_cast<Number>(x)});
      const auto got = evaluator.evaluate("FNA", x, Precision::Double);
      ASSERT_EQ(got.ok(), !wide.error.has_value()) << fna << " at " << x;
      if (!got.ok()) continue;
      const double want = static_cast<double>(expectedValue);
      // Comparing the bytes tells 0 from -0, which == would let pass.
      ASSERT_EQ(std::memcmp(&*got, &want, sizeof want), 0) << fna << " at " << x << ": " << *got << " vs " << want;
    }
  }
  // The cases reach what they are meant to.
  EXPECT_GT(parsed, 2500);
  // Lower bounds on how many programs warned or failed. Should a change to the generator make such
  // programs rare, the comparisons above would still pass while testing much less.
  EXPECT_GT(warned, 150);
  EXPECT_GT(failed, 300);
}

}  // namespace
