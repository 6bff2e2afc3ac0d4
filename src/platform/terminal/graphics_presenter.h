#pragma once
// How the terminal display shows the graphics screens: as pixels where the
// terminal can show them (sixel and kitty graphics by our own encoders),
// otherwise as a mosaic of block characters from libchafa's symbol mode with
// the text printed on the screen in its cells. Also the detection
// of what the terminal can do, from its answers and the environment.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal_writer.h"

namespace stabcrit::platform {

class GraphicsScreen;

enum class GraphicsMethod { Mosaic, Sixel, Kitty };

// What the terminal said to the start-up queries (CSI 16 t, then CSI c).
struct TerminalAnswers {
  // The parameters of the primary device attributes, e.g. "62;4;22"; none
  // when the terminal did not answer in time.
  std::optional<std::string> deviceAttributes;
  int cellWidth = 0;  // pixels; 0 when not told
  int cellHeight = 0;
};

// The start-up queries, in one write: the cell size, then the device
// attributes, which every terminal answers and so ends the answers.
inline constexpr std::string_view TerminalQueries = "\x1b[16t\x1b[c";
TerminalAnswers parseTerminalAnswers(std::string_view bytes);
// True once the answer to the device-attributes query is among `bytes`.
bool answersComplete(std::string_view bytes);

// The environment and the answers that decide the graphics method.
struct GraphicsHints {
  std::string requested;  // STABCRIT_GRAPHICS: sixel, kitty, mosaic or empty
  bool insideTmux = false;
  std::string term;          // TERM
  std::string termProgram;   // TERM_PROGRAM
  bool kittyWindow = false;  // KITTY_WINDOW_ID is set
  std::optional<std::string> deviceAttributes;
  bool chafaKnowsKitty = false;  // chafa's terminal database recognises the terminal
  bool chafaKnowsSixel = false;
};

struct GraphicsChoice {
  GraphicsMethod method = GraphicsMethod::Mosaic;
  // Wrap picture sequences for tmux to hand them on to the outer terminal.
  bool tmuxPassthrough = false;
  bool operator==(const GraphicsChoice&) const = default;
};

GraphicsChoice chooseGraphics(const GraphicsHints& hints);
bool deviceAttributesSaySixel(std::string_view parameters);
// Hints from the process environment and chafa's terminal database.
GraphicsHints environmentGraphicsHints(const std::optional<std::string>& deviceAttributes);

// ESC P tmux; <sequence with each ESC doubled> ESC \.
std::string tmuxPassthrough(std::string_view sequence);

class GraphicsPresenter {
 public:
  // Cell size in pixels, 0 when unknown (8 x 16 is then assumed).
  GraphicsPresenter(GraphicsChoice choice, int cellWidth, int cellHeight);
  ~GraphicsPresenter();
  GraphicsPresenter(const GraphicsPresenter&) = delete;
  GraphicsPresenter& operator=(const GraphicsPresenter&) = delete;

  GraphicsMethod method() const { return choice_.method; }
  bool showsPixels() const { return choice_.method != GraphicsMethod::Mosaic; }
  void setCellSize(int cellWidth, int cellHeight);

  // Fills the 80 x 25 cells at the top left of `grid`: the mosaic, or cells
  // marked as lying under the picture. `terminalRows` is the height of the
  // terminal, which limits the picture (see pictureRows).
  void composeCells(const GraphicsScreen& screen, int terminalRows, CellGrid& grid);

  // The bytes that draw the picture at the cursor (which the caller puts at
  // the top-left cell) when the screen changed since the last picture sent;
  // empty when it did not change or the method shows no pixels.
  std::string pictureUpdate(const GraphicsScreen& screen, int terminalRows);
  bool pictureOutdated(const GraphicsScreen& screen, int terminalRows) const;

  // The bytes that remove the picture from the terminal before text is drawn
  // again (erasing the screen removes a sixel picture too); the picture is
  // then forgotten.
  std::string erasePicture();
  // The terminal lost the picture (its screen was cleared or resized); it is
  // sent again with the next update.
  void forgetPicture();

  // Rows of text cells the picture covers: 25, or 24 on a terminal of just
  // 25 rows, where a picture that reaches the bottom row makes the terminal
  // scroll when it moves the cursor below the picture.
  int pictureRows(int terminalRows) const;

 private:
  struct Snapshot {
    int mode = 0;
    std::vector<std::uint8_t> pixels;
    std::array<std::uint8_t, 16> palette{};
    int rows = 0;
    bool shows(const GraphicsScreen& screen, int pictureRows) const;
  };
  struct Chafa;

  Snapshot snapshotOf(const GraphicsScreen& screen, int rows) const;
  void computeMosaic(const GraphicsScreen& screen);
  std::string encodePicture(const GraphicsScreen& screen, int rows);

  GraphicsChoice choice_;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  std::unique_ptr<Chafa> chafa_;
  std::optional<Snapshot> mosaicOf_;   // what `mosaic_` was computed from
  CellGrid mosaic_;                    // 25 x 80
  std::optional<Snapshot> pictureOf_;  // what the terminal's picture shows
  bool kittyPictureShown_ = false;
};

}  // namespace stabcrit::platform
