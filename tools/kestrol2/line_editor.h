#pragma once
// The one line being edited: CP866 bytes, a cursor between them and the
// insert/overwrite mode. Pure, so every key's effect is plain to see.
#include <cstddef>
#include <cstdint>
#include <string>

namespace stabcrit::kestrol2 {

inline constexpr std::size_t LineLimit = 255;

class LineEditor {
 public:
  explicit LineEditor(std::string text);

  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }  // 0..text().size()
  bool inserting() const { return inserting_; }

  // False when the line is full (nothing changes).
  bool type(std::uint8_t ch);
  void left();
  void right();
  void home();
  void end();
  void backspace();
  void erase();  // the character under the cursor
  void toggleInsert() { inserting_ = !inserting_; }

 private:
  std::string text_;
  std::size_t cursor_ = 0;
  bool inserting_ = true;
};

}  // namespace stabcrit::kestrol2
