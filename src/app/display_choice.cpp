/*
 * Picks the display from the environment and returns it together with a problem text. A non-empty
 * STABCRIT_KEYS commits the run to the headless display: if its script cannot be loaded, the
 * result is a null display and a message, with no fallback to the terminal. On the terminal path,
 * makeTerminalDisplay receives the problem string to fill in.
 */
#include "app/display_choice.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless/headless_display.h"
#include "platform/terminal/terminal_display.h"

namespace stabcrit::app {
namespace {

// A key script of a megabyte holds some hundred thousand keys, more than any
// run takes; the script is read whole, so it is bounded.
constexpr std::size_t KeyScriptLimit = 1 << 20;

DisplayChoice scriptedDisplay(const char* keysFile) {
  std::ifstream in(keysFile, std::ios::binary);
  if (!in) return {nullptr, std::string("stabcrit: cannot read the key script ") + keysFile};
  std::string script;
  char buffer[1 << 16];
  // The last, short block makes read() fail but still leaves a count, so gcount() keeps the file's
  // tail from being lost.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    script.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked after each 64 KB block, so an oversized file is refused early; exactly 1048576 bytes
    // still pass.
    if (script.size() > KeyScriptLimit)
      return {nullptr, std::string("stabcrit: the key script ") + keysFile + " is larger than 1 MB"};
  }
  auto display = std::make_unique<platform::HeadlessDisplay>();
  display->feedScript(script);
  display->setReportExhaustion(true);
  if (const char* screens = std::getenv("STABCRIT_SCREENS"); screens && *screens) {
    std::error_code ec;
    std::filesystem::create_directories(screens, ec);
    if (ec)
      return {nullptr,
              std::string("stabcrit: cannot create the screen dump directory ") + screens + ": " + ec.message()};
    display->setDumpDirectory(screens);
  }
  return {std::move(display), {}};
}

}  // namespace

DisplayChoice chooseDisplay() {
  if (const char* keys = std::getenv("STABCRIT_KEYS"); keys && *keys) return scriptedDisplay(keys);
  DisplayChoice choice;
  choice.display = platform::makeTerminalDisplay(choice.problem);
  return choice;
}

}  // namespace stabcrit::app
