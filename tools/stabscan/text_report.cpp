// The plain listing: one line per finding, the kind first, so that a script
// can pick lines by their first word.
#include <cstdio>
#include <string>

#include "platform/basic/basic_strings.h"
#include "report.h"

namespace stabcrit::stabscan {
namespace {

// Fifteen significant digits with trailing zeros dropped, so 0.5 prints as 0.5.
std::string fixed(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

std::string general(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3g", value);
  return buffer;
}

std::string indexText(int index) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%6d", index);
  return buffer;
}

// `finding` is null when there is no refinement; the line then stops after the two bracket ends.
std::string bracketLine(const Bracket& bracket, const BracketFinding* finding) {
  std::string line = "bracket " + indexText(bracket.index) + " " + bracket.lowText + " " + bracket.highText;
  if (!finding) return line;
  line += "  " + std::string(verdictName(finding->verdict));
  if (finding->verdict != Verdict::Undetermined) line += " " + fixed(finding->location);
  if (finding->nearPole) line += "  near-pole " + fixed(*finding->nearPole);
  if (!finding->note.empty()) line += "  (" + finding->note + ")";
  return line;
}

// The index is the middle of three samples, so it needs a neighbour on both sides: it must lie
// between 1 and the sample count minus 2. For index 5 the line shows x[4] and x[6].
std::string minimumLine(const MinimumFinding& minimum, const SampleSet& samples) {
  const std::size_t i = static_cast<std::size_t>(minimum.index);
  std::string line = "minimum " + indexText(minimum.index) + " " + platform::numberByMask(samples.x[i - 1]) + " " +
                     platform::numberByMask(samples.x[i + 1]) + "  " + std::string(minimumVerdictName(minimum.verdict));
  // Two roots are printed only when exactly two are there; otherwise the line falls back to the
  // minimum's location and its value.
  if (minimum.verdict == MinimumVerdict::Pair && minimum.roots.size() == 2) {
    return line + " " + fixed(minimum.roots[0]) + " " + fixed(minimum.roots[1]);
  }
  return line + " " + fixed(minimum.location) + "  f " + general(minimum.value);
}

}  // namespace

void writeText(std::ostream& out, const ScanReport& report) {
  if (report.brackets.empty()) {
    out << "no sign change in " << report.samples.size() << " samples from " << report.options.fromText << " to "
        << report.options.toText << " step " << report.options.stepText << "\n";
  }
  for (std::size_t j = 0; j < report.brackets.size(); ++j) {
    // Findings are matched to brackets by position, so the refinement must hold one for each
    // bracket, in the same order.
    const BracketFinding* finding = report.refinement ? &report.refinement->brackets[j] : nullptr;
    out << bracketLine(report.brackets[j], finding) << "\n";
  }
  // Minima come from the refinement alone and are listed even when no sign change was found.
  if (!report.refinement) return;
  for (const MinimumFinding& minimum : report.refinement->minima) out << minimumLine(minimum, report.samples) << "\n";
}

}  // namespace stabcrit::stabscan
