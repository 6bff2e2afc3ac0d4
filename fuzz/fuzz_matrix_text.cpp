// stabscan's reading of a stability matrix: --matrix's one line (rows by ';',
// entries by ',' outside parentheses) and --matrix-file's text (one row a
// line), as the source stands in tools/stabscan. The input is capped at the
// size of the largest matrix file stabscan reads. A layout is square, of 1 to
// MaxMatrixRows rows, with no empty entry, and each entry is found where its
// position says.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "matrix_text.h"

namespace {

using namespace stabcrit::stabscan;

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s, for \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

// The line `number` (1-based) of the text, without its CR; the whole text for 0.
std::string_view lineOf(std::string_view text, int number) {
  if (number == 0) return text;
  std::size_t start = 0;
  for (int n = 1; n < number; ++n) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(start, end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void check(const std::variant<MatrixLayout, MatrixTextProblem>& split, std::string_view text) {
  const auto* rows = std::get_if<MatrixLayout>(&split);
  if (!rows) {
    const MatrixTextProblem& problem = std::get<MatrixTextProblem>(split);
    if (problem.message.empty()) fail("a problem without a message", text);
    if (problem.column < 0 || problem.column > static_cast<int>(lineOf(text, problem.line).size()) + 1)
      fail("a problem outside its line", text);
    return;
  }
  if (rows->empty() || rows->size() > MaxMatrixRows) fail("a matrix of no rows or too many", text);
  for (const auto& row : *rows) {
    if (row.size() != rows->size()) fail("a matrix that is not square", text);
    for (const MatrixEntry& entry : row) {
      if (entry.text.empty()) fail("an empty entry", text);
      const std::string_view line = lineOf(text, entry.line);
      if (entry.column < 1 || line.substr(static_cast<std::size_t>(entry.column - 1), entry.text.size()) != entry.text)
        fail("an entry not where its position says", text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > MaxMatrixFileBytes) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check(splitMatrix(text), text);
  check(splitMatrixLines(text), text);
  return 0;
}
