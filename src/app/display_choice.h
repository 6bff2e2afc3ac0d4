#pragma once
// Which display the program runs on: the headless display with a key script
// when STABCRIT_KEYS names one (the scripted run), the terminal otherwise.
#include <memory>
#include <string>

#include "platform/machine/display.h"

namespace stabcrit::app {

struct DisplayChoice {
  std::unique_ptr<platform::Display> display;
  std::string problem;  // non-empty: the program cannot start, and why
};

DisplayChoice chooseDisplay();

}  // namespace stabcrit::app
