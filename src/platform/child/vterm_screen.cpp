#include "platform/child/vterm_screen.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include "code_page/code_page.h"
#include "platform/machine/machine.h"

namespace stabcrit::platform {
namespace {

struct Rgb {
  int red, green, blue;
};

// The colours of the PC colour text adapter, by PC colour number.
constexpr std::array<Rgb, 16> PcPalette = {{{0x00, 0x00, 0x00},
                                            {0x00, 0x00, 0xAA},
                                            {0x00, 0xAA, 0x00},
                                            {0x00, 0xAA, 0xAA},
                                            {0xAA, 0x00, 0x00},
                                            {0xAA, 0x00, 0xAA},
                                            {0xAA, 0x55, 0x00},
                                            {0xAA, 0xAA, 0xAA},
                                            {0x55, 0x55, 0x55},
                                            {0x55, 0x55, 0xFF},
                                            {0x55, 0xFF, 0x55},
                                            {0x55, 0xFF, 0xFF},
                                            {0xFF, 0x55, 0x55},
                                            {0xFF, 0x55, 0xFF},
                                            {0xFF, 0xFF, 0x55},
                                            {0xFF, 0xFF, 0xFF}}};

// xterm's colours 16-255: a 6x6x6 cube, then 24 greys.
Rgb xtermRgb(int index) {
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  constexpr int Levels[6] = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  return {Levels[cube / 36], Levels[cube / 6 % 6], Levels[cube % 6]};
}

int ansiToPc(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

// The PC colour of a pen colour, or -1 for the terminal's default colour.
int pcColour(const TerminalColour& colour, int count) {
  switch (colour.kind) {
    case TerminalColour::Kind::Default: return -1;
    case TerminalColour::Kind::Indexed:
      if (colour.index < 16) return pcColourOfIndex(colour.index) % count;
      {
        const Rgb rgb = xtermRgb(colour.index);
        return nearestPcColour(static_cast<std::uint8_t>(rgb.red), static_cast<std::uint8_t>(rgb.green),
                               static_cast<std::uint8_t>(rgb.blue), count);
      }
    case TerminalColour::Kind::Rgb: return nearestPcColour(colour.red, colour.green, colour.blue, count);
  }
  return -1;
}

TerminalColour terminalColour(const VTermColor& colour) {
  TerminalColour result;
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return result;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    result.kind = TerminalColour::Kind::Indexed;
    result.index = colour.indexed.idx;
  } else {
    result.kind = TerminalColour::Kind::Rgb;
    result.red = colour.rgb.red;
    result.green = colour.rgb.green;
    result.blue = colour.rgb.blue;
  }
  return result;
}

// Extended PC keys and the terminal keys they are.
struct ExtendedKey {
  std::uint8_t scan;
  VTermKey key;
  VTermModifier modifier;
};

constexpr ExtendedKey ExtendedKeys[] = {
    {scan::Up, VTERM_KEY_UP, VTERM_MOD_NONE},
    {scan::Down, VTERM_KEY_DOWN, VTERM_MOD_NONE},
    {scan::Left, VTERM_KEY_LEFT, VTERM_MOD_NONE},
    {scan::Right, VTERM_KEY_RIGHT, VTERM_MOD_NONE},
    {scan::Home, VTERM_KEY_HOME, VTERM_MOD_NONE},
    {scan::End, VTERM_KEY_END, VTERM_MOD_NONE},
    {scan::PgUp, VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
    {scan::PgDn, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
    {scan::Ins, VTERM_KEY_INS, VTERM_MOD_NONE},
    {scan::Del, VTERM_KEY_DEL, VTERM_MOD_NONE},
    {15, VTERM_KEY_TAB, VTERM_MOD_SHIFT},  // Shift+Tab
    {scan::F11, static_cast<VTermKey>(VTERM_KEY_FUNCTION(11)), VTERM_MOD_NONE},
    {scan::F12, static_cast<VTermKey>(VTERM_KEY_FUNCTION(12)), VTERM_MOD_NONE},
};

// Ordinary PC keys that a terminal sends as keys rather than characters.
struct ControlKey {
  std::uint8_t ch;
  VTermKey key;
};

constexpr ControlKey ControlKeys[] = {
    {13, VTERM_KEY_ENTER},
    {8, VTERM_KEY_BACKSPACE},
    {27, VTERM_KEY_ESCAPE},
    {9, VTERM_KEY_TAB},
};

}  // namespace

int pcColourOfIndex(int index) {
  if (index < 8) return ansiToPc(index);
  if (index < 16) return ansiToPc(index - 8) + 8;
  const Rgb rgb = xtermRgb(std::min(index, 255));
  return nearestPcColour(static_cast<std::uint8_t>(rgb.red), static_cast<std::uint8_t>(rgb.green),
                         static_cast<std::uint8_t>(rgb.blue));
}

int nearestPcColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue, int count) {
  int best = 0;
  int bestDistance = INT_MAX;
  for (int colour = 0; colour < count; ++colour) {
    const Rgb& pc = PcPalette[static_cast<std::size_t>(colour)];
    const int dr = red - pc.red, dg = green - pc.green, db = blue - pc.blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = colour;
      bestDistance = distance;
    }
  }
  return best;
}

std::uint8_t penAttribute(const TerminalPen& pen, std::uint8_t base) {
  const int explicitForeground = pcColour(pen.foreground, 16);
  const int explicitBackground = pcColour(pen.background, 8);
  int foreground = explicitForeground < 0 ? base & 0x0F : explicitForeground;
  const int background = explicitBackground < 0 ? (base >> 4) & 0x07 : explicitBackground;
  // Bold brightens the eight basic colours, as xterm does.
  const bool basicForeground =
      explicitForeground < 0 || (pen.foreground.kind == TerminalColour::Kind::Indexed && pen.foreground.index < 8);
  if (pen.bold && basicForeground) foreground |= 0x08;
  const bool blink = pen.blink || (explicitForeground < 0 && (base & 0x80) != 0);
  int attribute = pen.reverse ? (background | ((foreground & 0x07) << 4)) : (foreground | (background << 4));
  if (blink) attribute |= 0x80;
  return static_cast<std::uint8_t>(attribute);
}

std::uint8_t eraseAttribute(const TerminalPen& pen, std::uint8_t base) {
  TerminalPen blank;
  blank.background = pen.background;
  return penAttribute(blank, base);
}

// The libvterm state callbacks, each handing on to the screen in `user`.
struct VtermScreen::Callbacks {
  static VtermScreen& self(void* user) { return *static_cast<VtermScreen*>(user); }

