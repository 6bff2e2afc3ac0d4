// The bridge to the program: the frame's stability equation as a function
// file for stabcrit (the determinant on its first line, CP866, CR LF) and
// its stability matrix as a --matrix-file. Both are written as the other
// outputs are, a regular file replaced whole once complete.
#include "code_page/code_page.h"
#include "frame/stability_equation.h"
#include "frame_analysis.h"
#include "matrix_text.h"
#include "output_file.h"
#include "report.h"
#include "shown_text.h"

namespace stabcrit::stabscan {
namespace {

// The first line of a function file, as the editor holds it.
constexpr std::size_t FunctionLineLimit = 255;

// Turns the two outcomes of the matrix builder into one test for both writers: an empty result
// means `problem` already holds the full message, so the caller only has to return false.
std::optional<frame::StabilityMatrix> matrixOf(const FrameAnalysis& analysis, std::string& problem) {
  auto made = frame::stabilityMatrix(analysis.model, analysis.kinematics);
  if (auto* why = std::get_if<std::string>(&made)) {
    problem = "not written: " + *why;
    return std::nullopt;
  }
  // Moves the matrix out of the variant, which is not read again.
  return std::get<frame::StabilityMatrix>(std::move(made));
}

// The unknowns in the matrix's own order, joined by commas; no unknowns give an empty text.
std::string unknownList(const frame::StabilityMatrix& matrix) {
  std::string list;
  for (const std::string& name : matrix.unknowns) list += (list.empty() ? "" : ", ") + name;
  return list;
}

}  // namespace

bool writeFrameFunctionFile(const std::string& path, const FrameAnalysis& analysis, std::string& problem) {
  const std::optional<frame::StabilityMatrix> matrix = matrixOf(analysis, problem);
  if (!matrix) return false;
  // Tested before the determinant is expanded: where det K would miss something the search has to
  // show, the function file is refused. The matrix writer below only notes the same case.
  if (const auto blind = frame::determinantBlindSpot(analysis.model, analysis.search)) {
    problem = "not written: " + *blind + "; a function file of det K would not show it";
    return false;
  }
  const std::optional<std::string> determinant = frame::determinantText(*matrix, FunctionLineLimit);
  if (!determinant) {
    const std::string size = std::to_string(matrix->entries.size());
    problem = "not written: the determinant of the " + size + " x " + size + " stability matrix takes more than " +
              std::to_string(FunctionLineLimit) +
              " characters, more than the editor's line holds; --write-matrix FILE writes the matrix for "
              "stabscan --matrix-file";
    return false;
  }
  // The second line is a remark for the reader; the first must hold the determinant alone. The
  // bounds go through lowerEnd and upperEnd, so the decimals still enclose the value.
  std::string note = "det K of " + analysis.fileName + " in " + unknownList(*matrix);
  if (!analysis.search.values.empty()) {
    const frame::CriticalValue& first = analysis.search.values.front();
    note += "; critical x " + lowerEnd(first.lo) + " to " + upperEnd(first.hi);
  }
  return writeWholeOutput(path, platform::utf8ToCp866(*determinant) + "\r\n" + platform::utf8ToCp866(note) + "\r\n",
                          problem);
}

bool writeFrameMatrixFile(const std::string& path, const FrameAnalysis& analysis, std::string& problem) {
  const std::optional<frame::StabilityMatrix> matrix = matrixOf(analysis, problem);
  if (!matrix) return false;
  const std::size_t n = matrix->entries.size();
  // The limit is the one --matrix-file reads by, so no file is written that stabscan would then
  // turn down for its size.
  if (n > MaxMatrixRows) {
    problem = "not written: the stability matrix is " + std::to_string(n) + " x " + std::to_string(n) +
              "; --matrix-file takes up to " + std::to_string(MaxMatrixRows) + " x " + std::to_string(MaxMatrixRows);
    return false;
  }
  // Goes out as a note and leaves `problem` alone: the matrix is still written, and the result
  // depends only on the write.
  if (const auto blind = frame::determinantBlindSpot(analysis.model, analysis.search))
    complain("note: --write-matrix: " + *blind + "; a scan of the matrix's determinant will not show it");
  std::string text;
  for (const auto& row : matrix->entries) {
    // One line per row with commas between the entries: a 2 x 2 matrix becomes "a, b" and then "c,
    // d".
    for (std::size_t c = 0; c < row.size(); ++c) text += (c ? ", " : "") + row[c];
    text += "\n";
  }
  return writeWholeOutput(path, text, problem);
}

}  // namespace stabcrit::stabscan
