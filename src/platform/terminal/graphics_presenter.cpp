/*
 * Picks a way to show graphics screens in a terminal and produces the cells or escape sequences
 * for it. The terminal's answers and the environment are gathered into hints, from which
 * chooseGraphics settles the method that a presenter keeps for life. With the mosaic, composeCells
 * fills the grid with block characters and printed text; with sixel or kitty it only lays blank
 * cells, and pictureUpdate supplies the picture. Snapshots of the last mosaic and the last picture
 * let both skip work while the screen stays the same.
 */
#include "platform/terminal/graphics_presenter.h"

#include <chafa.h>

#include <cstdlib>
#include <cstring>

#include "code_page/code_page.h"
#include "platform/pictures/ega_palette.h"
#include "platform/pictures/graphics_screen.h"
#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/sixel_encoder.h"

// POSIX leaves the declaration of environ to the program; chafa's terminal detection takes it
// below.
extern char** environ;

namespace stabcrit::platform {
namespace {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int AssumedCellWidth = 8;
constexpr int AssumedCellHeight = 16;

// Blocks, shades and the blank: the symbols that code page 866 has, so that
// the mosaic looks like what a PC could have drawn in text.
constexpr gunichar MosaicSymbols[] = {0x2580, 0x2584, 0x258C, 0x2590, 0x2588, 0x2591, 0x2592, 0x2593, 0x20};

// ANSI numbers its colours red-green-blue from bit 0, the PC blue-green-red.
int pcColourOfAnsi(int ansi) { return (ansi & 8) | ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

// An unset variable and an empty one look the same to the callers.
std::string getEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::array<Rgb, 16> screenColours(const GraphicsScreen& screen) {
  std::array<Rgb, 16> colours;
  for (int entry = 0; entry < 16; ++entry)
    colours[static_cast<std::size_t>(entry)] = graphicsPixelColour(screen.palette(), entry, screen.height());
  return colours;
}

// Compares squared RGB distances. Only a strictly smaller distance replaces the best so far, so of
// two equally near colours the lower number wins.
int nearestStandardColour(const Rgb& rgb) {
  int best = 0;
  long bestDistance = -1;
  for (int c = 0; c < 16; ++c) {
    const Rgb s = standardColour(c);
    const long dr = rgb.r - s.r, dg = rgb.g - s.g, db = rgb.b - s.b;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = c;
      bestDistance = distance;
    }
  }
  return best;
}

std::vector<std::uint8_t> rgbaOf(const IndexedImage& image, const std::array<Rgb, 16>& colours) {
  std::vector<std::uint8_t> rgba(image.pixels.size() * 4);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const Rgb& c = colours[image.pixels[i] & 15];
    rgba[i * 4] = c.r;
    rgba[i * 4 + 1] = c.g;
    rgba[i * 4 + 2] = c.b;
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}

IndexedImage indexedImageOf(const GraphicsScreen& screen) {
  return IndexedImage{screen.width(), screen.height(), screen.pixels()};
}

// The graphs are drawn with lines one pixel wide, which a symbol that best
// fits an 8 x 8 cell would drop as noise. So each quarter of a text cell is
// first filled with the colour drawn in it most (the background only where
// nothing was drawn), and the symbols are fitted to that: a line becomes a
// half block, a bar a column of half blocks.
IndexedImage cellQuarters(const IndexedImage& image, int cellHeight) {
  IndexedImage out{image.width, image.height, std::vector<std::uint8_t>(image.pixels.size())};
  const int quarterWidth = 4;
  // A cell height of 14 gives quarters of 4 x 7 pixels; the lower limit of 1 keeps the loop below
  // moving.
  const int quarterHeight = std::max(1, cellHeight / 2);
  for (int top = 0; top < image.height; top += quarterHeight) {
    const int bottom = std::min(image.height, top + quarterHeight);
    for (int left = 0; left < image.width; left += quarterWidth) {
      const int right = std::min(image.width, left + quarterWidth);
      std::array<int, 16> count{};
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) ++count[image.at(x, y) & 15];
      // Colour 0 doubles as "nothing drawn yet": the first drawn colour replaces it whatever its
      // count, and later ones must have more pixels. With 12 background pixels and 4 of colour 2,
      // the quarter becomes colour 2. A tie keeps the lower number.
      int colour = 0;
      for (int c = 1; c < 16; ++c)
        if (count[static_cast<std::size_t>(c)] > 0 &&
            (colour == 0 || count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(colour)]))
          colour = c;
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
          out.pixels[static_cast<std::size_t>(y * image.width + x)] = static_cast<std::uint8_t>(colour);
    }
  }
  return out;
}