  static int putglyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    self(user).putGlyph(info->chars, info->width, pos.row, pos.col);
    return 1;
  }

  static int movecursor(VTermPos pos, VTermPos, int, void* user) {
    self(user).machine_.setCursorPosition(pos.row + 1, pos.col + 1);
    return 1;
  }

  static int moverect(VTermRect dest, VTermRect src, void* user) {
    self(user).moveRect(dest.start_row, dest.start_col, src.start_row, src.start_col, src.end_row - src.start_row,
                        src.end_col - src.start_col);
    return 1;
  }

  static int erase(VTermRect rect, int, void* user) {
    self(user).eraseRect(rect.start_row, rect.end_row, rect.start_col, rect.end_col);
    return 1;
  }

  static int initpen(void* user) {
    self(user).pen_ = TerminalPen{};
    return 1;
  }

  static int setpenattr(VTermAttr attribute, VTermValue* value, void* user) {
    TerminalPen& pen = self(user).pen_;
    switch (attribute) {
      case VTERM_ATTR_BOLD: pen.bold = value->boolean != 0; break;
      case VTERM_ATTR_BLINK: pen.blink = value->boolean != 0; break;
      case VTERM_ATTR_REVERSE: pen.reverse = value->boolean != 0; break;
      case VTERM_ATTR_FOREGROUND: pen.foreground = terminalColour(value->color); break;
      case VTERM_ATTR_BACKGROUND: pen.background = terminalColour(value->color); break;
      default: break;  // underline, italic, fonts: the PC text screen has none
    }
    return 1;
  }

  static int settermprop(VTermProp property, VTermValue* value, void* user) {
    // The alternate screen is accepted but keeps no copy of ours: what the
    // child leaves on the screen stays, as on DOS.
    if (property == VTERM_PROP_CURSORVISIBLE) self(user).machine_.setCursorVisible(value->boolean != 0);
    return 1;
  }

  static int bell(void* user) {
    self(user).machine_.beep();
    return 1;
  }

  static void output(const char* bytes, std::size_t length, void* user) {
    self(user).output_(std::string_view(bytes, length));
  }
};

