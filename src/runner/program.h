#pragma once
// The compiled form of a work program: each expression as straight-line code
// in which every instruction computes one value from earlier ones (an
// expression has no side effects, so a subexpression that occurs twice is
// computed once, and one of constants only is computed by the parser), that
// code again as steps of a machine with one accumulator, which is what runs;
// statements as a flat list in line order with jumps resolved to statement
// indices, and the line table. Produced once by the parser; the executor only
// reads it, so one program can be run many times.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace stabcrit::runner {

// Limits of the compiled form: the distinct values one expression computes,
// and the parameters of a DEF FN.
inline constexpr int MaxValues = 256;
inline constexpr int MaxParameters = 16;

enum class Op : std::uint8_t {
  Constant,   // value
  Variable,   // variables[index]
  Parameter,  // parameter index of the DEF FN being evaluated
  Negate,     // of left
  Add,        // left + right, and so on for the binary operators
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

enum class Builtin : std::uint8_t { Sin, Cos, Tan, Atn, Exp, Log, Sqr, Abs, Int, Fix, Sgn, Cint, Csng, Cdbl };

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

// One step of the accumulator machine: the accumulator becomes
// "accumulator op operand" (or "operand op accumulator" for the Reverse
// forms), Load puts the operand into it and Store the accumulator into a
// slot. A value used by the next step never leaves the accumulator; the
// others wait in slots of the frame.
enum class StepOp : std::uint8_t {
  Load,
  Store,  // frame[target] := accumulator
  Negate,
  Add,
  Subtract,
  ReverseSubtract,
  Multiply,
  Divide,
  ReverseDivide,
  Power,
  ReversePower,
  Integer,         // \ MOD AND OR XOR EQV IMP: integerOp, operand second
  ReverseInteger,  // the same with the operand first
  TruthAnd,        // AND and OR of two truth values (-1 or 0, as relations give),
  TruthOr,         // which need no rounding to integers
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  Not,
  Sin,
  Cos,
  Builtin,    // builtin of the accumulator
  Call,       // the function in slot index; its one argument is the
              // accumulator, or count arguments from Expression::callArguments
  EndOfFile,  // EOF(accumulator)
  Return,
};

// Where an operand is: each kind is an array of extended values but for the
// variables, which are single precision.
enum class Operand : std::uint8_t {
  None,       // no operand (reads a zero)
  Slot,       // the frame of the evaluation
  Parameter,  // the DEF FN's arguments
  Constant,   // Expression::constants
  Variable,   // the program's variables
};
inline constexpr int OperandKinds = 5;

struct OperandRef {
  Operand kind = Operand::None;
  std::int32_t index = 0;
};

struct Step {
  StepOp op;
  Operand kind = Operand::None;  // where the operand comes from
  bool doublePrecision = false;  // of the value the step computes
  std::uint8_t count = 0;        // Call: the number of arguments
  Builtin builtin = Builtin::Sin;
  Op integerOp = Op::IntegerDivide;
  std::int32_t operand = 0;    // its index in its kind (0 for None)
  std::int32_t target = 0;     // Store: the slot; Call: the function slot
  std::int32_t arguments = 0;  // Call with more than one argument: the first in Expression::callArguments
};

struct Expression {
  std::vector<Instruction> code;        // instruction i computes value i
  std::vector<std::int32_t> arguments;  // argument values of the function calls
  std::int32_t result = 0;              // the value that is the expression's
  // What runs: code for the accumulator machine, its constants, the
  // arguments of calls with more than one, and the frame slots it needs.
  std::vector<Step> steps;
  std::vector<long double> constants;
  std::vector<OperandRef> callArguments;
  int slots = 0;
};

// A function body in machine code (see native_functions.h), for an argument
// of single precision, as a run passes it, and for any argument.
struct NativeForm {
  long double (*single)(float);
  long double (*extended)(long double);
};

// One DEF FN statement's function: its body is evaluated with the arguments as
// parameters, each argument and the result rounded to single precision.
struct FunctionDefinition {
  int function = 0;  // slot of the FN name
  int parameters = 0;
  int body = 0;  // expression index
  int line = 0;  // errors inside the body are reported in this line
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

using StatementBody =
    std::variant<Assign, DefineFunction, ForLoop, NextLoop, IfThen, Jump, GotoLine, ReturnFromSubroutine, OpenFile,
                 CloseFiles, PrintLine, InputFile, EndProgram, SetColor, ClearScreen>;

struct Statement {
  int line = 0;  // BASIC line number
  StatementBody body;
};

struct Program {
  std::vector<Statement> statements;
  std::vector<Expression> expressions;
  std::vector<std::string> strings;        // CP866 bytes as written
  std::vector<std::string> variableNames;  // upper case, by slot
  std::vector<std::string> functionNames;  // upper case with FN, by slot
  std::vector<FunctionDefinition> definitions;
  // Line number -> index of its first statement, ascending. A line without
  // statements (a remark) points at the statement that follows it.
  std::vector<std::pair<int, int>> lineTable;

  int findVariable(std::string_view name) const;
  int findFunction(std::string_view name) const;
  int findLine(int lineNumber) const;  // statement index or -1
};

}  // namespace stabcrit::runner
