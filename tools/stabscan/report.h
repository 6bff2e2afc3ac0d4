#pragma once
// The outputs of a scan: the bracket listing (plain text or JSON, to
// stdout), the samples as CSV, and the results screen as a PNG.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "function_source.h"
#include "platform/pictures/screen_png.h"
#include "refinement.h"
#include "sample_scan.h"
#include "scan_options.h"

namespace stabcrit::stabscan {

struct ScanReport {
  const ScanOptions& options;
  const SourceDescription& source;
  const SampleSet& samples;
  const std::vector<Bracket>& brackets;
  const Refinement* refinement = nullptr;  // null without --refine
};

// One line per bracket: "bracket", the index and the two "##.###" label texts
// of the results screen; with refinement the verdict, where it lies and the
// flags; then one line per possible double root. "no sign change ..." when
// there is no bracket.
void writeText(std::ostream& out, const ScanReport& report);

void writeJson(std::ostream& out, const ScanReport& report);

// A JSON string of UTF-8 text, and the "source" object of the JSON reports.
std::string jsonQuoted(std::string_view text);
std::string jsonSource(const SourceDescription& source);

// "index,x,f" and one line per sample, each number with the digits that read
// back as the same single. Written as OutputFile writes (a regular file
// through a temporary renamed over it, anything else straight into); false
// with the reason in `problem` when it fails.
bool writeCsv(const std::string& path, const SampleSet& samples, std::string& problem);

// The samples the program's table holds (the first 5001).
inline constexpr std::size_t ScreenSampleLimit = 5001;

// The results screen as ShowResults draws it for these samples, 640 x 200
// scaled to 640 x 480 by repeating the pixel rows 2, 2, 3, 2, 3 times in turn;
// written as writeCsv writes.
bool writeResultsPng(const std::string& path, const ScanReport& report, std::string& problem);

// An RGB image as a PNG file, written as writeCsv writes.
bool writePngImage(const std::string& path, const platform::RgbImage& image, std::string& problem);

// The shortest decimal text that reads back as the same value ("6.28",
// "1e+10"); "nan", "inf" and "-inf" for the others.
std::string shortestText(float value);
std::string shortestText(double value);

}  // namespace stabcrit::stabscan
