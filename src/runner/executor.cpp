// The executor: runs the statement list from the first line on. Control state
// (FOR loops and GOSUB returns on one stack, as in GW-BASIC), files and the
// screen column live in one Execution object per run.
#include <cmath>
#include <cstdint>
#include <variant>

#include "runner/evaluator.h"
#include "runner/file_table.h"
#include "runner/number_text.h"
#include "runner/runner.h"

namespace stabcrit::runner {
namespace {

constexpr std::size_t MaxControlDepth = 10000;  // nested GOSUBs and FORs
constexpr int PrintZone = 14;

struct ControlRecord {
  bool subroutine;  // GOSUB record, else FOR record
  int resume;       // statement to go on with
  int variable = -1;
  float limit = 0;
  float step = 0;
  bool integer = false;  // the variable is an integer: it counts in 16 bits
};

bool loopGoesOn(float value, float limit, float step) { return std::signbit(step) ? value >= limit : value <= limit; }

enum class Flow { Next, Jump, Stop, Fail };

// Statements between two heartbeats of the console.
constexpr std::uint64_t HeartbeatInterval = 1 << 14;

class Execution;

// A statement as the run executes it: the function that does it and what it
// works on, looked up once before the run. The statements of a work
// program's sampling loop (an assignment, IF, a jump, PRINT # of one number)
// have functions of their own; the rest go through Execution::execute.
// A function gives the statement to go on with, or Stopped or Failed.
constexpr int Stopped = -1, Failed = -2;
struct StatementCode {
  int (*run)(Execution&, const StatementCode&) = nullptr;
  const Statement* statement = nullptr;
  int next = 0;                // the statement after it
  const Node* root = nullptr;  // the value assigned or printed, the condition
  int variable = -1;           // assigned
  int target = -1;             // of the jump; of IF, where a false condition goes
  int file = -1;               // PRINT #: the file number expression
  int fileNumber = -1;         // PRINT #: the file number when it is a constant, else -1
};

class Execution : public WarningSink {
 public:
  Execution(const Program& program, Environment& environment)
      : program_(program),
        environment_(environment),
        session_(program, Precision::Single, environment.nativeForms),
        frame_{session_, session_.variables.data(), nullptr, nullptr, slots_},
        files_(environment.directory) {
    session_.files = &files_;
    session_.warnings = this;
    for (const Statement& statement : program.statements) code_.push_back(codeOf(statement));
    for (std::size_t i = 0; i < code_.size(); ++i) code_[i].next = static_cast<int>(i) + 1;
  }

  // GW-BASIC shows the warning where the cursor stands and goes on.
  void warn(ErrorCode code) override { printText(-1, errorMessage(code) + "\n"); }

  std::optional<Error> run();

  Flow execute(const Assign& s);
  Flow execute(const DefineFunction& s);
  Flow execute(const ForLoop& s);
  Flow execute(const NextLoop& s);
  Flow execute(const IfThen& s);
  Flow execute(const Jump& s);
  Flow execute(const GotoLine& s);
  Flow execute(const ReturnFromSubroutine& s);
  Flow execute(const OpenFile& s);
  Flow execute(const CloseFiles& s);
  Flow execute(const PrintLine& s);
  Flow execute(const InputFile& s);
  Flow execute(const EndProgram& s);
  Flow execute(const SetColor& s);
  Flow execute(const ClearScreen& s);
  Flow execute(const FailedStatement& s);

 private:
  StatementCode codeOf(const Statement& statement) const;
  const Node& rootOf(int expression) const {
    return program_.expressions[static_cast<std::size_t>(expression)].nodes.back();
  }
  static int runAny(Execution& x, const StatementCode& c);
  static int runAssign(Execution& x, const StatementCode& c);
  static int runIf(Execution& x, const StatementCode& c);
  static int runJump(Execution& x, const StatementCode& c);
  static int runPrintNumber(Execution& x, const StatementCode& c);

