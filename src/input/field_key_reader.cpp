#include "input/field_key_reader.h"

#include "platform/basic/basic_strings.h"

namespace stabcrit::input {
namespace {

constexpr std::string_view Digits = "0123456789";

// The next keystroke as the non-waiting read gives it. The read is repeated
// while it comes back empty (a trap handler may have taken the key), but never
// spins: between reads the machine blocks until a keystroke is waiting.
std::string nextKeyText(platform::Machine& machine) {
  std::string key;
  while (key.empty()) {
    machine.waitUntilKeyAvailable();
    key = machine.inkey();
  }
  return key;
}

// Whether a one-character key is taken; sets `ended` for an exit key.
bool acceptOrdinaryKey(const KeyConstants& keys, const std::string& key, int& ended, std::string_view exitKeys,
                       std::string_view kind) {
  if (InSet(key, keys.KeyEsc + keys.KeyEnter) == 1 && InSet(key, exitKeys) == 1) {
    ended = 1;
    return true;
  }
  if (kind == "N") return InSet(key, std::string(Digits) + keys.KeyBackspace) == 1;
  return true;
}

}  // namespace

int InSet(std::string_view ch, std::string_view set) {
  return ch.size() == 1 && set.find(ch.front()) != std::string_view::npos ? 1 : 0;
}

void ReadFieldKey(platform::Machine& machine, const KeyConstants& keys, std::string& exitKey, std::string& key,
                  int& ended, std::string_view exitKeys, std::string_view kind) {
  ended = 0;
  key.clear();
  exitKey.clear();
  for (;;) {
    key = platform::upperCase(nextKeyText(machine));
    bool accepted = false;
    if (key.size() == 1) {
      accepted = acceptOrdinaryKey(keys, key, ended, exitKeys, kind);
    } else if (key.size() == 2) {
      key = key.substr(1);  // an extended key is known by its scan code
      ended = InSet(key, exitKeys);
      accepted = ended == 1;
    }
    if (accepted) break;
  }
  if (ended == 1) exitKey = key;
}

}  // namespace stabcrit::input
