/*
 * Printing puts character and attribute pairs into the text cells, or draws on the graphics screen
 * while the mode is not 0, and moves one shared cursor. Input enters through idle: it presents a
 * changed screen, takes the display's events, ends the run on a hang-up, runs pending trap
 * handlers and presents again. The key readers reach idle through step or waitUntilKeyAvailable
 * and then take from the key queue. A Ctrl+Break is just noted there and acts at the next
 * checkBreak. The run ends by a thrown ProgramEnd, so state that must be put back is held by
 * objects whose destructors do it.
 */
#include "platform/machine/machine.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/basic/basic_error.h"
#include "platform/basic/basic_strings.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_interrupt.h"
#include "platform/pictures/fonts.h"

namespace stabcrit::platform {
namespace {

constexpr int ScrollRows = 24;  // printing scrolls rows 1-24; row 25 never scrolls
constexpr int LabelField = 6;   // label characters shown per soft key
constexpr int LabelLimit = 15;  // label characters kept per soft key
constexpr double TicksPerSecond = 18.2;

void checkRange(bool ok, const char* service) {
  if (!ok) throw BasicError(error::IllegalFunctionCall, service);
}

// Exchanges the two colour halves for reverse video: 0x07 becomes 0x70. The shift is done in int,
// so the cast is what drops the bits above the byte.
std::uint8_t swapHalves(std::uint8_t attribute) {
  return static_cast<std::uint8_t>((attribute << 4) | (attribute >> 4));
}

}  // namespace

Machine::Machine(std::unique_ptr<Display> display, CommandProcessor commandProcessor)
    : display_(std::move(display)), commandProcessor_(std::move(commandProcessor)) {
  for (int offset = 0; offset < TextBytes; offset += 2) {
    text_[offset] = ' ';
    text_[offset + 1] = attribute_;
  }
}

// Defined here because the header only declares DosFiles, DosInterrupt and FontSet; their
// unique_ptr members need the complete types to delete them.
Machine::~Machine() = default;

const FontSet& Machine::fonts() const {
  if (!fonts_) fonts_ = loadFontSet();
  return *fonts_;
}

DosFiles& Machine::files() {
  if (!files_) files_ = std::make_unique<DosFiles>();
  return *files_;
}

void Machine::listDirectory(std::string_view pattern) {
  // Going through print gives the listing the usual scrolling, and a break already noted ends it
  // between lines.
  files().listDirectory(pattern, [this](std::string_view line) { print(line, true); });
}

DosInterrupt& Machine::dos() {
  if (!dos_) dos_ = std::make_unique<DosInterrupt>();
  return *dos_;
}

// --- console ------------------------------------------------------------------

void Machine::print(std::string_view text, bool lineEnd) {
  // Stands before the first character, so a noted break ends the program with none of this text
  // printed.
  checkBreak();
  for (char c : text) putChar(static_cast<std::uint8_t>(c));
  if (lineEnd) newLine();
}

void Machine::putChar(std::uint8_t ch) {
  if (mode_ == 0) {
    putCell(cursor_.row, cursor_.column, ch, attribute_);
  } else {
    const FontSet& set = fonts();
    const Font& font = mode_ == 9 ? set.vga14 : set.vga8;
    drawnOn().putChar(cursor_.row, cursor_.column, ch, graphicsColour_, font.loaded() ? &font : nullptr);
  }
  // The wrap comes as soon as column 80 is filled, so the cursor does not rest beyond it. Printing
  // 80 characters from column 1 with a line end therefore goes down two rows: one for the wrap,
  // one for the line end.
  if (++cursor_.column > Columns) newLine();
}

void Machine::newLine() {
  cursor_.column = 1;
  // From row 24, and also from row 25 after a LOCATE there, the upper rows scroll and the cursor
  // goes on in row 24.
  if (cursor_.row < ScrollRows) {
    ++cursor_.row;
    return;
  }
  scrollUp();
  cursor_.row = ScrollRows;
}

void Machine::scrollUp() {
  if (mode_ != 0) {
    drawnOn().scrollTextRows();
    return;
  }
  const int rowBytes = Columns * 2;
  // Source and target overlap, hence memmove. Rows 2 to 24 (23 rows of 160 bytes) move up by one,
  // then row 24 is blanked in the current attribute.
  std::memmove(text_.data(), text_.data() + rowBytes, static_cast<std::size_t>(rowBytes) * (ScrollRows - 1));
  blankRow(ScrollRows);
}

void Machine::blankRow(int row) {
  for (int column = 1; column <= Columns; ++column) putCell(row, column, ' ', attribute_);
}

void Machine::putCell(int row, int column, std::uint8_t ch, std::uint8_t attribute) {
  const int offset = cellOffset(row, column);
  // Cells outside the memory are dropped silently. The test looks at the offset alone: column 81
  // of row 1 gives offset 160, which is row 2, column 1, so callers must keep the column in range
  // themselves.
  if (offset < 0 || offset + 1 >= TextBytes) return;
  text_[offset] = ch;
  text_[offset + 1] = attribute;
}

void Machine::color(std::optional<int> foreground, std::optional<int> background, std::optional<int> border) {
  if (mode_ != 0) {
    // Graphics screens: first and third number set the text colour, the second
    // goes to palette entry 0 (the background).
    for (auto value : {foreground, background, border}) checkRange(!value || (*value >= 0 && *value <= 255), "COLOR");
    if (foreground) graphicsColour_ = *foreground & 15;
    if (border) graphicsColour_ = *border & 15;
    if (background) drawnOn().setPaletteEntry(0, *background);
    return;
  }
  // All three numbers are checked before one is stored, so a failing call leaves the colours as
  // they were.
  checkRange(!foreground || (*foreground >= 0 && *foreground <= 31), "COLOR foreground");
  checkRange(!background || (*background >= 0 && *background <= 15), "COLOR background");
  checkRange(!border || (*border >= 0 && *border <= 15), "COLOR border");
  if (foreground) foreground_ = *foreground;
  // Backgrounds 8 to 15 are accepted but fold to 0 to 7 (9 becomes 1), which keeps bit 7 of the
  // attribute free for blinking.
  if (background) background_ = *background & 7;
  if (border) border_ = *border;
  // Foreground 30 on background 1: 30 & 15 gives 0x0E, the background adds 0x10 and blinking 0x80,
  // together 0x9E.
  attribute_ = static_cast<std::uint8_t>((foreground_ & 15) | (background_ << 4) | (foreground_ > 15 ? 0x80 : 0));
}

void Machine::locate(std::optional<int> row, std::optional<int> column) {
  // Row 25 is accepted only while the soft-key line is hidden. Both checks precede the
  // assignments, so a failure does not move the cursor halfway.
  checkRange(!row || (*row >= 1 && *row <= lastPrintableRow()), "LOCATE row");
  checkRange(!column || (*column >= 1 && *column <= Columns), "LOCATE column");
  if (row) cursor_.row = *row;
  if (column) cursor_.column = *column;
}

void Machine::setCursorVisible(bool visible) { cursor_.visible = visible; }

void Machine::setCursorShape(std::optional<int> startLine, std::optional<int> stopLine) {
  checkRange(!startLine || (*startLine >= 0 && *startLine <= 31), "LOCATE cursor start");
  checkRange(!stopLine || (*stopLine >= 0 && *stopLine <= 31), "LOCATE cursor stop");
  if (startLine) cursor_.startLine = *startLine;
  if (stopLine) cursor_.stopLine = *stopLine;
}

void Machine::setCursorPosition(int row, int column) {
  cursor_.row = std::clamp(row, 1, Rows);
  cursor_.column = std::clamp(column, 1, Columns);
}

void Machine::cls() {
  if (mode_ != 0) {
    drawnOn().clear();
  } else {
    for (int row = 1; row <= lastPrintableRow(); ++row) blankRow(row);
  }
  cursor_.row = 1;
  cursor_.column = 1;
}

void Machine::screen(int mode) {
  checkRange(mode == 0 || mode == 8 || mode == 9, "SCREEN");
  mode_ = mode;
  if (mode == 0) {
    // Row 25 is blanked along with the others, so a soft-key line that is switched on has to be
    // drawn again. Going to a graphics mode leaves the text cells untouched.
    for (int row = 1; row <= Rows; ++row) blankRow(row);
    if (softKeysShown_) drawSoftKeyLine();
  } else {
    drawnOn().reset(mode);
    graphicsColour_ = 15;
  }
  cursor_.row = 1;
  cursor_.column = 1;
}

// --- soft keys and traps ----------------------------------------------------------

void Machine::setSoftKeyLabel(int key, std::string_view label) {
  checkRange(key >= 1 && key <= 10, "KEY");
  // The kept label may be longer than the part drawn on the line; queueKey types all of it.
  labels_[key - 1] = std::string(label.substr(0, LabelLimit));
  if (softKeysShown_) drawSoftKeyLine();
}

void Machine::showSoftKeyLine() {
  softKeysShown_ = true;
  drawSoftKeyLine();
}

void Machine::hideSoftKeyLine() {
  if (mode_ == 0) blankRow(Rows);
  softKeysShown_ = false;
}

void Machine::drawSoftKeyLine() {
  if (mode_ != 0) return;
  for (int key = 1; key <= 10; ++key) {
    // Eight columns per key: digit, six label cells, a gap. Key 3 starts at column 17; key 10
    // starts at 73, shows the digit 0 and has its label in 74 to 79, so column 80 is left alone.
    const int column = 1 + (key - 1) * 8;
    putCell(Rows, column, static_cast<std::uint8_t>('0' + key % 10), attribute_);
    const std::string& label = labels_[key - 1];
    for (int i = 0; i < LabelField; ++i) {
      const bool hasChar = i < static_cast<int>(label.size());
      putCell(Rows, column + 1 + i, hasChar ? static_cast<std::uint8_t>(label[i]) : ' ',
              hasChar ? swapHalves(attribute_) : attribute_);
    }
    if (key < 10) putCell(Rows, column + 1 + LabelField, ' ', attribute_);
  }
}

void Machine::enableKeyTrap(int key, std::function<void()> handler) {
  checkRange(key >= 1 && key <= 10, "KEY ON");
  Trap& trap = traps_[key - 1];
  trap.enabled = true;
  trap.handler = std::move(handler);
}

// --- keyboard -----------------------------------------------------------------------

void Machine::queueKey(KeyStroke key) {
  if (key.extended() && key.scan >= scan::F1 && key.scan <= scan::F10) {
    const int index = key.scan - scan::F1;
    Trap& trap = traps_[index];
    // A trapped key does not reach the queue. Pending is a flag, not a count: two presses before
    // the handler runs give one run. While the handler runs, its key is treated as untrapped.
    if (trap.enabled && !trap.running) {
      trap.pending = true;
      return;
    }
    // An untrapped labelled function key types its label.
    if (!labels_[index].empty()) {
      for (char c : labels_[index]) keys_.push_back(ordinaryKey(static_cast<std::uint8_t>(c)));
      return;
    }
  }
  keys_.push_back(key);
}

// A break or hang-up is just noted, so the rest of the batch is still taken in before either acts.
void Machine::processEvents(const std::vector<InputEvent>& events) {
  for (const InputEvent& event : events) {
    switch (event.kind) {
      case InputEvent::Kind::Key: queueKey(event.key); break;
      case InputEvent::Kind::CtrlBreak: breakPending_ = true; break;
      case InputEvent::Kind::Hangup: hangupPending_ = true; break;
      case InputEvent::Kind::Resize: break;
    }
  }
}

void Machine::runPendingTrap() {
  for (Trap& trap : traps_) {
    // A handler that reaches a step boundary comes back into this loop. Another key's handler may
    // then run inside it, but the running flag keeps its own from starting a second time.
    if (!trap.pending || trap.running || !trap.handler) continue;
    trap.pending = false;
    trap.running = true;
    struct Resume {  // trapping resumes however the handler leaves
      Trap& trap;
      ~Resume() { trap.running = false; }
    } resume{trap};
    trap.handler();
  }
}

void Machine::checkBreak() {
  if (breakPending_) {
    // Cleared before the throw, so one Ctrl+Break ends the program once.
    breakPending_ = false;
    endProgram(0);
  }
}

bool Machine::changedSincePresented() const {
  const Presented& shown = presented_;
  // Graphics are compared by the drawing count, not by pixels, so merely fetching the writable
  // graphics screen counts as a change.
  return shown.mode != mode_ || shown.border != border_ || !(shown.cursor == cursor_) ||
         shown.graphicsDrawings != graphicsDrawings_ || shown.text != text_;
}

void Machine::notePresented() {
  presented_.text = text_;
  presented_.cursor = cursor_;
  presented_.border = border_;
  presented_.mode = mode_;
  presented_.graphicsDrawings = graphicsDrawings_;
}

// Composing a frame costs a display far more than this comparison: a loop
// that polls for keys while the screen stands still (the directory scan)
// must not pay for a frame at every pass.
void Machine::presentIfChanged() {
  if (!changedSincePresented()) return;
  notePresented();
  display_->present(*this);
}

void Machine::presentNow() {
  // Noted even though nothing was compared, so the next step does not send the same screen again.
  notePresented();
  display_->present(*this);
}

void Machine::idle(int timeoutMs, bool wantsKey) {
  ++steps_;
  presentIfChanged();
  processEvents(display_->waitInput(*this, timeoutMs, wantsKey && keys_.empty()));
  // Comes before the traps, so no handler starts after a hang-up. The flag stays set: a later idle
  // would end the program again.
  if (hangupPending_) endProgram(1);
  runPendingTrap();
  presentIfChanged();
}

void Machine::step() { idle(0, false); }

bool Machine::keyAvailable() {
  step();
  return !keys_.empty();
}

// Nothing but input can end the wait (a Ctrl+Break, a hang-up and a trapped
// key arrive as input too), so the display waits without a timeout and the
// idle program is not woken.
void Machine::waitUntilKeyAvailable() {
  // Input may come without filling the queue, as with a trapped key or a break, so the wait is
  // repeated, with a look at the break on each turn.
  while (keys_.empty()) {
    checkBreak();
    idle(Display::WaitForever, true);
  }
}

std::string Machine::inkey() {
  checkBreak();
  step();
  if (keys_.empty()) return {};
  KeyStroke key = keys_.front();
  keys_.pop_front();
  if (!key.extended()) return std::string(1, static_cast<char>(key.ch));
  // The brace list keeps the leading zero character, at which a C string would end. Up (scan code
  // 72) gives zero and 'H'.
  return std::string{'\0', static_cast<char>(key.scan)};
}

std::string Machine::waitKeys(int count) {
  std::string result;
  for (int i = 0; i < count; ++i) {
    checkBreak();
    waitUntilKeyAvailable();
    // A break can arrive in one batch with the key that ended the wait; the loop then stops
    // without having looked at it.
    checkBreak();
    KeyStroke key = keys_.front();
    keys_.pop_front();
    result += static_cast<char>(key.ch);  // an extended key gives 0, its scan code dropped
  }
  return result;
}

namespace {

// Of the typed line: leading blanks skipped; a quoted field runs to the next
// quote; otherwise to the first comma or the end.
std::string firstInputField(const std::string& line) {
  std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  if (line[start] == '"') {
    std::size_t end = line.find('"', start + 1);
    // Without a closing quote the field runs to the end of the line. A typed "a,b",c gives a,b,
    // while 12 ,5 gives 12 with its trailing blank.
    return line.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
  }
  std::size_t comma = line.find(',', start);
  return line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
}

}  // namespace

std::string Machine::lineInput(std::string_view prompt) {
  constexpr std::size_t MaxTyped = 255;
  print(std::string(prompt) + "? ", false);
  std::string typed;
  auto eraseLast = [&] {
    typed.pop_back();
    // Stepping back from column 1 goes to column 80 of the row above, undoing the wrap that
    // putChar made.
    if (--cursor_.column < 1) {
      cursor_.column = Columns;
      cursor_.row = std::max(1, cursor_.row - 1);
    }
    putCell(cursor_.row, cursor_.column, ' ', attribute_);
  };
  for (;;) {
    waitUntilKeyAvailable();
    checkBreak();
    KeyStroke key = keys_.front();
    keys_.pop_front();
    if (key.ch == 13) break;
    // Left erases like Backspace. Other extended keys, and characters beyond MaxTyped, are
    // ignored.
    if (key.ch == 8 || (key.extended() && key.scan == scan::Left)) {
      if (!typed.empty()) eraseLast();
    } else if (key.ch == 27) {
      while (!typed.empty()) eraseLast();
    } else if (!key.extended() && typed.size() < MaxTyped) {
      typed += static_cast<char>(key.ch);
      putChar(key.ch);
    }
  }
  newLine();
  return firstInputField(typed);
}

void Machine::beep() { display_->bell(); }

// --- program control -----------------------------------------------------------------

void Machine::sleepSeconds(int seconds) {
  // A second counts as 18 whole ticks, so sleeping 1 second takes 18 / 18.2 s, about 989 ms.
  // Without real time each tick becomes one step, so events and traps are still served.
  const int ticks = static_cast<int>(seconds * 18);
  if (!display_->realTime()) {
    for (int i = 0; i < ticks; ++i) step();
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(static_cast<long>(ticks * 1000.0 / TicksPerSecond));
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    // Input ends a single wait early but not the sleep, as the time left is worked out anew; keys
    // typed meanwhile stay queued. The time left is not negative here, so it cannot be taken for
    // WaitForever.
    idle(static_cast<int>(std::min<long>(left, 55)), false);
  }
}

void Machine::animationFrame() {
  step();
  // Noted before the display gets the frame, so the next step does not present it a second time.
  notePresented();
  display_->animationFrame(*this);
}

void Machine::endProgram(int status) {
  if (softKeysShown_ && mode_ == 0) blankRow(Rows);
  // Tests the pointer instead of calling files(), which would create the file service just to
  // close it.
  if (files_) files_->closeAll();
  throw ProgramEnd{status};
}

void Machine::reportRuntimeError(int number) {
  // Must come first: print checks for a break, and one still noted would end the program in place
  // of the report.
  breakPending_ = false;
  if (mode_ != 0) screen(0);
  foreground_ = 7;
  background_ = 0;
  attribute_ = 0x07;
  if (cursor_.column > 1) newLine();
  // The number after pgm-ctr is the step count folded into 0 to 65535: 70000 steps print as 4464.
  print("Error" + numberText(number) + " " + " at pgm-ctr:" + numberText(static_cast<int>(steps_ % 65536)) + " ");
  if (files_) files_->closeAll();
}

// --- graphics ------------------------------------------------------------------------

void Machine::requireGraphics(const char* service) const {
  // The drawing services call this before drawnOn, so a refused call does not count as a change of
  // the screen.
  if (mode_ == 0) throw BasicError(error::IllegalFunctionCall, service);
}

void Machine::pset(double x, double y, int colour) {
  requireGraphics("PSET");
  drawnOn().point(x, y, colour);
}

void Machine::line(double x1, double y1, double x2, double y2, int colour) {
  requireGraphics("LINE");
  drawnOn().line(x1, y1, x2, y2, colour);
}

void Machine::box(double x1, double y1, double x2, double y2, int colour) {
  requireGraphics("LINE B");
  drawnOn().box(x1, y1, x2, y2, colour);
}

void Machine::draw(std::string_view commands) {
  requireGraphics("DRAW");
  drawnOn().draw(commands);
}

// --- command processor ------------------------------------------------------------------

void Machine::runCommandProcessor(std::string_view commandLine) {
  if (!commandProcessor_) throw InternalError("this machine has no command processor");
  // The child starts at our cursor, visible, in the start-up shape. Afterwards
  // shape and visibility come back; the position stays where the child's output
  // ended, so that consecutive commands' messages stand one under the other.
  const CursorState saved = cursor_;
  cursor_.visible = true;
  cursor_.startLine = InitialStartLine;
  cursor_.stopLine = InitialStopLine;
  struct Restore {  // however the run ends
    CursorState& cursor;
    CursorState saved;
    ~Restore() {
      cursor.visible = saved.visible;
      cursor.startLine = saved.startLine;
      cursor.stopLine = saved.stopLine;
    }
  } restore{cursor_, saved};
  commandProcessor_(*this, commandLine);
  // A child may end on row 25, which belongs to the soft-key line while that is shown; the cursor
  // moves up so that later output does not start there.
  if (softKeysShown_ && cursor_.row == Rows) cursor_.row = Rows - 1;
}

}  // namespace stabcrit::platform
