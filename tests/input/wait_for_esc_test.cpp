#include "input/wait_for_esc.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/basic/basic_error.h"
#include "support/headless_machine.h"

namespace stabcrit::input {
namespace {

using platform::extendedKey;
using platform::InputEvent;
using platform::KeyStroke;
using platform::ordinaryKey;
using stabcrit::testing::HeadlessMachine;

TEST(WaitForEsc, DiscardsEveryKeyButEsc) {
  HeadlessMachine pc;
  pc.display->feedScript("a <Up> <F2> <Enter> <Down> <Esc>");
  WaitForEsc(*pc.machine);
  EXPECT_EQ(pc.display->pendingTokens(), 0u);
  EXPECT_FALSE(pc.machine->keyAvailable());
}

TEST(WaitForEsc, MakesItsLastReadWithoutWaiting) {
  HeadlessMachine pc;
  // A key typed only after the Esc is not one the wait may take.
  pc.display->feedScript("x <Esc> y");
  WaitForEsc(*pc.machine);
  EXPECT_EQ(pc.display->pendingTokens(), 1u);
}

TEST(WaitForEsc, KeepsWaitingWhenNoEscComes) {
  HeadlessMachine pc;
  pc.display->feedScript("q <Left>");
  EXPECT_THROW(WaitForEsc(*pc.machine), platform::ProgramEnd) << "the headless display ends a run out of keys";
  EXPECT_TRUE(pc.display->exhausted());
}

// Hands out everything fed so far at the first look, so that keys stand typed
// ahead in the machine's queue at once.
class TypeAheadDisplay : public platform::HeadlessDisplay {
 public:
  std::vector<InputEvent> waitInput(const platform::Machine&, int, bool) override { return std::exchange(typed_, {}); }
  void type(KeyStroke key) { typed_.push_back({InputEvent::Kind::Key, key}); }

 private:
  std::vector<InputEvent> typed_;
};

TEST(WaitForEsc, ConsumesOneKeyTypedAheadAfterTheEsc) {
  auto owned = std::make_unique<TypeAheadDisplay>();
  TypeAheadDisplay* display = owned.get();
  platform::Machine machine(std::move(owned));
  for (KeyStroke key : {ordinaryKey('a'), extendedKey(27), ordinaryKey(27), ordinaryKey('b'), ordinaryKey('c')}) {
    display->type(key);
  }
  WaitForEsc(machine);
  // The extended key with scan code 27 counts as code 0; the Esc and one more go.
  EXPECT_EQ(machine.inkey(), "c");
  EXPECT_EQ(machine.inkey(), "");
}

}  // namespace
}  // namespace stabcrit::input
