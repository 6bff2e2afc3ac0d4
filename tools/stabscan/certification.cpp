/*
 * Turns the command line's source into a function for the certified engine, and lists a finished
 * scan as text or JSON. certifiedFunction picks the builder by the kind of source; fromBuild then
 * hands the function over or leads the engine's error position back to the typed text. Both
 * writers draw on the same CertifiedReport and share the kind names, the end formatting and the
 * reason for an unscanned tail, so the two listings agree.
 */
#include "certification.h"

#include <string>

#include "certify/claim_text.h"
#include "code_page/code_page.h"
#include "function/translate_function.h"
#include "report.h"

namespace stabcrit::stabscan {
namespace {

using certify::CertifiedBlock;

std::string certifyMessage(const std::string& message) { return "--certify: " + message; }

// Takes the build result by value so that the function can be moved out to the caller. Without a
// function, the problem's row, column and position, which count from 1 in the translated text,
// become a place in the typed text.
std::variant<std::unique_ptr<certify::StabilityFunction>, SourceProblem> fromBuild(certify::BuildResult built,
                                                                                   const SourceDescription& source) {
  if (!built.problem) return std::move(built.function);
  const certify::BuildProblem& problem = *built.problem;
  if (source.kind == SourceKind::Matrix || source.kind == SourceKind::MatrixFile) {
    // Row 0 names no cell. This has to come before the subtraction below, where 0 - 1 cast to
    // size_t would index far outside the matrix.
    if (problem.row == 0) return SourceProblem{certifyMessage(problem.message)};
    // The engine's row 2, column 3 is source.matrix[1][2].
    const auto row = static_cast<std::size_t>(problem.row - 1), column = static_cast<std::size_t>(problem.column - 1);
    // typedColumn counts bytes, and CP866 has one per character; in UTF-8 a Cyrillic letter would
    // count twice. Position 0 is passed on when the engine gave no place within the cell.
    const std::string typed = platform::utf8ToCp866(source.matrix[row][column].typed);
    const int position = problem.position > 0 ? typedColumn(typed, problem.position) : 0;
    return matrixCellProblem(source, row, column, position, certifyMessage(problem.message));
  }
  // An example's text comes from the menu, so a column in it would point at nothing the user
  // typed.
  if (source.kind == SourceKind::Example || problem.position <= 0)
    return SourceProblem{certifyMessage(problem.message)};
  const std::string typed = platform::utf8ToCp866(source.typedText);
  SourceProblem placed{certifyMessage(problem.message), typedColumn(typed, problem.position), source.typedText};
  if (source.kind == SourceKind::File) placed.message = source.fileName + ", first line: " + placed.message;
  return placed;
}

using certify::lowerEndText;
using certify::upperEndText;

constexpr const char* UnscannedReason = "--critical: the scan stops at the block that decides the critical parameter";

std::string kindName(CertifiedBlock::Kind kind) {
  switch (kind) {
    case CertifiedBlock::Kind::Root: return "root";
    case CertifiedBlock::Kind::Pole: return "pole";
    case CertifiedBlock::Kind::Unresolved: break;
  }
  return "unresolved";
}

std::string blockLine(const CertifiedBlock& block) {
  std::string line = kindName(block.kind) + " " + lowerEndText(block.lo) + " " + upperEndText(block.hi);
  if (block.kind == CertifiedBlock::Kind::Pole) {
    line += " order " + std::to_string(block.order) + (block.signChange ? " sign-change" : " no-sign-change");
  }
  if (block.kind == CertifiedBlock::Kind::Unresolved) line += "  (" + block.reason + ")";
  return line;
}

// The key sign_change is opened before the switch, so each case must write its value first and
// only then its own keys: true for a root, the found answer for a pole, null for an unresolved
// block, where it is not known.
std::string blockObject(const CertifiedBlock& block) {
  std::string object = "{\"kind\": \"" + kindName(block.kind) + "\", \"lo\": " + lowerEndText(block.lo) +
                       ", \"hi\": " + upperEndText(block.hi) + ", \"sign_change\": ";
  switch (block.kind) {
    case CertifiedBlock::Kind::Root: object += "true"; break;
    case CertifiedBlock::Kind::Pole:
      object += std::string(block.signChange ? "true" : "false") + ", \"order\": " + std::to_string(block.order);
      break;
    case CertifiedBlock::Kind::Unresolved: object += "null, \"reason\": " + jsonQuoted(block.reason); break;
  }
  return object + "}";
}

}  // namespace

std::variant<std::unique_ptr<certify::StabilityFunction>, SourceProblem> certifiedFunction(
    const SourceDescription& source) {
  switch (source.kind) {
    case SourceKind::Example:
      // An example is translated here from its menu text, while the cases below use the
      // translation already stored in the description.
      return fromBuild(certify::buildFunction(function::translatedForm(platform::utf8ToCp866(source.typedText))),
                       source);
    case SourceKind::Function:
    case SourceKind::File: return fromBuild(certify::buildFunction(source.translatedText), source);
    case SourceKind::Matrix:
    case SourceKind::MatrixFile: {
      std::vector<std::vector<std::string>> entries;
      // Rows and cells keep their order, since fromBuild uses the engine's row and column to index
      // source.matrix.
      for (const auto& row : source.matrix) {
        entries.emplace_back();
        for (const MatrixCell& cell : row) entries.back().push_back(cell.translated);
      }
      return fromBuild(certify::buildDeterminant(entries), source);
    }
  }
  return SourceProblem{"no function given"};
}

void writeCertifiedText(std::ostream& out, const CertifiedReport& report) {
  const certify::CertifiedScan& scan = report.scan;
  out << "interval " << shortestText(scan.from) << " " << shortestText(scan.to) << "\n";
  for (const CertifiedBlock& block : scan.blocks) out << blockLine(block) << "\n";
  // The tail from the stopping point to the end of the interval has no block, so it gets a line of
  // its own and cannot pass for a stretch without roots.
  if (scan.stoppedAt) {
    out << "unscanned " << lowerEndText(*scan.stoppedAt) << " " << upperEndText(scan.to) << "  (" << UnscannedReason
        << ")\n";
  }
  // This tests whether an index is present, not its value: block 0 can be the critical one.
  if (scan.critical) {
    const CertifiedBlock& root = scan.blocks[*scan.critical];
    const certify::ValueWithError value = certify::valueWithError(root.lo, root.hi);
    out << "critical " << lowerEndText(root.lo) << " " << upperEndText(root.hi) << "  x = " << value.value << " ± "
        << value.error << "\n";
  } else {
    out << "critical not proved: " << scan.criticalReason << "\n";
  }
}

// The keys unscanned and critical are written in either case, as null when there is nothing to
// tell; critical_reason appears only beside a null critical. Each part ends with its own comma, so
// work, which has none, must stay last.
void writeCertifiedJson(std::ostream& out, const CertifiedReport& report) {
  const certify::CertifiedScan& scan = report.scan;
  out << "{\n";
  out << "  \"source\": " << jsonSource(report.source) << ",\n";
  out << "  \"from\": " << jsonQuoted(report.options.fromText) << ",\n";
  out << "  \"to\": " << jsonQuoted(report.options.toText) << ",\n";
  out << "  \"interval\": {\"lo\": " << shortestText(scan.from) << ", \"hi\": " << shortestText(scan.to) << "},\n";
  out << "  \"certified\": [";
  // The comma goes before each block but the first, so none trails; an empty list closes on the
  // same line as [].
  for (std::size_t i = 0; i < scan.blocks.size(); ++i) out << (i ? ",\n    " : "\n    ") << blockObject(scan.blocks[i]);
  out << (scan.blocks.empty() ? "],\n" : "\n  ],\n");
  if (scan.stoppedAt) {
    out << "  \"unscanned\": {\"lo\": " << lowerEndText(*scan.stoppedAt) << ", \"hi\": " << upperEndText(scan.to)
        << ", \"reason\": " << jsonQuoted(UnscannedReason) << "},\n";
  } else {
    out << "  \"unscanned\": null,\n";
  }
  out << "  \"critical_proved\": " << (scan.critical ? "true" : "false") << ",\n";
  if (scan.critical) {
    const CertifiedBlock& root = scan.blocks[*scan.critical];
    const certify::ValueWithError value = certify::valueWithError(root.lo, root.hi);
    out << "  \"critical\": {\"lo\": " << lowerEndText(root.lo) << ", \"hi\": " << upperEndText(root.hi)
        << ", \"value\": " << value.value << ", \"error\": " << value.error << "},\n";
  } else {
    out << "  \"critical\": null,\n";
    out << "  \"critical_reason\": " << jsonQuoted(scan.criticalReason) << ",\n";
  }
  out << "  \"decided\": " << (scan.decided() ? "true" : "false") << ",\n";
  out << "  \"work\": " << scan.work << "\n";
  out << "}\n";
}

}  // namespace stabcrit::stabscan
