// The function editor run as the program runs it: in a pseudo-terminal of
// 80 x 24 with TERM=xterm, its screen read back through the same terminal
// emulation that puts a child's output on the program's screen, and the
// keystrokes sent the way that emulation sends them.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/child/vterm_screen.h"
#include "platform/machine/key_stroke.h"
#include "support/device_node.h"
#include "support/file_bytes.h"
#include "support/headless_machine.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using stabcrit::platform::extendedKey;
using stabcrit::platform::KeyStroke;
using stabcrit::platform::ordinaryKey;
using stabcrit::platform::VtermScreen;
using stabcrit::testing::cp866;
using stabcrit::testing::HeadlessMachine;
namespace scan = stabcrit::platform::scan;

const std::string Editor = std::string(STABCRIT_BUILD_BIN_DIR) + "/kestrol2";

// Screen rows of the editor, 1-based as on the machine.
constexpr int FieldRow = 4, CaretRow = 5, MessageRow = 6, StatusRow = 8, FileMessageRow = 9;
constexpr int FieldColumn = 2;  // first column of the text in the field

const KeyStroke Enter = ordinaryKey(13), Esc = ordinaryKey(27), Backspace = ordinaryKey(8);
const KeyStroke Left = extendedKey(scan::Left), Right = extendedKey(scan::Right), Home = extendedKey(scan::Home),
                End = extendedKey(scan::End), Delete = extendedKey(scan::Del), Insert = extendedKey(scan::Ins);

using stabcrit::testing::fileBytes;
using stabcrit::testing::writeBytes;

// One run of the editor in its pseudo-terminal.
class EditorSession {
 public:
  EditorSession(const fs::path& directory, const std::string& argument)
      : screen_(*pc_.machine, 24, [this](std::string_view bytes) { send(bytes); }) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      ::setenv("TERM", "xterm", 1);
      ::setenv("LANG", "C.UTF-8", 1);
      const rlimit noCore{0, 0};  // the signal cases end it with a core dump otherwise
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::execl(Editor.c_str(), Editor.c_str(), argument.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~EditorSession() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  int master() const { return master_; }

  void press(KeyStroke key) { screen_.sendKey(key); }
  void press(const std::vector<KeyStroke>& keys) {
    for (KeyStroke key : keys) press(key);
  }
  void type(const char* utf8) {
    for (char c : cp866(utf8)) press(ordinaryKey(static_cast<std::uint8_t>(c)));
  }

  // Reads the editor's output until the screen satisfies the condition (or
  // the editor has ended, or a generous limit passes so a fault cannot hang the suite).
  bool waitFor(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (!readSome(limit)) return condition();
    }
    return true;
  }
  bool waitForText(int row, const std::string& utf8) {
    return waitFor([&] { return rowText(row).find(utf8) != std::string::npos; });
  }

  // Reads until the editor has closed the terminal, then its exit status;
  // nullopt when it is still running by then (the destructor kills it).
  std::optional<int> finish() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (readSome(limit)) {
    }
    int raw = 0;
    for (int tries = 0; tries < 100; ++tries) {
      const pid_t ended = ::waitpid(pid_, &raw, WNOHANG);
      if (ended == pid_) {
        status_ = raw;
        return raw;
      }
      if (ended < 0) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  std::string rowText(int row) const { return pc_.rowText(row); }
  const std::string& output() const { return output_; }
  const stabcrit::platform::Machine& machine() const { return *pc_.machine; }

 private:
  void send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(master_, bytes.data(), bytes.size());
      if (written <= 0) {
        if (errno == EINTR) continue;
        return;
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  // False once the terminal is closed or the limit has passed.
  bool readSome(std::chrono::steady_clock::time_point limit) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t count = ::read(master_, buffer, sizeof buffer);
    if (count <= 0) return false;  // EIO: the editor has ended
    output_.append(buffer, static_cast<std::size_t>(count));
    screen_.write(std::string_view(buffer, static_cast<std::size_t>(count)));
    return true;
  }

  HeadlessMachine pc_;
  VtermScreen screen_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string output_;
};

class Kestrol2 : public ::testing::Test {
 protected:
  // Starts the editor and waits for its screen.
  std::unique_ptr<EditorSession> start(const std::string& argument = "DAT.") {
    auto session = std::make_unique<EditorSession>(directory_, argument);
    EXPECT_TRUE(session->started());
    EXPECT_TRUE(session->waitForText(1, "Функция устойчивости (Enter - сохранить, Esc - выйти без изменений)"))
        << session->output();
    return session;
  }