// Each escape sequence of a kitty picture wrapped on its own: tmux takes
// passthrough sequences of limited length, and a picture is many chunks.
std::string wrapEachSequence(std::string_view bytes) {
  std::string out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\x1b\\", start);
    // The two bytes of the terminator stay with their sequence; a rest without a terminator is
    // wrapped as it is.
    end = end == std::string_view::npos ? bytes.size() : end + 2;
    out += tmuxPassthrough(bytes.substr(start, end - start));
    start = end;
  }
  return out;
}

// Parses "ESC [ <parameters> <final>" at `pos` (just after ESC [); returns
// the final byte and the parameters, advancing pos.
char controlSequence(std::string_view bytes, std::size_t& pos, std::string& parameters) {
  parameters.clear();
  while (pos < bytes.size()) {
    const char c = bytes[pos++];
    // Bytes from 0x40 to 0x7E end a control sequence; digits, ';' and '?' lie below and are
    // collected. When the bytes run out first, the result is 0, which matches no answer, so a
    // half-received one is ignored.
    if (c >= 0x40 && c <= 0x7E) return c;
    parameters += c;
  }
  return 0;
}

// Splits at semicolons, an empty field counting as 0: "6;16;8" gives 6, 16, 8, and an empty string
// a single 0. Other characters are skipped.
std::vector<int> numbers(std::string_view parameters) {
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (char c : parameters) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      values.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  values.push_back(any ? value : 0);
  return values;
}

}  // namespace

// --- what the terminal can do ---------------------------------------------------------

TerminalAnswers parseTerminalAnswers(std::string_view bytes) {
  TerminalAnswers answers;
  std::string parameters;
  // Looks at each control sequence in turn, so the answers may come in any order and with other
  // bytes between them.
  for (std::size_t pos = bytes.find("\x1b["); pos != std::string_view::npos; pos = bytes.find("\x1b[", pos)) {
    pos += 2;
    const char final = controlSequence(bytes, pos, parameters);
    // The '?' tells the terminal's answer from the query "ESC [ c" itself. "ESC [ ? 62;4;22 c" is
    // stored as "62;4;22".
    if (final == 'c' && !parameters.empty() && parameters[0] == '?') {
      answers.deviceAttributes = parameters.substr(1);
    } else if (final == 't') {
      auto values = numbers(parameters);
      // The cell size answer names the height before the width: "6;16;8" means 16 high and 8 wide.
      // A size of zero is left as not told.
      if (values.size() == 3 && values[0] == 6 && values[1] > 0 && values[2] > 0) {
        answers.cellHeight = values[1];
        answers.cellWidth = values[2];
      }
    }
  }
  return answers;
}

bool answersComplete(std::string_view bytes) { return parseTerminalAnswers(bytes).deviceAttributes.has_value(); }

bool deviceAttributesSaySixel(std::string_view parameters) {
  std::size_t start = 0;
  while (start <= parameters.size()) {
    std::size_t end = parameters.find(';', start);
    if (end == std::string_view::npos) end = parameters.size();
    // Whole fields are compared, so "62;4;22" says sixel, but "64" or "14" does not.
    if (parameters.substr(start, end - start) == "4") return true;
    start = end + 1;
  }
  return false;
}

