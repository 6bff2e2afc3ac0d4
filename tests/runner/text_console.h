#pragma once
// A console for the runner's tests that keeps the screen output as text and
// ignores COLOR and CLS.
#include <optional>
#include <string>
#include <string_view>

#include "runner/runner.h"

namespace stabcrit::runner::testing {

class TextConsole : public Console {
 public:
  void print(std::string_view text) override { shown += text; }
  void color(std::optional<int>, std::optional<int>, std::optional<int>) override {}
  void clear() override {}
  std::string shown;
};

}  // namespace stabcrit::runner::testing
