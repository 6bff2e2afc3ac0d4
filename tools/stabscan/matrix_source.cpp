// A stability matrix sampled as the program would sample its expanded
// determinant: every entry through the work program's fnu, the determinant
// of the entries' values.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "code_page/code_page.h"
#include "function_source.h"
#include "matrix_text.h"

namespace stabcrit::stabscan {
namespace {

// By Gaussian elimination with partial pivoting; `values` by rows, n x n.
long double determinant(std::vector<long double> values, std::size_t n) {
  // values is taken by copy because the elimination overwrites it. The result is the product of
  // the pivots, negated once for each row exchange. For rows 0, 2 and 3, 4 the rows are exchanged,
  // the sign becomes -1, the pivots are 3 and 2, and the result is -6.
  long double result = 1;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    // Taking the largest magnitude in the column keeps every factor below at 1 or less in size,
    // which limits the growth of rounding errors, and it avoids dividing by a zero on the
    // diagonal.
    for (std::size_t r = k + 1; r < n; ++r)
      if (std::fabs(values[r * n + k]) > std::fabs(values[pivot * n + k])) pivot = r;
    // If the largest entry is zero, the rest of the column is zero too and the matrix is singular.
    if (values[pivot * n + k] == 0) return 0;
    if (pivot != k) {
      for (std::size_t c = 0; c < n; ++c) std::swap(values[k * n + c], values[pivot * n + c]);
      result = -result;
    }
    result *= values[k * n + k];
    for (std::size_t r = k + 1; r < n; ++r) {
      const long double factor = values[r * n + k] / values[k * n + k];
      // Starts at column k because the columns to its left are already eliminated and are not read
      // again.
      for (std::size_t c = k; c < n; ++c) values[r * n + c] -= factor * values[k * n + c];
    }
  }
  return result;
}

// Holds one source for each entry and combines their values at the same x, so to its callers a
// matrix behaves like a single function. entries_ must hold size_ * size_ sources by rows, since
// both determinant and where compute positions from that layout.
class MatrixSource : public FunctionSource {
 public:
  // size_ is read from the parameter in the initializer list, before the body moves the
  // description away.
  MatrixSource(SourceDescription description, std::vector<std::unique_ptr<FunctionSource>> entries)
      : entries_(std::move(entries)), size_(description.matrix.size()) {
    description_ = std::move(description);
  }

  // Each entry is evaluated in single precision, as a function of its own would be; only the
  // determinant is carried in long double, and it is rounded to float once at the end.
  float sampled(float x) override {
    std::vector<long double> values(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      try {
        values[i] = entries_[i]->sampled(x);
      } catch (const EvaluationFailure& failure) {
        // Thrown anew so that the message names the cell at fault; the caller still gets the x of
        // the scan.
        throw EvaluationFailure(x, where(i) + failure.what());
      }
    }
    return static_cast<float>(determinant(std::move(values), size_));
  }

  // Same combination as sampled, but with the double values of the entries. An exception from an
  // entry passes through without the cell being named.
  double precise(double x) override {
    std::vector<long double> values(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) values[i] = entries_[i]->precise(x);
    return static_cast<double>(determinant(std::move(values), size_));
  }

 private:
  std::string where(std::size_t i) const {
    // For a 3 x 3 matrix, i = 5 gives 5 / 3 + 1 = 2 and 5 % 3 + 1 = 3: row 2, column 3.
    return "row " + std::to_string(i / size_ + 1) + ", column " + std::to_string(i % size_ + 1) + " of the matrix: ";
  }

