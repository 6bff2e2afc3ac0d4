#pragma once
// A stability function as one fraction
//
//     f(x) = N(x) / (a_1(x)^m_1 ... a_k(x)^m_k)
//
// built from its text (or from a matrix of texts, as the determinant). N and
// every a_i are continuous and differentiable wherever their partial
// operations (LOG, SQR, a division inside an argument, a real power) are
// defined, and equal denominators of the text are one a_i: so a root of f is
// a root of N where no a_i vanishes, and a simple zero of a_i where N does
// not vanish is a pole of order exactly m_i.
//
// The bar-stability functions enter in forms that are regular where the
// program's formulas divide 0 by 0 (x = 0 for all of them, x = pi and its
// odd multiples for F2, where cos(x/2) cancels), with
//   sinc(u) = sin u / u  and  buckling(u) = 3 (sin u - u cos u) / u^3:
//   F1(u) = F3(u) = sinc(u) / buckling(u)      F4(u) = F1(u/2)
//   H1(u) = cos(u) / buckling(u)               H2(u) = H1(u/2)
//   F2(u) = buckling(u) / (sinc(u/2) buckling(u/2))
//   U1(u) = u sin(u) / cos(u)   U2(u) = 1 / sinc(u)   U3(u) = u / cos(u)
// (x^2 sin x / (3 (sin x - x cos x)) = sinc / buckling after dividing both by
// x^3/3; F2's x cos(x/2) (sin x - x cos x) / (16 sin(x/2) cos(x/2) (sin(x/2) -
// (x/2) cos(x/2))) loses cos(x/2) and becomes the quotient above with h = x/2,
// since sin x - x cos x = 16 h^3 buckling(2h) / 3 and sin h - h cos h =
// h^3 buckling(h) / 3.)
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "certify/analytic_graph.h"

namespace stabcrit::certify {

struct DenominatorFactor {
  NodeId node = -1;
  int multiplicity = 1;
};

// Besides the fraction, the function as written (`written`, -1 when it is
// the numerator itself): its operations one by one, each special function in
// its regular form, a determinant over its entries' values. Where it is
// defined and no a_i vanishes it equals f, and its enclosures are far
// tighter than the numerator's when the a_i are small (the numerator of
// example 1 is f times a denominator like x^-6 at large x, a sum of terms
// that cancel).
class StabilityFunction {
 public:
  StabilityFunction(std::unique_ptr<AnalyticGraph> graph, NodeId numerator, std::vector<DenominatorFactor> denominator,
                    NodeId written = -1)
      : graph_(std::move(graph)), numerator_(numerator), denominator_(std::move(denominator)), written_(written) {}

  const AnalyticGraph& graph() const { return *graph_; }
  NodeId numerator() const { return numerator_; }
  const std::vector<DenominatorFactor>& denominator() const { return denominator_; }
  NodeId written() const { return written_; }

 private:
  std::unique_ptr<AnalyticGraph> graph_;
  NodeId numerator_;
  std::vector<DenominatorFactor> denominator_;
  NodeId written_;
};

struct BuildProblem {
  int row = 0;       // the matrix entry, 1-based (0 for a single function)
  int column = 0;    //
  int position = 0;  // 1-based position in the text of the function or of the entry
  std::string message;
};

struct BuildResult {
  std::unique_ptr<StabilityFunction> function;  // null when there is a problem
  std::optional<BuildProblem> problem;
};

// text: the function in the work program's syntax (after the translation).
BuildResult buildFunction(std::string_view text);

// The largest matrix a determinant is taken of.
inline constexpr std::size_t MaxMatrixSize = 16;

// entries: a square matrix of texts as above, 1 x 1 to 16 x 16, by rows.
BuildResult buildDeterminant(const std::vector<std::vector<std::string>>& entries);

}  // namespace stabcrit::certify
