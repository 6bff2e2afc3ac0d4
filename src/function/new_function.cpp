/*
 * Takes the user through entering a new function: shows the help page, runs the editor, reads back
 * the first line of the working file and has it translated. The text comes from the editor through
 * that file, so it is read after the editor has run. A failed read gives an empty text, together
 * with a reason if there is something to tell the user.
 */
#include "function/new_function.h"

#include <array>
#include <utility>

#include "code_page/code_page.h"
#include "function/translate_function.h"
#include "platform/basic/basic_error.h"
#include "platform/dos/dos_files.h"
#include "toolbox/file_notice.h"
#include "toolbox/screen_primitives.h"

namespace stabcrit::function {
namespace {

constexpr int Blue = 1, Brown = 6, LightGrey = 7, Yellow = 14;
constexpr int TitleTopCentre = 2;
constexpr int NoGrowing = 2;
constexpr int FunctionFile = 1;

// Window rows 1..9 of the formula window, each centred.
constexpr std::array<const char*, 9> FormulaLines = {
    "ГДЕ:                                    ",
    "F1(x)=x*(x-Sin(x))/(8*Sin(x/2)*(Sin(x/2)-(x/2)*Cos(x/2)))",
    "F2(x)=x*Cos(x/2)*(Sin(x)-x*Cos(x))/",
    "        (16*Sin(x/2)*Cos(x/2)*(Sin(x/2)-(x/2)*Cos(x/2)))",
    "F3(x)=x*(x-Sin(x))/(8*Sin(x/2)*(Sin(x/2)-(x/2)*Cos(x/2)))",
    "F4(x)=Fna(x/2)",
    "H1(x)=x^3 * Cos(x) / (3*(Sin(x)-x*Cos(x)))",
    "H2(x)=Fny(x/2)",
    "Используйте также: U1(x)=x*tan(x);U2(x)=x/sin(x);U3(x)=x/cos(x)",
};

// Label and trap belong to the same key number, 1; the handler is moved into the machine, so the
// caller's copy is used up.
void armHelpKey(platform::Machine& machine, std::function<void()> helpKeyHandler) {
  machine.setSoftKeyLabel(1, platform::utf8ToCp866("Помощь"));
  machine.enableKeyTrap(1, std::move(helpKeyHandler));
  machine.showSoftKeyLine();
}

void showExampleWindow(toolbox::WindowStack& windows) {
  windows.WOPEN(2, 10, 3, 64, toolbox::COLORATTR(LightGrey, Blue), 2, 2, NoGrowing);
  windows.WTITLE(TitleTopCentre, platform::utf8ToCp866("[ Будем вводить новую функцию ]"));
  windows.WCENTER(1, platform::utf8ToCp866("Например : F1(x)*(F2(x)/18+H1(sqr(1/2.5)*x)/54)-F4(x)^2/36"));
}

void showFormulaWindow(toolbox::WindowStack& windows) {
  windows.WOPEN(6, 10, 11, 65, toolbox::COLORATTR(LightGrey, Blue), 2, 2, NoGrowing);
  // Window rows count from 1 and the array from 0, hence the shift by one.
  for (std::size_t i = 0; i < FormulaLines.size(); ++i)
    windows.WCENTER(static_cast<int>(i) + 1, platform::utf8ToCp866(FormulaLines[i]));
}

void showHelpPage(platform::Machine& machine, toolbox::WindowStack& windows) {
  showExampleWindow(windows);
  showFormulaWindow(windows);
  machine.color(Yellow);
  machine.locate(19, 20);
  machine.print(platform::utf8ToCp866("А теперь НАЖМИТЕ ЛЮБУЮ КЛАВИШУ  "), true);
  machine.waitKeys(1);  // any key goes on; none cancels
  // One close for each of the two windows opened above; a window added to the page needs its own.
  windows.WCLOSE();
  windows.WCLOSE();
  machine.cls();
}

}  // namespace

// Without a line break find gives npos, and substr then keeps the whole text.
std::string functionTextOf(const std::string& firstLine) { return firstLine.substr(0, firstLine.find('\n')); }

std::string readWorkingFunction(platform::Machine& machine, std::string* refusal) {
  platform::DosFiles& files = machine.files();
  // Every refusal goes through here, so the channel is closed and the result is empty in each
  // case. The caller may pass null if it does not want the reason.
  auto refuse = [&](const std::string& why) {
    files.close(FunctionFile);
    if (refusal) *refusal = why;
    return std::string();
  };
  try {
    files.openInput(WorkingFunctionFile, FunctionFile);
    // The length is checked before reading, so an oversized file is not pulled into memory as one
    // line.
    if (files.length(FunctionFile) > state::FunctionFileLimit)
      return refuse(toolbox::tooLargeFunctionFileReason(state::FunctionFileLimit));
    std::string line = files.readLine(FunctionFile);
    files.close(FunctionFile);
    return functionTextOf(line);
  } catch (const platform::BasicError&) {
    // The editor left no DAT. (53) or an empty one (62): there is no function
    // to search, which the caller shows by going back to the menu. One that
    // is not a file at all (75), a FIFO, a device or a directory, is named.
    switch (platform::dosFileKind(WorkingFunctionFile)) {
      case platform::DosFileKind::NotRegular: return refuse(toolbox::notRegularFileReason());
      case platform::DosFileKind::Directory: return refuse(toolbox::directoryReason());
      // An empty reason means that NewFunction shows no notice, and the empty text is the only
      // sign.
      default: return refuse({});
    }
  }
}

void NewFunction(platform::Machine& machine, toolbox::WindowStack& windows, state::ProgramVariables& variables,
                 std::function<void()> helpKeyHandler) {
  machine.color(Yellow, Blue, Brown);
  armHelpKey(machine, std::move(helpKeyHandler));
  showHelpPage(machine, windows);
  machine.runCommandProcessor(EditorCommand);
  std::string refusal;
  variables.FunctionText = readWorkingFunction(machine, &refusal);
  // The notice depends on the reason, not on the text: a missing file passes silently, while a
  // directory in its place is reported.
  if (!refusal.empty())
    toolbox::FileNotice(machine, windows, toolbox::functionNotLoadedTitle(), WorkingFunctionFile, refusal);
  // Translated even when the text is empty, so that TranslatedText does not keep the translation
  // of an earlier function.
  TranslateFunction(variables.FunctionText, variables.TranslatedText);
  machine.hideSoftKeyLine();
}

}  // namespace stabcrit::function
