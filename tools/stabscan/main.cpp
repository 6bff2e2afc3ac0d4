// stabscan: a stability function sampled over an interval as stabcrit samples
// it, its brackets as the results screen shows them, and, on request, the
// roots and poles behind them, the samples as CSV and the screen as a PNG.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "about/program_information.h"
#include "certification.h"
#include "certify/certified_scan.h"
#include "exit_status.h"
#include "frame_analysis.h"
#include "function_source.h"
#include "help_text.h"
#include "platform/basic/basic_error.h"
#include "refinement.h"
#include "report.h"
#include "sample_scan.h"
#include "scan_options.h"
#include "search/bracket_search.h"
#include "shown_text.h"

namespace {

namespace scan = stabcrit::stabscan;

using scan::ExitOutputFailed;
using scan::ExitSuccess;
using scan::ExitUnresolved;
using scan::ExitWrongInput;

using scan::complain;

// Writes to standard output and says whether it reached it: a full disk,
// /dev/full or a closed descriptor fails the run rather than passing for
// success. errno is cleared before the writing, not only before the flush: a
// listing longer than the stream's buffer meets the failure while it is
// written.
template <typename Write>
bool standardOutputWritten(Write write) {
  errno = 0;
  write();
  std::cout.flush();
  if (std::cout) return true;
  const int number = errno;
  complain(std::string("cannot write the standard output") +
           (number != 0 ? ": " + std::string(std::strerror(number)) : ""));
  return false;
}

// Returns the exit status so that a caller can report and leave in one return statement.
int usageError(const std::string& message) {
  complain(message);
  std::cerr << "Try 'stabscan --help' for the options.\n";
  return ExitWrongInput;
}

// The typed text with a caret under the column (counted in the text as shown).
void showPosition(const scan::SourceProblem& problem) {
  const std::size_t before = scan::shownWidth(problem.typedText, static_cast<std::size_t>(problem.column - 1));
  std::cerr << "  " << scan::shownText(problem.typedText) << "\n  " << std::string(before, ' ') << "^\n";
}

// The translation drops a letter F, U or H that names no special function,
// with the character after it, and says nothing; stabscan says so.
void warnAboutDroppedLetters(const std::vector<int>& columns) {
  for (int column : columns) {
    complain("warning: column " + std::to_string(column) +
             ": not one of F1..F4, U1..U3, H1, H2; the program drops this letter and the character after it");
  }
}

// Dropped letters are reported first, since they may explain why the rest of the text was not
// understood. Column 0 means that the problem has no position, and then no caret is shown.
int sourceError(const scan::SourceProblem& problem) {
  warnAboutDroppedLetters(problem.droppedLetters);
  if (problem.column > 0) {
    complain(problem.message + " (column " + std::to_string(problem.column) + ")");
    showPosition(problem);
  } else {
    complain(problem.message);
  }
  return ExitWrongInput;
}

// The number of samples, or the exit status when there is no usable count.
std::variant<std::int64_t, int> sampleCount(const scan::ScanOptions& options) {
  // The two refusals come back as their own types and are dealt with before the count is read.
  // usageError gives an int, which selects the status alternative of the result, while the count
  // selects the std::int64_t one.
  const scan::SampleCountResult counted = scan::countSamples(options.from, options.to, options.step);
  if (std::holds_alternative<scan::TooManySamples>(counted)) {
    return usageError("--from " + options.fromText + " --to " + options.toText + " --step " + options.stepText +
                      " gives more than " + std::to_string(scan::MaxSamples) + " samples");
  }
  if (const auto* stuck = std::get_if<scan::StepTooSmall>(&counted)) {
    return usageError("--step " + options.stepText + " is too small to move x on from " + scan::shortestText(stuck->x) +
                      " in single precision");
  }
  const std::int64_t count = std::get<scan::SampleCount>(counted).count;
  if (count == 0) {
    // The wording follows the sign of the step: with --step -0.5 the message says that --from must
    // lie above --to.
    return usageError("no samples: for a " + std::string(options.step > 0 ? "positive" : "negative") + " step --from " +
                      options.fromText + " must lie " + (options.step > 0 ? "below" : "above") + " --to " +
                      options.toText);
  }
  return count;
}

// These are notes on standard error and leave the exit status alone. Both comparisons are strict,
// so a scan exactly at a limit says nothing.
void warnAboutProgramLimits(std::size_t samples, std::size_t brackets, bool png) {
  if (samples > scan::ScreenSampleLimit) {
    complain("note: " + std::to_string(samples) + " samples; the program stops at " +
             std::to_string(scan::ScreenSampleLimit) + (png ? ", and so does the picture" : ""));
  }
  if (brackets > static_cast<std::size_t>(stabcrit::search::RootCapacity)) {
    complain("note: " + std::to_string(brackets) + " brackets; the results screen labels the first " +
             std::to_string(stabcrit::search::RootCapacity));
  }
}

// The labels give Step * index + Xmin; the samples were taken at the x of
// the loop, which the single-precision additions carry away from it.
void warnAboutDrift(const scan::SampleSet& samples, const std::vector<scan::Bracket>& brackets, float step) {
  double drift = 0;
  for (const scan::Bracket& bracket : brackets) {
    const auto at = static_cast<std::size_t>(bracket.index);
    // The subtraction is done in double so that it adds no single-precision rounding of its own to
    // the drift being measured. Only samples at the upper end of a bracket count, so a scan
    // without brackets never gives the note.
    drift = std::max(drift, std::fabs(static_cast<double>(samples.x[at]) - bracket.high));
  }
  // Half a step is the threshold: with a step of 0.1 or -0.1 the note appears once some label is
  // more than about 0.05 away from its sample.
  if (drift > std::fabs(step) / 2) {
    complain("note: the loop's x drifts up to " + scan::shortestText(static_cast<float>(drift)) +
             " from Step * index + Xmin, which the labels show, as the results screen does; --json gives both");
  }
}

// A failed CSV does not stop the PNG from being tried, so one run reports both problems.
bool writeOutputFiles(const scan::ScanOptions& options, const scan::ScanReport& report) {
  bool ok = true;
  std::string problem;
  if (options.csvFile && !scan::writeCsv(*options.csvFile, report.samples, problem)) {
    complain("--csv: " + problem);
    ok = false;
  }
  if (options.pngFile && !scan::writeResultsPng(*options.pngFile, report, problem)) {
    complain("--png: " + problem);
    ok = false;
  }
  return ok;
}

int scanFunction(const scan::ScanOptions& options) {
  const auto count = sampleCount(options);
  if (const int* status = std::get_if<int>(&count)) return *status;
  scan::SourceResult made = scan::makeFunctionSource(options);
  if (const auto* problem = std::get_if<scan::SourceProblem>(&made)) return sourceError(*problem);
  scan::FunctionSource& source = *std::get<std::unique_ptr<scan::FunctionSource>>(made);
  warnAboutDroppedLetters(source.description().droppedLetters);

  scan::SampleSet samples;
  try {
    samples = scan::sampleSource(source, options, std::get<std::int64_t>(count));
  } catch (const scan::EvaluationFailure& failure) {
    complain("the work program stops at x = " + scan::shortestText(failure.x()) + ": " + failure.what());
    return ExitWrongInput;
  }
  const std::vector<scan::Bracket> brackets = scan::findBrackets(samples, options.step, options.from);
  std::optional<scan::Refinement> refinement;
  if (options.refine) refinement = scan::refine(source, samples, brackets, options.step);

  const scan::ScanReport report{options, source.description(), samples, brackets, refinement ? &*refinement : nullptr};
  const bool listed = standardOutputWritten([&] {
    if (options.json) {
      scan::writeJson(std::cout, report);
    } else {
      scan::writeText(std::cout, report);
    }
  });
  warnAboutProgramLimits(samples.size(), brackets.size(), options.pngFile.has_value());
  warnAboutDrift(samples, brackets, options.step);
  const bool filesWritten = writeOutputFiles(options, report);
  return listed && filesWritten ? ExitSuccess : ExitOutputFailed;
}

// The decimal texts of the interval, exactly, widened to the doubles around them.
std::pair<double, double> certifiedInterval(const scan::ScanOptions& options) {
  // The lower bound is taken for --from and the upper one for --to, so the interval can only grow
  // and the typed ends stay inside it. Both results are dereferenced directly, so the texts must
  // be decimals that decimalBounds accepts.
  const auto from = stabcrit::certify::decimalBounds(options.fromText);
  const auto to = stabcrit::certify::decimalBounds(options.toText);
  return {from->first, to->second};
}

int certifyFunction(const scan::ScanOptions& options) {
  scan::SourceResult made = scan::makeFunctionSource(options);
  if (const auto* problem = std::get_if<scan::SourceProblem>(&made)) return sourceError(*problem);
  const scan::SourceDescription& source = std::get<std::unique_ptr<scan::FunctionSource>>(made)->description();
  warnAboutDroppedLetters(source.droppedLetters);
  auto certified = scan::certifiedFunction(source);
  if (const auto* problem = std::get_if<scan::SourceProblem>(&certified)) return sourceError(*problem);
  if (options.stepGiven)
    complain("warning: --certify takes no samples, so --step " + options.stepText + " is not used");
  const auto [from, to] = certifiedInterval(options);
  stabcrit::certify::ScanLimits limits;
  limits.work = options.work.value_or(limits.work);
  limits.untilCritical = options.critical;
  const stabcrit::certify::CertifiedScan result = stabcrit::certify::certifiedScan(
      *std::get<std::unique_ptr<stabcrit::certify::StabilityFunction>>(certified), from, to, limits);
  const scan::CertifiedReport report{options, source, result};
  const bool listed = standardOutputWritten([&] {
    if (options.json) {
      scan::writeCertifiedJson(std::cout, report);
    } else {
      scan::writeCertifiedText(std::cout, report);
    }
  });
  if (!listed) return ExitOutputFailed;
  // --critical asks only for the critical parameter: proved, or proved absent.
  const bool answered = result.decided() || (options.critical && result.critical);
  return answered ? ExitSuccess : ExitUnresolved;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const scan::CommandLine commandLine = scan::parseCommandLine(arguments);
  if (std::holds_alternative<scan::ShowHelp>(commandLine)) {
    return standardOutputWritten([] { std::cout << scan::helpText(); }) ? ExitSuccess : ExitOutputFailed;
  }
  if (std::holds_alternative<scan::ShowVersion>(commandLine)) {
    return standardOutputWritten([] { std::cout << stabcrit::about::versionLine("stabscan") << "\n"; })
               ? ExitSuccess
               : ExitOutputFailed;
  }
  if (const auto* error = std::get_if<scan::UsageError>(&commandLine)) return usageError(error->message);
  try {
    const scan::ScanOptions& options = std::get<scan::ScanOptions>(commandLine);
    if (!options.frameFiles.empty()) return scan::scanFrames(options);
    return options.certify ? certifyFunction(options) : scanFunction(options);
  } catch (const std::exception& e) {
    complain(std::string("internal error: ") + e.what());
    return ExitOutputFailed;
  }
}
