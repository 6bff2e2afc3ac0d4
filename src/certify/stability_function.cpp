// A function or a determinant brought into fraction form. A determinant is
// not expanded: its entries' denominators are taken out of the rows and
// columns (the least common denominator of the expansion's terms, as a hand
// expansion would find it), and the determinant of what is left, polynomials
// in the atoms, is a node of the graph that the scan evaluates by
// elimination in ball arithmetic, n^3 operations instead of n! terms.
#include "certify/stability_function.h"

#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "certify/determinant_denominator.h"
#include "certify/expression_tree.h"
#include "certify/fraction_form.h"

namespace stabcrit::certify {
namespace {

// `written` makes the node of the function as written, which is left out
// when it cannot be made within the bounds or is the numerator itself.
template <typename Written>
std::unique_ptr<StabilityFunction> finish(std::unique_ptr<AnalyticGraph> graph, FractionBuilder& builder,
                                          const Fraction& fraction, Written written) {
  const NodeId numerator = builder.node(fraction.numerator);
  std::vector<DenominatorFactor> denominator;
  for (const auto& [factor, multiplicity] : fraction.denominator) denominator.push_back({factor, multiplicity});
  NodeId value = -1;
  try {
    value = written();
  } catch (const ExactNumberTooLarge&) {
    value = -1;
  }
  if (value == numerator || graph->isConstant(numerator)) value = -1;
  return std::make_unique<StabilityFunction>(std::move(graph), numerator, std::move(denominator), value);
}

// Rows and columns count from 1; 0 means the problem belongs to no single row or entry.
BuildResult problem(int row, int column, int position, std::string message) {
  BuildResult result;
  result.problem = BuildProblem{row, column, position, std::move(message)};
  return result;
}

// The matrix of fractions as det(A) / (a_1^m_1 ...): each denominator atom
// taken out of the rows and columns as determinant_denominator.h says, and
// det(A) one node of the graph over the polynomials A_ij.
class ScaledDeterminant {
 public:
  ScaledDeterminant(AnalyticGraph& graph, FractionBuilder& builder, const std::vector<std::vector<Fraction>>& entries)
      : graph_(graph), builder_(builder), entries_(entries), n_(entries.size()), scales_(n_ * n_) {}

  Fraction value() {
    if (!scaleOut(std::nullopt)) return builder_.constant(Rational(0));
    std::set<NodeId> atoms;
    for (const auto& row : entries_)
      for (const Fraction& entry : row)
        for (const auto& [atom, multiplicity] : entry.denominator) atoms.insert(atom);
    for (NodeId atom : atoms) scaleOut(atom);
    std::vector<NodeId> polynomials;
    for (std::size_t i = 0; i < n_; ++i) {
      for (std::size_t j = 0; j < n_; ++j) {
        const Fraction scaled = builder_.multiply(entries_[i][j], Fraction{monomial(scales_[i * n_ + j]), {}});
        if (!scaled.denominator.empty()) throw std::logic_error("ScaledDeterminant: an entry keeps a denominator");
        polynomials.push_back(builder_.node(scaled.numerator));
      }
    }
    Polynomial numerator;
    numerator.emplace(Monomial{{graph_.determinant(polynomials, static_cast<int>(n_)), 1}}, Rational(1));
    return Fraction{std::move(numerator), denominator_};
  }

 private:
  // The least scaling of one atom (nullopt: only whether any permutation
  // avoids the zero entries); false when none does.
  bool scaleOut(std::optional<NodeId> atom) {
    std::vector<std::optional<int>> weights;
    for (const auto& row : entries_) {
      for (const Fraction& entry : row) {
        if (FractionBuilder::isZero(entry)) {
          weights.emplace_back();
          continue;
        }
        const auto found = atom ? entry.denominator.find(*atom) : entry.denominator.end();
        weights.emplace_back(found == entry.denominator.end() ? 0 : found->second);
      }
    }
    const std::optional<AtomScaling> scaling = leastScaling(weights, n_);
    if (!scaling) return false;
    if (!atom) return true;
    // Multiplicity 0 where the atom's entries lie on no permutation of
    // entries that are not 0: their scaling still clears them of it.
    if (scaling->multiplicity > 0) denominator_[*atom] = boundedExponent(scaling->multiplicity);
    for (std::size_t i = 0; i < n_; ++i) {
      for (std::size_t j = 0; j < n_; ++j) {
        const int exponent = boundedExponent(static_cast<long long>(scaling->row[i]) + scaling->column[j]);
        if (exponent > 0 && weights[i * n_ + j]) scales_[i * n_ + j][*atom] = exponent;
      }
    }
    return true;
  }

  Polynomial monomial(const std::map<NodeId, int>& atoms) const {
    Polynomial p;
    p.emplace(Monomial(atoms.begin(), atoms.end()), Rational(1));
    return p;
  }

  AnalyticGraph& graph_;
  FractionBuilder& builder_;
  const std::vector<std::vector<Fraction>>& entries_;
  std::size_t n_;
  std::vector<std::map<NodeId, int>> scales_;  // the atoms each entry is multiplied by
  std::map<NodeId, int> denominator_;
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
    result.function = finish(std::move(graph), builder, fraction, [&] { return builder.direct(*parsed.tree); });
    return result;
  } catch (const FractionError& e) {
    return problem(0, 0, e.position(), e.what());
  } catch (const ExactNumberTooLarge& e) {
    return problem(0, 0, 0, e.what());
  }
}

BuildResult buildDeterminant(const std::vector<std::vector<std::string>>& entries) {
  const std::size_t n = entries.size();
  if (n == 0 || n > MaxMatrixSize) {
    return problem(0, 0, 0,
                   "the matrix has " + std::to_string(n) + " rows; it takes 1 to " + std::to_string(MaxMatrixSize));
  }
  for (std::size_t r = 0; r < n; ++r) {
    if (entries[r].size() != n) {
      return problem(static_cast<int>(r + 1), 0, 0,
                     "row " + std::to_string(r + 1) + " has " + std::to_string(entries[r].size()) +
                         " entries; a matrix of " + std::to_string(n) + " rows needs " + std::to_string(n));
    }
  }
  auto graph = std::make_unique<AnalyticGraph>();
  FractionBuilder builder(*graph);
  std::vector<std::vector<Fraction>> fractions(n);
  std::vector<std::unique_ptr<ExpressionNode>> trees;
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
      trees.push_back(std::move(parsed.tree));
    }
  }
  AnalyticGraph& nodes = *graph;  // lives on in the function that finish() makes
  auto written = [&] {
    std::vector<NodeId> values;
    for (const auto& tree : trees) values.push_back(builder.direct(*tree));
    return n == 1 ? values.front() : nodes.determinant(values, static_cast<int>(n));
  };
  try {
    const Fraction value = n == 1 ? fractions[0][0] : ScaledDeterminant(*graph, builder, fractions).value();
    BuildResult result;
    result.function = finish(std::move(graph), builder, value, written);
    return result;
  } catch (const ExactNumberTooLarge& e) {
    return problem(0, 0, 0, e.what());
  }
}

}  // namespace stabcrit::certify
