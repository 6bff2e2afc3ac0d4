#pragma once
// The stack of framed text windows: opening saves the screen area a window
// (and its shadow) covers, closing puts it back. Records 1..30 and one shared
// save buffer of 8,001 cells, allocated once.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/machine/machine.h"

namespace stabcrit::toolbox {

struct WindowRecord {
  std::int16_t row = 0;
  std::int16_t col = 0;
  std::int16_t height = 0;
  std::int16_t width = 0;
  std::int16_t attr = 0;
  std::int16_t frame = 0;
  std::int16_t shadow = 0;
  std::int16_t slotStart = 0;
};

// One box of the growing animation: top-left cell and size.
struct Box {
  int row = 0;
  int col = 0;
  int height = 0;
  int width = 0;
  bool operator==(const Box&) const = default;
};

// The boxes the growing animation draws for a window, smallest first; the last
// is the window itself. Empty for a window without rows or columns.
std::vector<Box> explodeBoxes(int row, int col, int height, int width);

// Draws a framed box (styles 1-5) or a filled rectangle (any other style);
// nothing when height or width is 2 or less.
void WBOX(platform::Machine& machine, int row, int col, int height, int width, int attr, int frame);

class WindowStack {
 public:
  static constexpr int RecordCount = 30;
  static constexpr int SaveCells = 8001;

  explicit WindowStack(platform::Machine& machine);

  // explode = 1 grows the window from its centre, one box per animation frame.
  // Past the capacity (a 30th window, or saved cells beyond cell 8000) it stops
  // with an InternalError instead of writing outside its tables.
  void WOPEN(int row, int col, int height, int width, int attr, int frame, int shadow, int explode);
  // With no window open prints "NO WINDOW TO REMOVE".
  void WCLOSE();
  // Positions 1-3 top left/centre/right, 4-6 bottom; others print nothing.
  void WTITLE(int position, std::string_view text);
  // Centred between the left column and left + width, on row top + rowOffset.
  void WCENTER(int rowOffset, std::string_view text);

  int depth() const { return depth_; }
  const WindowRecord& top() const { return records_[depth_]; }
  const WindowRecord& record(int index) const { return records_.at(index); }

 private:
  platform::Machine& machine_;
  int depth_ = 0;
  std::array<WindowRecord, RecordCount + 1> records_{};
  std::vector<std::uint16_t> saveBuffer_;
};

}  // namespace stabcrit::toolbox
