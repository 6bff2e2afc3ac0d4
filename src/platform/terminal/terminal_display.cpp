#include "platform/terminal/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "code_page/code_page.h"
#include "platform/fatal_signals/fatal_signals.h"
#include "platform/machine/machine.h"
#include "platform/machine/screen_picture.h"
#include "platform/pictures/ega_palette.h"
#include "platform/pictures/graphics_screen.h"
#include "platform/pictures/screen_png.h"
#include "platform/terminal/graphics_presenter.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_charset.h"
#include "platform/terminal/terminal_signals.h"

// Last, and without its function-like macros (move, clear, box, ...), which
// would clash with the names of C++.
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace stabcrit::platform {

using Clock = std::chrono::steady_clock;

// --- what the terminal shows ----------------------------------------------------------

CursorShape cursorShapeOf(int startLine, int stopLine) {
  return startLine <= 4 || startLine > stopLine ? CursorShape::Block : CursorShape::Underline;
}

namespace {

TerminalCell textCell(std::uint8_t ch, std::uint8_t attribute) {
  return TerminalCell{cp866ToUnicode(ch), static_cast<std::uint8_t>(attribute & 15),
                      static_cast<std::uint8_t>((attribute >> 4) & 7), (attribute & 0x80) != 0, false};
}

TerminalFrame borderFrame(int rows, int columns, int borderColour) {
  TerminalFrame frame;
  frame.grid =
      CellGrid(rows, columns, TerminalCell{U' ', 7, static_cast<std::uint8_t>(borderColour & 15), false, false});
  return frame;
}

// Greedy word wrap of a line into pieces of at most `width` characters.
std::vector<std::u32string> wrapped(const std::u32string& line, int width) {
  std::vector<std::u32string> pieces;
  std::u32string rest = line;
  const auto limit = static_cast<std::size_t>(std::max(1, width));
  while (rest.size() > limit) {
    std::size_t cut = rest.rfind(U' ', limit);
    if (cut == std::u32string::npos || cut == 0) cut = limit;
    pieces.push_back(rest.substr(0, cut));
    rest = rest.substr(cut);
    if (!rest.empty() && rest[0] == U' ') rest.erase(0, 1);
  }
  pieces.push_back(rest);
  return pieces;
}

std::u32string toUtf32(const std::string& utf8) {
  std::u32string out;
  for (std::size_t pos = 0; pos < utf8.size();) out += decodeUtf8(utf8, pos);
  return out;
}

}  // namespace

TerminalFrame composeTextFrame(const Machine& machine, int rows, int columns) {
  TerminalFrame frame = borderFrame(rows, columns, machine.borderColour());
  for (int row = 1; row <= NeededRows; ++row)
    for (int column = 1; column <= NeededColumns; ++column)
      frame.grid.at(row - 1, column - 1) = textCell(machine.charAt(row, column), machine.attrAt(row, column));
  const CursorState& cursor = machine.cursor();
  frame.cursor = TerminalCursor{cursor.visible, cursor.row - 1, cursor.column - 1,
                                cursorShapeOf(cursor.startLine, cursor.stopLine)};
  return frame;
}

TerminalFrame composeScreenFrame(const Machine& machine, int rows, int columns, GraphicsPresenter& graphics) {
  if (rows < NeededRows || columns < NeededColumns) return composeTooSmallFrame(rows, columns);
  if (machine.screenMode() == 0) return composeTextFrame(machine, rows, columns);
  // The graphics screen has no border of its own colour: its background
  // reaches to the edges, as on the monitor.
  const GraphicsScreen& screen = machine.graphics();
  const Rgb background = graphicsPixelColour(screen.palette(), 0, screen.height());
  int border = 0;
  for (int c = 0; c < 16; ++c)
    if (standardColour(c) == background) border = c;
  TerminalFrame frame = borderFrame(rows, columns, border);
  graphics.composeCells(screen, rows, frame.grid);
  frame.cursor.visible = false;  // graphics screens have no text cursor
  return frame;
}

TerminalFrame composeTooSmallFrame(int rows, int columns) {
  TerminalFrame frame = borderFrame(std::max(rows, 0), std::max(columns, 0), 0);
  const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
  const std::string need = std::to_string(NeededColumns) + " x " + std::to_string(NeededRows);
  const std::u32string lines[] = {
      toUtf32("Окно терминала мало: нужно " + need + ", сейчас " + size + "."),
      toUtf32("Terminal too small: need " + need + ", now " + size + "."),
  };
  int row = 0;
  for (const auto& line : lines) {
    for (const auto& piece : wrapped(line, columns)) {
      for (int column = 0; column < static_cast<int>(piece.size()) && column < columns && row < rows; ++column)
        frame.grid.at(row, column).ch = piece[static_cast<std::size_t>(column)];
      ++row;
    }
  }
  frame.cursor.visible = false;
  return frame;
}

void readKeypadByVt100Rule() {
  for (const char final : std::string_view("jklmnopqrstuvwxyM")) {
    const char sequence[] = {'\x1b', 'O', final, '\0'};
    define_key(sequence, 0);  // no definition is no error
  }
}

std::vector<TerminalInput> readInputBurst() {
  std::vector<TerminalInput> burst;
  wint_t value = 0;
  for (int status; (status = wget_wch(stdscr, &value)) != ERR;) {
    TerminalInput in;
    in.isKeyCode = status == KEY_CODE_YES;
    in.value = static_cast<std::uint32_t>(value);
    if (in.isKeyCode && value > KEY_MAX) {
      if (const char* name = keyname(static_cast<int>(value))) in.name = name;
    }
    burst.push_back(std::move(in));
  }
  return burst;
}

// --- the display -----------------------------------------------------------------------

namespace {

constexpr auto FrameInterval = std::chrono::milliseconds(16);    // about 60 flushes a second
constexpr auto PictureInterval = std::chrono::milliseconds(50);  // pictures are larger: about 20 a second
constexpr int AnswerTimeoutMs = 300;
constexpr int EscDelayMs = 25;

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone (hang-up): nothing more to show
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string terminfoString(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

std::string terminfoParameterString(const char* name, int parameter) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  char* result = tiparm(value, parameter);
  return result ? result : "";
}

ColourDepth terminalColourDepth() {
  const char* colorterm = std::getenv("COLORTERM");
  if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourDepth::TrueColour;
  if (tigetflag("RGB") > 0 || tigetflag("Tc") > 0) return ColourDepth::TrueColour;
  return ColourDepth::Ansi16;
}

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  int cellWidth = 0;  // pixels, 0 when the terminal does not say
  int cellHeight = 0;
};

TerminalSize terminalSize() {
  winsize ws{};
  TerminalSize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return size;
  size.rows = ws.ws_row;
  size.columns = ws.ws_col;
  if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size.cellWidth = ws.ws_xpixel / ws.ws_col;
    size.cellHeight = ws.ws_ypixel / ws.ws_row;
  }
  return size;
}