// The order of the tests is the order of precedence: an explicit request, sixel by the terminal's
// own answer, the mosaic inside tmux, kitty by name or database, then sixel by database. A request
// with any other text is treated like none.
GraphicsChoice chooseGraphics(const GraphicsHints& hints) {
  const bool daSixel = hints.deviceAttributes && deviceAttributesSaySixel(*hints.deviceAttributes);
  if (hints.requested == "mosaic") return {GraphicsMethod::Mosaic, false};
  if (hints.requested == "sixel") {
    // A tmux that answers with sixel draws the picture itself.
    return {GraphicsMethod::Sixel, hints.insideTmux && !daSixel};
  }
  if (hints.requested == "kitty") return {GraphicsMethod::Kitty, hints.insideTmux};
  if (daSixel) return {GraphicsMethod::Sixel, false};
  // Whether this tmux hands pictures on (allow-passthrough) cannot be asked
  // reliably, so inside tmux the mosaic is the safe choice.
  if (hints.insideTmux) return {GraphicsMethod::Mosaic, false};
  const bool kittyTerminal = hints.term == "xterm-kitty" || hints.kittyWindow || hints.termProgram == "WezTerm" ||
                             hints.termProgram == "ghostty";
  if (kittyTerminal || hints.chafaKnowsKitty) return {GraphicsMethod::Kitty, false};
  // The database counts for sixel only when the terminal gave no answer; an answer without sixel
  // overrules it.
  if (!hints.deviceAttributes && hints.chafaKnowsSixel) return {GraphicsMethod::Sixel, false};
  return {GraphicsMethod::Mosaic, false};
}

GraphicsHints environmentGraphicsHints(const std::optional<std::string>& deviceAttributes) {
  GraphicsHints hints;
  hints.requested = getEnvironment("STABCRIT_GRAPHICS");
  hints.insideTmux = !getEnvironment("TMUX").empty();
  hints.term = getEnvironment("TERM");
  hints.termProgram = getEnvironment("TERM_PROGRAM");
  hints.kittyWindow = !getEnvironment("KITTY_WINDOW_ID").empty();
  hints.deviceAttributes = deviceAttributes;
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environ);
  if (info) {
    hints.chafaKnowsKitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    hints.chafaKnowsSixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
    // The detected info belongs to this function, so its reference is given back once both flags
    // are copied.
    chafa_term_info_unref(info);
  }
  return hints;
}

std::string tmuxPassthrough(std::string_view sequence) {
  std::string out = "\x1bPtmux;";
  for (char c : sequence) {
    // Doubling ESC keeps the inner terminator "ESC \" from ending the outer sequence early.
    if (c == '\x1b') out += '\x1b';
    out += c;
  }
  out += "\x1b\\";
  return out;
}

// --- libchafa ------------------------------------------------------------------------------

struct GraphicsPresenter::Chafa {
  // This struct holds one reference to each of the three objects and releases them in its
  // destructor, so it must not be copied.
  ChafaSymbolMap* symbols = nullptr;
  ChafaCanvasConfig* mosaicConfig = nullptr;
  ChafaCanvas* mosaicCanvas = nullptr;

