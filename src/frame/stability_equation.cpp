/*
 * Writes a frame's stiffness matrix as text formulas in x and expands its determinant into one
 * formula. stabilityMatrix takes the exact terms from stiffnessTerms, scales them, collects them
 * per entry by function and radicand so that like terms add up exactly, and turns the sums into
 * text last. determinantText works on those texts alone, so it depends on the forms entryText
 * gives, such as "0" for an empty entry. determinantBlindSpot uses neither and looks at the search
 * result.
 */
#include "frame/stability_equation.h"

#include <map>
#include <utility>

#include "frame/stiffness_assembly.h"

namespace stabcrit::frame {
namespace {

// A sum of terms coefficient * sqr(radicand) * function.
struct SymbolicEntry {
  // (function text, radicand text) -> coefficient; "" for none.
  std::map<std::pair<std::string, std::string>, ExactRational> terms;
  std::map<std::string, ExactRational> radicands;
};

// The argument is sqr(ratio)*x, with the root taken where it is rational: ratio 4 gives 2*x, ratio
// 1 plain x, and ratio 2 stays sqr(2)*x.
std::string argumentText(const ExactRational& ratio) {
  ExactRational root;
  if (ratio.isSquare(root)) return root == ExactRational(1) ? "x" : root.shortText() + "*x";
  return "sqr(" + ratio.shortText() + ")*x";
}

// The functions a coupling multiplies, with their multipliers.
std::vector<std::pair<std::string, long>> functionsOf(Coupling coupling, const ExactRational& ratio) {
  // Without axial force the stability functions equal 1, so the term is a plain constant. The
  // split of FarRotation below agrees with this: 3 * 1 - 2 * 1 = 1.
  if (coupling == Coupling::Axial || ratio.isZero()) return {{"", 1}};
  const std::string argument = "(" + argumentText(ratio) + ")";
  switch (coupling) {
    case Coupling::Shear: return {{"H2" + argument, 1}};
    case Coupling::ShearRotation: return {{"F4" + argument, 1}};
    case Coupling::NearRotation: return {{"F2" + argument, 1}};
    case Coupling::FarRotation: return {{"F4" + argument, 3}, {"F2" + argument, -2}};
    case Coupling::Axial: break;
  }
  return {};
}

// The scale of each unknown's row: a translation is taken so that the first
// bar whose chord it turns turns by 1.
std::vector<ExactRational> unknownScales(const FrameModel& frame, const Kinematics& kinematics) {
  // An unknown that appears in no bar's chord keeps the scale 1.
  std::vector<ExactRational> scales(kinematics.unknowns.size(), ExactRational(1));
  std::vector<bool> set(kinematics.unknowns.size(), false);
  for (std::size_t b = 0; b < frame.bars.size(); ++b) {
    for (const auto& [unknown, coefficient] : kinematics.bars[b].chord) {
      // The first bar in frame order decides; a later one must not change a scale already set.
      if (set[static_cast<std::size_t>(unknown)]) continue;
      // The magnitude keeps the scale positive, so the entries keep their signs. It is not zero,
      // since a sparse vector holds no zeros, and the division below is defined.
      ExactRational magnitude = coefficient.sign() < 0 ? -coefficient : coefficient;
      scales[static_cast<std::size_t>(unknown)] = squaredLength(frame, frame.bars[b]) / magnitude;
      set[static_cast<std::size_t>(unknown)] = true;
    }
  }
  return scales;
}

// stiffness * multiplier / L^power / divisor, as a rational times sqr(radicand).
std::pair<ExactRational, std::optional<ExactRational>> factorOf(const FrameModel& frame, const Bar& bar,
                                                                Coupling coupling, const ExactRational& divisor) {
  const auto [multiplier, power] = couplingFactor(coupling);
  const ExactRational square = squaredLength(frame, bar);
  // Reading axialStiffness relies on stiffnessTerms, which makes Axial terms just for bars that
  // have one.
  ExactRational value = (coupling == Coupling::Axial ? *bar.axialStiffness : bar.bendingStiffness) *
                        ExactRational(static_cast<long>(multiplier)) / divisor;
  // L^2 is rational but L may not be, so the even part of the power goes first: L^5 is divided out
  // as L^2 twice, L^3 as L^2 once, and a single 1/L is left for the end.
  for (unsigned long k = 0; k < (power - 1) / 2; ++k) value = value / square;
  ExactRational length;
  // With L^2 = 25 the result is value/5 and no radicand; with L^2 = 2 it is value/2 and the
  // radicand 2.
  if (square.isSquare(length)) return {value / length, std::nullopt};
  return {value / square, square};  // 1/L = sqr(L^2) / L^2
}

// Expects a magnitude; entryText puts the sign in front. A factor 1 is left out unless nothing
// else would remain: 1 with F2(x) gives F2(x), 1 alone gives 1, and 4 with radicand 2 gives
// 4*sqr(2)*F2(x).
std::string termText(const ExactRational& magnitude, const std::string& radicand, const std::string& function) {
  std::vector<std::string> parts;
  if (!(magnitude == ExactRational(1)) || (radicand.empty() && function.empty()))
    parts.push_back(magnitude.shortText());
  if (!radicand.empty()) parts.push_back("sqr(" + radicand + ")");
  if (!function.empty()) parts.push_back(function);
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "*") + part;
  return text;
}

std::string entryText(const SymbolicEntry& entry) {
  std::vector<std::pair<std::string, bool>> terms;  // text, negative
  // Functions first, constants after: "4*F2(x)+4".
  for (bool constants : {false, true}) {
    for (const auto& [key, coefficient] : entry.terms) {
      // Coefficients that cancelled are still in the map as zeros and have to be passed over.
      if (coefficient.isZero() || key.first.empty() != constants) continue;
      const ExactRational magnitude = coefficient.sign() < 0 ? -coefficient : coefficient;
      terms.emplace_back(termText(magnitude, key.second, key.first), coefficient.sign() < 0);
    }
  }
  // DeterminantText compares entries with exactly this text to skip the zero ones.
  if (terms.empty()) return "0";
  std::string text;
  for (std::size_t k = 0; k < terms.size(); ++k) text += (terms[k].second ? "-" : k ? "+" : "") + terms[k].first;
  return text;
}

// A text with its sign apart, and whether it is a sum (to be bracketed in a product).
struct SignedText {
  bool negative = false;
  std::string body;
  bool sum = false;
  bool product = false;  // holds a '*' outside brackets
};

// Scans at bracket depth 0, so the '*' in F2(sqr(2)*x) does not make a product. The scan begins
// after a leading minus, which does not make a sum by itself.
SignedText signedText(const std::string& text) {
  SignedText result;
  std::size_t start = 0;
  if (!text.empty() && text[0] == '-') {
    result.negative = true;
    start = 1;
  }
  int depth = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth == 0 && (c == '+' || c == '-')) result.sum = true;
    if (depth == 0 && c == '*') result.product = true;
  }
  // The minus at the front of a sum belongs to its first term: -F2(x)+4 is kept whole, as taking
  // the minus out would also turn the sign of the 4.
  if (result.sum) {
    result.negative = false;
    result.body = text;
  } else {
    result.body = text.substr(start);
  }
  return result;
}