  static void expectNormalEnd(EditorSession& session) {
    const auto status = session.finish();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
  }

  const stabcrit::testing::TempDirectory scratch_{"kestrol2-test"};
  const fs::path& directory_ = scratch_.path();
};

struct EditCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: no file
  std::vector<KeyStroke> keys;
  const char* typed;  // then typed (UTF-8), then the closing key
  KeyStroke closing;
  std::string after;
};

TEST_F(Kestrol2, EditsTheFirstLineAndKeepsTheRestOfTheFileByteForByte) {
  const std::string rest = "second line\r\n\x1a\xff tail";
  const std::vector<EditCase> cases = {
      {"append at the end", "F1(x)\r\n" + rest, {End}, "+1", Enter, "F1(x)+1\r\n" + rest},
      {"insert at the start", "F1(x)\r\n" + rest, {Home}, "2*", Enter, "2*F1(x)\r\n" + rest},
      {"delete under the cursor", "F1(x)\r\n" + rest, {Home, Delete, Delete}, "H2", Enter, "H2(x)\r\n" + rest},
      {"backspace before the cursor", "F1(x)\r\n" + rest, {Left, Backspace}, "", Enter, "F1()\r\n" + rest},
      {"overwrite after Insert", "F1(x)\r\n" + rest, {Home, Right, Insert}, "2", Enter, "F2(x)\r\n" + rest},
      {"Insert twice inserts again", "F1(x)\r\n" + rest, {Home, Insert, Insert}, "U", Enter, "UF1(x)\r\n" + rest},
      {"Cyrillic typed is stored as CP866", "x\r\n", {}, "Ж", Enter, "x\x86\r\n"},
      {"a line ended by LF alone", std::string("x\nrest"), {}, "1", Enter, "x1\r\nrest"},
      {"a file without a line end", std::string("x"), {}, "2", Enter, "x2\r\n"},
      {"no file: Enter creates it", std::nullopt, {}, "U1(x)", Enter, "U1(x)\r\n"},
      {"no file: Esc creates one empty line", std::nullopt, {}, "", Esc, "\r\n"},
      {"no file: Esc after typing still one empty line", std::nullopt, {}, "F1", Esc, "\r\n"},
      {"Esc leaves the file as it was", "F1(x)\r\n" + rest, {Home}, "zzz", Esc, "F1(x)\r\n" + rest},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = directory_ / "DAT";
    fs::remove(file);
    if (c.before) writeBytes(file, *c.before);
    auto session = start();
    session->press(c.keys);
    session->type(c.typed);
    session->press(c.closing);
    expectNormalEnd(*session);
    EXPECT_EQ(fileBytes(file), c.after);
    EXPECT_EQ(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()), 1)
        << "only the function file is left";
  }
}

TEST_F(Kestrol2, OpensWithTheCurrentFirstLineShownInUnicode) {
  writeBytes(directory_ / "DAT", cp866("F1(x)*Ж") + "\r\nrest\r\n");
  auto session = start();
  EXPECT_TRUE(session->waitForText(FieldRow, " F1(x)*Ж ")) << session->rowText(FieldRow);
  session->press(Esc);
  expectNormalEnd(*session);
}

TEST_F(Kestrol2, FindsTheFileWhateverTheCaseOfItsName) {
  writeBytes(directory_ / "dat", "F1(x)\r\n");
  auto session = start("DAT.");
  session->type("+2");
  session->press(Enter);
  expectNormalEnd(*session);
  EXPECT_EQ(fileBytes(directory_ / "dat"), "F1(x)+2\r\n");
  EXPECT_FALSE(fs::exists(directory_ / "DAT"));
}

TEST_F(Kestrol2, TakesAtMost255Characters) {
  writeBytes(directory_ / "DAT", std::string(250, '1') + "\r\n");
  auto session = start();
  session->type("2345678");
  // The field scrolls to keep the cursor in view and marks the hidden start.
  ASSERT_TRUE(session->waitForText(FieldRow, "123456 ")) << session->rowText(FieldRow);
  EXPECT_EQ(session->machine().charAt(FieldRow, 1), '<');
  session->press(Enter);
  expectNormalEnd(*session);
  EXPECT_EQ(fileBytes(directory_ / "DAT"), std::string(250, '1') + "23456\r\n");
}

