// A function or a determinant brought into fraction form. The determinant is
// expanded along its rows with every minor over the same columns computed
// once (2^n minors for n x n), in fractions, so that the entries'
// denominators meet in one least common denominator as in a hand expansion.
#include "certify/stability_function.h"

#include <bit>
#include <map>
#include <utility>

#include "certify/expression_tree.h"
#include "certify/fraction_form.h"

namespace stabcrit::certify {
namespace {

// The builder refers to the graph that the pointer owns. Moving the pointer leaves the graph where
// it is, so node ids stay valid, but the numerator's node has to be made before ownership passes
// on.
std::unique_ptr<StabilityFunction> finish(std::unique_ptr<AnalyticGraph> graph, FractionBuilder& builder,
                                          const Fraction& fraction) {
  const NodeId numerator = builder.node(fraction.numerator);
  std::vector<DenominatorFactor> denominator;
  for (const auto& [factor, multiplicity] : fraction.denominator) denominator.push_back({factor, multiplicity});
  return std::make_unique<StabilityFunction>(std::move(graph), numerator, std::move(denominator));
}

// Rows and columns count from 1; 0 means the problem belongs to no single row or entry.
BuildResult problem(int row, int column, int position, std::string message) {
  BuildResult result;
  result.problem = BuildProblem{row, column, position, std::move(message)};
  return result;
}

class Determinant {
 public:
  Determinant(FractionBuilder& builder, const std::vector<std::vector<Fraction>>& entries)
      : builder_(builder), entries_(entries) {}

  // The minor over the columns set in the mask and the last popcount(columns) rows, expanded along
  // the first of those rows. The mask alone fixes the rows, so it suffices as the key. For n = 3
  // and mask 101, the row is 3 - 2 = 1 and the result is e[1][0] of(100) - e[1][2] of(001).
  Fraction of(unsigned columns) {
    // The empty minor is 1, so a minor of one column is the entry itself.
    if (columns == 0) return builder_.constant(Rational(1));
    if (auto found = minors_.find(columns); found != minors_.end()) return found->second;
    const std::size_t row = entries_.size() - static_cast<std::size_t>(std::popcount(columns));
    Fraction total = builder_.constant(Rational(0));
    int sign = 1;
    for (std::size_t column = 0; column < entries_.size(); ++column) {
      const unsigned bit = 1u << column;
      if (!(columns & bit)) continue;
      const Fraction& entry = entries_[row][column];
      // A zero entry adds nothing, so the minor below it is not expanded on its account.
      if (!FractionBuilder::isZero(entry)) {
        const Fraction term = builder_.multiply(entry, of(columns & ~bit));
        total = sign > 0 ? builder_.add(total, term) : builder_.subtract(total, term);
      }
      // The sign follows the column's place within the set, not its index, so it also flips after
      // a zero entry but not for a column outside the set.
      sign = -sign;
    }
    return minors_.emplace(columns, total).first->second;
  }

 private:
  FractionBuilder& builder_;
  // Held by reference: the matrix must be square and outlive this object.
  const std::vector<std::vector<Fraction>>& entries_;
  std::map<unsigned, Fraction> minors_;
};

}  // namespace

BuildResult buildFunction(std::string_view text) {
  ParseResult parsed = parseExpression(text);
  if (parsed.problem) return problem(0, 0, parsed.problem->column, parsed.problem->message);
  auto graph = std::make_unique<AnalyticGraph>();
  FractionBuilder builder(*graph);
  try {
    const Fraction fraction = builder.fromTree(*parsed.tree);
    BuildResult result;
    result.function = finish(std::move(graph), builder, fraction);
    return result;
  } catch (const FractionError& e) {
    return problem(0, 0, e.position(), e.what());
  }
}

BuildResult buildDeterminant(const std::vector<std::vector<std::string>>& entries) {
  const std::size_t n = entries.size();
  if (n == 0 || n > MaxMatrixSize)
    return problem(0, 0, 0, "the matrix has " + std::to_string(n) + " rows; it takes 1 to 8");
  // All row lengths are checked before any parsing, because the expansion indexes n columns in
  // each row.
  for (std::size_t r = 0; r < n; ++r) {
    if (entries[r].size() != n) {
      return problem(static_cast<int>(r + 1), 0, 0,
                     "row " + std::to_string(r + 1) + " has " + std::to_string(entries[r].size()) +
                         " entries; a matrix of " + std::to_string(n) + " rows needs " + std::to_string(n));
    }
  }
  // One graph and one builder serve all entries, so that their denominators refer to atoms of the
  // same graph and can be matched by id.
  auto graph = std::make_unique<AnalyticGraph>();
  FractionBuilder builder(*graph);
  std::vector<std::vector<Fraction>> fractions(n);
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = 0; c < n; ++c) {
      const int row = static_cast<int>(r + 1), column = static_cast<int>(c + 1);
      ParseResult parsed = parseExpression(entries[r][c]);
      if (parsed.problem) return problem(row, column, parsed.problem->column, parsed.problem->message);
      try {
        fractions[r].push_back(builder.fromTree(*parsed.tree));
      } catch (const FractionError& e) {
        return problem(row, column, e.position(), e.what());
      }
    }
  }
  Determinant determinant(builder, fractions);
  // The mask with the n lowest bits set selects all columns, 111 for n = 3, and so starts at row
  // 0.
  const Fraction value = determinant.of((1u << n) - 1);
  BuildResult result;
  result.function = finish(std::move(graph), builder, value);
  return result;
}

}  // namespace stabcrit::certify
