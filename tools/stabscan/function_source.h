#pragma once
// The function being scanned, in the two precisions stabscan needs: the
// single-precision value exactly as the program samples it (a built-in
// example by the program's own evaluation, a user's function by the work
// program's fnu), and a value without single rounding for refinement.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "scan_options.h"

namespace stabcrit::stabscan {

// One entry of a stability matrix, and where it stands in what was typed.
struct MatrixCell {
  std::string typed;       // UTF-8, as typed
  std::string translated;  // TranslatedText of the entry, CP866
  int line = 0;            // 0-based index into SourceDescription::matrixLines
  int column = 0;          // 1-based position of the entry's first character in that line
};

// What the results screen and the reports say about the function.
struct SourceDescription {
  SourceKind kind = SourceKind::Example;
  int example = 0;
  std::string fileName;             // --file, UTF-8 as typed
  std::string typedText;            // the function as typed or read, UTF-8
  std::string functionText;         // FunctionText: CP866, upper-cased by the translation
  std::string translatedText;       // TranslatedText, CP866; empty for an example
  int menuChoice = 0;               // 1..5 for an example, 6 for the user's function
  std::vector<int> droppedLetters;  // see droppedLetters() below
  // A matrix: its entries by rows, and the text they were read from (--matrix:
  // one line; --matrix-file: the file's lines, UTF-8).
  std::vector<std::vector<MatrixCell>> matrix;
  std::vector<std::string> matrixLines;
};

// A sample that the work program cannot compute (it would stop there with
// this message, as kestrol does).
class EvaluationFailure : public std::runtime_error {
 public:
  EvaluationFailure(float x, const std::string& message) : std::runtime_error(message), x_(x) {}
  float x() const { return x_; }

 private:
  float x_;
};

class FunctionSource {
 public:
  virtual ~FunctionSource() = default;
  const SourceDescription& description() const { return description_; }
  // The program's sample at x. Throws EvaluationFailure.
  virtual float sampled(float x) = 0;
  // The same formula without rounding to single; NaN where it cannot be
  // evaluated.
  virtual double precise(double x) = 0;

 protected:
  SourceDescription description_;
};

// Why no function could be made. For an expression the work program would
// reject, `column` is the 1-based character position in the typed text.
struct SourceProblem {
  explicit SourceProblem(std::string why, int at = 0, std::string text = {})
      : message(std::move(why)), column(at), typedText(std::move(text)) {}
  std::string message;
  int column = 0;                   // 0: not about a position in the text
  std::string typedText;            // UTF-8, for the caret line
  std::vector<int> droppedLetters;  // of the typed text, when there is one
};

using SourceResult = std::variant<std::unique_ptr<FunctionSource>, SourceProblem>;

std::unique_ptr<FunctionSource> makeExampleSource(int example);
// text: CP866, as the program would hold it in FunctionText before the
// translation. The work program is built with the interval of `options`.
SourceResult makeExpressionSource(const std::string& cp866Text, const ScanOptions& options);
// The determinant of --matrix or --matrix-file: each entry is checked and
// computed as a function of its own; the sample is the determinant of the
// entries' samples (Gaussian elimination with partial pivoting in extended
// precision, rounded to single).
SourceResult makeMatrixSource(const ScanOptions& options);
// A problem at a character of one matrix entry (`position`: 1-based in the
// entry as typed, 0 for none), shown in the line the entry stands in.
SourceProblem matrixCellProblem(const SourceDescription& description, std::size_t row, std::size_t column, int position,
                                const std::string& message);
// --function, --file, --example, --matrix or --matrix-file, as the options say.
SourceResult makeFunctionSource(const ScanOptions& options);

// The position in the typed text of a character of its translation: the
// 1-based column of the character whose translation produced translated
// character `translatedColumn` (one past the text for a position past the end).
int typedColumn(const std::string& cp866Text, int translatedColumn);

// Letters F, U or H that do not start one of the special functions and that
// the translation therefore drops together with the next character, e.g.
// "F5" or the F of "FIX": their 1-based columns.
std::vector<int> droppedLetters(const std::string& cp866Text);

}  // namespace stabcrit::stabscan
