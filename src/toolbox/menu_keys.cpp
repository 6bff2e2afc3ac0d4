/*
 * Reads one key and maps it to a menu action, dropping the difference between ordinary and
 * extended keys before the lookup.
 */
#include "toolbox/menu_keys.h"

#include <string>

#include "platform/machine/key_stroke.h"

namespace stabcrit::toolbox {
namespace {

constexpr unsigned char KeyEnter = 13;
constexpr unsigned char KeyEsc = 27;

}  // namespace

MenuKey classifyMenuKey(unsigned char key) {
  namespace scan = platform::scan;
  // Scan codes and characters share one switch, so a new case must not equal either kind: 'H'
  // would clash with scan::Up and not compile.
  switch (key) {
    case scan::Up:
    case scan::Left:
    case '-':
    case '8':
    case '4': return MenuKey::Up;
    case scan::Down:
    case scan::Right:
    case '+':
    case '2':
    case '6': return MenuKey::Down;
    case KeyEnter: return MenuKey::Choose;
    case KeyEsc: return MenuKey::Cancel;
    default: return MenuKey::Other;
  }
}

MenuKey readMenuKey(platform::Machine& machine) {
  machine.waitUntilKeyAvailable();
  const std::string key = machine.inkey();
  // Not an error: the menu loop takes Other as no movement and waits again.
  if (key.empty()) return MenuKey::Other;
  // An extended key is reduced to its scan code.
  return classifyMenuKey(static_cast<unsigned char>(key.size() == 2 ? key[1] : key[0]));
}

}  // namespace stabcrit::toolbox
