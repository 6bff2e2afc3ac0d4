// What stabscan says of a frame: the text listing and the JSON line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "certify/claim_text.h"
#include "frame_analysis.h"
#include "report.h"
#include "shown_text.h"

namespace stabcrit::stabscan {
namespace {

using frame::BucklingMode;
using frame::CriticalValue;

// The bar whose nu is x. The index is used unchecked, so the model must name an existing bar.
const frame::Bar& parameterBar(const FrameAnalysis& analysis) {
  return analysis.model.bars[static_cast<std::size_t>(analysis.model.parameterBar)];
}

// The interval [lo, hi] of x taken to x^2 * factor, rounded outwards.
std::pair<double, double> squared(double lo, double hi, const frame::ExactRational& factor) {
  // Squaring the ends keeps their order only for 0 <= lo <= hi and a positive factor. The products
  // carry their own error bounds at 128 bits, and the outer side of each is returned: x in [2, 3]
  // with factor 1/4 gives an interval that holds [1, 2.25].
  certify::Ball low(lo), high(hi);
  const certify::Ball scale = factor.ball(128);
  arb_mul(low.get(), low.get(), low.get(), 128);
  arb_mul(low.get(), low.get(), scale.get(), 128);
  arb_mul(high.get(), high.get(), high.get(), 128);
  arb_mul(high.get(), high.get(), scale.get(), 128);
  return {low.lower(), high.upper()};
}

// P L^2 / EI of the parameter bar is x^2 / N; P itself x^2 EI / (N L^2).
std::pair<double, double> loadFactor(const FrameAnalysis& analysis, const CriticalValue& value) {
  // The quotient is formed exactly and rounded only inside squared(). With N = 2, x from 3 to 3.2
  // gives 4.5 to 5.12, widened by the rounding.
  return squared(value.lo, value.hi, frame::ExactRational(1) / parameterBar(analysis).axialForce);
}

std::pair<double, double> load(const FrameAnalysis& analysis, const CriticalValue& value) {
  const frame::ParameterReference& reference = analysis.model.reference;
  // Uses L^2 as the model keeps it, because L itself may be irrational and would have to be
  // rounded first. With EI = 8, N = 1 and L^2 = 4 the factor is 2, so x = 3 means P = 18.
  return squared(value.lo, value.hi, reference.bendingStiffness / (reference.axialForce * reference.squaredLength));
}

std::string number(double value) { return shortestText(value); }

// Six significant digits for the joint table, where columns matter more than the last digits; the
// JSON gives the same displacements in full through number(). The longest result, such as
// "-1.23457e-308", has 13 characters, so the buffer holds it.
std::string modeNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// For the text listing only: names pass through shownText here, while the JSON quotes them by its
// own rules.
std::string barList(const FrameAnalysis& analysis, const std::vector<int>& bars) {
  std::string list;
  for (int bar : bars)
    list += (list.empty() ? "" : ", ") + shownText(analysis.model.bars[static_cast<std::size_t>(bar)].name);
  return list;
}

// "3 unknowns: r B, r C, u B", or their numbers by kind for many.
std::string unknownsText(const FrameAnalysis& analysis) {
  const auto& unknowns = analysis.kinematics.unknowns;
  std::string text = std::to_string(unknowns.size()) + (unknowns.size() == 1 ? " unknown" : " unknowns");
  if (unknowns.empty()) return text;
  // Up to twelve are named one by one; beyond that the line would grow too long to read, and only
  // the numbers by kind are given.
  if (unknowns.size() <= 12) {
    text += ":";
    for (std::size_t k = 0; k < unknowns.size(); ++k)
      text += (k ? ", " : " ") + shownText(frame::unknownName(analysis.model, unknowns[k]));
    return text;
  }
  const auto translations = std::count_if(unknowns.begin(), unknowns.end(), [](const frame::Unknown& u) {
    return u.kind == frame::UnknownKind::Translation;
  });
  // Every unknown that is not a translation is counted as a rotation, so a new kind would need its
  // own count here. 20 unknowns with 8 translations read "20 unknowns (12 rotations, 8
  // translations)".
  return text + " (" + std::to_string(static_cast<long>(unknowns.size()) - translations) + " rotations, " +
         std::to_string(translations) + " translations)";
}

// The joints' names shown, in a column as wide as the widest in characters.
void writeJointTable(std::ostream& out, const FrameAnalysis& analysis, const BucklingMode& mode) {
  auto columns = [](const std::string& name) { return shownWidth(name, name.size()); };
  // The width of the heading "joint". Starting from it keeps `width - 5` below from going under
  // zero, which would wrap round in unsigned arithmetic.
  std::size_t width = 5;
  for (const frame::Joint& joint : analysis.model.joints) width = std::max(width, columns(joint.name));
  // Right-aligned in 13 characters, but with at least one space in front, so a number that fills
  // the column does not run into the one before it.
  auto cell = [](const std::string& text) { return std::string(text.size() < 13 ? 13 - text.size() : 1, ' ') + text; };
  out << "    joint" << std::string(width - 5, ' ') << cell("u") << cell("v") << cell("r") << "\n";
  // The mode's joints stand in the model's order, so one index serves both lists.
  for (std::size_t j = 0; j < mode.joints.size(); ++j) {
    const frame::JointDisplacement& joint = mode.joints[j];
    const std::string& name = analysis.model.joints[j].name;
    // A joint may have no rotation of its own to report; it then shows "-", not 0, which would
    // read as a joint that does not turn.
    out << "    " << shownText(name) << std::string(width - columns(name), ' ') << cell(modeNumber(joint.u))
        << cell(modeNumber(joint.v)) << cell(joint.r ? modeNumber(*joint.r) : "-") << "\n";
  }
}

void writeModeText(std::ostream& out, const FrameAnalysis& analysis, const frame::ModeResult& modes) {
  if (modes.modes.empty()) {
    out << "  mode not computed: " << modes.problem << "\n";
    return;
  }
  for (std::size_t k = 0; k < modes.modes.size(); ++k) {
    const BucklingMode& mode = modes.modes[k];
    out << "  mode";
    // Modes are numbered only when the value has several.
    if (modes.modes.size() > 1) out << " " << k + 1;
    out << " " << frame::modeKindName(mode.kind);
    switch (mode.kind) {
      case frame::ModeKind::Member:
        out << ": the joints stay put; buckling on " << (mode.ownBars.size() == 1 ? "its" : "their")
            << " own between them: " << barList(analysis, mode.ownBars) << "\n";
        // Goes on with the next mode of the loop, past the joint table: the joints stay put, so it
        // would hold nothing but zeros. The other two kinds leave the switch and get their table.
        continue;
      case frame::ModeKind::Mixed: out << ": buckling on its own besides: " << barList(analysis, mode.ownBars); break;
      case frame::ModeKind::Joint: break;
    }
    out << "\n";
    writeJointTable(out, analysis, mode);
  }
}

// Prints one critical value with its load and modes. The enclosures of P*L^2/EI and P are derived
// afresh from that of x, each rounded outwards.
void writeValueText(std::ostream& out, const FrameAnalysis& analysis, std::size_t index) {
  const CriticalValue& value = analysis.search.values[index];
  out << "critical " << lowerEnd(value.lo) << " " << upperEnd(value.hi) << " multiplicity " << value.multiplicity
      << "\n";
  const auto [factorLow, factorHigh] = loadFactor(analysis, value);
  const auto [loadLow, loadHigh] = load(analysis, value);
  out << "  P*L^2/EI " << lowerEnd(factorLow) << " " << upperEnd(factorHigh) << ", P " << lowerEnd(loadLow) << " "
      << upperEnd(loadHigh) << "\n";
  // modes[index] belongs to values[index]; the list may be shorter than the values, and then no
  // mode is mentioned.
  if (index < analysis.modes.size()) writeModeText(out, analysis, analysis.modes[index]);
}

// Meant for a search whose first value is not proved. An unresolved stretch is named first because
// a value may be hidden in it; only without one does an empty list mean that there is nothing
// below --to.
std::string whyFirstNotProved(const FrameAnalysis& analysis) {
  const frame::SearchResult& search = analysis.search;
  if (!search.unresolved.empty())
    return "x from " + lowerEnd(search.unresolved.front().lo) + " to " + upperEnd(search.unresolved.front().hi) +
           " is unresolved";
  if (search.values.empty()) return "no critical value below " + number(analysis.to.value_or(0));
  return "not every critical value below it is proved";
}

// --- JSON -------------------------------------------------------------------

std::string interval(double lo, double hi) { return "{\"lo\": " + lowerEnd(lo) + ", \"hi\": " + upperEnd(hi) + "}"; }

// The joints become an object keyed by name and the bars an array of those buckling on their own,
// empty when there are none. A joint without a rotation gets null.
std::string modeJson(const FrameAnalysis& analysis, const BucklingMode& mode) {
  std::string joints;
  for (std::size_t j = 0; j < mode.joints.size(); ++j) {
    const frame::JointDisplacement& joint = mode.joints[j];
    joints += (j ? ", " : "") + jsonQuoted(analysis.model.joints[j].name) + ": {\"u\": " + number(joint.u) +
              ", \"v\": " + number(joint.v) + ", \"r\": " + (joint.r ? number(*joint.r) : "null") + "}";
  }
  std::string bars;
  for (int bar : mode.ownBars)
    bars += (bars.empty() ? "" : ", ") + jsonQuoted(analysis.model.bars[static_cast<std::size_t>(bar)].name);
  return "{\"kind\": \"" + std::string(frame::modeKindName(mode.kind)) + "\", \"joints\": {" + joints +
         "}, \"bars\": [" + bars + "]}";
}

std::string valueJson(const FrameAnalysis& analysis, std::size_t index) {
  const CriticalValue& value = analysis.search.values[index];
  const auto [factorLow, factorHigh] = loadFactor(analysis, value);
  const auto [loadLow, loadHigh] = load(analysis, value);
  std::string object = "{\"lo\": " + lowerEnd(value.lo) + ", \"hi\": " + upperEnd(value.hi) +
                       ", \"multiplicity\": " + std::to_string(value.multiplicity) +
                       ", \"PL2_over_EI\": " + interval(factorLow, factorHigh) +
                       ", \"P\": " + interval(loadLow, loadHigh);
  // Null when there is no mode result for this value at all, as opposed to a result that holds
  // only a problem.
  const frame::ModeResult* modes = index < analysis.modes.size() ? &analysis.modes[index] : nullptr;
  // The key "mode" is present either way, so a reader can rely on it; "mode_problem" joins it only
  // when the solver gave a reason.
  if (!modes || modes->modes.empty()) {
    object += ", \"mode\": null";
    if (modes) object += ", \"mode_problem\": " + jsonQuoted(modes->problem);
    return object + "}";
  }
  object += ", \"mode\": " + modeJson(analysis, modes->modes.front());
  // The first mode keeps the key "mode" however many there are; the rest of a multiple value go
  // into "more_modes", which is left out when there is just one.
  if (modes->modes.size() > 1) {
    object += ", \"more_modes\": [";
    for (std::size_t k = 1; k < modes->modes.size(); ++k)
      object += (k > 1 ? ", " : "") + modeJson(analysis, modes->modes[k]);
    object += "]";
  }
  return object + "}";
}

std::string unresolvedJson(const frame::UnresolvedStretch& stretch) {
  return "{\"lo\": " + lowerEnd(stretch.lo) + ", \"hi\": " + upperEnd(stretch.hi) +
         ", \"why\": " + jsonQuoted(stretch.why) + "}";
}

}  // namespace

std::string lowerEnd(double lo) { return lo == 0 ? number(lo) : certify::lowerEndText(lo); }
std::string upperEnd(double hi) { return hi == 0 ? number(hi) : certify::upperEndText(hi); }

void writeFrameText(std::ostream& out, const FrameAnalysis& analysis) {
  const frame::FrameModel& model = analysis.model;
  const frame::Bar& reference = parameterBar(analysis);
  const frame::ParameterReference& values = model.reference;
  out << "frame " << shownText(analysis.fileName) << ": " << model.joints.size()
      << (model.joints.size() == 1 ? " joint, " : " joints, ") << model.bars.size()
      << (model.bars.size() == 1 ? " bar, " : " bars, ") << unknownsText(analysis) << "\n";
  frame::ExactRational length;
  // isSquare() both tests and fills `length`, and runs before the text that uses it. An L^2 of 25
  // is shown as "L = 5", an L^2 of 2 stays "L^2 = 2", so nothing printed here is rounded.
  const std::string lengthText =
      values.squaredLength.isSquare(length) ? "L = " + length.shortText() : "L^2 = " + values.squaredLength.shortText();
  out << "x = nu of bar " << shownText(reference.name) << " = L*sqrt(N*P/EI), " << lengthText
      << ", EI = " << values.bendingStiffness.shortText() << ", N = " << values.axialForce.shortText() << "\n";
  const frame::SearchResult& search = analysis.search;
  // Merges the values and the unresolved stretches into one listing by rising x; both lists must
  // already be in that order. Values at 1 and 3 with a stretch from 2 to 2.2 come out as 1, the
  // stretch, 3. `next` is never set back, so each value is printed once.
  std::size_t next = 0;
  for (const frame::UnresolvedStretch& stretch : search.unresolved) {
    for (; next < search.values.size() && search.values[next].hi <= stretch.lo; ++next)
      writeValueText(out, analysis, next);
    out << "unresolved " << lowerEnd(stretch.lo) << " " << upperEnd(stretch.hi) << " (" << stretch.why << ")\n";
  }
  // What lies above the last stretch, or every value when nothing is unresolved.
  for (; next < search.values.size(); ++next) writeValueText(out, analysis, next);
  if (analysis.to) out << search.countAtEnd << " critical values below " << number(*analysis.to) << "\n";
  if (analysis.countAt) {
    out << "count x " << number(*analysis.countAt);
    // A count that was asked for gets its line even when it is not proved, so the reader does not
    // take it for one not asked for.
    if (analysis.count) {
      out << " J " << analysis.count->total << "\n";
    } else {
      out << " not proved\n";
    }
  }
  // The closing line is printed in both cases: the enclosure, or the reason why there is none. A
  // value listed above is not enough for it, since something below that value may still be open.
  if (search.firstProved()) {
    out << "critical parameter " << lowerEnd(search.values.front().lo) << " " << upperEnd(search.values.front().hi)
        << "\n";
  } else {
    out << "critical parameter not proved: " << whyFirstNotProved(analysis) << "\n";
  }
}

void writeFrameJson(std::ostream& out, const FrameAnalysis& analysis) {
  const frame::FrameModel& model = analysis.model;
  const frame::SearchResult& search = analysis.search;
  // L, EI and N are given as doubles here, so they may be rounded, unlike the exact texts of the
  // listing.
  out << "{\"file\": " << jsonQuoted(analysis.fileName) << ", \"joints\": " << model.joints.size()
      << ", \"bars\": " << model.bars.size() << ", \"unknowns\": " << analysis.kinematics.unknowns.size()
      << ", \"parameter\": {\"bar\": " << jsonQuoted(parameterBar(analysis).name)
      << ", \"L\": " << number(std::sqrt(model.reference.squaredLength.toDouble()))
      << ", \"EI\": " << number(model.reference.bendingStiffness.toDouble())
      << ", \"N\": " << number(model.reference.axialForce.toDouble()) << "}";
  // Null while the first value is not proved, even if "critical" below lists values.
  out << ", \"critical_parameter\": "
      << (search.firstProved() ? interval(search.values.front().lo, search.values.front().hi) : "null");
  out << ", \"critical\": [";
  for (std::size_t k = 0; k < search.values.size(); ++k) out << (k ? ", " : "") << valueJson(analysis, k);
  out << "], \"unresolved\": [";
  for (std::size_t k = 0; k < search.unresolved.size(); ++k)
    out << (k ? ", " : "") << unresolvedJson(search.unresolved[k]);
  out << "]";
  // "to" and "count" appear only when their options were given. A count asked for but not proved
  // has "J" null, which keeps it apart from one not asked for.
  if (analysis.to) out << ", \"to\": " << number(*analysis.to) << ", \"below_to\": " << search.countAtEnd;
  if (analysis.countAt)
    out << ", \"count\": {\"x\": " << number(*analysis.countAt)
        << ", \"J\": " << (analysis.count ? std::to_string(analysis.count->total) : "null") << "}";
  // Tells whether everything asked for was proved, by the same test that sets the exit status. The
  // newline ends the record, so several files give one line each.
  out << ", \"decided\": " << (analysis.decided() ? "true" : "false") << "}\n";
}

// Takes the place of a frame's line when the file gives no result; it shares the key "file", and
// "error" marks it.
void writeFrameErrorJson(std::ostream& out, const std::string& fileName, const std::string& message) {
  out << "{\"file\": " << jsonQuoted(fileName) << ", \"error\": " << jsonQuoted(message) << "}\n";
}

}  // namespace stabcrit::stabscan
