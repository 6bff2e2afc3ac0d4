#pragma once
// A stability matrix as typed: --matrix "r11, r12; r21, r22" (rows by ';',
// entries by ',' outside parentheses) or a --matrix-file with one row a line.
// Each entry is a function in the program's notation; the stability function
// is the determinant.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "certify/stability_function.h"

namespace stabcrit::stabscan {

struct MatrixEntry {
  std::string text;  // UTF-8 as typed, without the blanks around it
  int line = 0;      // --matrix-file: the 1-based line (0 for --matrix)
  int column = 0;    // 1-based position of its first character in the --matrix text or its line
};

using MatrixLayout = std::vector<std::vector<MatrixEntry>>;

struct MatrixTextProblem {
  std::string message;
  int line = 0;    // as in MatrixEntry
  int column = 0;  // 0: not about one position
};

// The certified determinant's bound holds for the sampled one too.
inline constexpr std::size_t MaxMatrixRows = certify::MaxMatrixSize;
// A matrix file larger than this is refused unread.
inline constexpr std::size_t MaxMatrixFileBytes = 128 * 1024;

// Square, 1 x 1 to 16 x 16, no entry empty.
std::variant<MatrixLayout, MatrixTextProblem> splitMatrix(std::string_view text);
// The text of a matrix file: one row a line (CR LF or LF); blank lines are skipped.
std::variant<MatrixLayout, MatrixTextProblem> splitMatrixLines(std::string_view text);

// The whole file, read without following it into a FIFO or a device; the problem otherwise.
std::variant<std::string, std::string> readMatrixFile(const std::string& path);

}  // namespace stabcrit::stabscan
