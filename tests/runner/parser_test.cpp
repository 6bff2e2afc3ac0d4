/*
 * Checks the way from BASIC text to a result: parsing, the place given to an error, and what a run
 * then shows or where it stops. The larger tests walk a table of texts and compare the formatted
 * error, and in some the column or the screen output, with what stands beside each text. A parsed
 * program goes two ways from there: run executes its statements with an Environment, while
 * FunctionEvaluator calls a single DEF FN by name without running anything. Nothing passes from
 * one case to the next, since each case parses its own text and sets up its own Environment.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/runner.h"
#include "text_console.h"

using namespace stabcrit::runner;

namespace {

using Screen = stabcrit::runner::testing::TextConsole;

// The column counts from 1 in the line as written, with its indentation and line number. In "  20
// X=2*" the star is at column 11, and the missing operand is reported at 12, one past the end.
struct ParseCase {
  std::string text;
  std::string error;  // formatted
  int column;
};

TEST(ParseProgram, ReportsTheLineAndColumnOfWhatIsWrong) {
  // The nesting cases show where the limit falls. The first of the 200 parentheses stands at
  // column 6, so 66 is the 61st. The hundred minus signs in a row pass, and the error comes at the
  // 59th parenthesis after them (111 + 58 = 169). With NOT, four characters each, 250 is the 62nd.
  const std::vector<ParseCase> cases{
      {"10 PRINT (1+2\n", "Syntax error in 10", 14},
      {"10 X=1E400\n", "Overflow in 10", 6},
      {"10 X=\"a\"\n", "Type mismatch in 10", 6},
      {"10 X(1)=2\n", "Syntax error in 10", 5},
      {"10 GOTO 70000\n", "Syntax error in 10", 9},
      {"70000 PRINT\n", "Syntax error", 1},
      {"10 FOR I=1 2\n", "Syntax error in 10", 12},
      {"10 OPEN \"x\" FOR RANDOM AS #1\n", "Syntax error in 10", 17},
      {"10 PRINT 1\n20 IF X PRINT 1\n", "Syntax error in 20", 9},
      {"10 DIM A(10)\n", "Syntax error in 10", 8},
      {"10 DEF FNA(X, X)=1\n", "Syntax error in 10", 16},
      {"10 X=1 2\n", "Syntax error in 10", 8},
      {"10 X=Y$\n", "Syntax error in 10", 7},
      {"10 PRINT 1\n  20   X=2*\n", "Syntax error in 20", 12},
      {"10 X=" + std::string(200, '(') + "1" + std::string(200, ')') + "\n", "Expression too complex in 10", 66},
      {"10 X=&H10000\n", "Overflow in 10", 6},
      {"10 X=&O200000\n", "Overflow in 10", 6},
      {"10 X=2^" + std::string(100, '-') + "2^-" + std::string(70, '(') + "\n", "Expression too complex in 10", 169},
      {"10 X=" +
           [] {
             std::string nots;
             for (int i = 0; i < 70; ++i) nots += "NOT ";
             return nots;
           }() +
           "1\n",
       "Expression too complex in 10", 250},
  };
  // A text line with no line number, or one beyond 65529, refuses the text;
  // anything else stops the run when it is reached, with the same error.
  for (const auto& c : cases) {
    auto program = parseProgram(c.text);
    // A refused text carries its error in the result itself; otherwise the error is kept inside
    // the program and has to be looked up. Both must read the same, so they are checked by the
    // same lines below.
    std::optional<Error> error = program ? firstParseFailure(*program) : program.error();
    ASSERT_TRUE(error.has_value()) << c.text;
    EXPECT_EQ(formatError(*error), c.error) << c.text;
    EXPECT_EQ(error->column, c.column) << c.text;
    if (!program) continue;
    // The environment keeps its defaults: only the error counts here, not what an earlier line
    // such as 10 PRINT 1 puts out.
    Environment environment;
    auto stopped = run(*program, environment);
    ASSERT_TRUE(stopped.has_value()) << c.text;
    EXPECT_EQ(formatError(*stopped), c.error) << c.text;
    EXPECT_EQ(stopped->column, c.column) << c.text;
  }
}

// What was shown before the stop is as important as the error: it proves that the statements ahead
// of the bad one did run.
struct PartialCase {
  std::string text;
  std::string shown;  // the screen output
  std::string error;  // formatted; empty: none
};

// As GW-BASIC, which finds a syntax error only when it comes to it: the
// statements before it run, a line never reached never stops the program,
// and a false IF passes over a part that does not parse.
TEST(ParseProgram, AStatementThatDoesNotParseStopsTheRunWhereItIsReached) {
  // In the nested IF the bad X= takes the rest of its line with it, ELSE included. The inner
  // condition is false, so the run passes over all of that, and neither "e" nor an error appears.
  // In the FOR case both rounds print before the statement after NEXT is reached.
  const std::vector<PartialCase> cases{
      {"10 PRINT \"a\"\n20 PRINT 1+\n30 PRINT \"b\"\n", "a\n", "Syntax error in 20"},
      {"10 PRINT \"a\": PRINT 1+: PRINT \"b\"\n", "a\n", "Syntax error in 10"},
      {"10 GOTO 30\n20 PRINT 1+\n30 PRINT \"c\"\n", "c\n", ""},
      {"10 IF 0 THEN PRINT 1+\n20 PRINT \"b\"\n", "b\n", ""},
      {"10 IF 1 THEN PRINT 1+\n20 PRINT \"b\"\n", "", "Syntax error in 10"},
      {"10 IF 0 THEN 20 ELSE PRINT 1+\n20 PRINT \"d\"\n", "", "Syntax error in 10"},
      {"10 IF 1 THEN 20 ELSE PRINT 1+\n20 PRINT \"d\"\n", "d\n", ""},
      {"10 IF 1 THEN IF 0 THEN X= ELSE PRINT \"e\"\n", "", ""},
      {"10 PRINT 1\n11 DEF FNU(X)=X: PRINT 2\n", " 1 \n", "Statement after DEF FN in 11"},
      {"10 FOR I=1 TO 2: PRINT I;: NEXT: PRINT 1+\n", " 1  2 ", "Syntax error in 10"},
  };
  for (const PartialCase& c : cases) {
    auto program = parseProgram(c.text);
    // Parsing succeeds even for the texts with a bad statement; the error may only come from run.
    ASSERT_TRUE(program.ok()) << c.text;
    // A new screen for each case, because the console appends to its text and never empties it.
    Screen screen;
    Environment environment;
    environment.console = &screen;
    auto error = run(*program, environment);
    EXPECT_EQ(screen.shown, c.shown) << c.text;
    EXPECT_EQ(error ? formatError(*error) : "", c.error) << c.text;
  }
}

// A program without statements is a valid one: it runs to its end at once and gives no error.
TEST(ParseProgram, AcceptsAnEmptyTextAndBlankLines) {
  for (const char* text : {"", "\r\n\r\n", "   \n10 PRINT\n\n"}) {
    auto program = parseProgram(text);
    // The message after an assertion is only built when the assertion fails, so error() is not
    // asked of a program that parsed.
    ASSERT_TRUE(program.ok()) << text << ": " << formatError(program.error());
    Environment environment;
    EXPECT_FALSE(run(*program, environment).has_value()) << text;
  }
}

// Written out without sharing, the body would take eight instructions: X three times, SIN three
// times, the product and the sum. The function body is the only expression of this program, so
// back() finds it.
TEST(ParseProgram, ComputesARepeatedSubexpressionOnce) {
  auto program = parseProgram("10 DEF FNA(X)=SIN(X)*SIN(X)+SIN(X)\n");
  ASSERT_TRUE(program.ok());
  // X, SIN(X), the product and the sum.
  EXPECT_EQ(program->expressions.back().code.size(), 4u);
}

// The column keeps its default of 0 where the text is fine, and is not compared there.
struct CheckCase {
  std::string text;
  std::string error;  // empty: the text is fine
  int column = 0;
};

TEST(CheckExpression, AcceptsTheNineFunctionsAndPointsAtWhatIsWrong) {
  // A wrong number of arguments is reported at the function's name, as in fna(X,1), but a
  // parenthesis after the plain variable X at the parenthesis itself. In fna(X)*(fnq(X) the
  // unknown name at column 9 is reported, not the parenthesis missing at the end.
  const std::vector<CheckCase> cases{
      {"fna(X)*(fnb(X)/18+fny(SQR(1/2.5)*X)/54)-fnd(X)^2/36", ""},
      {"(fna(X)+1)*(0.111+0.444*fnz(0.633*X)+0.111*fny(X))-0.111 * (fna(X)^2)", ""},
      {"fnu1(X)+fnu2(X)-fnu3(X)*fnc(X)", ""},
      {"-X^2 AND NOT X<>1", ""},
      {"fna(X)*(fnq(X)", "Undefined function FNQ", 9},
      {"fnu(X)", "Undefined function FNU", 1},
      {"fna(X,1)", "Syntax error", 1},
      {"fna", "Syntax error", 1},
      {"X(X)", "Syntax error", 2},
      {"fnu2(X)+X(X)+X)", "Syntax error", 10},
      {"X)", "Syntax error", 2},
      {"", "Syntax error", 1},
      {"2*", "Syntax error", 3},
      {"X:SYSTEM", "Syntax error", 2},
      {"X ' rest", "Syntax error", 3},
      {"sin x", "Syntax error", 5},
      {"\"text\"", "Type mismatch", 1},
  };
  for (const auto& c : cases) {
    auto error = checkExpression(c.text, workProgramFunctions());
    if (c.error.empty()) {
      EXPECT_FALSE(error.has_value()) << c.text << ": " << formatError(*error) << " at " << error->column;
      continue;
    }
    ASSERT_TRUE(error.has_value()) << c.text;
    EXPECT_EQ(formatError(*error), c.error) << c.text;
    EXPECT_EQ(error->column, c.column) << c.text;
    // A bare expression belongs to no program line, so the error has no line and its text ends
    // without "in" and a number.
    EXPECT_EQ(error->line, Error::NoLine) << c.text;
  }
}

struct StopCase {
  std::string program;
  std::string error;  // formatted
};

// GW-BASIC goes on after a division by zero or a floating overflow, but not
// after these: integers beyond 16 bits and arguments a function does not take.
TEST(Run, IntegerOverflowAndIllegalFunctionCallsStopTheProgram) {
  const std::vector<StopCase> cases{
      {"10 PRINT CINT(40000)", "Overflow in 10"},
      {"10 PRINT CINT(32767.5)", "Overflow in 10"},
      {"10 PRINT CINT(-32768.5)", "Overflow in 10"},
      {"10 PRINT -32768\\-1", "Overflow in 10"},
      {"10 PRINT 40000 AND 1", "Overflow in 10"},
      {"10 PRINT 1 OR -32769", "Overflow in 10"},
      {"10 PRINT 1 XOR 1E10", "Overflow in 10"},
      {"10 PRINT NOT 32768", "Overflow in 10"},
      {"10 PRINT 40000 \\ 0", "Overflow in 10"},
      {"10 PRINT 40000 MOD 3", "Overflow in 10"},
      {"10 PRINT (-8)^(1/3)", "Illegal function call in 10"},
      {"10 PRINT LOG(0)", "Illegal function call in 10"},
      {"10 PRINT 1/0: X=SQR(-4)", "Illegal function call in 10"},
      // An integer variable, parameter or result holds 16 bits, as CINT rounds.
      {"10 A%=32767.5", "Overflow in 10"},
      {"10 A%=-32768.6", "Overflow in 10"},
      {"10 FOR I%=32767 TO 32767: NEXT", "Overflow in 10"},
      {"10 FOR I%=1 TO 40000: NEXT", "Overflow in 10"},
      {"10 DEF FNC%(X)=X\n15 PRINT FNC%(40000)", "Overflow in 15"},
      {"10 DEF FNE(X%)=X%\n15 PRINT FNE(-40000)", "Overflow in 15"},
      {"10 FOR A#=1 TO 2: NEXT", "Type mismatch in 10"},
  };
  for (const StopCase& c : cases) {
    auto program = parseProgram(c.program + "\n20 PRINT \"after\"\n");
    ASSERT_TRUE(program.ok()) << c.program << ": " << formatError(program.error());
    Environment environment;
    auto error = run(*program, environment);
    ASSERT_TRUE(error.has_value()) << c.program;
    EXPECT_EQ(formatError(*error), c.error) << c.program;
  }
}

// In single precision the value is rounded at each call, on the way in and on the way out.
// FNT(0.1) starts from 0.1f, rounds X/3 as it enters FNI, and rounds the product as it leaves FNT;
// the expected value repeats these steps one by one.
TEST(FunctionEvaluator, SinglePrecisionRoundsArgumentsAndResultsLikeTheProgram) {
  auto program = parseProgram("10 DEF FNI(X)=X\n20 DEF FNT(X)=FNI(X/3)*3\n");
  ASSERT_TRUE(program.ok());
  FunctionEvaluator evaluator(*program);
  EXPECT_EQ(*evaluator.evaluate("fni", 0.1), static_cast<double>(0.1f));
  EXPECT_EQ(*evaluator.evaluate("FNI", 0.1, Precision::Double), 0.1);
  const float third = static_cast<float>(0.1f / 3.0L);
  EXPECT_EQ(*evaluator.evaluate("FNT", 0.1), static_cast<double>(static_cast<float>(third * 3.0L)));
  // Doubles near 0.1 lie about 1.4E-17 apart, so this tolerance lets only 0.1 itself pass.
  EXPECT_NEAR(*evaluator.evaluate("FNT", 0.1, Precision::Double), 0.1, 1e-17);
}

TEST(FunctionEvaluator, ReportsUnknownFunctionsAndErrorsWithTheLineOfTheirDefinition) {
  auto program = parseProgram("5 DEF FNR(X)=SQR(X)\n");
  ASSERT_TRUE(program.ok());
  FunctionEvaluator evaluator(*program);
  EXPECT_TRUE(evaluator.has("fnr"));
  EXPECT_FALSE(evaluator.has("FNX"));
  auto unknown = evaluator.evaluate("FNX", 1);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(formatError(unknown.error()), "Undefined function FNX");
  auto illegal = evaluator.evaluate("FNR", -1);
  ASSERT_FALSE(illegal.ok());
  EXPECT_EQ(formatError(illegal.error()), "Illegal function call in 5");
  EXPECT_EQ(*evaluator.evaluate("FNR", 4), 2);  // usable again after an error
}

// Machine infinity, 0x1.fffffep126, is about 1.7014117E+38, half the largest IEEE single. A
// quotient by zero becomes this value, and -1E30 * 1E30 = -1E60 becomes its negative; in both
// cases the evaluation succeeds.
TEST(FunctionEvaluator, GoesOnWithMachineInfinityWhereARunWarns) {
  auto program = parseProgram("5 DEF FNR(X)=1/X\n6 DEF FNS(X)=X*1E30\n");
  ASSERT_TRUE(program.ok());
  FunctionEvaluator evaluator(*program);
  EXPECT_EQ(*evaluator.evaluate("FNR", 0), 0x1.fffffep126);
  EXPECT_EQ(*evaluator.evaluate("FNR", -0.0), 0x1.fffffep126);  // BASIC has no negative zero
  EXPECT_EQ(*evaluator.evaluate("FNS", -1E30), -0x1.fffffep126);
  EXPECT_EQ(*evaluator.evaluate("FNR", 4), 0.25);
}

TEST(FunctionEvaluator, UsesTheLastDefinitionOfAName) {
  auto program = parseProgram("10 DEF FNA(X)=1\n20 DEF FNA(X)=2\n");
  ASSERT_TRUE(program.ok());
  FunctionEvaluator evaluator(*program);
  EXPECT_EQ(*evaluator.evaluate("FNA", 0), 2);
}

// Both runs write to the same console. X has to start from 0 each time; a value left over from the
// first run would show as 2 in the second.
TEST(Run, SameProgramRunsTwiceFromAFreshState) {
  auto program = parseProgram("10 X=X+1: PRINT X\n");
  ASSERT_TRUE(program.ok());
  struct Capture : Console {
    std::string text;
    void print(std::string_view t) override { text += t; }
    void color(std::optional<int>, std::optional<int>, std::optional<int>) override {}
    void clear() override {}
  } console;
  Environment environment;
  environment.console = &console;
  EXPECT_FALSE(run(*program, environment).has_value());
  EXPECT_FALSE(run(*program, environment).has_value());
  EXPECT_EQ(console.text, " 1 \n 1 \n");
}

}  // namespace