// Asks the terminal its cell size and device attributes and reads the answers
// (raw mode is already on, so they are not echoed).
TerminalAnswers queryTerminal() {
  writeAll(STDOUT_FILENO, TerminalQueries);
  std::string bytes;
  const auto deadline = Clock::now() + std::chrono::milliseconds(AnswerTimeoutMs);
  while (!answersComplete(bytes)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, static_cast<int>(left)) <= 0) break;
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return parseTerminalAnswers(bytes);
}

// The first free screenshot name; a name taken by anything, a link that
// leads nowhere included, is passed over.
std::string nextScreenshotName() {
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "stabcrit-%04d.png", n);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(name, ec))) return name;
  }
}

class TerminalDisplay : public Display {
 public:
  TerminalDisplay() = default;
  ~TerminalDisplay() override { giveBack(nullptr); }
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // Takes over the terminal; false (with the reason in `problem`) when it cannot.
  bool open(std::string& problem);

  void present(const Machine& machine) override;
  std::vector<InputEvent> waitInput(const Machine& machine, int timeoutMs, bool wantsKey) override;
  std::vector<int> inputFds() const override { return {STDIN_FILENO, signals_->fd()}; }
  bool realTime() const override { return true; }
  void bell() override { writeAll(STDOUT_FILENO, "\a"); }
  void animationFrame(const Machine& machine) override;
  void finish(const Machine& machine) override { giveBack(&machine); }

 private:
  void enterRawMode();
  void flush(const Machine& machine);
  bool flushDue() const { return Clock::now() - lastFlush_ >= FrameInterval; }
  bool screenFits() const { return size_.rows >= NeededRows && size_.columns >= NeededColumns; }
  int pollTimeout(std::optional<Clock::time_point> deadline) const;
  void readKeys(const Machine& machine, std::vector<InputEvent>& events);
  void handleSignals(const Machine& machine, std::vector<InputEvent>& events);
  void takeSize();
  void suspend(const Machine& machine);
  void saveScreenshot(const Machine& machine);
  std::string giveBackBytes(TerminalWriter& writer, int cursorRow) const;
  void restoreTerminal(int cursorRow);
  void prepareFatalRestore();
  void giveBack(const Machine* machine);

