// The user's function as the program computes it: translated, joined into the
// work program (work1.bas for the interval, then bucl2.bas), and fnu
// evaluated by the runner the way kestrol runs it.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "code_page/code_page.h"
#include "function/translate_function.h"
#include "function_source.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/regular_file.h"
#include "runner/program_file.h"
#include "runner/runner.h"
#include "state/program_variables.h"
#include "work_program/work_program_head.h"

namespace stabcrit::stabscan {
namespace {

constexpr std::string_view SearchLoopName = "bucl2.bas";
constexpr std::string_view WorkFunction = "FNU";
constexpr std::size_t MaxFunctionText = 255;  // FunctionText holds at most this many characters

// Evaluates FNU directly in the parsed work program, without running the search loop. The two
// precisions fail differently: sampled throws, precise returns NaN.
class ExpressionSource : public FunctionSource {
 public:
  // The evaluator is built on *program_, so program_ must be initialized first, which the order of
  // the members below decides. description_ belongs to the base class and can only be assigned in
  // the body.
  ExpressionSource(SourceDescription description, runner::Program program)
      : program_(std::make_unique<runner::Program>(std::move(program))),
        evaluator_(std::make_unique<runner::FunctionEvaluator>(*program_)) {
    description_ = std::move(description);
  }

  float sampled(float x) override {
    auto value = evaluator_->evaluate(WorkFunction, x, runner::Precision::Single);
    if (!value) throw EvaluationFailure(x, platform::cp866ToUtf8(runner::formatError(value.error())));
    // fnu's result is already single; kestrol prints it with the digits that
    // read back as the same single, so data. gives this value exactly.
    return static_cast<float>(*value);
  }

  // A failed evaluation gives NaN instead of an exception, so a caller has to test for it; NaN
  // compares unequal even to itself.
  double precise(double x) override {
    auto value = evaluator_->evaluate(WorkFunction, x, runner::Precision::Double);
    return value ? *value : std::numeric_limits<double>::quiet_NaN();
  }

 private:
  // The evaluator reads the program: both live as long as the source, the
  // program first.
  std::unique_ptr<runner::Program> program_;
  std::unique_ptr<runner::FunctionEvaluator> evaluator_;
};

// The result is the problem, not the text: nullopt means success, with the file's bytes in `text`.
std::optional<std::string> readSearchLoop(std::string& text) {
  const auto path = platform::findDataFile(SearchLoopName);
  if (!path) {
    std::string where;
    for (const auto& directory : platform::dataDirectories()) where += " " + directory.string();
    return "bucl2.bas, the search loop of the work program, is in none of the data directories:" + where +
           " (STABCRIT_DATA_DIR names another)";
  }
  platform::RegularFile in(*path);
  // Asked before isOpen, so that a FIFO or a device is named as such and not reported as merely
  // unreadable.
  if (in.notRegular()) return path->string() + " is not a regular file";
  if (!in.isOpen()) return "cannot read " + path->string();
  switch (in.readWhole(runner::ProgramFileLimit, text)) {
    case platform::RegularFile::Whole::Read: return std::nullopt;
    case platform::RegularFile::Whole::TooLarge:
      return path->string() + " is larger than " + std::to_string(runner::ProgramFileLimit / 1024) +
             " KB: it is no search loop";
    case platform::RegularFile::Whole::Failed: break;
  }
  return "cannot read " + path->string();
}

// Builds the head from the interval, the step and the translated function, then appends the search
// loop. Every head line gets its CR LF, the last one too, so the loop's first line starts on a
// line of its own.
std::string workProgramText(const std::string& translated, const ScanOptions& options, const std::string& searchLoop) {
  auto variables = std::make_unique<state::ProgramVariables>();
  variables->Xmin = options.from;
  variables->Xmax = options.to;
  variables->Step = options.step;
  variables->TranslatedText = translated;
  std::string text;
  for (const std::string& line : work_program::workProgramHeadLines(*variables)) text += line + "\r\n";
  return text + searchLoop;
}

// The work program sets these before it samples fnu; the evaluator has no
// run, so in fnu they would read 0 where kestrol reads the interval.
std::optional<std::string> headVariableIn(const runner::Program& program) {
  const int slot = program.findFunction(WorkFunction);
  for (const runner::FunctionDefinition& definition : program.definitions) {
    if (definition.function != slot) continue;
    // Only FNU's own body is searched, as a flat list of instructions, so a name is found however
    // deeply the expression nests it.
    for (const runner::Instruction& instruction : program.expressions[static_cast<std::size_t>(definition.body)].code) {
      if (instruction.op != runner::Op::Variable) continue;
      const std::string& name = program.variableNames[static_cast<std::size_t>(instruction.index)];
      if (name == "XMIN" || name == "XMAX" || name == "STP") return name;
    }
  }
  return std::nullopt;
}

}  // namespace

// The checks run in order: length, translation, the expression alone, then the whole work program.
// Each later step relies on the earlier ones, and the first failure is returned as the problem.
SourceResult makeExpressionSource(const std::string& cp866Text, const ScanOptions& options) {
  SourceDescription description;
  description.kind = options.source;
  description.fileName = options.fileName;
  description.typedText = platform::cp866TextToUtf8(cp866Text);
  description.menuChoice = 6;
  description.functionText = cp866Text;
  // Tested before the translation, because functionText goes into it as it stands: 255 characters
  // pass, 256 are refused.
  if (cp866Text.size() > MaxFunctionText) {
    return SourceProblem{"the function has " + std::to_string(cp866Text.size()) +
                         " characters; the program takes at most 255"};
  }
  function::TranslateFunction(description.functionText, description.translatedText);
  description.droppedLetters = droppedLetters(cp866Text);
  // Typed text that is not empty can end up here too, when its letters are all dropped by the
  // translation.
  if (description.translatedText.empty()) return SourceProblem{"the function text is empty: there is no function"};

  // The expression is checked by itself first because its error column can still be led back to
  // the typed text; a failure in the joined program below is reported without a column.
  if (auto error = runner::checkExpression(description.translatedText, runner::workProgramFunctions())) {
    std::string message =
        "the function is not an expression the work program takes: " + platform::cp866ToUtf8(error->message);
    // If the first two typed tokens translate to 1 and 5 characters, an error at translated column
    // 4 falls in the second (1 < 4 <= 6), and the column reported is where that token begins.
    SourceProblem problem{message, typedColumn(cp866Text, error->column), description.typedText};
    problem.droppedLetters = description.droppedLetters;
    return problem;
  }
  std::string searchLoop;
  if (auto problem = readSearchLoop(searchLoop)) return SourceProblem{*problem};
  auto program = runner::parseProgram(workProgramText(description.translatedText, options, searchLoop));
  // Parsing can fail as a whole, or give a program that carries a failure inside it; both end in
  // the same message.
  const auto failure = program ? runner::firstParseFailure(*program) : program.error();
  if (failure) {
    return SourceProblem{"the work program does not parse: " + platform::cp866ToUtf8(runner::formatError(*failure))};
  }
  // Needs the parsed instructions, so it follows the parse. Refusing here keeps FNU from being
  // sampled with 0 in place of the interval's values.
  if (auto name = headVariableIn(*program)) {
    return SourceProblem{"the function uses " + *name +
                         ", which the work program sets from the interval; stabscan cannot give it that value"};
  }
  return std::make_unique<ExpressionSource>(std::move(description), std::move(*program));
}

}  // namespace stabcrit::stabscan
