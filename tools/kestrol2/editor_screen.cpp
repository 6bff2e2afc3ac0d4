#include "editor_screen.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "code_page/code_page.h"
#include "function_check.h"

namespace stabcrit::kestrol2 {
namespace {

// drawCheck puts its caret at row - 1, so row 4 between the field and the check must stay free.
constexpr int TitleRow = 0, KeysRow = 1, FieldRow = 3, CaretRow = 4, CheckRow = 5, StatusRow = 7, FileRow = 8;
constexpr int FieldColumn = 1;  // column 0 and the column after the field show scroll marks

constexpr short ErrorPair = 1, GoodPair = 2;

constexpr int KeyEsc = 27, KeyCtrlC = 3, KeyBackspaceCtrlH = 8, KeyDelete = 127;

const char* const Title = "Функция устойчивости (Enter - сохранить, Esc - выйти без изменений)";
const char* const KeysHelp = "Стрелки, Home, End - курсор; Backspace, Del - стереть; Ins - вставка/замена";

void putUtf8(int row, int column, const std::string& utf8, attr_t attributes = A_NORMAL, short pair = 0) {
  std::wstring wide;
  // decodeUtf8 moves pos past what it read; the loop has no step of its own.
  for (std::size_t pos = 0; pos < utf8.size();) wide += static_cast<wchar_t>(platform::decodeUtf8(utf8, pos));
  attr_set(attributes, pair, nullptr);
  mvaddnwstr(row, column, wide.c_str(), static_cast<int>(wide.size()));
  attr_set(A_NORMAL, 0, nullptr);
}

// One screen column per CP866 byte: control bytes show as their VGA symbols.
wchar_t shown(char byte) {
  // Goes through an unsigned byte because char may be signed, which would make the Cyrillic bytes
  // negative. A zero becomes a space, as it would end the wide string early in mvaddnwstr.
  const char32_t c = platform::cp866ToUnicode(static_cast<std::uint8_t>(byte));
  return c == 0 ? L' ' : static_cast<wchar_t>(c);
}

// After an Esc that came with more bytes at once: the rest of an escape
// sequence the terminal description does not know (or an Alt+key). It is
// skipped, so that an unknown key never counts as Esc.
bool skipUnknownSequence() {
  // With no wait, get_wch gives ERR at once when nothing follows, which is how a lone Esc is told
  // apart.
  timeout(0);
  wint_t ch = 0;
  bool any = false;
  int kind = get_wch(&ch);
  if (kind != ERR) {
    any = true;
    if (kind == OK && (ch == L'[' || ch == L'O')) {
      // For Esc [ 1 ; 5 Q the loop passes over 1, ; and 5, all below 0x40, and stops at Q.
      const bool csi = ch == L'[';
      // CSI: parameters and intermediates up to a final byte 0x40-0x7E; SS3: one byte.
      while ((kind = get_wch(&ch)) == OK && csi && !(ch >= 0x40 && ch <= 0x7E)) {
      }
    }
  }
  // Blocking reads again: run() relies on get_wch waiting for a key.
  timeout(-1);
  return any;
}

bool terminalGone() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) < 0) return false;
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

EditorScreen::EditorScreen(FunctionFile& file, std::string displayName)
    : file_(file), displayName_(std::move(displayName)), editor_(file.firstLine) {
  if (file.firstLine.size() > LineLimit)
    fileMessage_ = "Строка длиннее 255 символов: оставлены первые 255 (файл не изменится без Enter)";
  // Said once, before anything is typed: Enter would only fail, Esc leaves.
  if (!file.existed && !file.creationProblem.empty())
    fileMessage_ =
        "Файл " + displayName_ + " не создать (" + file.creationProblem + "): функция не сохранится, Esc - выйти";
}

int EditorScreen::fieldWidth() const { return COLS - 2 * FieldColumn > 1 ? COLS - 2 * FieldColumn : 1; }

// Moves offset_ no further than needed. With a width of 78 and offset_ 0, a cursor at 78 gives
// offset_ 1 and lands in the last field column.
void EditorScreen::scrollToCursor() {
  const std::size_t width = static_cast<std::size_t>(fieldWidth());
  if (editor_.cursor() < offset_) offset_ = editor_.cursor();
  if (editor_.cursor() >= offset_ + width) offset_ = editor_.cursor() - width + 1;
}

void EditorScreen::drawField(int row) {
  const std::string& text = editor_.text();
  const std::size_t width = static_cast<std::size_t>(fieldWidth());
  std::wstring visible;
  for (std::size_t i = offset_; i < text.size() && visible.size() < width; ++i) visible += shown(text[i]);
  // Padding to the full width makes the reversed bar cover the whole field even when the text is
  // short.
  visible.resize(width, L' ');
  mvaddch(row, 0, offset_ > 0 ? '<' : ' ');
  attr_set(A_REVERSE, 0, nullptr);
  mvaddnwstr(row, FieldColumn, visible.c_str(), static_cast<int>(visible.size()));
  attr_set(A_NORMAL, 0, nullptr);
  mvaddch(row, FieldColumn + static_cast<int>(width), offset_ + width < text.size() ? '>' : ' ');
}

