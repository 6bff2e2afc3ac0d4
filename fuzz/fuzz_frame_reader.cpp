// A frame file of any bytes through the reader, the kinematics, one count and
// the stability matrix. A fault must name a line of the text (or none, for the
// file as a whole) and say what is wrong; a frame that reads must hold what
// the reader promises (joints and bars within their bounds, a compressed
// parameter bar, bars of nonzero length), and its count at one point must
// either be proved or say it is not, never fail.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/critical_count.h"
#include "frame/frame_reader.h"
#include "frame/kinematics.h"
#include "frame/stability_equation.h"

namespace {

using namespace stabcrit::frame;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

int lineCount(const std::string& text) {
  int lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

void checkProblem(const FrameProblem& problem, const std::string& text) {
  if (problem.message.empty()) fail("a fault without a message");
  if (problem.place.line < 0 || problem.place.line > lineCount(text)) fail("a fault on a line the text does not have");
  if (problem.place.column < 0 || problem.place.column > static_cast<int>(MaxLineCharacters) + 1)
    fail("a fault in a column past the longest line");
}

void checkModel(const FrameModel& frame) {
  if (frame.joints.size() > MaxJoints || frame.bars.size() > MaxBars || frame.bars.empty())
    fail("a frame out of bounds");
  if (frame.parameterBar < 0 || static_cast<std::size_t>(frame.parameterBar) >= frame.bars.size())
    fail("no parameter bar");
  if (frame.bars[static_cast<std::size_t>(frame.parameterBar)].axialForce.sign() <= 0)
    fail("a parameter bar not compressed");
  for (const Bar& bar : frame.bars) {
    if (squaredLength(frame, bar).isZero()) fail("a bar of zero length");
    if (bar.bendingStiffness.sign() <= 0) fail("EI not positive");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto read = readFrame(text, "fuzz.frame");
  if (const auto* problem = std::get_if<FrameProblem>(&read)) {
    checkProblem(*problem, text);
    return 0;
  }
  const FrameModel& frame = std::get<FrameModel>(read);
  checkModel(frame);
  // The search's cost grows with the frame; the reader's checks do not.
  if (frame.bars.size() > 12) return 0;
  auto built = buildKinematics(frame);
  if (const auto* problem = std::get_if<FrameProblem>(&built)) {
    checkProblem(*problem, text);
    return 0;
  }
  const Kinematics& kinematics = std::get<Kinematics>(built);
  CriticalCount count(frame, kinematics);
  const Count zero = count.at(0);
  if (zero.decided && zero.total != 0) fail("a count above 0 at no load");
  const Count one = count.at(1);
  if (one.decided && (one.total < 0 || one.negative > static_cast<long>(kinematics.unknowns.size())))
    fail("a count out of range");
  if (kinematics.unknowns.size() <= 4) {
    auto matrix = stabilityMatrix(frame, kinematics);
    if (const auto* made = std::get_if<StabilityMatrix>(&matrix))
      if (made->entries.size() != kinematics.unknowns.size()) fail("a matrix of the wrong size");
  }
  return 0;
}