  Flow fail(ErrorCode code, std::string detail = {}) {
    session_.fault = Fault{code, std::move(detail)};
    return Flow::Fail;
  }
  Flow fail(std::optional<Fault> fault) {
    session_.fault = std::move(fault);
    return Flow::Fail;
  }
  Flow jumpTo(int target) {
    pc_ = target;
    return Flow::Jump;
  }
  // The value of an expression; failed() tells whether it stopped with an
  // error. (The value comes back in a register, not through memory.)
  Number value(int expression) { return evaluate(session_, expression); }
  bool failed() const { return session_.fault.has_value(); }
  bool singleValue(int expression, float& result);
  bool integerValue(int expression, int& result);
  bool loopValue(int expression, bool integer, float& result);
  bool store(int variable, Number value) { return storeVariable(session_, variable, value); }
  bool isDoubleValued(int expression) const {
    const Expression& e = program_.expressions[static_cast<std::size_t>(expression)];
    return e.code[static_cast<std::size_t>(e.result)].doublePrecision;
  }
  bool printValue(int expression, std::string& text);
  int findLoop(int variable) const;
  Error errorAt(int line) const;

  // PRINT to the screen (file < 0) or to an open file.
  bool printText(int file, std::string_view text);
  int printColumn(int file) const { return file < 0 ? screenColumn_ : files_.column(file); }

