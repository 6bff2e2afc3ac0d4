// The certified scan's reading of a function: the text (after the program's
// translation: fna(X) for F1(x)) parsed exactly and brought into the form of
// one fraction of exact polynomials, and a matrix of such texts into its
// determinant. The input is as stabscan takes it: a function of at most 255
// characters, or (first byte odd) the entries of a square matrix, one a line,
// each at most 255 characters, at most 8 x 8. Whatever the text, the reading
// ends with a function or a problem, never both or neither, and a problem's
// position lies within the text (or just past its end).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "certify/expression_tree.h"
#include "certify/stability_function.h"

namespace {

using namespace stabcrit::certify;

constexpr std::size_t MaxText = 255;  // the program's FunctionText

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s, for \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

void checkParse(std::string_view text) {
  const ParseResult parsed = parseExpression(text);
  if ((parsed.tree == nullptr) == !parsed.problem) fail("a parse with both a tree and a problem, or neither", text);
  if (parsed.problem && (parsed.problem->column < 1 || parsed.problem->column > static_cast<int>(text.size()) + 1))
    fail("a parse problem outside the text", text);
}

void checkBuilt(const BuildResult& built, std::string_view text, std::size_t longestEntry) {
  if ((built.function == nullptr) == !built.problem)
    fail("a build with both a function and a problem, or neither", text);
  if (built.problem && built.problem->position > static_cast<int>(longestEntry) + 1)
    fail("a build problem past the end of its text", text);
}

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool matrix = data[0] & 1;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (!matrix) {
    if (text.size() > MaxText) return 0;
    checkParse(text);
    checkBuilt(buildFunction(text), text, text.size());
    return 0;
  }
  const std::vector<std::string> entries = linesOf(text);
  const auto n = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(entries.size()))));
  if (n > MaxMatrixSize) return 0;
  std::vector<std::vector<std::string>> rows(n);
  std::size_t longest = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].size() > MaxText) return 0;
    longest = std::max(longest, entries[i].size());
    rows[i / n].push_back(entries[i]);
  }
  checkBuilt(buildDeterminant(rows), text, longest);
  return 0;
}