  std::vector<std::unique_ptr<FunctionSource>> entries_;  // by rows
  std::size_t size_;
};

// The typed rows, as lines, and the layout; or the problem.
std::variant<MatrixLayout, SourceProblem> layoutOf(const ScanOptions& options, std::vector<std::string>& lines) {
  std::variant<MatrixLayout, MatrixTextProblem> split;
  std::string where = "--matrix: ";
  if (options.source == SourceKind::Matrix) {
    lines = {options.matrixText};
    split = splitMatrix(options.matrixText);
  } else {
    auto read = readMatrixFile(options.matrixFile);
    // Both alternatives are strings, so only the index tells the text (0) from the error message
    // (1).
    if (read.index() == 1) return SourceProblem{std::get<1>(read)};
    const std::string& text = std::get<0>(read);
    // Blank lines are kept, so that line number n of a problem is found at lines[n - 1]. With <=
    // the text "a\n" gives two lines, "a" and an empty one.
    for (std::size_t start = 0; start <= text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      start = end + 1;
    }
    split = splitMatrixLines(text);
    where = options.matrixFile + ": ";
  }
  if (auto* problem = std::get_if<MatrixTextProblem>(&split)) {
    std::string message =
        where + (problem->line > 0 ? "line " + std::to_string(problem->line) + ": " : "") + problem->message;
    const std::size_t line = problem->line > 0 ? static_cast<std::size_t>(problem->line - 1) : 0;
    if (problem->column == 0 || line >= lines.size()) return SourceProblem{message};
    return SourceProblem{message, problem->column, lines[line]};
  }
  return std::get<MatrixLayout>(std::move(split));
}

// Rebuilt from the trimmed entries, so a matrix from a file and one from the command line read
// alike: "1, x; x, 2".
std::string shownMatrix(const std::vector<std::vector<MatrixCell>>& matrix) {
  std::string text;
  for (std::size_t r = 0; r < matrix.size(); ++r) {
    text += r ? "; " : "";
    for (std::size_t c = 0; c < matrix[r].size(); ++c) text += (c ? ", " : "") + matrix[r][c].typed;
  }
  return text;
}

}  // namespace

// Turns a position inside an entry into one in the whole typed line, so that the caret can be
// drawn there: an entry at column 7 with a problem at its character 3 gives 7 + 3 - 1 = 9. The
// cell must already be in description.matrix. A position of 0 or less gives a message without a
// caret.
SourceProblem matrixCellProblem(const SourceDescription& description, std::size_t row, std::size_t column, int position,
                                const std::string& message) {
  const MatrixCell& cell = description.matrix[row][column];
  std::string where = "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) + " of the matrix";
  if (description.kind == SourceKind::MatrixFile)
    where = description.fileName + ", line " + std::to_string(cell.line + 1) + ": " + where;
  if (position <= 0) return SourceProblem{where + ": " + message};
  return SourceProblem{where + ", character " + std::to_string(position) + " of the entry: " + message,
                       cell.column + position - 1, description.matrixLines[static_cast<std::size_t>(cell.line)]};
}

SourceResult makeMatrixSource(const ScanOptions& options) {
  SourceDescription description;
  description.kind = options.source;
  description.fileName = options.matrixFile;
  description.menuChoice = 6;
  auto layout = layoutOf(options, description.matrixLines);
  if (auto* problem = std::get_if<SourceProblem>(&layout)) return std::move(*problem);
  const MatrixLayout& rows = std::get<MatrixLayout>(layout);
  std::vector<std::unique_ptr<FunctionSource>> entries;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    description.matrix.emplace_back();
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const MatrixEntry& entry = rows[r][c];
      // Changed to a 0-based index into matrixLines; the 0 of --matrix stays 0.
      const int line = entry.line > 0 ? entry.line - 1 : 0;
      // Pushed before the entry is parsed, because matrixCellProblem looks the cell up when
      // parsing fails. Its translated text is still empty and is filled in once the entry has been
      // accepted.
      description.matrix[r].push_back(MatrixCell{entry.text, {}, line, entry.column});
      SourceResult made = makeExpressionSource(platform::utf8ToCp866(entry.text), options);
      if (auto* problem = std::get_if<SourceProblem>(&made)) {
        SourceProblem placed = matrixCellProblem(description, r, c, problem->column, problem->message);
        // Only the letters dropped in the failing entry are passed on, moved from entry to line
        // positions: letter 2 of an entry at column 7 becomes column 8.
        for (int dropped : problem->droppedLetters) placed.droppedLetters.push_back(entry.column + dropped - 1);
        return placed;
      }
      FunctionSource& source = *std::get<std::unique_ptr<FunctionSource>>(made);
      description.matrix[r][c].translated = source.description().translatedText;
      for (int dropped : source.description().droppedLetters)
        description.droppedLetters.push_back(entry.column + dropped - 1);
      // Appended row by row, which is the order MatrixSource needs.
      entries.push_back(std::move(std::get<std::unique_ptr<FunctionSource>>(made)));
    }
  }
  description.typedText = shownMatrix(description.matrix);
  description.functionText = platform::utf8ToCp866("det [" + description.typedText + "]");
  return std::make_unique<MatrixSource>(std::move(description), std::move(entries));
}

}  // namespace stabcrit::stabscan
