// The whole scan as one JSON object on stdout: the sampling parameters, the
// brackets with their verdicts and refined positions, and the possible double
// roots.
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "code_page/code_page.h"
#include "report.h"
#include "shown_text.h"

namespace stabcrit::stabscan {

// A JSON string of text from outside: DEL and the C1 controls are escaped as
// the C0 ones are, so that the output shown on a terminal cannot command it,
// and a byte that is not part of a UTF-8 character becomes U+FFFD, so that
// the output stays valid JSON.
std::string jsonQuoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const auto [c, malformed] = nextOutsideCharacter(text, pos);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (isControlCharacter(c)) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
          out += buffer;
        } else if (malformed) {
          out += "\\ufffd";
        } else {
          out.append(text.substr(start, pos - start));
        }
    }
  }
  return out + "\"";
}

namespace {

std::string quoted(std::string_view text) { return jsonQuoted(text); }

// One inner array for each row. The entries are function texts, not values, so even an entry typed
// as 2 is written as a string.
std::string matrixRows(const SourceDescription& source) {
  std::string rows = "[";
  for (std::size_t r = 0; r < source.matrix.size(); ++r) {
    rows += r ? ", [" : "[";
    for (std::size_t c = 0; c < source.matrix[r].size(); ++c)
      rows += (c ? ", " : "") + quoted(source.matrix[r][c].typed);
    rows += "]";
  }
  return rows + "]";
}

// JSON has no NaN or infinity: those are null.
template <typename Real>
std::string number(Real value) {
  // Every real in the report goes through here, because a bare nan or inf would make the whole
  // object unparsable.
  return std::isfinite(value) ? shortestText(value) : "null";
}

}  // namespace

// The "kind" key tells a reader which other keys to expect. typedText and fileName are quoted as
// they stand, while functionText and translatedText are held in code page 866 and have to be
// converted first, or their bytes above 0x7f would come out as broken UTF-8.
std::string jsonSource(const SourceDescription& source) {
  switch (source.kind) {
    case SourceKind::Example:
      return "{\"kind\": \"example\", \"example\": " + std::to_string(source.example) +
             ", \"text\": " + quoted(source.typedText) + "}";
    case SourceKind::Function:
    case SourceKind::File: {
      std::string object = source.kind == SourceKind::File
                               ? "{\"kind\": \"file\", \"file\": " + quoted(source.fileName) + ", "
                               : std::string("{\"kind\": \"function\", ");
      return object + "\"text\": " + quoted(source.typedText) +
             ", \"functionText\": " + quoted(platform::cp866TextToUtf8(source.functionText)) +
             ", \"translated\": " + quoted(platform::cp866TextToUtf8(source.translatedText)) + "}";
    }
    case SourceKind::Matrix: return "{\"kind\": \"matrix\", \"rows\": " + matrixRows(source) + "}";
    case SourceKind::MatrixFile:
      return "{\"kind\": \"matrix-file\", \"file\": " + quoted(source.fileName) + ", \"rows\": " + matrixRows(source) +
             "}";
  }
  return "null";
}

namespace {

// low and high are the label values (Step * index + Xmin); xBefore and xAt
// the x of the two samples, which drift from them by the single additions.
std::string bracketObject(const Bracket& bracket, const BracketFinding* finding, const SampleSet& samples) {
  // The sample before this one is read as well, so the index must be at least 1; at 0 the
  // subtraction would wrap to a huge subscript.
  const auto at = static_cast<std::size_t>(bracket.index);
  std::string object = "{\"index\": " + std::to_string(bracket.index) + ", \"low\": " + number(bracket.low) +
                       ", \"high\": " + number(bracket.high) + ", \"lowText\": " + quoted(bracket.lowText) +
                       ", \"highText\": " + quoted(bracket.highText) + ", \"xBefore\": " + number(samples.x[at - 1]) +
                       ", \"xAt\": " + number(samples.x[at]);
  // A null finding means the scan was not refined: the three keys below are then left out, not
  // written as null.
  if (finding) {
    object += ", \"verdict\": " + quoted(verdictName(finding->verdict));
    // An undetermined verdict gives null even if location holds a finite number, so that number
    // can't be read as a root.
    object += ", \"location\": " + (finding->verdict == Verdict::Undetermined ? "null" : number(finding->location));
    object += ", \"nearPole\": " + (finding->nearPole ? number(*finding->nearPole) : std::string("null"));
    if (!finding->note.empty()) object += ", \"note\": " + quoted(finding->note);
  }
  return object + "}";
}

// x and f are those of the sample at minimum.index, while location and value come from the finding
// itself. With no roots the list is written as [].
std::string minimumObject(const MinimumFinding& minimum, const SampleSet& samples) {
  const std::size_t i = static_cast<std::size_t>(minimum.index);
  std::string object =
      "{\"index\": " + std::to_string(minimum.index) + ", \"x\": " + number(samples.x[i]) +
      ", \"f\": " + number(samples.f[i]) + ", \"verdict\": " + quoted(minimumVerdictName(minimum.verdict)) +
      ", \"location\": " + number(minimum.location) + ", \"value\": " + number(minimum.value) + ", \"roots\": [";
  for (std::size_t k = 0; k < minimum.roots.size(); ++k) object += (k ? ", " : "") + number(minimum.roots[k]);
  return object + "]}";
}

}  // namespace

// Written by hand in a fixed key order. "minima" appears only when "refined" is true, so a reader
// should test that key first.
void writeJson(std::ostream& out, const ScanReport& report) {
  const ScanOptions& options = report.options;
  out << "{\n";
  out << "  \"source\": " << jsonSource(report.source) << ",\n";
  out << "  \"from\": " << number(options.from) << ",\n";
  out << "  \"to\": " << number(options.to) << ",\n";
  out << "  \"step\": " << number(options.step) << ",\n";
  out << "  \"samples\": " << report.samples.size() << ",\n";
  out << "  \"refined\": " << (report.refinement ? "true" : "false") << ",\n";
  out << "  \"brackets\": [";
  for (std::size_t j = 0; j < report.brackets.size(); ++j) {
    // Findings are paired with brackets by position, so refinement must hold one finding for each
    // bracket, in the same order.
    const BracketFinding* finding = report.refinement ? &report.refinement->brackets[j] : nullptr;
    out << (j ? ",\n    " : "\n    ") << bracketObject(report.brackets[j], finding, report.samples);
  }
  // The separators put a comma before each object but the first. An empty list closes on the same
  // line as [], and a filled one on a line of its own.
  out << (report.brackets.empty() ? "]" : "\n  ]");
  if (report.refinement) {
    out << ",\n  \"minima\": [";
    const auto& minima = report.refinement->minima;
    for (std::size_t k = 0; k < minima.size(); ++k)
      out << (k ? ",\n    " : "\n    ") << minimumObject(minima[k], report.samples);
    out << (minima.empty() ? "]" : "\n  ]");
  }
  out << "\n}\n";
}

}  // namespace stabcrit::stabscan
