#include "app/display_choice.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/headless/headless_display.h"
#include "platform/terminal/terminal_display.h"

namespace stabcrit::app {
namespace {

DisplayChoice scriptedDisplay(const char* keysFile) {
  std::ifstream in(keysFile, std::ios::binary);
  if (!in) return {nullptr, std::string("stabcrit: cannot read the key script ") + keysFile};
  std::ostringstream script;
  script << in.rdbuf();
  auto display = std::make_unique<platform::HeadlessDisplay>();
  display->feedScript(script.str());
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
