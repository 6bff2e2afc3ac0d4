// The command-processor run with real children in their pseudo-terminal. The
// command processor is a small shell script that runs the command line with
// /bin/sh, so each test says in shell what its child does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/basic/basic_error.h"
#include "support/headless_machine.h"

using stabcrit::platform::BasicError;
using stabcrit::platform::Display;
using stabcrit::platform::InputEvent;
using stabcrit::platform::Machine;
using stabcrit::platform::ProgramEnd;
using stabcrit::testing::cp866;
using stabcrit::testing::HeadlessMachine;

namespace {

// The build passes this path in as a macro; the tests append the names of the shell scripts that
// serve as COMSPEC.
const std::string DataDirectory = STABCRIT_TEST_DATA;

// Sets (or unsets) COMSPEC for one test and puts the host's value back afterwards.
class ComspecOverride {
 public:
  // An absent value unsets the variable, while an empty string leaves it set but empty. The two
  // are different cases to a reader of the environment, so the parameter keeps them apart.
  explicit ComspecOverride(const std::optional<std::string>& value) {
    // The old value is copied before setenv runs, because setenv may overwrite or release the
    // storage getenv pointed into.
    if (const char* old = std::getenv("COMSPEC")) saved_ = old;
    if (value) setenv("COMSPEC", value->c_str(), 1);
    else unsetenv("COMSPEC");
  }
  // Overrides nest: one made inside a test puts back the fixture's script, and the fixture's own
  // then puts back the host's value.
  ~ComspecOverride() {
    if (saved_) setenv("COMSPEC", saved_->c_str(), 1);
    else unsetenv("COMSPEC");
  }

 private:
  // Empty when COMSPEC was not set at all, which makes the destructor unset it instead of leaving
  // an empty string.
  std::optional<std::string> saved_;
};

class ChildProgram : public ::testing::Test {
 protected:
  // Exceptions pass straight through, so a test can catch BasicError or ProgramEnd around the
  // call.
  void run(const std::string& commandLine) { machine.runCommandProcessor(commandLine); }

  // A file the child writes its process id into, to check it is gone afterwards.
  std::string pidFile() const { return ::testing::TempDir() + "/child_program_pid." + std::to_string(getpid()); }
  // Signal 0 delivers nothing and just asks whether the process can be addressed. A failure other
  // than ESRCH, such as EPERM, still means it exists, and so does an unreaped zombie. An absent or
  // unreadable file gives false, so callers must check separately that the child wrote it. Numbers
  // of 0 and below are turned away because kill takes them for process groups.
  bool processExists(const std::string& file) const {
    std::ifstream in(file);
    pid_t pid = 0;
    if (!(in >> pid) || pid <= 0) return false;
    return kill(pid, 0) == 0 || errno != ESRCH;
  }