TEST_F(Kestrol2, ShowsWhereTheTranslatedFunctionIsWrongUnderTheTypedText) {
  struct Case {
    const char* typed;
    int caretColumn;  // 1-based in the typed text
  };
  // The translation is longer than the text (F1 becomes fna), so a column of
  // the translation is not a column of the text.
  const std::vector<Case> cases = {
      {"F1(x)*)", 7}, {"H1(x)+H2(x)+Ж", 13}, {"2*(F4(x)", 9},  // past the end: the missing parenthesis
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    fs::remove(directory_ / "DAT");
    auto session = start();
    session->type(c.typed);
    ASSERT_TRUE(session->waitForText(MessageRow, "Ошибка в позиции " + std::to_string(c.caretColumn)))
        << session->rowText(MessageRow);
    const int caret = FieldColumn + c.caretColumn - 1;
    EXPECT_EQ(session->machine().charAt(CaretRow, caret), '^') << session->rowText(CaretRow);
    EXPECT_EQ(session->rowText(CaretRow).find_first_not_of(' '), static_cast<std::size_t>(caret - 1));
    session->press(Enter);  // a wrong function may still be saved
    expectNormalEnd(*session);
    EXPECT_EQ(fileBytes(directory_ / "DAT"), cp866(c.typed) + "\r\n");
  }
}

TEST_F(Kestrol2, ACorrectFunctionShowsNoError) {
  auto session = start();
  const std::string typed = "F1(x)*(F2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36";
  session->type(typed.c_str());
  // The editor redraws after every key, and shorter texts on the way are
  // correct too ("F1(x)") or wrong with a caret ("F1(x)*"); a redraw may come
  // in several reads. The whole text is in once the status line counts all of
  // it, which the editor writes below the caret and the check.
  const std::string length = "длина " + std::to_string(typed.size()) + " ";
  EXPECT_TRUE(session->waitFor([&] {
    return session->rowText(StatusRow).find(length) != std::string::npos &&
           session->rowText(MessageRow).find("Ошибок нет") != std::string::npos;
  })) << session->rowText(MessageRow)
      << "\n"
      << session->rowText(StatusRow);
  EXPECT_EQ(session->rowText(CaretRow), std::string(80, ' '));
  session->press(Esc);
  expectNormalEnd(*session);
}

TEST_F(Kestrol2, AFailedWriteIsShownAndTheEditorStaysOpen) {
  const fs::path sub = directory_ / "sub";
  fs::create_directory(sub);
  writeBytes(sub / "DAT", "F1(x)\r\n");
  auto session = std::make_unique<EditorSession>(sub, "DAT.");
  ASSERT_TRUE(session->waitForText(1, "Функция устойчивости"));
  fs::remove_all(sub);  // nowhere left to write the replacement
  session->type("+1");
  session->press(Enter);
  ASSERT_TRUE(session->waitForText(FileMessageRow, "не удалось записать")) << session->rowText(FileMessageRow);
  session->press(Esc);  // the file existed when the editor started: nothing to create
  expectNormalEnd(*session);
}

// Esc and Ctrl+C always leave, also when the missing file cannot be given its
// empty line: nothing is written and the editor says why once it has ended.
// (The directory goes away after the editor has opened: nowhere is left to
// create the file.)
TEST_F(Kestrol2, EscAndCtrlCLeaveWhenTheMissingFileCannotBeCreated) {
  for (const KeyStroke closing : {Esc, ordinaryKey(3)}) {
    SCOPED_TRACE(closing.ch == 27 ? "Esc" : "Ctrl+C");
    const fs::path sub = directory_ / "sub";
    fs::create_directory(sub);
    auto session = std::make_unique<EditorSession>(sub, "DAT.");
    ASSERT_TRUE(session->waitForText(1, "Функция устойчивости")) << session->output();
    fs::remove_all(sub);
    session->type("F1(x)");
    session->press(closing);
    const auto status = session->finish();
    ASSERT_TRUE(status.has_value()) << "the editor is still open: " << session->rowText(FileMessageRow);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    EXPECT_NE(session->output().find("kestrol2: не удалось записать"), std::string::npos) << session->output();
  }
}

