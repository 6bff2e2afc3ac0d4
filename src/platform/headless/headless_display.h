#pragma once
// The headless display: keys come from the test or the key script, nothing is
// shown, timed waits take no real time. A test can take control whenever the
// program waits for a key with none queued (the wait handler): it may inspect
// the screen, feed further keys, or stop the run.
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/headless/key_script.h"
#include "platform/machine/display.h"

namespace stabcrit::platform {

class HeadlessDisplay : public Display {
 public:
  // Called when the program wants a key and none is queued; it may feed keys.
  // When it feeds none, the run ends as "keys exhausted" (ProgramEnd, status 3).
  using WaitHandler = std::function<void(const Machine&)>;

  void feedScript(std::string_view utf8Script);
  void feedKey(KeyStroke key);
  void feedEvent(InputEvent event);
  void setWaitHandler(WaitHandler handler) { waitHandler_ = std::move(handler); }

  // Screen dumps before each token and at the end (the scripted run).
  void setDumpDirectory(std::string directory) { dumpDirectory_ = std::move(directory); }
  // Whether running out of keys says "key script exhausted" on stderr.
  void setReportExhaustion(bool report) { reportExhaustion_ = report; }

  std::size_t pendingTokens() const { return tokens_.size(); }
  int bellCount() const { return bells_; }
  int framesPresented() const { return frames_; }
  int animationFrames() const { return animationFrames_; }
  bool exhausted() const { return exhausted_; }

  void present(const Machine& machine) override;
  std::vector<InputEvent> waitInput(const Machine& machine, int timeoutMs, bool wantsKey) override;
  bool realTime() const override { return false; }
  void bell() override { ++bells_; }
  void animationFrame(const Machine& machine) override;
  void finish(const Machine& machine) override;

 private:
  void dump(const Machine& machine);

  std::deque<KeyToken> tokens_;
  WaitHandler waitHandler_;
  std::string dumpDirectory_;
  bool reportExhaustion_ = false;
  bool exhausted_ = false;
  int dumps_ = 0;
  int bells_ = 0;
  int frames_ = 0;
  int animationFrames_ = 0;
};

}  // namespace stabcrit::platform
