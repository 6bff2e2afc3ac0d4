// A frame file read as stabscan reads every file it is given: only a regular
// file, never waiting on a FIFO or a device, and at most 1 MB of it.
#include "frame/frame_reader.h"
#include "frame_analysis.h"
#include "whole_file.h"

namespace stabcrit::stabscan {
namespace {

std::string placed(const std::string& path, const frame::Place& place, const std::string& message) {
  std::string where = path;
  if (place.line > 0) where += ":" + std::to_string(place.line);
  if (place.column > 0) where += ":" + std::to_string(place.column);
  return where + ": " + message;
}

// Index 0 holds the text, index 1 the message. Both alternatives are std::string, so a result has
// to be built with in_place_index and told apart by index(); std::get by type would not compile.
std::variant<std::string, std::string> readText(const std::string& path) {
  using Result = std::variant<std::string, std::string>;
  WholeFile file = readWholeFile(path, frame::MaxFrameFileBytes);
  if (file.tooLarge)
    return Result(std::in_place_index<1>,
                  path + ": larger than " + std::to_string(frame::MaxFrameFileBytes / (1024 * 1024)) + " MB");
  if (!file.read()) return Result(std::in_place_index<1>, "cannot read " + path + ": " + file.problem);
  return Result(std::in_place_index<0>, std::move(file.text));
}

}  // namespace

// Returns at the first failure, so the caller gets either a complete analysis or one message,
// never a half-filled object.
std::variant<std::unique_ptr<FrameAnalysis>, std::string> readFrameFile(const std::string& path) {
  auto text = readText(path);
  if (text.index() == 1) return std::get<1>(std::move(text));
  auto read = frame::readFrame(std::get<0>(text), path);
  if (auto* problem = std::get_if<frame::FrameProblem>(&read)) return placed(path, problem->place, problem->message);
  auto analysis = std::make_unique<FrameAnalysis>();
  analysis->fileName = path;
  analysis->model = std::get<frame::FrameModel>(std::move(read));
  // Built from the model already moved into the heap object, so it describes the very model the
  // caller receives.
  auto kinematics = frame::buildKinematics(analysis->model);
  if (auto* problem = std::get_if<frame::FrameProblem>(&kinematics))
    return placed(path, problem->place, problem->message);
  analysis->kinematics = std::get<frame::Kinematics>(std::move(kinematics));
  return analysis;
}

}  // namespace stabcrit::stabscan
