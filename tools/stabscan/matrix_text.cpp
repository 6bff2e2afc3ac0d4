/*
 * Cuts typed matrix text into a square grid of entries, each remembering where it was typed so
 * that later errors can point at it. Both splitters cut the text into rows, one at ';' and the
 * other at line ends, and hand each row to a shared step that cuts it at commas and trims it. The
 * finished grid then passes one check of its size and shape. The first problem found ends the work
 * and is returned in place of the grid. Reading a matrix file is separate: it yields plain text
 * for the line splitter.
 */
#include "matrix_text.h"

#include <utility>

#include "whole_file.h"

namespace stabcrit::stabscan {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits at `separator` outside parentheses; each piece with the 0-based offset of its start.
std::vector<std::pair<std::string_view, std::size_t>> splitOutside(std::string_view text, char separator) {
  std::vector<std::pair<std::string_view, std::size_t>> pieces;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The end of the text acts as one more separator, so the last piece is emitted even inside an
    // unclosed parenthesis, and empty text gives one empty piece. "a,f(b,c)" gives "a" at 0 and
    // "f(b,c)" at 2.
    const char c = i < text.size() ? text[i] : separator;
    if (c == '(') ++depth;
    // A stray ')' must not take the depth below 0, or later separators would no longer count as
    // outside.
    if (c == ')' && depth > 0) --depth;
    if (c == separator && (depth == 0 || i == text.size())) {
      pieces.emplace_back(text.substr(start, i - start), start);
      start = i + 1;
    }
  }
  return pieces;
}

// One row: its entries, trimmed; `offset` is the 0-based position of the row text in its line or text.
std::variant<std::vector<MatrixEntry>, MatrixTextProblem> splitRow(std::string_view row, std::size_t offset, int line,
                                                                   std::size_t rowNumber) {
  std::vector<MatrixEntry> entries;
  for (const auto& [piece, at] : splitOutside(row, ',')) {
    std::size_t first = 0, last = piece.size();
    while (first < last && isBlank(piece[first])) ++first;
    while (last > first && isBlank(piece[last - 1])) --last;
    // In "r11, r12; r21, r22" the second row starts at offset 9; its second piece starts 5 further
    // on with one blank, so r22 is at column 9 + 5 + 1 + 1 = 16.
    const int column = static_cast<int>(offset + at + first) + 1;
    if (first == last) {
      return MatrixTextProblem{"row " + std::to_string(rowNumber) + ", column " + std::to_string(entries.size() + 1) +
                                   " of the matrix is empty",
                               line, column};
    }
    entries.push_back(MatrixEntry{std::string(piece.substr(first, last - first)), line, column});
  }
  return entries;
}

bool blankText(std::string_view text) {
  for (char c : text)
    if (!isBlank(c) && c != '\r') return false;
  return true;
}

std::variant<MatrixLayout, MatrixTextProblem> checkSquare(MatrixLayout rows) {
  // Reached only for a file with nothing but blank lines: splitMatrix keeps at least one piece, so
  // empty text fails earlier as an empty entry.
  if (rows.empty()) return MatrixTextProblem{"the matrix has no rows"};
  if (rows.size() > MaxMatrixRows)
    return MatrixTextProblem{"the matrix has " + std::to_string(rows.size()) + " rows; it may have at most " +
                             std::to_string(MaxMatrixRows)};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // front() below needs a row with an entry; splitRow returns at least one entry or a problem.
    if (rows[r].size() != rows.size()) {
      return MatrixTextProblem{"row " + std::to_string(r + 1) + " of the matrix has " + std::to_string(rows[r].size()) +
                                   " entries; a matrix of " + std::to_string(rows.size()) + " rows needs " +
                                   std::to_string(rows.size()) + " in each (it must be square)",
                               rows[r].front().line, rows[r].front().column};
    }
  }
  return rows;
}

}  // namespace

std::variant<MatrixLayout, MatrixTextProblem> splitMatrix(std::string_view text) {
  MatrixLayout rows;
  auto pieces = splitOutside(text, ';');
  // Only one blank piece is dropped, so "a;;" still fails with row 2 empty.
  if (pieces.size() > 1 && blankText(pieces.back().first)) pieces.pop_back();  // a ';' after the last row
  for (const auto& [row, at] : pieces) {
    auto entries = splitRow(row, at, 0, rows.size() + 1);
    if (auto* problem = std::get_if<MatrixTextProblem>(&entries)) return *problem;
    rows.push_back(std::move(std::get<std::vector<MatrixEntry>>(entries)));
  }
  return checkSquare(std::move(rows));
}

std::variant<MatrixLayout, MatrixTextProblem> splitMatrixLines(std::string_view text) {
  MatrixLayout rows;
  int lineNumber = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    // Blank lines count here but not in the row number, so positions match the file as an editor
    // shows it.
    ++lineNumber;
    if (blankText(line)) continue;
    auto entries = splitRow(line, 0, lineNumber, rows.size() + 1);
    if (auto* problem = std::get_if<MatrixTextProblem>(&entries)) return *problem;
    rows.push_back(std::move(std::get<std::vector<MatrixEntry>>(entries)));
    // One row too many is enough for checkSquare to refuse the matrix; the rest is not split.
    if (rows.size() > MaxMatrixRows) break;
  }
  return checkSquare(std::move(rows));
}

// Both alternatives are strings, so callers must tell text (index 0) from problem (index 1) by
// index, not by type.
std::variant<std::string, std::string> readMatrixFile(const std::string& path) {
  using Result = std::variant<std::string, std::string>;
  WholeFile file = readWholeFile(path, MaxMatrixFileBytes);
  if (file.tooLarge)
    return Result(std::in_place_index<1>, "cannot read " + path + ": larger than " +
                                              std::to_string(MaxMatrixFileBytes / 1024) +
                                              " KiB, too large for a matrix");
  if (!file.read()) return Result(std::in_place_index<1>, "cannot read " + path + ": " + file.problem);
  return Result(std::in_place_index<0>, std::move(file.text));
}

}  // namespace stabcrit::stabscan