  bool opened_ = false;
  bool givenBack_ = false;
  termios saved_{};
  FILE* nullOutput_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::unique_ptr<TerminalSignals> signals_;
  std::unique_ptr<FatalSignalGuard> fatalSignals_;
  std::unique_ptr<TerminalWriter> writer_;
  std::unique_ptr<GraphicsPresenter> graphics_;
  std::string keypadOn_;
  std::string keypadOff_;
  std::string cursorDefaultShape_;
  std::string cursorNormal_;
  TerminalSize size_;
  Clock::time_point lastFlush_{};
  Clock::time_point lastPicture_{};
  bool pending_ = true;
  bool pictureShown_ = false;
  bool pictureHeldBack_ = false;  // the screen changed, but a picture was sent less than an interval ago
  bool hungUp_ = false;
  int emptyReads_ = 0;
};

void TerminalDisplay::enterRawMode() {
  termios raw = saved_;
  // No echo, no line editing, no signals from keys (Ctrl+C arrives as a
  // character and becomes Ctrl+Break), no flow control, CR not turned into NL.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

bool TerminalDisplay::open(std::string& problem) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    problem = "stabcrit: standard input and output must be a terminal (a scripted run takes STABCRIT_KEYS)";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) {
    problem = std::string("stabcrit: cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  // get_wch decodes the keys by the locale's set, and the screen goes out in the same one.
  TerminalCharset charset = useTerminalCharsetOfLocale();
  // Our handlers first: ncurses then leaves these signals alone.
  signals_ = std::make_unique<TerminalSignals>();
  // Every other signal that ends the process gives the terminal back on its way.
  fatalSignals_ = std::make_unique<FatalSignalGuard>(STDOUT_FILENO, STDIN_FILENO, saved_,
                                                     std::initializer_list<int>{SIGINT, SIGTERM, SIGHUP});
  enterRawMode();
  opened_ = true;
  const TerminalAnswers answers = queryTerminal();

  // ncurses reads the keys and knows the terminal's strings, but never draws:
  // whatever it would write goes to /dev/null.
  nullOutput_ = std::fopen("/dev/null", "w");
  screen_ = nullOutput_ ? newterm(nullptr, nullOutput_, stdin) : nullptr;
  if (screen_ == nullptr) {
    const char* term = std::getenv("TERM");
    problem =
        std::string("stabcrit: the terminal type TERM=") + (term ? term : "(not set)") + " is not known to terminfo";
    giveBack(nullptr);
    return false;
  }
  keypad(stdscr, TRUE);
  readKeypadByVt100Rule();
  meta(stdscr, TRUE);
  nonl();
  set_escdelay(EscDelayMs);
  wtimeout(stdscr, 0);

  keypadOn_ = terminfoString("smkx");
  keypadOff_ = terminfoString("rmkx");
  cursorNormal_ = terminfoString("cnorm");
  cursorDefaultShape_ = terminfoString("Se");
  CursorControls controls;
  if (std::string hide = terminfoString("civis"); !hide.empty()) controls.hide = hide;
  if (!cursorNormal_.empty()) controls.show = cursorNormal_;
  controls.block = terminfoParameterString("Ss", 1);      // blinking block
  controls.underline = terminfoParameterString("Ss", 3);  // blinking underline
  writer_ = std::make_unique<TerminalWriter>(terminalColourDepth(), controls, std::move(charset));

  size_ = terminalSize();
  if (size_.cellWidth == 0 && answers.cellWidth > 0) {
    size_.cellWidth = answers.cellWidth;
    size_.cellHeight = answers.cellHeight;
  }
  graphics_ = std::make_unique<GraphicsPresenter>(chooseGraphics(environmentGraphicsHints(answers.deviceAttributes)),
                                                  size_.cellWidth, size_.cellHeight);

  // What was on the terminal goes up into its scroll-back rather than being
  // erased; then the screen starts clean.
  std::string start = keypadOn_;
  if (size_.rows > 0)
    start += "\x1b[" + std::to_string(size_.rows) + ";1H" + std::string(static_cast<std::size_t>(size_.rows), '\n');
  writeAll(STDOUT_FILENO, start);
  writer_->invalidate();
  prepareFatalRestore();
  return true;
}

void TerminalDisplay::flush(const Machine& machine) {
  const auto now = Clock::now();
  TerminalFrame frame = composeScreenFrame(machine, size_.rows, size_.columns, *graphics_);
  const bool graphicsScreen = machine.screenMode() != 0 && screenFits();
  const bool picture = graphicsScreen && graphics_->showsPixels();
  std::string out;
  if (pictureShown_ && !picture) {
    // Text again: the picture is erased and every cell repainted.
    out += graphics_->erasePicture();
    writer_->invalidate();
    pictureShown_ = false;
  }
  writer_->update(frame, out);
  bool outdated = false;
  if (picture && graphics_->pictureOutdated(machine.graphics(), size_.rows)) {
    if (now - lastPicture_ >= PictureInterval || !pictureShown_) {
      writer_->moveTo(0, 0, out);
      out += graphics_->pictureUpdate(machine.graphics(), size_.rows);
      writer_->forgetCursor();
      lastPicture_ = now;
      pictureShown_ = true;
    } else {
      outdated = true;  // drawn on a later flush, once the interval has passed
    }
  }
  // Only a flush that sent something counts against the frame rate: a step
  // boundary with nothing new must not hold back the next change.
  if (!out.empty()) {
    writeAll(STDOUT_FILENO, out);
    lastFlush_ = now;
  }
  pending_ = outdated;
  pictureHeldBack_ = outdated;
}

void TerminalDisplay::present(const Machine& machine) {
  pending_ = true;
  if (!flushDue() || hungUp_) return;
  flush(machine);
}

void TerminalDisplay::animationFrame(const Machine& machine) {
  const auto wait = lastFlush_ + FrameInterval - Clock::now();
  if (wait > Clock::duration::zero()) std::this_thread::sleep_for(wait);
  if (!hungUp_) flush(machine);
}

// Milliseconds for poll: until the deadline (none: -1, no timeout) or, when a
// frame waits for its turn, until the frame interval allows it.
int TerminalDisplay::pollTimeout(std::optional<Clock::time_point> deadline) const {
  std::optional<Clock::time_point> until = deadline;
  if (pending_ && !hungUp_) {
    // A picture held back by its own interval is not due before that either.
    auto due = lastFlush_ + FrameInterval;
    if (pictureHeldBack_) due = std::max(due, lastPicture_ + PictureInterval);
    until = std::min(until.value_or(Clock::time_point::max()), due);
  }
  if (!until) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*until - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
}

std::vector<InputEvent> TerminalDisplay::waitInput(const Machine& machine, int timeoutMs, bool) {
  std::vector<InputEvent> events;
  std::optional<Clock::time_point> deadline;
  if (timeoutMs != WaitForever) deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
  // The machine presents a changed screen before it waits (a frame held back
  // by the frame interval is still pending and goes out once it is due), so a
  // wait in front of an unchanged screen composes no frame.
  for (;;) {
    if (pending_ && flushDue() && !hungUp_) flush(machine);
    pollfd fds[2] = {{signals_->fd(), POLLIN, 0}, {hungUp_ ? -1 : STDIN_FILENO, POLLIN, 0}};
    const int ready = poll(fds, 2, pollTimeout(deadline));
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) handleSignals(machine, events);
    if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      hungUp_ = true;
      events.push_back(InputEvent{InputEvent::Kind::Hangup, {}});
    } else if (fds[1].revents & POLLIN) {
      readKeys(machine, events);
    }
    if (!events.empty() || (deadline && Clock::now() >= *deadline)) break;
  }
  if (pending_ && flushDue() && !hungUp_) flush(machine);
  return events;
}