  const Program& program_;
  Environment& environment_;
  Session session_;
  Number slots_[MaxValues];  // for the expressions of statements
  Frame frame_;              // for them too
  FileTable files_;
  std::vector<StatementCode> code_;
  std::vector<ControlRecord> control_;
  std::string line_;  // a PRINT # line being put together
  int pc_ = 0;
  int screenColumn_ = 0;
};

StatementCode Execution::codeOf(const Statement& statement) const {
  StatementCode c;
  c.statement = &statement;
  c.run = &runAny;
  if (const auto* s = std::get_if<Assign>(&statement.body);
      s && program_.variableTypes[static_cast<std::size_t>(s->variable)] == NumberType::Single) {
    c.run = &runAssign;
    c.root = &rootOf(s->value);
    c.variable = s->variable;
  } else if (const auto* s = std::get_if<IfThen>(&statement.body)) {
    c.run = &runIf;
    c.root = &rootOf(s->condition);
    c.target = s->elseTarget;
  } else if (const auto* s = std::get_if<Jump>(&statement.body)) {
    c.run = &runJump;
    c.target = s->target;
  } else if (const auto* s = std::get_if<GotoLine>(&statement.body); s && !s->subroutine && s->target >= 0) {
    c.run = &runJump;
    c.target = s->target;
  } else if (const auto* s = std::get_if<PrintLine>(&statement.body); s && s->file >= 0 && s->items.size() == 1 &&
                                                                      s->items[0].kind == PrintItem::Kind::Value &&
                                                                      !isDoubleValued(s->items[0].index)) {
    c.run = &runPrintNumber;
    c.root = &rootOf(s->items[0].index);
    c.file = s->file;
    const Node& number = rootOf(s->file);
    int constant = 0;
    if (number.op == Op::Constant && number.a.kind == Operand::Constant && toInteger(number.a.constant, constant))
      c.fileNumber = constant;
  }
  return c;
}

int Execution::runAny(Execution& x, const StatementCode& c) {
  x.pc_ = c.next - 1;
  switch (std::visit([&x](const auto& s) { return x.execute(s); }, c.statement->body)) {
    case Flow::Next: return c.next;
    case Flow::Jump: return x.pc_;
    case Flow::Stop: return Stopped;
    case Flow::Fail: return Failed;
  }
  return Failed;
}

// As execute(const Assign&), execute(const IfThen&) and so on do them.
int Execution::runAssign(Execution& x, const StatementCode& c) {
  float single = 0;
  if (c.root->single && c.root->single(*c.root, x.frame_, single)) {
    if (x.failed()) [[unlikely]]
      return Failed;
    x.session_.variables[static_cast<std::size_t>(c.variable)] = single;
    return c.next;
  }
  const Number v = evaluate(x.frame_, *c.root);
  if (x.failed()) [[unlikely]]
    return Failed;
  x.session_.variables[static_cast<std::size_t>(c.variable)] = toSingleWarning(x.session_, v);
  return c.next;
}

int Execution::runIf(Execution& x, const StatementCode& c) {
  const bool condition = evaluateTest(x.frame_, *c.root);
  if (x.failed()) [[unlikely]]
    return Failed;
  return condition ? c.next : c.target;
}

int Execution::runJump(Execution&, const StatementCode& c) { return c.target; }

// PRINT #n, with one number: the commonest PRINT of a work program, once per
// sample point, so it goes the short way. The same bytes as the general way.
int Execution::runPrintNumber(Execution& x, const StatementCode& c) {
  int file = c.fileNumber;
  if (file < 0 && !x.integerValue(c.file, file)) return Failed;
  if (auto fault = x.files_.checkWritable(file)) {
    x.fail(fault);
    return Failed;
  }
  float number = 0;
  if (!c.root->single || !c.root->single(*c.root, x.frame_, number)) {
    const Number v = evaluate(x.frame_, *c.root);
    if (x.failed()) [[unlikely]]
      return Failed;
    number = toSingleWarning(x.session_, v);
  }
  if (x.failed()) [[unlikely]]
    return Failed;
  char text[MaxNumberText + 3];
  std::size_t length = formatNumber(number, text);
  text[length++] = ' ';
  text[length++] = '\r';
  text[length++] = '\n';
  if (auto fault = x.files_.writeLine(file, std::string_view(text, length))) {
    x.fail(fault);
    return Failed;
  }
  return c.next;
}

Error Execution::errorAt(int line) const {
  const Fault& fault = *session_.fault;
  return Error{fault.line >= 0 ? fault.line : line, fault.column, errorMessage(fault.code, fault.detail)};
}

std::optional<Error> Execution::run() {
  const int count = static_cast<int>(code_.size());
  const std::uint64_t limit = environment_.stepLimit != 0 ? environment_.stepLimit : UINT64_MAX;
  std::uint64_t steps = 0;
  int line = program_.lineTable.empty() ? 0 : program_.lineTable.back().first;
  const StatementCode* last = nullptr;
  int pc = 0;
  while (pc >= 0 && pc < count) {
    const StatementCode& c = code_[static_cast<std::size_t>(pc)];
    last = &c;
    if (++steps > limit) [[unlikely]] {
      fail(ErrorCode::StepLimitReached);
      return errorAt(c.statement->line);
    }
    if (steps % HeartbeatInterval == 0 && environment_.console) environment_.console->heartbeat();
    pc = c.run(*this, c);
  }
  if (last) line = last->statement->line;
  if (pc == Failed) return errorAt(line);
  if (auto fault = files_.closeAll()) {
    session_.fault = fault;
    return errorAt(line);
  }
  return std::nullopt;
}

bool Execution::singleValue(int expression, float& result) {
  const Number v = value(expression);
  if (failed()) return false;
  result = toSingleWarning(session_, v);
  return true;
}

bool Execution::integerValue(int expression, int& result) {
  const Number v = value(expression);
  if (failed()) return false;
  if (!toInteger(v, result)) {
    fail(ErrorCode::Overflow);
    return false;
  }
  return true;
}

Flow Execution::execute(const Assign& s) {
  const Number v = value(s.value);
  if (failed() || !store(s.variable, v)) return Flow::Fail;
  return Flow::Next;
}

// A start, limit or step of a FOR loop: of single precision, or an integer
// for a loop of an integer variable.
bool Execution::loopValue(int expression, bool integer, float& result) {
  if (!integer) return singleValue(expression, result);
  int rounded = 0;
  if (!integerValue(expression, rounded)) return false;
  result = static_cast<float>(rounded);
  return true;
}

Flow Execution::execute(const DefineFunction& s) {
  session_.define(s.definition);
  return Flow::Next;
}

// The FOR record of variable (any loop for -1) above the innermost GOSUB, or -1.
int Execution::findLoop(int variable) const {
  for (int i = static_cast<int>(control_.size()) - 1; i >= 0; --i) {
    const ControlRecord& r = control_[static_cast<std::size_t>(i)];
    if (r.subroutine) return -1;
    if (variable < 0 || r.variable == variable) return i;
  }
  return -1;
}

// Start, limit and step are taken once, in single precision, or rounded to
// integers for an integer variable (FOR I%=1 TO 2.6 runs 1, 2, 3); the loop
// runs while the variable has not passed the limit.
Flow Execution::execute(const ForLoop& s) {
  const bool integer = program_.variableTypes[static_cast<std::size_t>(s.variable)] == NumberType::Integer;
  float start = 0, limit = 0, step = 1;
  if (!loopValue(s.start, integer, start) || !loopValue(s.limit, integer, limit)) return Flow::Fail;
  if (s.step >= 0 && !loopValue(s.step, integer, step)) return Flow::Fail;
  session_.variables[static_cast<std::size_t>(s.variable)] = start;
  // A FOR of a variable that is already looping starts that loop anew.
  if (int existing = findLoop(s.variable); existing >= 0) control_.resize(static_cast<std::size_t>(existing));
  if (!loopGoesOn(start, limit, step)) {
    if (s.skipTo < 0) return fail(ErrorCode::ForWithoutNext);
    return jumpTo(s.skipTo);
  }
  if (control_.size() >= MaxControlDepth) return fail(ErrorCode::OutOfMemory);
  control_.push_back(ControlRecord{false, pc_ + 1, s.variable, limit, step, integer});
  return Flow::Next;
}

// The variable is stepped in single precision, so the number of passes is
// that of a single-precision loop (0 to 6.28 by 0.01: 628 passes), or as a
// 16-bit integer. A step beyond the range stops the program: going on with
// machine infinity would loop for ever below a limit near the top of the
// range; past 32767 an integer overflows as GW-BASIC's does.
Flow Execution::execute(const NextLoop& s) {
  int index = findLoop(s.variable);
  if (index < 0) return fail(ErrorCode::NextWithoutFor);
  control_.resize(static_cast<std::size_t>(index) + 1);
  const ControlRecord& loop = control_.back();
  float& variable = session_.variables[static_cast<std::size_t>(loop.variable)];
  float stepped = 0;
  const Number exact = static_cast<Number>(variable) + loop.step;
  if (loop.integer ? !(exact >= -32768 && exact <= 32767) : toSingle(exact, stepped) != Outcome::Ok)
    return fail(ErrorCode::Overflow);
  if (loop.integer) stepped = static_cast<float>(exact);
  variable = stepped;
  if (loopGoesOn(stepped, loop.limit, loop.step)) return jumpTo(loop.resume);
  control_.pop_back();
  return Flow::Next;
}

Flow Execution::execute(const IfThen& s) {
  const bool condition = evaluateTest(session_, s.condition);
  if (failed()) return Flow::Fail;
  return condition ? Flow::Next : jumpTo(s.elseTarget);
}

Flow Execution::execute(const Jump& s) { return jumpTo(s.target); }

Flow Execution::execute(const GotoLine& s) {
  if (s.target < 0) return fail(ErrorCode::UndefinedLineNumber, std::to_string(s.lineNumber));
  if (s.subroutine) {
    if (control_.size() >= MaxControlDepth) return fail(ErrorCode::OutOfMemory);
    control_.push_back(ControlRecord{true, pc_ + 1});
  }
  return jumpTo(s.target);
}

// RETURN also ends the FOR loops the subroutine left open.
Flow Execution::execute(const ReturnFromSubroutine&) {
  while (!control_.empty() && !control_.back().subroutine) control_.pop_back();
  if (control_.empty()) return fail(ErrorCode::ReturnWithoutGosub);
  int resume = control_.back().resume;
  control_.pop_back();
  return jumpTo(resume);
}

Flow Execution::execute(const OpenFile& s) {
  int number = 0;
  if (!integerValue(s.number, number)) return Flow::Fail;
  if (auto fault = files_.open(number, program_.strings[static_cast<std::size_t>(s.name)], s.mode)) return fail(fault);
  return Flow::Next;
}

Flow Execution::execute(const CloseFiles& s) {
  if (s.numbers.empty()) {
    if (auto fault = files_.closeAll()) return fail(fault);
    return Flow::Next;
  }
  for (int expression : s.numbers) {
    int number = 0;
    if (!integerValue(expression, number)) return Flow::Fail;
    if (auto fault = files_.close(number)) return fail(fault);
  }
  return Flow::Next;
}

bool Execution::printText(int file, std::string_view text) {
  if (file >= 0) {
    if (auto fault = files_.write(file, text)) {
      session_.fault = fault;
      return false;
    }
    return true;
  }
  if (environment_.console) environment_.console->print(text);
  std::size_t lastLineEnd = text.find_last_of('\n');
  if (lastLineEnd == std::string_view::npos) screenColumn_ += static_cast<int>(text.size());
  else screenColumn_ = static_cast<int>(text.size() - lastLineEnd - 1);
  return true;
}

// A number as PRINT writes it, with its blank: in single precision, or in
// double precision where GW-BASIC computes the value so (1.5#, A#, 1/3#).
bool Execution::printValue(int expression, std::string& text) {
  char digits[MaxDoubleText];
  std::size_t length = 0;
  if (isDoubleValued(expression)) {
    const Number v = value(expression);
    if (failed()) return false;
    length = formatDouble(toDoubleWarning(session_, v), digits);
  } else {
    float number = 0;
    if (!singleValue(expression, number)) return false;
    length = formatNumber(number, digits);
  }
  text.assign(digits, length);
  text += ' ';
  return true;
}

// Numbers are printed with a blank after them; ',' moves to the next zone of
// 14 columns; a line ends unless the last item is ',' or ';'. A file gets the
// line in one piece (also the part before an error); the screen gets each
// item at once, so that a warning shows between the items, as in GW-BASIC.
Flow Execution::execute(const PrintLine& s) {
  int file = -1;
  if (s.file >= 0) {
    if (!integerValue(s.file, file)) return Flow::Fail;
    if (auto fault = files_.checkWritable(file)) return fail(fault);
  }
  line_.clear();
  const int startColumn = printColumn(file);
  auto put = [&](std::string_view text) {
    if (file < 0) return printText(file, text);
    line_ += text;
    return true;
  };
  auto column = [&] { return file < 0 ? screenColumn_ : startColumn + static_cast<int>(line_.size()); };
  auto finish = [&](Flow flow) {
    if (file >= 0 && !line_.empty() && !printText(file, line_)) return Flow::Fail;
    return flow;
  };
  for (const PrintItem& item : s.items) {
    bool ok = true;
    switch (item.kind) {
      case PrintItem::Kind::Value: {
        std::string text;
        if (!printValue(item.index, text)) return finish(Flow::Fail);
        ok = put(text);
        break;
      }
      case PrintItem::Kind::Text: ok = put(program_.strings[static_cast<std::size_t>(item.index)]); break;
      case PrintItem::Kind::Comma:
        ok = put(std::string(static_cast<std::size_t>(PrintZone - column() % PrintZone), ' '));
        break;
      case PrintItem::Kind::Semicolon: break;
    }
    if (!ok) return Flow::Fail;
  }
  bool keepsLine =
      !s.items.empty() && s.items.back().kind != PrintItem::Kind::Value && s.items.back().kind != PrintItem::Kind::Text;
  if (!keepsLine) put(file < 0 ? "\n" : "\r\n");
  return finish(Flow::Next);
}

Flow Execution::execute(const InputFile& s) {
  int file = 0;
  if (!integerValue(s.file, file)) return Flow::Fail;
  for (int variable : s.variables) {
    double v = 0;
    if (auto fault = files_.readNumber(file, v)) return fail(fault);
    if (!store(variable, v)) return Flow::Fail;
  }
  return Flow::Next;
}

Flow Execution::execute(const EndProgram&) { return Flow::Stop; }

Flow Execution::execute(const SetColor& s) {
  std::optional<int> values[3];
  const int given[3] = {s.foreground, s.background, s.border};
  const int highest[3] = {31, 15, 15};
  for (int i = 0; i < 3; ++i) {
    if (given[i] < 0) continue;
    int v = 0;
    if (!integerValue(given[i], v)) return Flow::Fail;
    if (v < 0 || v > highest[i]) return fail(ErrorCode::IllegalFunctionCall);
    values[i] = v;
  }
  if (environment_.console) environment_.console->color(values[0], values[1], values[2]);
  return Flow::Next;
}

Flow Execution::execute(const FailedStatement& s) {
  const ParseFailure& failure = program_.failures[static_cast<std::size_t>(s.failure)];
  session_.fault = Fault{failure.code, failure.detail, failure.line, failure.column};
  return Flow::Fail;
}

Flow Execution::execute(const ClearScreen&) {
  if (environment_.console) environment_.console->clear();
  screenColumn_ = 0;
  return Flow::Next;
}

}  // namespace

std::optional<Error> run(const Program& program, Environment& environment) {
  Execution execution(program, environment);
  return execution.run();
}

}  // namespace stabcrit::runner