std::string factorText(const SignedText& text) { return text.sum ? "(" + text.body + ")" : text.body; }

// a * b, signs gathered in front; a square for equal factors.
SignedText product(const SignedText& a, const SignedText& b) {
  SignedText result;
  result.negative = a.negative != b.negative;
  result.product = true;
  if (a.body == "1") return SignedText{result.negative, b.body, b.sum, b.product};
  if (b.body == "1") return SignedText{result.negative, a.body, a.sum, a.product};
  if (a.body == b.body && a.sum == b.sum) {
    // A power binds tighter than '*', so 4*F2(x) has to become (4*F2(x))^2. A sum gets its
    // brackets from factorText.
    result.body = (a.product ? "(" + a.body + ")" : factorText(a)) + "^2";
    return result;
  }
  result.body = factorText(a) + "*" + factorText(b);
  return result;
}

// Expands by minors along the rows, a minor being named by the bit set of the columns still in
// use. Different orders of striking out columns lead to the same set, so minors_ keeps each
// finished text and it is built once. The matrix is held by reference and must outlive the object.
class DeterminantText {
 public:
  DeterminantText(const StabilityMatrix& matrix, std::size_t limit) : matrix_(matrix), limit_(limit) {}

  // The minor of the last rows over the columns in `columns`.
  std::optional<std::string> of(unsigned columns) {
    if (auto found = minors_.find(columns); found != minors_.end()) return found->second;
    const std::size_t n = matrix_.entries.size();
    // The row follows from the set: with n = 3, three columns mean row 0, two mean row 1, one
    // means row 2. The mask alone is therefore enough as a key.
    const std::size_t row = n - static_cast<std::size_t>(__builtin_popcount(columns));
    std::string text;
    bool positive = true;
    for (std::size_t column = 0; column < n; ++column) {
      const unsigned bit = 1u << column;
      if (!(columns & bit)) continue;
      const std::string& entry = matrix_.entries[row][column];
      const bool sign = positive;
      // The sign alternates over the columns of the set, not of the matrix, and has to advance
      // before a zero entry is skipped.
      positive = !positive;
      if (entry == "0") continue;
      // The minor of no columns is 1; asking of(0) for it would read row n, past the last one.
      std::optional<std::string> rest = std::string("1");
      if (columns & ~bit) rest = of(columns & ~bit);
      if (!rest) return std::nullopt;
      if (*rest == "0") continue;
      SignedText term = product(signedText(entry), signedText(*rest));
      if (!sign) term.negative = !term.negative;
      text += (term.negative ? "-" : text.empty() ? "" : "+") + term.body;
      // Checked after each term, so an expansion that grows too long stops early; the nullopt
      // passes up through the callers.
      if (text.size() > limit_) return std::nullopt;
    }
    if (text.empty()) text = "0";
    return minors_.emplace(columns, text).first->second;
  }

