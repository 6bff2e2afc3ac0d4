#pragma once
// A frame read from its file and everything stabscan finds of it: its
// critical values (the first, or every one below --to), their modes, and the
// count at --count.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "frame/buckling_mode.h"
#include "frame/critical_count.h"
#include "frame/critical_search.h"
#include "frame/frame_model.h"
#include "frame/kinematics.h"
#include "scan_options.h"

namespace stabcrit::stabscan {

struct FrameAnalysis {
  std::string fileName;  // as given
  frame::FrameModel model;
  frame::Kinematics kinematics;
  std::optional<double> to;  // --to
  frame::SearchResult search;
  std::vector<frame::ModeResult> modes;  // per critical value
  std::optional<double> countAt;         // --count
  std::optional<frame::Count> count;     // its count, when proved
  bool decided() const;                  // everything asked for is proved
};

// The frame of a file, read and checked; or the message that says what is
// wrong and where ("portal.frame:5:13: EI must be positive").
std::variant<std::unique_ptr<FrameAnalysis>, std::string> readFrameFile(const std::string& path);

// Searches the frame as the options ask.
void analyseFrame(FrameAnalysis& analysis, const ScanOptions& options);

// stabscan --frame: every file in turn; the exit status.
int scanFrames(const ScanOptions& options);

// The ends of a proved enclosure of x, or of a load, as text: the shortest
// text of the double one unit beyond each end, so that the decimal read back
// still holds what was proved (the shortest text of the end itself may lie
// half a unit inside it); 0, which neither goes below, as it is.
std::string lowerEnd(double lo);
std::string upperEnd(double hi);

// The outputs (frame_report.cpp, frame_png.cpp, frame_function_file.cpp).
void writeFrameText(std::ostream& out, const FrameAnalysis& analysis);
// One line.
void writeFrameJson(std::ostream& out, const FrameAnalysis& analysis);
void writeFrameErrorJson(std::ostream& out, const std::string& fileName, const std::string& message);
bool writeFramePng(const std::string& path, const FrameAnalysis& analysis, std::string& problem);
bool writeFrameFunctionFile(const std::string& path, const FrameAnalysis& analysis, std::string& problem);
bool writeFrameMatrixFile(const std::string& path, const FrameAnalysis& analysis, std::string& problem);

}  // namespace stabcrit::stabscan