void TerminalDisplay::readKeys(const Machine& machine, std::vector<InputEvent>& events) {
  const std::vector<TerminalInput> burst = readInputBurst();
  // Readable but nothing to read, twice running: the terminal has closed.
  if (burst.empty()) {
    if (++emptyReads_ >= 2) {
      hungUp_ = true;
      events.push_back(InputEvent{InputEvent::Kind::Hangup, {}});
    }
    return;
  }
  emptyReads_ = 0;
  for (const DecodedInput& d : decodeTerminalInput(burst)) {
    switch (d.kind) {
      case DecodedInput::Kind::Key:
        // While the terminal is too small the screen is hidden behind the
        // message: a key typed then would act unseen, so it is dropped.
        if (screenFits()) events.push_back(InputEvent{InputEvent::Kind::Key, d.key});
        break;
      case DecodedInput::Kind::CtrlBreak: events.push_back(InputEvent{InputEvent::Kind::CtrlBreak, {}}); break;
      case DecodedInput::Kind::Screenshot: saveScreenshot(machine); break;
      case DecodedInput::Kind::Resize:
        takeSize();
        events.push_back(InputEvent{InputEvent::Kind::Resize, {}});
        break;
    }
  }
}

void TerminalDisplay::handleSignals(const Machine& machine, std::vector<InputEvent>& events) {
  for (int signal : signals_->take()) {
    switch (signal) {
      case SIGINT: events.push_back(InputEvent{InputEvent::Kind::CtrlBreak, {}}); break;
      case SIGTERM:
      case SIGHUP: events.push_back(InputEvent{InputEvent::Kind::Hangup, {}}); break;
      case SIGWINCH:
        takeSize();
        events.push_back(InputEvent{InputEvent::Kind::Resize, {}});
        break;
      case SIGTSTP: suspend(machine); break;
      default: break;
    }
  }
}

