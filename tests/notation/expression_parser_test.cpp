// The notation's grammar as its readers see it: what the parser tells a
// builder, in postfix order with columns, and where and why it stops.
#include "notation/expression_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stabcrit::notation {
namespace {

// Writes down what the parser tells it: "2@1 1@4 2@6 ^@5 -@3 ^@2" for 2^-1^2.
class Trace : public ExpressionBuilder {
 public:
  // The operations told so far, separated by spaces, each as what@column.
  std::string text;
  std::string refuse;  // a name the builder refuses

  // The returned bool tells the parser whether to go on; false ends the parse.
  bool number(const Token& literal) override { return add(literal.text, literal.column); }
  // The comparison comes first, so a refused name ends the parse without entering the trace.
  bool name(const std::string& name, int column) override { return name != refuse && add(name, column); }
  bool unary(UnaryOperator op, int column) override { return add(op == UnaryOperator::Not ? "NOT" : "neg", column); }
  bool binary(BinaryOperator op, int column) override {
    // Indexed by the value of BinaryOperator, so the names must stand in the order of the
    // enumerators; a change there has to be made here too.
    static const char* const Names[] = {"IMP", "EQV", "XOR", "OR", "AND", "=",  "<>", "<", ">",
                                        "<=",  ">=",  "+",   "-",  "MOD", "\\", "*",  "/", "^"};
    return add(Names[static_cast<int>(op)], column);
  }
  bool builtin(Builtin function, int column) override {
    // Functions other than EOF appear by their enumerator's number, so SIN is "B0" in the expected
    // traces.
    return add(function == Builtin::Eof ? "EOF" : "B" + std::to_string(static_cast<int>(function)), column);
  }
  bool call(const std::string& name, int arguments, int column) override {
    // The number of arguments is part of the entry, which tells FNA(X,2), "FNA/2", from FN B
    // without a list, "FNB/0".
    return add(name + "/" + std::to_string(arguments), column);
  }

 private:
  bool add(const std::string& what, int column) {
    text += (text.empty() ? "" : " ") + what + "@" + std::to_string(column);
    return true;
  }
};

struct Parsed {
  bool ok;
  std::string trace;
  // Empty after a success, and also when the builder ended the parse.
  std::optional<ParseFailure> failure;
  Token next;  // where the scanner stands after it
};

Parsed parse(const std::string& text, const std::string& refuse = {}) {
  Scanner scanner(text);
  Trace trace;
  trace.refuse = refuse;
  // Handed to the parser by name and started at 0 for each text, so depth does not carry over from
  // one case to the next.
  int nesting = 0;
  ExpressionParser parser(scanner, trace, nesting);
  const bool ok = parser.parse();
  // Taken after parse() has run, so peek() gives the first token the expression did not use.
  return {ok, trace.text, parser.failure(), scanner.peek()};
}

TEST(ExpressionParser, TellsTheOperationsInPostfixOrderWithTheirColumns) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"1+2*3", "1@1 2@3 3@5 *@4 +@2"},
      {"-2^2", "2@2 2@4 ^@3 neg@1"},
      {"2^3^2", "2@1 3@3 ^@2 2@5 ^@4"},
      {"2^-1^2", "2@1 1@4 2@6 ^@5 neg@3 ^@2"},  // a sign after ^ takes the rest of the chain
      {"1+NOT 0+1", "1@1 0@7 1@9 +@8 NOT@3 +@2"},
      {"NOT X=1 AND Y", "X@5 1@7 =@6 NOT@1 Y@13 AND@9"},
      {"7 MOD 2\\3", "7@1 2@7 3@9 \\@8 MOD@3"},
      {"A% + B# - C!", "A%@1 B#@6 +@4 C@11 -@9"},
      {"FNA(X,2)+FN B", "X@5 2@7 FNA/2@1 FNB/0@10 +@9"},
      {"SIN(X)/EOF(#1)", "X@5 B0@1 1@13 EOF@8 /@7"},
      {"1 IMP 2 EQV 3 XOR 4 OR 5", "1@1 2@7 3@13 4@19 5@24 OR@21 XOR@15 EQV@9 IMP@3"},
      {"2.5D1 >= &HFF", "2.5D1@1 &HFF@10 >=@7"},
  };
  for (const auto& [text, trace] : cases) {
    const Parsed p = parse(text);
    EXPECT_TRUE(p.ok) << text;
    EXPECT_EQ(p.trace, trace) << text;
    EXPECT_EQ(p.next.kind, TokenKind::End) << text;
  }
}

TEST(ExpressionParser, StopsAfterTheExpressionForItsReader) {
  const Parsed p = parse("X+1 THEN 20");
  EXPECT_TRUE(p.ok);
  // THEN cannot continue an expression, so the parse ends there with success and leaves the
  // keyword to the caller.
  EXPECT_EQ(p.trace, "X@1 1@3 +@2");
  EXPECT_EQ(p.next.kind, TokenKind::Keyword);
  EXPECT_EQ(p.next.keyword, Keyword::Then);
}

TEST(ExpressionParser, SaysWhereAndWhyATextIsNoExpression) {
  struct Case {
    std::string text;
    int column;
    ParseProblem problem;
  };
  // A text that breaks off is reported one column past its end, as "2*" at 3. A number that is too
  // large is reported where it starts. In the last case the parenthesis at column 61 is the one
  // that goes too deep.
  const std::vector<Case> cases{
      {"", 1, ParseProblem::Unexpected},
      {"2*", 3, ParseProblem::Unexpected},
      {"(X+1", 5, ParseProblem::ParenthesisOpen},
      {"FNA(X", 6, ParseProblem::ParenthesisOpen},
      {"SIN X", 5, ParseProblem::NeedsParentheses},
      {"A(1)", 2, ParseProblem::Unexpected},  // no arrays
      {"1E400", 1, ParseProblem::NumberOverflow},
      {"&H10000", 1, ParseProblem::NumberOverflow},
      {"X+\"a\"", 3, ParseProblem::StringInExpression},
      {std::string(61, '(') + "1" + std::string(61, ')'), 61, ParseProblem::TooComplex},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.text);
    EXPECT_FALSE(p.ok) << c.text;
    // Asserted before the dereferences below, as a parse may also end without a failure.
    ASSERT_TRUE(p.failure.has_value()) << c.text;
    EXPECT_EQ(p.failure->column, c.column) << c.text;
    EXPECT_EQ(p.failure->problem, c.problem) << c.text;
  }
  EXPECT_EQ(parse("SIN X").failure->detail, "SIN");
}

TEST(ExpressionParser, EndsWhereItsReaderRefusesWithoutAFailureOfItsOwn) {
  const Parsed p = parse("X+Q*(1+", "Q");
  EXPECT_FALSE(p.ok);
  // The refusal at Q ends everything at once: had the parser read on, the unfinished "(1+" would
  // have given a failure.
  EXPECT_FALSE(p.failure.has_value());
  EXPECT_EQ(p.trace, "X@1");
}

}  // namespace
}  // namespace stabcrit::notation