// What an archive may leave as DAT: the editor says why on its standard error
// and ends with status 2 at once, without waiting on a FIFO, reading a device
// or holding a file of gigabytes; the file stays as it was.
TEST_F(Kestrol2, RefusesADatThatIsNoFunctionFileWithoutWaiting) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
    const char* said;
  };
  const stabcrit::testing::TempDirectory devices("kestrol2-devices");
  const fs::path zero = stabcrit::testing::ownCharacterDevice(devices.path(), "/dev/zero");
  const std::vector<Case> cases = {
      {"a FIFO", [](const fs::path& dat) { ASSERT_EQ(::mkfifo(dat.c_str(), 0644), 0); },
       "это не обычный файл (канал или устройство)"},
      {"a link to /dev/zero", [&](const fs::path& dat) { fs::create_symlink(zero, dat); },
       "это не обычный файл (канал или устройство)"},
      {"a sparse file of 8 GiB",
       [](const fs::path& dat) {
         writeBytes(dat, "F1(x)\r\n");
         ASSERT_EQ(::truncate(dat.c_str(), 8LL << 30), 0);
       },
       "больше 64 КБ: это не файл функции"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dat = directory_ / "DAT";
    fs::remove(dat);
    c.plant(dat);
    const auto before = fs::symlink_status(dat).type();
    EditorSession session(directory_, "DAT.");
    const auto status = session.finish();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << "status " << *status;
    EXPECT_NE(session.output().find(c.said), std::string::npos) << session.output();
    EXPECT_EQ(fs::symlink_status(dat).type(), before);
  }
}

// A DAT that is a link is read through it; the save replaces the link with
// the new file and leaves what it pointed to as it was.
TEST_F(Kestrol2, SavingOverALinkReplacesTheLinkNotWhatItPointsTo) {
  const fs::path outside = directory_ / "outside";
  fs::create_directory(outside);
  const fs::path work = directory_ / "work";
  fs::create_directory(work);
  writeBytes(outside / "shared.dat", "F1(x)\r\nnotes\r\n");
  ::chmod((outside / "shared.dat").c_str(), 0600);
  fs::create_symlink(outside / "shared.dat", work / "DAT");
  EditorSession session(work, "DAT.");
  ASSERT_TRUE(session.waitForText(FieldRow, "F1(x)")) << session.output();
  session.type("+1");
  session.press(Enter);
  expectNormalEnd(session);
  EXPECT_FALSE(fs::is_symlink(work / "DAT"));
  EXPECT_EQ(fileBytes(work / "DAT"), "F1(x)+1\r\nnotes\r\n");
  EXPECT_EQ(fileBytes(outside / "shared.dat"), "F1(x)\r\nnotes\r\n");
  EXPECT_EQ(fs::status(work / "DAT").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
      << "the new DAT carries the rest of the file it was read from: no one may read it who could not read that";
}

// Every signal that ends the editor, SIGTERM and SIGHUP as much as SIGQUIT,
// SIGUSR1 or SIGSEGV: the terminal comes back in line mode with echo, keypad
// mode and the alternate screen off, the editor ends by that signal, and the
// file is as it was.
TEST_F(Kestrol2, GivesTheTerminalBackWhenASignalEndsIt) {
  const int signals[] = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM, SIGABRT,
                         SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,   SIGPIPE, SIGXCPU,
                         SIGXFSZ, SIGVTALRM, SIGPROF, SIGPWR,  SIGIO,   SIGRTMIN, SIGRTMAX};
  for (int number : signals) {
    const std::string name = sigabbrev_np(number) ? sigabbrev_np(number) : std::to_string(number);
    writeBytes(directory_ / "DAT", "F1(x)\r\n");
    termios modes{};
    auto session = start();
    ASSERT_EQ(::tcgetattr(session->master(), &modes), 0);
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0u) << "the editor reads keys one by one, without echo";
    session->type("+1");
    ASSERT_TRUE(session->waitForText(FieldRow, "F1(x)+1")) << name;
    ::kill(session->pid(), number);
    const auto status = session->finish();
    ASSERT_TRUE(status.has_value()) << name;
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == number) << name << ": status " << *status;
    EXPECT_NE(session->output().rfind("\x1b[?1049l"), std::string::npos) << name << ": the normal screen is back";
    EXPECT_NE(session->output().rfind("\x1b[?1l"), std::string::npos) << name << ": keypad mode is off";
    ASSERT_EQ(::tcgetattr(session->master(), &modes), 0);
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO))
        << name << ": line mode with echo again";
    EXPECT_EQ(fileBytes(directory_ / "DAT"), "F1(x)\r\n") << name;
  }
}

}  // namespace