 private:
  const StabilityMatrix& matrix_;
  std::size_t limit_;
  std::map<unsigned, std::string> minors_;
};

std::string numberText(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", x);
  return text;
}

}  // namespace

std::variant<StabilityMatrix, std::string> stabilityMatrix(const FrameModel& frame, const Kinematics& kinematics) {
  for (const Bar& bar : frame.bars) {
    if (bar.axialForce.sign() < 0)
      return "bar " + bar.name + " is in tension: the program's functions F1..F4, H1, H2 have no hyperbolic forms";
  }
  const std::size_t n = kinematics.unknowns.size();
  if (n == 0)
    return std::string("the frame has no unknowns: its stiffness matrix is empty, det K has nothing to vanish");
  const Bar& reference = frame.bars[static_cast<std::size_t>(frame.parameterBar)];
  // Dividing by EI/L of the parameter bar turns its own 4 EI/L into 4. If its L is irrational, the
  // divisor is EI alone, which stays rational, and the root appears in the entries as a radicand.
  ExactRational referenceLength, divisor = reference.bendingStiffness;
  if (squaredLength(frame, reference).isSquare(referenceLength)) divisor = divisor / referenceLength;
  const std::vector<ExactRational> scales = unknownScales(frame, kinematics);
  std::vector<std::vector<SymbolicEntry>> entries(n, std::vector<SymbolicEntry>(n));
  for (const StiffnessTerm& term : stiffnessTerms(frame, kinematics)) {
    const Bar& bar = frame.bars[static_cast<std::size_t>(term.bar)];
    const auto [factor, radicand] = factorOf(frame, bar, term.coupling, divisor);
    // Scaling row and column alike keeps the matrix symmetric; the determinant is multiplied by
    // the square of each scale.
    const ExactRational weight =
        term.weight * factor * scales[static_cast<std::size_t>(term.a)] * scales[static_cast<std::size_t>(term.b)];
    const std::string radicandText = radicand ? radicand->shortText() : "";
    for (const auto& [function, multiplier] : functionsOf(term.coupling, loadRatio(frame, bar))) {
      const ExactRational value = weight * ExactRational(multiplier);
      // A term names its pair once, so it is mirrored here; a diagonal term must go in a single
      // time.
      for (auto [row, column] : {std::pair{term.a, term.b}, std::pair{term.b, term.a}}) {
        entries[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].terms[{function, radicandText}] +=
            value;
        if (term.a == term.b) break;
      }
    }
  }
  StabilityMatrix matrix;
  for (std::size_t r = 0; r < n; ++r) {
    matrix.unknowns.push_back(unknownName(frame, kinematics.unknowns[r]));
    matrix.entries.emplace_back();
    for (std::size_t c = 0; c < n; ++c) matrix.entries[r].push_back(entryText(entries[r][c]));
  }
  return matrix;
}

std::optional<std::string> determinantText(const StabilityMatrix& matrix, std::size_t limit) {
  const std::size_t n = matrix.entries.size();
  // Columns are bits of a mask, and the number of possible minors doubles with each unknown: 16
  // already allow 65535.
  if (n == 0 || n > 16) return std::nullopt;
  DeterminantText determinant(matrix, limit);
  std::optional<std::string> text = determinant.of((1u << n) - 1);
  // The text "0" is set after the limit check in the expansion, hence the second look at the
  // length.
  if (!text || text->size() > limit) return std::nullopt;
  return text;
}

// Reports the first obstacle found. Unresolved places come first, because no statement about the
// listed values would cover them.
std::optional<std::string> determinantBlindSpot(const FrameModel& frame, const SearchResult& result) {
  if (!result.unresolved.empty()) return std::string("not every critical value is proved");
  for (const CriticalValue& value : result.values) {
    const std::string at = "the critical value at x = " + numberText(value.lo);
    if (value.multiplicity > 1)
      return at + " is " + std::to_string(value.multiplicity) +
             "-fold: det K does not change sign there, or vanishes to a higher order";
    if (value.clampedStep())
      return at + " is bar " + frame.bars[static_cast<std::size_t>(value.clampedBars.front())].name +
             "'s own buckling value with its ends clamped: det K has a pole there or stays finite, and need not vanish";
  }
  return std::nullopt;
}

}  // namespace stabcrit::frame