  Chafa() {
    symbols = chafa_symbol_map_new();
    // The new map starts empty; each symbol is added as a range of one, so the mosaic can use no
    // other characters.
    for (gunichar c : MosaicSymbols) chafa_symbol_map_add_by_range(symbols, c, c);
    mosaicConfig = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(mosaicConfig, ScreenColumns, ScreenRows);
    // This mode has 16 foreground and 8 background colours, so the colours read back are ANSI
    // numbers that pcColourOfAnsi can convert.
    chafa_canvas_config_set_canvas_mode(mosaicConfig, CHAFA_CANVAS_MODE_INDEXED_16_8);
    chafa_canvas_config_set_pixel_mode(mosaicConfig, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_symbol_map(mosaicConfig, symbols);
    // Preprocessing and dithering would alter the flat colours that cellQuarters has prepared, so
    // both are off.
    chafa_canvas_config_set_preprocessing_enabled(mosaicConfig, FALSE);
    chafa_canvas_config_set_dither_mode(mosaicConfig, CHAFA_DITHER_MODE_NONE);
    mosaicCanvas = chafa_canvas_new(mosaicConfig);
  }
  ~Chafa() {
    chafa_canvas_unref(mosaicCanvas);
    chafa_canvas_config_unref(mosaicConfig);
    chafa_symbol_map_unref(symbols);
  }
  Chafa(const Chafa&) = delete;
  Chafa& operator=(const Chafa&) = delete;
};

// --- the presenter -----------------------------------------------------------------------

GraphicsPresenter::GraphicsPresenter(GraphicsChoice choice, int cellWidth, int cellHeight)
    : choice_(choice), chafa_(std::make_unique<Chafa>()) {
  setCellSize(cellWidth, cellHeight);
}

// Defined here because the unique_ptr needs the complete Chafa type to delete it, and the header
// only declares it.
GraphicsPresenter::~GraphicsPresenter() = default;

void GraphicsPresenter::setCellSize(int cellWidth, int cellHeight) {
  // Both sizes must be known; if either is missing, the assumed 8 x 16 replaces both.
  const bool known = cellWidth > 0 && cellHeight > 0;
  const int width = known ? cellWidth : AssumedCellWidth;
  const int height = known ? cellHeight : AssumedCellHeight;
  // The picture is scaled to the cell size, so a new size makes the sent one outdated. The
  // comparison must come before the members are overwritten.
  if (width != cellWidth_ || height != cellHeight_) pictureOf_.reset();
  cellWidth_ = width;
  cellHeight_ = height;
}

int GraphicsPresenter::pictureRows(int terminalRows) const {
  // 26 rows or more give 25 picture rows; 25 or fewer give 24.
  return terminalRows > ScreenRows ? ScreenRows : ScreenRows - 1;
}

GraphicsPresenter::Snapshot GraphicsPresenter::snapshotOf(const GraphicsScreen& screen, int rows) const {
  return Snapshot{screen.mode(), screen.pixels(), screen.palette(), rows};
}

bool GraphicsPresenter::Snapshot::shows(const GraphicsScreen& screen, int pictureRows) const {
  // The small members are compared first, so the long pixel comparison runs only when everything
  // else is equal.
  return mode == screen.mode() && rows == pictureRows && palette == screen.palette() && pixels == screen.pixels();
}

// Draws the whole screen on the chafa canvas, then builds the cells from it, with text printed on
// the screen taking the place of the symbols in its cells.
void GraphicsPresenter::computeMosaic(const GraphicsScreen& screen) {
  const auto colours = screenColours(screen);
  const auto rgba = rgbaOf(cellQuarters(indexedImageOf(screen), screen.cellHeight()), colours);
  chafa_canvas_draw_all_pixels(chafa_->mosaicCanvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), screen.width(),
                               screen.height(), screen.width() * 4);
  mosaic_ = CellGrid(ScreenRows, ScreenColumns);
  const int textBackground = nearestStandardColour(colours[0]);
  for (int row = 0; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      TerminalCell& cell = mosaic_.at(row, column);
      // Text cells are counted from 1, grid cells from 0.
      const GraphicsTextCell& text = screen.textCell(row + 1, column + 1);
      if (text.printed) {
        cell.ch = cp866ToUnicode(text.ch);
        // Palette entries can hold colours outside the standard 16, so the nearest of those is
        // used for text.
        cell.foreground = static_cast<std::uint8_t>(nearestStandardColour(colours[text.colour & 15]));
        cell.background = static_cast<std::uint8_t>(textBackground);
        continue;
      }
      gint fg = -1, bg = -1;
      // chafa takes the column before the row, unlike the grids here.
      chafa_canvas_get_raw_colors_at(chafa_->mosaicCanvas, column, row, &fg, &bg);
      // A colour that the symbol does not show comes back as -1.
      const int foreground = fg >= 0 ? pcColourOfAnsi(fg) : (bg >= 0 ? pcColourOfAnsi(bg) : 0);
      const int background = bg >= 0 ? pcColourOfAnsi(bg) : 0;
      cell.ch = chafa_canvas_get_char_at(chafa_->mosaicCanvas, column, row);
      cell.foreground = static_cast<std::uint8_t>(foreground);
      cell.background = static_cast<std::uint8_t>(background);
    }
  }
}

