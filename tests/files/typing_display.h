#pragma once
// A display whose keys arrive while the program is busy, not only when it
// waits: key k reaches the keyboard at the n-th time the machine takes input
// (every step boundary does). A wait for a key with none due gets the next
// scheduled key at once; with none left the run ends as "keys exhausted".
#include <deque>
#include <utility>

#include "platform/basic/basic_error.h"
#include "platform/machine/display.h"

namespace stabcrit::testing {

class TypingDisplay : public platform::Display {
 public:
  void at(int poll, platform::KeyStroke key) { schedule_.emplace_back(poll, key); }
  int polls() const { return polls_; }
  bool allTyped() const { return schedule_.empty(); }

  void present(const platform::Machine&) override {}
  std::vector<platform::InputEvent> waitInput(const platform::Machine&, int, bool wantsKey) override {
    ++polls_;
    std::vector<platform::InputEvent> events;
    while (!schedule_.empty() && schedule_.front().first <= polls_) deliver(events);
    if (wantsKey && events.empty()) {
      if (schedule_.empty()) throw platform::ProgramEnd{3};
      deliver(events);
    }
    return events;
  }
  bool realTime() const override { return false; }
  void bell() override {}
  void finish(const platform::Machine&) override {}

 private:
  void deliver(std::vector<platform::InputEvent>& events) {
    events.push_back(platform::InputEvent{platform::InputEvent::Kind::Key, schedule_.front().second});
    schedule_.pop_front();
  }

  std::deque<std::pair<int, platform::KeyStroke>> schedule_;
  int polls_ = 0;
};

}  // namespace stabcrit::testing
