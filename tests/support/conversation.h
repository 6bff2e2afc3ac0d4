#pragma once
// A scripted exchange with a screen under test: each time the program waits
// for a key with none queued, the next turn checks the screen and types its
// keys. A wait with no turn left ends the run as "keys exhausted".
#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "support/headless_machine.h"

namespace stabcrit::testing {

class Conversation {
 public:
  using Check = std::function<void(const platform::Machine&)>;

  explicit Conversation(HeadlessMachine& pc) {
    pc.display->setWaitHandler([this, display = pc.display](const platform::Machine& machine) {
      if (turns_.empty()) return;
      auto [check, keys] = std::move(turns_.front());
      turns_.pop_front();
      ++taken_;
      if (check) check(machine);
      display->feedScript(keys);
    });
  }

  Conversation& turn(Check check, std::string keys) {
    turns_.emplace_back(std::move(check), std::move(keys));
    return *this;
  }
  Conversation& keys(std::string keys) { return turn(nullptr, std::move(keys)); }

  int taken() const { return taken_; }
  bool finished() const { return turns_.empty(); }

 private:
  std::deque<std::pair<Check, std::string>> turns_;
  int taken_ = 0;
};

}  // namespace stabcrit::testing
