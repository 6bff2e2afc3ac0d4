#pragma once
// The compiled form of a work program: each expression as straight-line code
// in which every instruction computes one value from earlier ones (an
// expression has no side effects, so a subexpression that occurs twice is
// computed once, and one of constants only is computed by the parser), that
// code again as a tree of nodes with a function each, which is what runs;
// statements as a flat list in line order with jumps resolved to statement
// indices, and the line table. Produced once by the parser; the executor only
// reads it, so one program can be run many times.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "notation/builtin.h"
#include "runner/error.h"

namespace stabcrit::runner {

// Limits of the compiled form: the distinct values one expression computes,
// and the parameters of a DEF FN.
inline constexpr int MaxValues = 256;
inline constexpr int MaxParameters = 16;

// The type of a variable, an FN's result or a parameter, as the suffix of its
// name gives it: none or '!' single precision ("A" and "A!" are one
// variable), '%' a 16-bit integer, '#' double precision. The scanner keeps '%'
// and '#' in the name, so A, A% and A# are three variables.
enum class NumberType : std::uint8_t { Single, Integer, Double };

inline NumberType numberTypeOf(std::string_view name) {
  if (name.ends_with('%')) return NumberType::Integer;
  if (name.ends_with('#')) return NumberType::Double;
  return NumberType::Single;
}

enum class Op : std::uint8_t {
  Constant,        // value
  Variable,        // variables[index], single precision or integer
  DoubleVariable,  // doubleVariables[index]
  Parameter,       // parameter index of the DEF FN being evaluated
  Negate,          // of left
  Add,             // left + right, and so on for the binary operators
  Subtract,
  Multiply,
  Divide,
  IntegerDivide,
  Modulo,
  Power,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  Not,  // of left
  And,
  Or,
  Xor,
  Eqv,
  Imp,
  Builtin,       // index: a Builtin value, applied to left
  CallFunction,  // index: function slot; the arguments: count values listed in
                 // Expression::arguments from position left on
  EndOfFile,     // EOF(left)
};

// The notation's built-in functions; EOF is an operation of its own, EndOfFile.
using Builtin = notation::Builtin;

struct Instruction {
  Op op;
  std::uint8_t count = 0;
  // The value is one GW-BASIC computes in double precision (a long literal,
  // CDBL, arithmetic on such a value): an overflow or a division by zero then
  // gives double-precision machine infinity. The arithmetic is the same.
  bool doublePrecision = false;
  std::int32_t index = 0;
  std::int32_t left = 0;  // operands: indices of earlier instructions
  std::int32_t right = 0;
  long double value = 0;
};

// The form that runs: each expression as a tree of nodes, each computing its
// value by a function of its own (see value_tree.h), which hands the value to
// its caller in a register. Operands that need no computation (constants,
// variables, parameters, values computed before) are read by the node that
// uses them, so a value waits in memory only while another operand of the
// same node is computed.
struct Frame;  // what an evaluation works on, see evaluator.h
struct Node;
using ValueCode = long double (*)(const Node&, Frame&);
using TestCode = bool (*)(const Node&, Frame&);  // the value is not 0
// The value rounded to single precision, computed where that gives the same
// bits without the extended registers. False, with nothing done, where it
// cannot say (a warning would come); after true an error may have stopped
// the evaluation, as after value.
using SingleCode = bool (*)(const Node&, Frame&, float&);

// Where an operand of a node is.
enum class Operand : std::uint8_t {
  Node,       // another node of the expression, at an offset from this one
  Constant,   // in the operand itself
  Variable,   // the program's variables of single precision or integers (floats)
  Parameter,  // the DEF FN's arguments
  Slot,       // a value of the expression computed earlier, see Node::slot
};
inline constexpr int OperandKinds = 5;

struct NodeOperand {
  Operand kind = Operand::Constant;
  std::int32_t index = 0;  // Node: the other node's position minus this one's; else the index in its kind
  long double constant = 0;
  float single = 0;  // the constant as a float, where it is one
};

struct Node {
  ValueCode value = nullptr;
  TestCode test = nullptr;
  SingleCode single = nullptr;  // null: none
  // A value used more than once is computed by compute where it is first
  // used, and kept in slot of the frame for the others.
  ValueCode compute = nullptr;
  std::int32_t slot = -1;
  NodeOperand a, b;  // the operands (a alone for one)
  Op op = Op::Constant;
  Builtin builtin = Builtin::Sin;
  // As Instruction::doublePrecision.
  bool doublePrecision = false;
  std::uint8_t count = 0;     // CallFunction: the number of arguments
  std::int32_t function = 0;  // CallFunction: the FN slot
  // CallFunction with other than one argument: the arguments are the a
  // operands of the count nodes just before the call's node.
};

struct Expression {
  std::vector<Instruction> code;        // instruction i computes value i
  std::vector<std::int32_t> arguments;  // argument values of the function calls
  std::int32_t result = 0;              // the value that is the expression's
  // What runs: the tree, its root last, and the slots its frame needs.
  std::vector<Node> nodes;
  int slots = 0;
};

class SineCosineCache;

// A function body in machine code (see native_functions.h), for an argument
// of single precision where it stands, as a run passes it, and for any
// argument; its sines and cosines come through the cache of the run.
struct NativeForm {
  long double (*single)(const float*, SineCosineCache&);
  long double (*extended)(long double, SineCosineCache&);
};

// One DEF FN statement's function: its body is evaluated with the arguments as
// parameters, each argument and the result rounded to single precision.
struct FunctionDefinition {
  int function = 0;  // slot of the FN name
  int parameters = 0;
  int body = 0;  // expression index
  int line = 0;  // the line of the DEF
  // The types the names give the result and the parameters; plain: all
  // single precision, the common case that runs the short way.
  NumberType result = NumberType::Single;
  NumberType parameterTypes[MaxParameters] = {};
  bool plain = true;
  // The native form of a body that is one of the special functions of the
  // work program, or null: it computes exactly what the body computes, and
  // gives NaN where the body would warn or fail (see native_functions.h).
  const NativeForm* native = nullptr;
};

enum class FileMode : std::uint8_t { Output, Input, Append };

// Statement forms. Indices name entries of Program's tables; a statement
// target is an index into Program::statements.
struct Assign {
  int variable;
  int value;
};
struct DefineFunction {
  int definition;
};
struct ForLoop {
  int variable;
  int start;
  int limit;
  int step;         // expression, or -1 for a step of 1
  int skipTo = -1;  // statement after the matching NEXT; -1: there is none
};
struct NextLoop {
  int variable;
};  // -1: the innermost loop
struct IfThen {
  int condition;
  int elseTarget;
};
struct Jump {
  int target;
};  // from the end of a THEN part past its ELSE part
struct GotoLine {
  int lineNumber;
  bool subroutine;  // GOSUB
  int target = -1;  // -1: no such line
};
struct ReturnFromSubroutine {};
struct OpenFile {
  int name;
  FileMode mode;
  int number;
};  // name: string index
struct CloseFiles {
  std::vector<int> numbers;
};  // empty: all files
struct PrintItem {
  enum class Kind : std::uint8_t { Value, Text, Comma, Semicolon } kind;
  int index = -1;  // expression or string
};
struct PrintLine {
  int file = -1;  // file number expression, -1: the screen
  std::vector<PrintItem> items;
};
struct InputFile {
  int file;
  std::vector<int> variables;
};
struct EndProgram {};
struct SetColor {
  int foreground = -1, background = -1, border = -1;
};  // -1: not given
struct ClearScreen {};
// A statement that did not parse: it stops the program when it is reached, as
// GW-BASIC stops at a syntax error only when it comes to it.
struct FailedStatement {
  int failure;  // index into Program::failures
};

using StatementBody =
    std::variant<Assign, DefineFunction, ForLoop, NextLoop, IfThen, Jump, GotoLine, ReturnFromSubroutine, OpenFile,
                 CloseFiles, PrintLine, InputFile, EndProgram, SetColor, ClearScreen, FailedStatement>;

// What was wrong with a statement that did not parse.
struct ParseFailure {
  int line = 0;
  int column = 0;  // 1-based in the text line
  ErrorCode code = ErrorCode::SyntaxError;
  std::string detail;
};

struct Statement {
  int line = 0;  // BASIC line number
  StatementBody body;
};

struct Program {
  std::vector<Statement> statements;
  std::vector<Expression> expressions;
  std::vector<std::string> strings;        // CP866 bytes as written
  std::vector<std::string> variableNames;  // upper case with their suffix '%' or '#', by slot
  std::vector<NumberType> variableTypes;   // by slot
  std::vector<std::string> functionNames;  // upper case with FN, by slot
  std::vector<FunctionDefinition> definitions;
  // Line number -> index of its first statement, ascending. A line without
  // statements (a remark) points at the statement that follows it.
  std::vector<std::pair<int, int>> lineTable;
  // The statements that did not parse, in line order.
  std::vector<ParseFailure> failures;

  int findVariable(std::string_view name) const;
  int findFunction(std::string_view name) const;
  int findLine(int lineNumber) const;  // statement index or -1
};

}  // namespace stabcrit::runner
