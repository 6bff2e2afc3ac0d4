#pragma once
// The editor on the terminal (ncursesw): a title with the keys, the line with
// horizontal scrolling, the live check of the function with a caret under the
// error, and a status line. Enter saves, Esc leaves the file as it was.
#include <optional>
#include <string>

#include "function_file.h"
#include "line_editor.h"

namespace stabcrit::kestrol2 {

enum class EditorOutcome { Saved, Left, TerminalLost };

class EditorScreen {
 public:
  EditorScreen(FunctionFile& file, std::string displayName);

  // Runs until Enter has saved the file, or Esc or Ctrl+C has left it;
  // ncurses must be running.
  EditorOutcome run();

  // Why Esc could not give a missing file its empty line (UTF-8), for saying
  // once the editor's screen is gone; empty when it could or had not to.
  const std::string& leftUnwritten() const { return leftUnwritten_; }

 private:
  // An outcome ends the run; nullopt goes on editing.
  using Step = std::optional<EditorOutcome>;

  Step handleCharacter(wchar_t ch);
  Step handleKeyCode(int code);
  Step save();
  Step leave();
  Step writeOrStay(std::string_view line, EditorOutcome outcome);
  void draw();
  void drawField(int row);
  void drawCheck(int row);
  void drawStatus(int row);
  int fieldWidth() const;
  void scrollToCursor();

  FunctionFile& file_;
  std::string displayName_;  // UTF-8, as given on the command line
  LineEditor editor_;
  std::size_t offset_ = 0;   // first character shown in the field
  std::string fileMessage_;  // UTF-8: why the last write failed, or a note
  bool fileMessageIsError_ = false;
  std::string leftUnwritten_;
};

}  // namespace stabcrit::kestrol2
