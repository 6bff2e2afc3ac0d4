// kestrol2: the function editor.
//   kestrol2 DAT.
// Edits the first line of the file (found like a DOS name: any case, a
// trailing dot for no extension) in the terminal and keeps the rest of the
// file byte for byte. Enter saves, Esc leaves the file as it was (a missing
// file is created with one empty line, which the program reads as "no
// function"; where its directory takes no new file, nothing is written).
// Exit status: 0 saved or left, 1 when the terminal went away or could not
// be used, 2 for a wrong command line or an unusable file.
#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "about/program_information.h"
#include "editor_screen.h"
#include "function_file.h"
#include "help_text.h"
#include "terminal_restore.h"

namespace {

using namespace stabcrit::kestrol2;

constexpr int ExitTerminal = 1;
constexpr int ExitUsage = 2;
constexpr int EscDelayMs = 25;

// Cyrillic on the screen needs a UTF-8 locale; the program starts its children
// with one, a hand-run in the C locale gets C.UTF-8.
void chooseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

SCREEN* startCurses(TerminalRestore& restore) {
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return nullptr;
  raw();  // Ctrl+C arrives as a key and leaves like Esc
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(EscDelayMs);
  if (has_colors()) {
    start_color();
    use_default_colors();
    init_pair(1, COLOR_RED, -1);
    init_pair(2, COLOR_GREEN, -1);
  }
  restore.guardSignals();
  return screen;
}

void stopCurses(SCREEN* screen) {
  // What the editor drew goes, so that the program's screen shows nothing of it.
  erase();
  refresh();
  endwin();
  delscreen(screen);
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = stabcrit::about::answerHelpOrVersion("kestrol2", helpText(), argc, argv)) return *status;
  if (argc == 2 && argv[1][0] == '-')
    return stabcrit::about::commandLineError("kestrol2", "unknown option '" + std::string(argv[1]) + "'");
  if (argc != 2) return stabcrit::about::commandLineError("kestrol2", "one file is needed (usage: kestrol2 FILE)");
  chooseUtf8Locale();
  std::string why;
  auto file = openFunctionFile(argv[1], why);
  if (!file) {
    std::fprintf(stderr, "kestrol2: %s\n", why.c_str());
    return ExitUsage;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "kestrol2: the editor needs a terminal\n");
    return ExitTerminal;
  }
  TerminalRestore restore;
  SCREEN* screen = startCurses(restore);
  if (screen == nullptr) {
    std::fprintf(stderr, "kestrol2: cannot use the terminal (TERM=%s)\n",
                 std::getenv("TERM") ? std::getenv("TERM") : "");
    return ExitTerminal;
  }
  EditorScreen editor(*file, argv[1]);
  const EditorOutcome outcome = editor.run();
  stopCurses(screen);
  if (!editor.leftUnwritten().empty()) std::fprintf(stderr, "kestrol2: %s\n", editor.leftUnwritten().c_str());
  return outcome == EditorOutcome::TerminalLost ? ExitTerminal : 0;
}
