/*
 * Turns a key script into a list of tokens, each a group of input events. A word between white
 * space is looked up whole in a table of bracketed names, built once on first use. A word found
 * there gives one event; a word not found is converted to CP866 and gives one key event per
 * resulting byte.
 */
#include "platform/headless/key_script.h"

#include <map>
#include <string>

#include "code_page/code_page.h"

namespace stabcrit::platform {
namespace {

InputEvent keyEvent(KeyStroke key) { return InputEvent{InputEvent::Kind::Key, key}; }

// The transparent comparator std::less<> lets find take a string_view without building a
// std::string for each word.
const std::map<std::string, InputEvent, std::less<>>& namedKeys() {
  static const std::map<std::string, InputEvent, std::less<>> keys = [] {
    std::map<std::string, InputEvent, std::less<>> k{{"<Enter>", keyEvent(ordinaryKey(13))},
                                                     {"<Esc>", keyEvent(ordinaryKey(27))},
                                                     {"<Bksp>", keyEvent(ordinaryKey(8))},
                                                     {"<Tab>", keyEvent(ordinaryKey(9))},
                                                     {"<Space>", keyEvent(ordinaryKey(32))},
                                                     {"<Up>", keyEvent(extendedKey(scan::Up))},
                                                     {"<Down>", keyEvent(extendedKey(scan::Down))},
                                                     {"<Left>", keyEvent(extendedKey(scan::Left))},
                                                     {"<Right>", keyEvent(extendedKey(scan::Right))},
                                                     {"<Home>", keyEvent(extendedKey(scan::Home))},
                                                     {"<End>", keyEvent(extendedKey(scan::End))},
                                                     {"<PgUp>", keyEvent(extendedKey(scan::PgUp))},
                                                     {"<PgDn>", keyEvent(extendedKey(scan::PgDn))},
                                                     {"<Ins>", keyEvent(extendedKey(scan::Ins))},
                                                     {"<Del>", keyEvent(extendedKey(scan::Del))},
                                                     {"<CtrlBreak>", InputEvent{InputEvent::Kind::CtrlBreak, {}}},
                                                     {"<F11>", keyEvent(extendedKey(scan::F11))},
                                                     {"<F12>", keyEvent(extendedKey(scan::F12))}};
    // F1 to F10 have consecutive scan codes, so f = 10 gives 59 + 10 - 1 = 68. F11 and F12 lie
    // outside that run and are listed above.
    for (int f = 1; f <= 10; ++f)
      k.emplace("<F" + std::to_string(f) + ">", keyEvent(extendedKey(static_cast<std::uint8_t>(scan::F1 + f - 1))));
    return k;
  }();
  return keys;
}

// Unlike std::isspace, this does not depend on the locale and is well defined for the negative
// char values that UTF-8 bytes can have.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

std::vector<KeyToken> parseKeyScript(std::string_view script) {
  std::vector<KeyToken> tokens;
  std::size_t pos = 0;
  while (pos < script.size()) {
    while (pos < script.size() && isSpace(script[pos])) ++pos;
    std::size_t end = pos;
    while (end < script.size() && !isSpace(script[end])) ++end;
    // White space at the end of the script leaves nothing to read; without this exit an empty
    // token would be added.
    if (end == pos) break;
    std::string_view word = script.substr(pos, end - pos);
    pos = end;
    // A name counts only as a whole word in its exact spelling: the Enter name in small letters is
    // typed out as seven characters.
    if (auto it = namedKeys().find(word); it != namedKeys().end()) {
      tokens.push_back({it->second});
      continue;
    }
    KeyToken typed;
    for (char c : utf8ToCp866(word)) typed.push_back(keyEvent(ordinaryKey(static_cast<std::uint8_t>(c))));
    tokens.push_back(std::move(typed));
  }
  return tokens;
}

}  // namespace stabcrit::platform
