#pragma once
// The machine talks to one display: it presents the screen, waits for input
// and says how time passes. Implementations: the terminal display (default),
// the headless display (tests and the scripted run).
#include <vector>

#include "platform/machine/key_stroke.h"

namespace stabcrit::platform {

class Machine;

class Display {
 public:
  virtual ~Display() = default;

  // Shows the machine's screen as it is now. Called at step boundaries where
  // the screen has changed since the last call (and before a wait for input);
  // a display may skip frames (at most one flush per boundary, about 60 a
  // second), as long as a frame it holds back goes out once it is due.
  virtual void present(const Machine& machine) = 0;

  // Waits at most timeoutMs (WaitForever: until something arrives) for input
  // and returns what arrived (possibly nothing). `wantsKey` is true when the
  // program is looking for a key and its queue is empty: the headless display
  // hands out a scripted key only then.
  static constexpr int WaitForever = -1;
  virtual std::vector<InputEvent> waitInput(const Machine& machine, int timeoutMs, bool wantsKey) = 0;

  // The descriptors that become readable when input arrives (keys, and the
  // signals the display turns into events), for loops that also wait on a
  // child program: with them such a loop can sleep until something happens.
  // Empty when the display has none; it must then be asked now and again.
  virtual std::vector<int> inputFds() const { return {}; }

  // True when timed waits and animation frames take real time.
  virtual bool realTime() const = 0;

  virtual void bell() = 0;

  // One frame of an animation: present now and pace to about 60 frames a second.
  virtual void animationFrame(const Machine& machine) { present(machine); }

  // The program ends: give the terminal back with the last screen visible.
  virtual void finish(const Machine& machine) = 0;
};

}  // namespace stabcrit::platform
