#pragma once
// The key reader of the field editor: waits for one keystroke that the kind of
// field accepts and says whether it ends the field.
#include <string>
#include <string_view>

#include "input/key_constants.h"
#include "platform/machine/machine.h"

namespace stabcrit::input {

// 1 when the one-character text `ch` is one of the characters of `set`, else 0.
int InSet(std::string_view ch, std::string_view set);

// Waits for one acceptable key. `exitKeys` names the keys that end the field:
// Enter and Esc as themselves, an extended key as its scan-code character.
// `kind` "N" accepts only digits and Backspace; any other kind every key.
// On return `key` is the key read (upper-cased; an extended key as its scan
// code alone), `ended` is 1 when it ends the field, and `exitKey` is that key
// (empty when `ended` is 0). Keys that are not accepted are swallowed
// silently. The wait blocks in the display, so it uses no processor; a
// trapped key's handler runs meanwhile and the wait goes on afterwards.
void ReadFieldKey(platform::Machine& machine, const KeyConstants& keys, std::string& exitKey, std::string& key,
                  int& ended, std::string_view exitKeys, std::string_view kind);

}  // namespace stabcrit::input