void EditorScreen::drawCheck(int row) {
  const std::string& text = editor_.text();
  if (text.empty()) {
    putUtf8(row, 0, "Строка пуста: функция не задана");
    return;
  }
  const auto problem = checkFunction(text);
  if (!problem) {
    putUtf8(row, 0, "Ошибок нет", A_BOLD, has_colors() ? GoodPair : 0);
    return;
  }
  std::string message = "Ошибка";
  if (problem->column > 0) {
    message += " в позиции " + std::to_string(problem->column);
    const std::size_t index = problem->column - 1;
    // The caret is drawn only while its column is in view. Column 5 is index 4, which with offset_
    // 0 lands on screen column 5, because the field starts at column 1. An error at the end of the
    // text points at the blank after it.
    if (index >= offset_ && index < offset_ + static_cast<std::size_t>(fieldWidth()))
      putUtf8(row - 1, FieldColumn + static_cast<int>(index - offset_), "^", A_BOLD, has_colors() ? ErrorPair : 0);
  }
  message += ": " + problem->message + " (сохранить можно и так)";
  putUtf8(row, 0, message, A_BOLD, has_colors() ? ErrorPair : 0);
}

void EditorScreen::drawStatus(int row) {
  std::string status = "Файл " + displayName_ + "   символ " + std::to_string(editor_.cursor() + 1) + ", длина " +
                       std::to_string(editor_.text().size()) + " из " + std::to_string(LineLimit) + "   " +
                       (editor_.inserting() ? "Вставка" : "Замена");
  putUtf8(row, 0, status);
}

void EditorScreen::draw() {
  scrollToCursor();
  erase();
  putUtf8(TitleRow, 0, Title, A_BOLD);
  putUtf8(KeysRow, 0, KeysHelp);
  drawField(FieldRow);
  drawCheck(CheckRow);
  drawStatus(StatusRow);
  if (!fileMessage_.empty())
    putUtf8(FileRow, 0, fileMessage_, A_BOLD, fileMessageIsError_ && has_colors() ? ErrorPair : 0);
  // The stronger cursor marks overwriting. The move comes after all drawing, since each output
  // call leaves the cursor behind its own text.
  curs_set(editor_.inserting() ? 1 : 2);
  move(FieldRow, FieldColumn + static_cast<int>(editor_.cursor() - offset_));
  refresh();
}

EditorScreen::Step EditorScreen::writeOrStay(std::string_view line, EditorOutcome outcome) {
  std::string why;
  if (saveFunctionFile(file_, line, why)) return outcome;
  if (!file_.existed && !file_.creationProblem.empty()) {
    beep();  // the note shown since the editor opened says why, and stays
    return std::nullopt;
  }
  fileMessage_ = why;
  fileMessageIsError_ = true;
  return std::nullopt;
}

EditorScreen::Step EditorScreen::save() { return writeOrStay(editor_.text(), EditorOutcome::Saved); }

// Esc and Ctrl+C always leave. The program reads the first line of the file
// after the editor: a missing file gets one empty line where it can be
// created; where it cannot, nothing is written, and the program goes on as
// with no function.
EditorScreen::Step EditorScreen::leave() {
  if (file_.existed || !file_.creationProblem.empty()) return EditorOutcome::Left;
  std::string why;
  if (!saveFunctionFile(file_, "", why)) leftUnwritten_ = why;
  return EditorOutcome::Left;
}

EditorScreen::Step EditorScreen::handleCharacter(wchar_t ch) {
  switch (ch) {
    case L'\r':
    case L'\n': return save();
    case KeyEsc:
      if (skipUnknownSequence()) return std::nullopt;
      return leave();
    case KeyCtrlC: return leave();
    case KeyBackspaceCtrlH:
    case KeyDelete: editor_.backspace(); return std::nullopt;
  }
  if (ch < 32) {
    beep();
    return std::nullopt;
  }
  const auto byte = platform::unicodeToCp866(static_cast<char32_t>(ch));
  // type() runs only for a byte that passed both tests, so nothing below 32 enters the line; a
  // full line beeps as well.
  if (!byte || *byte < 32 || !editor_.type(*byte)) beep();
  return std::nullopt;
}

EditorScreen::Step EditorScreen::handleKeyCode(int code) {
  switch (code) {
    case KEY_ENTER: return save();
    case KEY_LEFT: editor_.left(); break;
    case KEY_RIGHT: editor_.right(); break;
    case KEY_HOME: editor_.home(); break;
    case KEY_END: editor_.end(); break;
    case KEY_BACKSPACE: editor_.backspace(); break;
    case KEY_DC: editor_.erase(); break;
    case KEY_IC: editor_.toggleInsert(); break;
    // Nothing to do here: the next draw() takes the new width from COLS.
    case KEY_RESIZE: break;
    default: beep();
  }
  return std::nullopt;
}

EditorOutcome EditorScreen::run() {
  // Failed reads with no key between them. Interrupted reads are not counted; the 101st counted
  // failure ends the run even if poll still sees the terminal.
  int failedReads = 0;
  for (;;) {
    draw();
    wint_t ch = 0;
    const int kind = get_wch(&ch);
    if (kind == ERR) {
      // EOF or a broken terminal also come back as ERR: do not spin on them.
      if (errno != EINTR && (terminalGone() || ++failedReads > 100)) return EditorOutcome::TerminalLost;
      continue;
    }
    failedReads = 0;
    // The key that clears the message still acts, so Enter tries the write again at once. The note
    // about a cut line is no error and stays.
    if (fileMessageIsError_) {  // a failed write has been shown; the next key clears it
      fileMessage_.clear();
      fileMessageIsError_ = false;
    }
    const Step step =
        kind == KEY_CODE_YES ? handleKeyCode(static_cast<int>(ch)) : handleCharacter(static_cast<wchar_t>(ch));
    if (step) return *step;
  }
}

}  // namespace stabcrit::kestrol2
