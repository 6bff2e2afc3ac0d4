// A small program on the terminal display for the tmux test: Russian text in
// the program's colours, a border, blinking text, the keys it receives shown
// as codes, a graphics screen on "g", a run-time error report on "e", and the
// end of work on Esc. It runs as the real program does: the machine with the
// terminal display, finish() on every way out.
#include <iostream>
#include <string>

#include "code_page/code_page.h"
#include "platform/basic/basic_error.h"
#include "platform/machine/machine.h"
#include "platform/terminal/terminal_display.h"

using namespace stabcrit::platform;

namespace {

std::string cp(const char* utf8) { return utf8ToCp866(utf8); }

void drawTextScreen(Machine& machine) {
  machine.screen(0);
  machine.color(14, 1, 6);
  machine.cls();
  machine.locate(1, 1);
  machine.print(cp("Проверка терминала: Критический параметр"));
  machine.locate(3, 1);
  machine.color(15, 4);
  machine.print(cp("Белый на красном"), false);
  machine.color(14, 1);
  machine.print(" ", false);
  machine.color(30, 1);
  machine.print(cp("Мигает"));
  machine.color(14, 1);
  machine.locate(5, 1);
  machine.print(cp("╔══════╗ ░▒▓█ ☺♥"));
  machine.locate(10, 1);
  machine.print(cp("Нажмите клавиши; g - график, e - ошибка, Esc - выход"));
  machine.locate(25, 1);
  machine.print(cp("Строка 25"), false);
}

std::string keyText(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') return "0/" + std::to_string(static_cast<unsigned char>(key[1]));
  return std::to_string(static_cast<unsigned char>(key[0]));
}

void showGraphics(Machine& machine) {
  machine.screen(8);
  machine.box(1, 25, 639, 199, 40);
  machine.line(5, 100, 635, 100, 1);
  for (int x = 0; x < 64; ++x) machine.line(6 + x * 8, 100, 6 + x * 8, 100 - (x % 9) * 6, 2);
  machine.line(320, 40, 400, 40, 14);
  machine.line(320, 41, 400, 41, 14);
  machine.line(320, 42, 400, 42, 14);
  machine.line(320, 43, 400, 43, 14);
  machine.color(15);
  machine.locate(23, 1);
  machine.print(cp("График: нажмите клавишу"), false);
  machine.waitKeys(1);
}

void run(Machine& machine) {
  drawTextScreen(machine);
  std::string history;
  for (;;) {
    machine.waitUntilKeyAvailable();
    const std::string key = machine.inkey();
    if (key.empty()) continue;
    if (key == "\x1b") machine.endProgram(0);
    if (key == "g") {
      showGraphics(machine);
      drawTextScreen(machine);
      continue;
    }
    if (key == "e") throw BasicError(error::FileNotFound, "demo");
    history += "[" + keyText(key) + "]";
    if (history.size() > 70) history.erase(0, history.size() - 70);
    machine.color(14, 1);
    machine.locate(12, 1);
    machine.print(cp("Клавиши: ") + history + std::string(70 - history.size(), ' '), false);
  }
}

}  // namespace

int main() {
  std::string problem;
  auto display = makeTerminalDisplay(problem);
  if (!display) {
    std::cerr << problem << '\n';
    return 2;
  }
  Machine machine(std::move(display));
  int status = 0;
  try {
    try {
      run(machine);
    } catch (const BasicError& e) {
      machine.reportRuntimeError(e.number());
      status = 1;
    }
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  machine.display().finish(machine);
  return status;
}
