/*
 * Stands in for a screen and keyboard: input comes from a queue of tokens, and frames are only
 * counted. The feed methods append to the queue, and waitInput() removes one token per call,
 * dumping the screen first so that each dump shows what that input met.
 */
#include "platform/headless/headless_display.h"

#include <cstdio>
#include <iostream>

#include "platform/basic/basic_error.h"
#include "platform/headless/screen_dump.h"

namespace stabcrit::platform {

void HeadlessDisplay::feedScript(std::string_view utf8Script) {
  for (KeyToken& token : parseKeyScript(utf8Script)) tokens_.push_back(std::move(token));
}

void HeadlessDisplay::feedKey(KeyStroke key) { tokens_.push_back({InputEvent{InputEvent::Kind::Key, key}}); }

void HeadlessDisplay::feedEvent(InputEvent event) { tokens_.push_back({event}); }

void HeadlessDisplay::present(const Machine&) { ++frames_; }

void HeadlessDisplay::animationFrame(const Machine&) { ++animationFrames_; }

std::vector<InputEvent> HeadlessDisplay::waitInput(const Machine& machine, int, bool wantsKey) {
  if (!wantsKey) return {};
  if (tokens_.empty() && waitHandler_) waitHandler_(machine);
  // Tested again because the handler may have fed new tokens.
  if (tokens_.empty()) {
    dump(machine);
    // Keeps finish() from dumping this same last screen a second time.
    exhausted_ = true;
    if (reportExhaustion_) std::cerr << "key script exhausted\n";
    throw ProgramEnd{3};
  }
  dump(machine);
  KeyToken token = std::move(tokens_.front());
  tokens_.pop_front();
  return token;
}

void HeadlessDisplay::finish(const Machine& machine) {
  if (!exhausted_) dump(machine);
}

void HeadlessDisplay::dump(const Machine& machine) {
  if (dumpDirectory_.empty()) return;
  char name[16];
  std::snprintf(name, sizeof name, "/%04d", ++dumps_);
  writeScreenDump(machine, dumpDirectory_ + name);
}

}  // namespace stabcrit::platform