  ComspecOverride comspec{DataDirectory + "/child_shell.sh"};
  HeadlessMachine h;
  // A reference into `h`, so it has to stay declared after it: members are initialised in the
  // order of declaration.
  Machine& machine = *h.machine;
};

// A display as the terminal is one: its input arrives on a descriptor (a pipe
// here; each byte a key, Hangup for 0xFF), so the run sleeps until then.
class DescriptorDisplay : public Display {
 public:
  static constexpr char HangupByte = '\xff';
  DescriptorDisplay() {
    // O_NONBLOCK lets waitInput drain the pipe and return once it is empty; O_CLOEXEC keeps both
    // ends out of the programs the run starts.
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) ADD_FAILURE() << "no pipe";
  }
  ~DescriptorDisplay() override {
    close(pipe_[0]);
    close(pipe_[1]);
  }
  void send(std::string_view bytes) {
    // An empty string writes 0 bytes and passes the comparison, which the cases with nothing typed
    // rely on. The watchdog's thread calls this too, while the test's thread may be reading the
    // other end.
    if (::write(pipe_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) ADD_FAILURE() << "write";
  }

  std::vector<int> inputFds() const override { return {pipe_[0]}; }
  // Ignores the wait it is asked for: it takes what the pipe holds and returns, possibly with no
  // events. The sleeping is left to whoever polls the descriptor from inputFds.
  std::vector<InputEvent> waitInput(const Machine&, int, bool) override {
    std::vector<InputEvent> events;
    char byte = 0;
    while (::read(pipe_[0], &byte, 1) == 1) {
      // The cast to an unsigned byte keeps codes above 127 from turning negative where char is
      // signed.
      if (byte == HangupByte) events.push_back({InputEvent::Kind::Hangup, {}});
      else events.push_back({InputEvent::Kind::Key, stabcrit::platform::ordinaryKey(static_cast<std::uint8_t>(byte))});
    }
    return events;
  }
  void present(const Machine&) override {}
  bool realTime() const override { return true; }
  void bell() override {}
  void finish(const Machine&) override {}

 private:
  int pipe_[2] = {-1, -1};
};

// Hangs the display up should a run outlast `limit`, so that a run that
// would never end fails the test instead of hanging it.
class Watchdog {
 public:
  // The thread starts inside the initialiser list and uses the mutex, the condition and both flags
  // at once, so those members must be built before it.
  Watchdog(DescriptorDisplay& display, std::chrono::seconds limit)
      : thread_([this, &display, limit] {
          std::unique_lock lock(mutex_);
          // The predicate covers a run that finishes before the thread gets here: `finished_` is
          // already true and the wait returns without needing the notification.
          if (done_.wait_for(lock, limit, [this] { return finished_; })) return;
          // Set before the hang-up is sent and under the lock, so a run ended by that byte finds
          // fired() true afterwards.
          fired_ = true;
          display.send({&DescriptorDisplay::HangupByte, 1});
        }) {}
  bool fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }
  ~Watchdog() {
    {
      // The lock is released before the join, since the waiting thread must take the mutex again
      // to leave wait_for; joining with it held would deadlock.
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  bool fired_ = false;
  // Declared last so that it starts after the members it uses are built.
  std::thread thread_;
};

// Runs the command on a machine with a DescriptorDisplay holding `typed`;
// false when the run had to be hung up after 20 s. `screen` gets the first
// three rows, one line each.
bool runOnDescriptorDisplay(const std::string& command, std::string_view typed, std::string& screen) {
  auto owned = std::make_unique<DescriptorDisplay>();
  // The machine takes over the display on the next line, so this reference is taken first and is
  // good for as long as `machine` lives.
  DescriptorDisplay& display = *owned;
  Machine machine(std::move(owned), stabcrit::platform::runChildProgram);
  // The keys wait in the pipe before the child exists, so the run finds them on its first look.
  display.send(typed);
  bool ended = false;
  {
    // The inner block joins the watchdog's thread before the machine and its display are
    // destroyed, as the thread may still be writing to that display.
    Watchdog watchdog(display, std::chrono::seconds(20));
    try {
      // A hang-up ends the run with ProgramEnd. It is swallowed here because the result comes from
      // fired(), which has to be asked while the watchdog still exists.
      machine.runCommandProcessor(command);
    } catch (const ProgramEnd&) {
    }
    ended = !watchdog.fired();
  }
  for (int row = 1; row <= 3; ++row)
    screen += stabcrit::platform::cp866ToUtf8(stabcrit::testing::cells(machine, row, 1, 20)) + "\n";
  return ended;
}

TEST_F(ChildProgram, WithADisplayOfDescriptorsKeysReachTheChildAndItsEndEndsTheRun) {
  struct Case {
    const char* name;
    const char* command;
    const char* typed;
    const char* shown;
  };
  // The background sleep of 30 s outlasts the 20 s limit, so a run that waited for the terminal to
  // close would be hung up and fail. The last case is the reverse: the terminal closes about 0.2 s
  // before the child ends.
  const Case cases[] = {
      {"a line typed", "read line; printf 'got:%s' \"$line\"", "abc\r", "got:abc"},
      // The terminal stays open in the descendant: the child's own end ends the wait.
      {"a descendant keeps the terminal", "sleep 30 & printf started", "", "started"},
      {"the terminal closed before the end", "printf closed; exec >/dev/null 2>&1 </dev/null; sleep 0.2", "", "closed"},
  };
  for (const Case& c : cases) {
    std::string screen;
    EXPECT_TRUE(runOnDescriptorDisplay(c.command, c.typed, screen))
        << c.name << ": the run did not end by itself within 20 s";
    EXPECT_NE(screen.find(c.shown), std::string::npos) << c.name << ", the screen:\n" << screen;
  }
}

TEST_F(ChildProgram, OutputLandsAtTheCursorInTheCurrentAttribute) {
  machine.color(14, 1);
  machine.cls();
  machine.locate(5, 10);
  run("printf hello");
  EXPECT_EQ(h.rowText(5, 1, 16), "         hello  ");
  // Background 1 is the high half of the attribute and foreground 14 the low half: 1 * 16 + 14 =
  // 0x1E.
  for (int column = 10; column <= 14; ++column) EXPECT_EQ(machine.attrAt(5, column), 0x1E) << "column " << column;
  EXPECT_EQ(machine.cursor().row, 5);
  EXPECT_EQ(machine.cursor().column, 15);
}

TEST_F(ChildProgram, OutputScrollsTheScreenLikePrintingWithANewBlankRow) {
  machine.color(14, 1);
  machine.cls();
  machine.locate(2, 1);
  machine.print("SECOND");
  machine.print("THIRD");
  machine.locate(24, 1);
  // "a" lands on row 24 and "b" on row 25. The line ends after "b" and "c" scroll once each, so
  // "a" finishes on row 22 and THIRD moves from row 3 to row 1.
  run("printf 'a\\nb\\nc\\n'");  // two lines past the bottom row: two scrolls
  EXPECT_EQ(h.rowText(1, 1, 5), "THIRD");
  EXPECT_EQ(h.rowText(22, 1, 2), "a ");
  EXPECT_EQ(h.rowText(23, 1, 2), "b ");
  EXPECT_EQ(h.rowText(24, 1, 2), "c ");
  EXPECT_EQ(h.rowText(25), std::string(80, ' '));
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(machine.attrAt(25, column), 0x1E) << "column " << column;
  EXPECT_EQ(machine.cursor().row, 25);
}

TEST_F(ChildProgram, TheSoftKeyRowIsNeitherScrolledNorWrittenWhileShown) {
  machine.color(14, 1);
  machine.cls();
  machine.setSoftKeyLabel(1, cp866("Помощь"));
  machine.showSoftKeyLine();
  // Taken after the key line is drawn, so the comparison covers its characters and its attributes.
  Machine::TextMemory before = machine.textMemory();
  machine.locate(24, 1);
  // The line end after the size leaves row 24 blank, which puts "24 80" on row 23 and the last
  // number on row 22.
  run("seq 1 30; stty size");
  const int lastRow = Machine::cellOffset(Machine::Rows, 1);
  for (int offset = lastRow; offset < Machine::TextBytes; ++offset)
    EXPECT_EQ(machine.textMemory()[offset], before[offset]) << "byte " << offset - lastRow << " of row 25";
  EXPECT_EQ(h.rowText(22, 1, 3), "30 ");
  EXPECT_EQ(h.rowText(23, 1, 6), "24 80 ");  // the child's terminal has 24 rows
  EXPECT_LE(machine.cursor().row, 24);
}

TEST_F(ChildProgram, EverythingPrintedJustBeforeTheEndArrives) {
  // The output exceeds 100,000 bytes, so a run that stopped reading as soon as the child ended
  // could lose the tail.
  run("seq 1 20000");
  EXPECT_EQ(h.rowText(24, 1, 6), "20000 ");
  EXPECT_EQ(h.rowText(23, 1, 6), "19999 ");
}

TEST_F(ChildProgram, SgrColouredTextGetsThePcAttribute) {
  machine.color(7, 0);
  machine.cls();
  run("printf '\\033[31mR\\033[1;44mB\\033[0mN'");
  EXPECT_EQ(h.rowText(1, 1, 3), "RBN");
  EXPECT_EQ(machine.attrAt(1, 1), 0x04);  // ANSI red is PC colour 4
  // The red of the first sequence is still in force: 4 + 8 for bold is 0xC, and ANSI blue 4 is PC
  // colour 1 in the high half.
  EXPECT_EQ(machine.attrAt(1, 2), 0x1C);  // bold brightens; blue background
  EXPECT_EQ(machine.attrAt(1, 3), 0x07);  // reset: the machine's own colours
}

TEST_F(ChildProgram, CyrillicOutputLandsAsCodePage866) {
  run(cp866("printf 'Привет'"));
  EXPECT_EQ(h.rowText(1, 1, 6), "Привет");
  // One CP866 byte stands for one cell, so the byte at column - 1 can be compared directly; the
  // UTF-8 literal has two bytes a letter.
  const std::string expected = cp866("Привет");
  for (int column = 1; column <= 6; ++column)
    EXPECT_EQ(machine.charAt(1, column), static_cast<std::uint8_t>(expected[column - 1])) << "column " << column;
}

TEST_F(ChildProgram, AChildThatReadsALineReceivesTheScriptedKeys) {
  struct Case {
    const char* keys;
    const char* expected;
  };
  for (const Case& c :
       {Case{"abc <Enter>", "got:abc"}, Case{"дом <Enter>", "got:дом"}, Case{"abx <Bksp> c <Enter>", "got:abc"}}) {
    HeadlessMachine fresh;
    fresh.display->feedScript(c.keys);
    fresh.machine->runCommandProcessor("read line; printf 'got:%s' \"$line\"");
    // Row 1 holds the terminal's echo of the typed line, and the echoed Enter moves the answer to
    // row 2. In the third case the terminal's line editing removes the "x" before `read` sees the
    // line.
    EXPECT_EQ(fresh.rowText(2, 1, 7), c.expected) << "keys: " << c.keys;
  }
}

TEST_F(ChildProgram, CursorKeysFollowTheChildsCursorKeyMode) {
  struct Case {
    const char* mode;
    const char* expected;
  };
  for (const Case& c : {Case{"", " 1b 5b 41"}, Case{"\\033[?1h", " 1b 4f 41"}}) {
    HeadlessMachine fresh;
    fresh.display->feedScript("<Up>");
    // Raw mode hands the key over without an Enter, and -echo keeps its bytes off the row. `head`
    // stops after the three bytes of the sequence: ESC [ A normally, ESC O A in application mode.
    fresh.machine->runCommandProcessor(std::string("printf '") + c.mode + "'; stty raw -echo; head -c 3 | od -An -tx1");
    EXPECT_EQ(fresh.rowText(1, 1, 9), c.expected) << "mode: " << c.mode;
  }
}

TEST_F(ChildProgram, TheCommandLineIsOneArgumentAfterSlashC) {
  ComspecOverride arguments(DataDirectory + "/child_arguments.sh");
  run("copy work1.bas + bucl2.bas,work.bas ");
  // The blank before the last bracket shows that the command line is passed on untrimmed and
  // unsplit.
  EXPECT_EQ(h.rowText(1, 1, 42), "[/C][copy work1.bas + bucl2.bas,work.bas ]");
  machine.locate(2, 1);
  run(cp866("erase файл"));  // program text is CP866, the child gets UTF-8
  EXPECT_EQ(h.rowText(2, 1, 16), "[/C][erase файл]");
}

TEST_F(ChildProgram, TheChildSeesAUtf8XtermOfTheScreensSize) {
  run("printf '%s %s %s %s' \"$TERM\" \"$LANG\" \"$COLUMNS\" \"$LINES\"");
  // 25 lines here, against 24 in the soft-key test, because the key line is not shown.
  EXPECT_EQ(h.rowText(1, 1, 22), "xterm C.UTF-8 80 25   ");
}

TEST_F(ChildProgram, CtrlBreakInterruptsTheChildAndTheProgramGoesOn) {
  h.display->feedScript("<CtrlBreak>");
  // An uncaught ProgramEnd would fail the test, so returning from this call is part of the check.
  // The blanks after ^C show that the rest of the command line was not run.
  run("printf start; sleep 20; printf after");
  // The terminal echoes the interrupt as ^C, as DOS did.
  EXPECT_EQ(h.rowText(1, 1, 10), "start^C   ");
}

TEST_F(ChildProgram, EndingWhileAChildWaitsLeavesNoChildBehind) {
  struct Case {
    const char* name;
    std::optional<InputEvent> event;
    const char* command;
    int status;
  };
  const Case cases[] = {
      {"keys run out", std::nullopt, "echo $$ > '%s'; read line", 3},
      {"hang-up", InputEvent{InputEvent::Kind::Hangup, {}}, "echo $$ > '%s'; read line", 1},
      {"hang-up of a child that ignores it", InputEvent{InputEvent::Kind::Hangup, {}},
       "trap '' HUP; echo $$ > '%s'; read line", 1},
  };
  for (const Case& c : cases) {
    HeadlessMachine fresh;
    // Clears the previous case's file, so an old process id cannot pass for this child's.
    std::remove(pidFile().c_str());
    if (c.event) fresh.display->feedEvent(*c.event);
    std::string command = c.command;
    command.replace(command.find("%s"), 2, pidFile());
    // Stays -1 if the run returns without ProgramEnd, which matches none of the expected statuses.
    int status = -1;
    try {
      fresh.machine->runCommandProcessor(command);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, c.status) << c.name;
    std::ifstream written(pidFile());
    // Without this check a child that never started would pass the next one, since processExists
    // gives false for an absent file.
    EXPECT_TRUE(written.good()) << c.name << ": the child never ran";
    EXPECT_FALSE(processExists(pidFile())) << c.name << ": the child is still there";
  }
}

TEST_F(ChildProgram, ACommandProcessorThatCannotBeStartedIsTheFileErrorOfTheStart) {
  const std::string notExecutable = ::testing::TempDir() + "/child_program_plain_file." + std::to_string(getpid());
  std::ofstream(notExecutable) << "not a program\n";
  chmod(notExecutable.c_str(), 0644);
  // 53 is expected where the path leads to nothing, even through an absent directory or a plain
  // file, and 75 where something is there but cannot be executed: a file without execute
  // permission, or a directory.
  const struct {
    std::string comspec;
    int error;
  } cases[] = {
      {"/nonexistent/command.com", 53},  {::testing::TempDir() + "/no-such-directory/doscmd", 53},
      {notExecutable + "/doscmd", 53},  // a path through a plain file
      {"no-such-command-processor", 53}, {notExecutable, 75},
      {::testing::TempDir(), 75},
  };
  for (const auto& c : cases) {
    ComspecOverride broken(c.comspec);
    try {
      run("erase DATA");
      // Reached only if the start raised no error.
      ADD_FAILURE() << c.comspec << ": started";
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), c.error) << c.comspec << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.comspec), std::string::npos) << e.what();
    }
  }
  std::remove(notExecutable.c_str());
}

TEST_F(ChildProgram, WithoutComspecOrWithAnEmptyOneTheBundledDoscmdRunsTheCommand) {
  const std::string bundled = std::string(STABCRIT_BUILD_BIN_DIR) + "/doscmd";
  if (access(bundled.c_str(), X_OK) != 0) GTEST_SKIP() << "doscmd is not built beside the tests";
  for (const std::optional<std::string>& comspec : {std::optional<std::string>(), std::optional<std::string>("")}) {
    ComspecOverride none(comspec);
    // Clears the first round's message, so the second cannot pass on text left over from it.
    machine.cls();
    run("nosuchprogram");
    EXPECT_EQ(h.rowText(1, 1, 25), "Bad command or file name ") << (comspec ? "empty" : "unset");
  }
}

}  // namespace
