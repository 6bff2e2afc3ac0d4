#pragma once
// The key script of a scripted run: whitespace-separated tokens; <Enter>,
// <Esc>, <Bksp>, <Tab>, <Space>, arrows, <Home> <End> <PgUp> <PgDn> <Ins> <Del>,
// <F1>..<F12> and <CtrlBreak> are single keys; any other token is typed
// character by character (UTF-8 in, CP866 keystrokes out).
#include <string_view>
#include <vector>

#include "platform/machine/key_stroke.h"

namespace stabcrit::platform {

using KeyToken = std::vector<InputEvent>;

std::vector<KeyToken> parseKeyScript(std::string_view utf8Script);

}  // namespace stabcrit::platform