VtermScreen::VtermScreen(Machine& machine, int rows, Output output)
    : machine_(machine),
      rows_(std::clamp(rows, 1, Machine::Rows)),
      base_(machine.currentAttribute()),
      output_(std::move(output)) {
  terminal_ = vterm_new(rows_, Machine::Columns);
  vterm_set_utf8(terminal_, 1);
  vterm_output_set_callback(terminal_, &Callbacks::output, this);
  // Scrolls come as moverect plus erase (libvterm's fallback when there is no
  // scrollrect), so the one copy routine serves both.
  static const VTermStateCallbacks callbacks = {
      .putglyph = &Callbacks::putglyph,
      .movecursor = &Callbacks::movecursor,
      .scrollrect = nullptr,
      .moverect = &Callbacks::moverect,
      .erase = &Callbacks::erase,
      .initpen = &Callbacks::initpen,
      .setpenattr = &Callbacks::setpenattr,
      .settermprop = &Callbacks::settermprop,
      .bell = &Callbacks::bell,
      .resize = nullptr,
      .setlineinfo = nullptr,
  };
  VTermState* state = vterm_obtain_state(terminal_);
  // The reset erases the terminal; done before the callbacks are in place it
  // leaves our screen as it is.
  vterm_state_reset(state, 1);
  vterm_state_set_callbacks(state, &callbacks, this);
  // libvterm has no call that places its cursor: tell it in its own language.
  const CursorState& cursor = machine.cursor();
  const std::string place = "\x1b[" + std::to_string(std::clamp(cursor.row, 1, rows_)) + ";" +
                            std::to_string(std::clamp(cursor.column, 1, Machine::Columns)) + "H";
  write(place);
}

VtermScreen::~VtermScreen() { vterm_free(terminal_); }

void VtermScreen::write(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(terminal_, bytes.data(), bytes.size());
}

void VtermScreen::sendKey(KeyStroke key) {
  if (key.extended()) {
    if (key.scan >= scan::F1 && key.scan <= scan::F10) {
      vterm_keyboard_key(terminal_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(key.scan - scan::F1 + 1)), VTERM_MOD_NONE);
      return;
    }
    for (const ExtendedKey& entry : ExtendedKeys) {
      if (entry.scan == key.scan) {
        vterm_keyboard_key(terminal_, entry.key, entry.modifier);
        return;
      }
    }
    return;  // a key the child's terminal has no name for
  }
  for (const ControlKey& entry : ControlKeys) {
    if (entry.ch == key.ch) {
      vterm_keyboard_key(terminal_, entry.key, VTERM_MOD_NONE);
      return;
    }
  }
  // Other control codes (Ctrl+letter) go as they are; the rest is CP866 text.
  const char32_t character = key.ch < 0x20 || key.ch == 0x7F ? key.ch : cp866ToUnicode(key.ch);
  vterm_keyboard_unichar(terminal_, character, VTERM_MOD_NONE);
}

void VtermScreen::putGlyph(const std::uint32_t* chars, int width, int row, int column) {
  // Text in the default colours keeps the colours of the cell it lands on, as
  // the BIOS teletype wrote DOS programs' output.
  const std::uint8_t attribute = penAttribute(pen_, machine_.attrAt(row + 1, column + 1));
  const char32_t character = chars[0] == 0 ? U' ' : static_cast<char32_t>(chars[0]);
  const std::uint8_t cell = unicodeToCp866(character).value_or(static_cast<std::uint8_t>('?'));
  machine_.putCell(row + 1, column + 1, cell, attribute);
  // A double-width character has no PC form; its second cell stays blank.
  for (int extra = 1; extra < width && column + extra < Machine::Columns; ++extra)
    machine_.putCell(row + 1, column + extra + 1, ' ', attribute);
}

void VtermScreen::moveRect(int destRow, int destColumn, int srcRow, int srcColumn, int rows, int columns) {
  // Copied out first, so that overlapping rectangles move correctly.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> cells;
  cells.reserve(static_cast<std::size_t>(rows * columns));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      cells.emplace_back(machine_.charAt(srcRow + r + 1, srcColumn + c + 1),
                         machine_.attrAt(srcRow + r + 1, srcColumn + c + 1));
  std::size_t next = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c, ++next)
      machine_.putCell(destRow + r + 1, destColumn + c + 1, cells[next].first, cells[next].second);
}

void VtermScreen::eraseRect(int startRow, int endRow, int startColumn, int endColumn) {
  const std::uint8_t attribute = eraseAttribute(pen_, base_);
  for (int row = startRow; row < endRow; ++row)
    for (int column = startColumn; column < endColumn; ++column) machine_.putCell(row + 1, column + 1, ' ', attribute);
}

}  // namespace stabcrit::platform