void TerminalDisplay::takeSize() {
  const TerminalSize now = terminalSize();
  if (now.cellWidth > 0) graphics_->setCellSize(now.cellWidth, now.cellHeight);
  else graphics_->setCellSize(size_.cellWidth, size_.cellHeight);
  const int cellWidth = now.cellWidth > 0 ? now.cellWidth : size_.cellWidth;
  const int cellHeight = now.cellHeight > 0 ? now.cellHeight : size_.cellHeight;
  size_ = now;
  size_.cellWidth = cellWidth;
  size_.cellHeight = cellHeight;
  // A resized terminal has moved or dropped what it showed: paint it all anew.
  writer_->invalidate();
  prepareFatalRestore();
  graphics_->forgetPicture();  // sent again at the new size, or erased if text is shown now
  pending_ = true;
  lastFlush_ = {};
}

void TerminalDisplay::suspend(const Machine& machine) {
  restoreTerminal(machine.cursor().row);
  signals_->stopProcess();
  // Continued: take the terminal again and paint everything.
  enterRawMode();
  writeAll(STDOUT_FILENO, keypadOn_);
  takeSize();
}

void TerminalDisplay::saveScreenshot(const Machine& machine) {
  if (!writePng(renderScreen(machine), nextScreenshotName())) bell();
}

// Colours back to the terminal's own, the area around the 80 x 25 screen
// cleared, the cursor normal and below the screen, keypad mode off. `writer`
// is what is known of the terminal's cursor (a fresh one knows nothing).
std::string TerminalDisplay::giveBackBytes(TerminalWriter& writer, int cursorRow) const {
  std::string out;
  writer.resetColours(out);
  if (size_.columns > NeededColumns) {
    for (int row = 0; row < std::min(size_.rows, NeededRows); ++row) {
      writer.moveTo(row, NeededColumns, out);
      out += "\x1b[K";
    }
  }
  if (size_.rows > NeededRows) {
    writer.moveTo(NeededRows, 0, out);
    out += "\x1b[J";
  } else if (cursorRow < size_.rows) {
    writer.moveTo(cursorRow, 0, out);  // the line under the machine's cursor, as DOS went on
  } else {
    writer.moveTo(size_.rows - 1, 0, out);
    out += "\r\n";
  }
  out += cursorDefaultShape_;
  out += cursorNormal_.empty() ? std::string("\x1b[?25h") : cursorNormal_;
  out += keypadOff_;
  return out;
}

// The bytes above and the terminal's settings as they were.
void TerminalDisplay::restoreTerminal(int cursorRow) {
  writeAll(STDOUT_FILENO, giveBackBytes(*writer_, cursorRow));
  writer_->invalidate();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
}

// What a fatal signal writes, made now because its handler can make nothing:
// the same with the cursor below the screen (where the machine's cursor is
// by then is not known), after a CAN that cuts short any escape sequence the
// signal interrupted. They are made in the terminal's own character set, as
// everything else it is sent.
void TerminalDisplay::prepareFatalRestore() {
  TerminalWriter unknown(writer_->depth(), {}, writer_->charset());
  fatalSignals_->setRestoreBytes("\x18" + giveBackBytes(unknown, NeededRows));
}

void TerminalDisplay::giveBack(const Machine* machine) {
  if (!opened_ || givenBack_) return;
  givenBack_ = true;
  if (writer_) {
    if (machine && !hungUp_) flush(*machine);
    restoreTerminal(machine ? machine->cursor().row : NeededRows);
  } else {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
  }
  if (screen_) {
    endwin();  // writes only to /dev/null
    delscreen(screen_);
    screen_ = nullptr;
  }
  if (nullOutput_) std::fclose(nullOutput_);
  nullOutput_ = nullptr;
  signals_.reset();
  fatalSignals_.reset();
}

}  // namespace

std::unique_ptr<Display> makeTerminalDisplay(std::string& problem) {
  auto display = std::make_unique<TerminalDisplay>();
  try {
    if (!display->open(problem)) return nullptr;
  } catch (const std::exception& e) {
    problem = std::string("stabcrit: ") + e.what();
    return nullptr;  // the destructor gives the terminal back
  }
  return display;
}

}  // namespace stabcrit::platform
