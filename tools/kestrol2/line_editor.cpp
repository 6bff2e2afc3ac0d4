/*
 * Edits one line of bytes, keeping its length within LineLimit and the cursor between 0 and the
 * length, where the last position stands after the final byte.
 */
#include "line_editor.h"

#include <utility>

namespace stabcrit::kestrol2 {

LineEditor::LineEditor(std::string text) : text_(std::move(text)) {
  if (text_.size() > LineLimit) text_.resize(LineLimit);
  cursor_ = text_.size();
}

bool LineEditor::type(std::uint8_t ch) {
  const char c = static_cast<char>(ch);
  // Overwriting works even in a full line, as it adds nothing; at the end it falls through to
  // inserting.
  if (!inserting_ && cursor_ < text_.size()) {
    text_[cursor_++] = c;
    return true;
  }
  if (text_.size() >= LineLimit) return false;
  text_.insert(cursor_++, 1, c);
  return true;
}

void LineEditor::left() {
  if (cursor_ > 0) --cursor_;
}

void LineEditor::right() {
  if (cursor_ < text_.size()) ++cursor_;
}

void LineEditor::home() { cursor_ = 0; }

void LineEditor::end() { cursor_ = text_.size(); }

void LineEditor::backspace() {
  if (cursor_ == 0) return;
  text_.erase(--cursor_, 1);
}

void LineEditor::erase() {
  if (cursor_ < text_.size()) text_.erase(cursor_, 1);
}

}  // namespace stabcrit::kestrol2
