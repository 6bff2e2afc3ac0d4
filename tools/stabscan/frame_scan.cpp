// stabscan --frame: each frame file read, searched and reported in turn, with
// the picture, the function file and the matrix file of a single frame.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

#include "certify/certified_scan.h"
#include "exit_status.h"
#include "frame_analysis.h"
#include "shown_text.h"

namespace stabcrit::stabscan {
namespace {

double numberOf(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The doubles one unit beyond the two around the number a text writes: J the
// same at both holds for that number and for the shortest text of the double
// nearest it, which the reports print; and neither is ever on a bar's clamped
// value, where the count cannot be taken.
std::pair<double, double> claimBounds(const std::string& text) {
  const double x = numberOf(text);
  const auto [lo, hi] = certify::decimalBounds(text).value_or(std::pair{x, x});
  return {std::nextafter(lo, 0.0), std::nextafter(hi, std::numeric_limits<double>::infinity())};
}

// The files a single frame asks for; false when one fails.
bool writeFiles(const ScanOptions& options, const FrameAnalysis& analysis) {
  bool ok = true;
  std::string problem;
  if (options.pngFile && !writeFramePng(*options.pngFile, analysis, problem)) {
    complain("--png: " + problem);
    ok = false;
  }
  if (options.saveFunctionFile && !writeFrameFunctionFile(*options.saveFunctionFile, analysis, problem)) {
    complain("--save-function: " + problem);
    ok = false;
  }
  if (options.writeMatrixFile && !writeFrameMatrixFile(*options.writeMatrixFile, analysis, problem)) {
    complain("--write-matrix: " + problem);
    ok = false;
  }
  return ok;
}

}  // namespace

bool FrameAnalysis::decided() const {
  const bool searched = to ? search.unresolved.empty() && !search.tooMany : search.firstProved();
  return searched && (!countAt || count.has_value());
}

void analyseFrame(FrameAnalysis& analysis, const ScanOptions& options) {
  frame::CriticalCount count(analysis.model, analysis.kinematics);
  if (options.toGiven) {
    analysis.to = numberOf(options.toText);
    const auto [lo, hi] = claimBounds(options.toText);
    analysis.search = frame::findCriticalValues(count, lo, hi);
  } else {
    analysis.search = frame::findFirstCritical(count);
  }
  if (!analysis.search.tooMany) {
    frame::ModeSolver modes(analysis.model);
    for (const frame::CriticalValue& value : analysis.search.values) analysis.modes.push_back(modes.modes(value));
  }
  if (options.countText) {
    analysis.countAt = numberOf(*options.countText);
    const auto [lo, hi] = claimBounds(*options.countText);
    analysis.count = frame::countThrough(count, lo, hi);
  }
}

int scanFrames(const ScanOptions& options) {
  bool outputFailed = false, wrongInput = false, unresolved = false;
  const bool several = options.frameFiles.size() > 1;
  bool first = true;
  for (const std::string& path : options.frameFiles) {
    auto read = readFrameFile(path);
    if (const auto* message = std::get_if<std::string>(&read)) {
      complain(*message);
      if (options.json && several) writeFrameErrorJson(std::cout, path, *message);
      wrongInput = true;
      continue;
    }
    FrameAnalysis& analysis = *std::get<std::unique_ptr<FrameAnalysis>>(read);
    analyseFrame(analysis, options);
    if (analysis.search.tooMany) {
      const std::string message = path + ": " + std::to_string(analysis.search.countAtEnd) +
                                  " critical values lie below --to " + options.toText + "; stabscan lists up to " +
                                  std::to_string(frame::MaxListedValues) + ": give a smaller --to";
      complain(message);
      if (options.json && several) writeFrameErrorJson(std::cout, path, message);
      wrongInput = true;
      continue;
    }
    if (options.json) {
      writeFrameJson(std::cout, analysis);
    } else {
      if (!first) std::cout << "\n";
      writeFrameText(std::cout, analysis);
    }
    first = false;
    if (!analysis.decided()) unresolved = true;
    if (!writeFiles(options, analysis)) outputFailed = true;
  }
  if (std::cout) errno = 0;  // a write that failed on the way has left its reason
  std::cout.flush();
  if (!std::cout) {
    complain(std::string("cannot write the standard output") + (errno ? ": " + std::string(std::strerror(errno)) : ""));
    outputFailed = true;
  }
  if (outputFailed) return ExitOutputFailed;
  if (wrongInput) return ExitWrongInput;
  return unresolved ? ExitUnresolved : ExitSuccess;
}

}  // namespace stabcrit::stabscan
