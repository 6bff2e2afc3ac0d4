#pragma once
// The virtual PC that the program runs on: text cell memory in the layout of
// the DOS colour text adapter, the graphics screens, the printing state of the
// console, the keyboard queue with soft keys and the F1 trap, the files and
// the command processor (given to it: the child programs build on the machine).
// Every platform service is a method of the machine; a failing service throws
// BasicError with its error number.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/display.h"
#include "platform/machine/key_stroke.h"
#include "platform/pictures/graphics_screen.h"

namespace stabcrit::platform {

class DosFiles;
class DosInterrupt;
struct FontSet;

struct CursorState {
  int row = 1;
  int column = 1;
  bool visible = true;
  int startLine = 6;
  int stopLine = 7;
  bool operator==(const CursorState&) const = default;
};

class Machine {
 public:
  static constexpr int Rows = 25;
  static constexpr int Columns = 80;
  static constexpr int TextBytes = Rows * Columns * 2;
  using TextMemory = std::array<std::uint8_t, TextBytes>;

  // Runs a command line through the command processor on this machine's
  // screen and keyboard and returns when it has ended (the child-program
  // library supplies the real one, runChildProgram).
  using CommandProcessor = std::function<void(Machine& machine, std::string_view commandLine)>;

  // A machine without a command processor can do everything but run commands.
  explicit Machine(std::unique_ptr<Display> display, CommandProcessor commandProcessor = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Display& display() { return *display_; }

  // --- screen memory -------------------------------------------------------
  // Cell (row, column) is at byte ((row-1)*80 + column-1)*2: character, attribute.
  TextMemory& textMemory() { return text_; }
  const TextMemory& textMemory() const { return text_; }
  std::uint8_t charAt(int row, int column) const { return text_[cellOffset(row, column)]; }
  std::uint8_t attrAt(int row, int column) const { return text_[cellOffset(row, column) + 1]; }
  static int cellOffset(int row, int column) { return ((row - 1) * Columns + (column - 1)) * 2; }

  int screenMode() const { return mode_; }  // 0 text, 8 or 9 graphics
  GraphicsScreen& graphics() { return drawnOn(); }
  const GraphicsScreen& graphics() const { return graphics_; }
  const FontSet& fonts() const;  // loaded on first use

  // --- printing state ------------------------------------------------------
  const CursorState& cursor() const { return cursor_; }
  std::uint8_t currentAttribute() const { return attribute_; }
  int borderColour() const { return border_; }
  // The cursor shape the machine had at program start; child programs run with it.
  static constexpr int InitialStartLine = 6;
  static constexpr int InitialStopLine = 7;

  // --- console services ----------------------------------------------------
  void print(std::string_view text, bool lineEnd = true);
  void color(std::optional<int> foreground, std::optional<int> background = std::nullopt,
             std::optional<int> border = std::nullopt);
  void locate(std::optional<int> row, std::optional<int> column);
  void setCursorVisible(bool visible);
  void setCursorShape(std::optional<int> startLine, std::optional<int> stopLine);
  void cls();
  void screen(int mode);

  // --- soft keys and trapping ---------------------------------------------
  void setSoftKeyLabel(int key, std::string_view label);
  const std::string& softKeyLabel(int key) const { return labels_.at(key - 1); }
  void showSoftKeyLine();
  void hideSoftKeyLine();
  bool softKeyLineShown() const { return softKeysShown_; }
  void enableKeyTrap(int key, std::function<void()> handler);

  // --- keyboard ------------------------------------------------------------
  bool keyAvailable();                             // a step boundary; never waits
  std::string inkey();                             // non-waiting read: "", one char, or "\0" + scan
  std::string waitKeys(int count);                 // waiting read without echo
  std::string lineInput(std::string_view prompt);  // prompt + "? ", one field
  // Blocks (without using the processor) until a keystroke is waiting; trap
  // handlers run meanwhile. The loops that wait for a key call this.
  void waitUntilKeyAvailable();
  void beep();

  // --- program control -----------------------------------------------------
  // The step boundary: takes pending input from the display, records trapped
  // keys, runs a recorded trap handler, presents the screen when it has
  // changed since it was last presented (a loop that only looks for a key
  // sends the display nothing).
  void step();
  // A step boundary that waits up to timeoutMs for input: a changed screen is
  // presented before the wait, so the user waits in front of it. `wantsKey`
  // says the program is looking for a key (a scripted key is handed out only then).
  void idle(int timeoutMs, bool wantsKey);
  void sleepSeconds(int seconds);
  // One frame of an animation, paced by the display.
  void animationFrame();
  [[noreturn]] void endProgram(int status = 0);
  // The run-time error report; the caller then ends the program.
  void reportRuntimeError(int number);
  long stepCount() const { return steps_; }

  // --- graphics services (error 5 on the text screen) ----------------------
  void pset(double x, double y, int colour);
  void line(double x1, double y1, double x2, double y2, int colour);
  void box(double x1, double y1, double x2, double y2, int colour);
  void draw(std::string_view commands);

  // --- files, directories, command processor -------------------------------
  DosFiles& files();
  // The DOS listing of the pattern ("*.DAT") printed from the cursor on; no
  // match: error 53 after the first line end.
  void listDirectory(std::string_view pattern);
  // The DOS calls through interrupt 21h and the memory they address.
  DosInterrupt& dos();
  void runCommandProcessor(std::string_view commandLine);

  // Used by the command-processor run: the child's output lands in the cells.
  void putCell(int row, int column, std::uint8_t ch, std::uint8_t attribute);
  void setCursorPosition(int row, int column);  // no range check against the soft-key row
  void presentNow();

 private:
  // What a display shows of the machine, as it was last presented: the text
  // cells, the cursor, the border, the mode and how often the graphics screen
  // had been drawn on. Before the first present its mode is -1, which no
  // screen has, so that the first step presents.
  struct Presented {
    TextMemory text{};
    CursorState cursor;
    int border = -1;
    int mode = -1;
    std::uint64_t graphicsDrawings = 0;
  };
  bool changedSincePresented() const;
  void presentIfChanged();
  void notePresented();
  // The graphics screen for drawing on it: every drawing counts as a change.
  GraphicsScreen& drawnOn() {
    ++graphicsDrawings_;
    return graphics_;
  }

  void checkBreak();
  void processEvents(const std::vector<InputEvent>& events);
  void runPendingTrap();
  void queueKey(KeyStroke key);
  void putChar(std::uint8_t ch);
  void newLine();
  void scrollUp();
  void drawSoftKeyLine();
  void blankRow(int row);
  void requireGraphics(const char* service) const;
  int lastPrintableRow() const { return softKeysShown_ ? Rows - 1 : Rows; }

  std::unique_ptr<Display> display_;
  CommandProcessor commandProcessor_;
  TextMemory text_{};
  GraphicsScreen graphics_;
  std::uint64_t graphicsDrawings_ = 0;
  Presented presented_;
  mutable std::unique_ptr<FontSet> fonts_;
  int mode_ = 0;
  CursorState cursor_;
  std::uint8_t attribute_ = 0x07;
  int foreground_ = 7;  // 0-31, 16-31 blinking
  int background_ = 0;  // 0-7
  int graphicsColour_ = 15;
  int border_ = 0;

  std::array<std::string, 10> labels_{};
  bool softKeysShown_ = false;
  struct Trap {
    bool enabled = false;
    bool pending = false;
    bool running = false;
    std::function<void()> handler;
  };
  std::array<Trap, 10> traps_{};
  std::deque<KeyStroke> keys_;
  bool breakPending_ = false;
  bool hangupPending_ = false;
  long steps_ = 0;

  std::unique_ptr<DosFiles> files_;
  std::unique_ptr<DosInterrupt> dos_;
};

}  // namespace stabcrit::platform