void GraphicsPresenter::composeCells(const GraphicsScreen& screen, int terminalRows, CellGrid& grid) {
  if (showsPixels()) {
    const int rows = pictureRows(terminalRows);
    // The blank cells take the standard colour nearest to the screen's entry 0. On a terminal of
    // 25 rows the last row is not marked as under the picture, since the picture has 24.
    const auto background = static_cast<std::uint8_t>(nearestStandardColour(screenColours(screen)[0]));
    for (int row = 0; row < ScreenRows; ++row) {
      for (int column = 0; column < ScreenColumns; ++column) {
        TerminalCell cell{U' ', 7, background, false, row < rows};
        grid.at(row, column) = cell;
      }
    }
    return;
  }
  // The text grid is not in the snapshot: printing changes pixels too, so a
  // new text always comes with new pixels.
  if (!mosaicOf_ || !mosaicOf_->shows(screen, ScreenRows)) {
    computeMosaic(screen);
    mosaicOf_ = snapshotOf(screen, ScreenRows);
  }
  for (int row = 0; row < ScreenRows; ++row)
    for (int column = 0; column < ScreenColumns; ++column) grid.at(row, column) = mosaic_.at(row, column);
}

bool GraphicsPresenter::pictureOutdated(const GraphicsScreen& screen, int terminalRows) const {
  if (!showsPixels()) return false;
  return !pictureOf_ || !pictureOf_->shows(screen, pictureRows(terminalRows));
}

std::string GraphicsPresenter::pictureUpdate(const GraphicsScreen& screen, int terminalRows) {
  if (!pictureOutdated(screen, terminalRows)) return {};
  const int rows = pictureRows(terminalRows);
  // The screen counts as shown from here on, so the caller must send the returned bytes; after a
  // loss, forgetPicture makes the next call encode again.
  pictureOf_ = snapshotOf(screen, rows);
  return encodePicture(screen, rows);
}

std::string GraphicsPresenter::encodePicture(const GraphicsScreen& screen, int rows) {
  const auto colours = screenColours(screen);
  // The target is the pixel area of the covered cells: with 8 x 16 cells and 25 rows, 640 x 400.
  const IndexedImage scaled =
      scaleByWholePixels(indexedImageOf(screen), ScreenColumns * cellWidth_, rows * cellHeight_);
  if (choice_.method == GraphicsMethod::Sixel) {
    std::string sixel = encodeSixel(scaled, colours);
    // A sixel picture is a single sequence and is wrapped as a whole, while a kitty picture is
    // wrapped piece by piece below.
    return choice_.tmuxPassthrough ? tmuxPassthrough(sixel) : sixel;
  }
  // Kitty: the previous picture is deleted (with its data) before the next.
  std::string bytes = kittyPictureShown_ ? "\x1b_Ga=d,d=A,q=2\x1b\\" : "";
  bytes += encodeKitty(scaled, colours, ScreenColumns, rows);
  kittyPictureShown_ = true;
  return choice_.tmuxPassthrough ? wrapEachSequence(bytes) : bytes;
}

std::string GraphicsPresenter::erasePicture() {
  std::string bytes;
  if (kittyPictureShown_) {
    bytes = "\x1b_Ga=d,d=A,q=2\x1b\\";
    if (choice_.tmuxPassthrough) bytes = tmuxPassthrough(bytes);
  }
  // A second call therefore returns nothing until another kitty picture is sent. For sixel the
  // result is empty from the start.
  kittyPictureShown_ = false;
  forgetPicture();
  return bytes;
}

// kittyPictureShown_ is left alone, so the next kitty picture still deletes the earlier one first.
void GraphicsPresenter::forgetPicture() { pictureOf_.reset(); }

}  // namespace stabcrit::platform
