// The man pages the build writes for the five programs: there for each, with
// the project's version, rendered by groff without a warning, pointing only
// at pages that exist; the hand-written stabscan(1) names every option of
// stabscan --help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "about/installation.h"
#include "support/program_run.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using stabcrit::testing::fileBytes;

const char* const Programs[] = {"stabcrit", "doscmd", "kestrol", "kestrol2", "stabscan"};

fs::path pageOf(const std::string& program) { return fs::path(STABCRIT_BUILD_MAN_DIR) / (program + ".1"); }

std::set<std::string> matchesOf(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
  return found;
}

TEST(ManPages, EveryProgramHasAPageWithTheProjectVersionInItsTitle) {
  for (const std::string program : Programs) {
    const std::string page = fileBytes(pageOf(program));
    ASSERT_FALSE(page.empty()) << pageOf(program);
    const std::string title = page.substr(page.find(".TH "), page.find('\n', page.find(".TH ")) - page.find(".TH "));
    EXPECT_NE(title.find(std::string(stabcrit::about::Version)), std::string::npos) << title;
    EXPECT_EQ(page.find('@'), std::string::npos) << program << ": a placeholder was left unfilled";
    EXPECT_TRUE(fs::exists(pageOf(program).string() + ".gz")) << "the compressed page that is installed";
  }
}

TEST(ManPages, CrossReferencesNameOnlyPagesThatExist) {
  const std::regex reference(R"(\.BR ([a-z0-9]+) \(1\))");
  for (const std::string program : Programs) {
    const std::set<std::string> named = matchesOf(fileBytes(pageOf(program)), reference);
    EXPECT_EQ(named.size(), 4u) << program << " names each of the other four programs";
    for (const std::string& other : named) EXPECT_TRUE(fs::exists(pageOf(other))) << program << " names " << other;
  }
}

// As man renders them: the UTF-8 of the pages through preconv (-k).
TEST(ManPages, GroffRendersEveryPageWithoutAWarning) {
  stabcrit::testing::TempDirectory work("man-pages");
  for (const std::string program : Programs) {
    const stabcrit::testing::ProgramResult rendered =
        stabcrit::testing::runProgram({.program = "/usr/bin/groff",
                                       .arguments = {"-k", "-man", "-Tutf8", "-ww", "-z", pageOf(program).string()},
                                       .directory = work.path()});
    EXPECT_EQ(rendered.status, 0) << program << ": " << rendered.errors;
    EXPECT_EQ(rendered.errors, "") << program;
  }
}

// A page rendered as man renders it for the locale: preconv, then groff for
// the locale's output device; as plain text (no bold or underline), each run
// of blanks that justification makes one blank.
stabcrit::testing::ProgramResult renderedPage(const std::string& program, const std::string& device,
                                              const std::string& locale, const fs::path& directory) {
  stabcrit::testing::ProgramResult rendered = stabcrit::testing::runProgram(
      {.program = "/usr/bin/groff",
       .arguments = {"-k", "-man", "-T" + device, "-ww", "-P-cbou", pageOf(program).string()},
       .directory = directory,
       .environment = {{"LC_ALL", locale}}});
  rendered.output = std::regex_replace(rendered.output, std::regex(" +"), " ");
  return rendered;
}

// A new account's POSIX locale gets ASCII pages, a Latin-1 locale Latin-1
// ones: the Russian words of the help come in transliteration there, with no
// warning and nothing left blank, and in Cyrillic in a UTF-8 locale.
TEST(ManPages, TheRussianWordsAreRenderedInEveryLocale) {
  stabcrit::testing::TempDirectory work("man-pages");
  for (const std::string device : {"ascii", "latin1"}) {
    for (const std::string program : Programs) {
      const auto rendered = renderedPage(program, device, "C", work.path());
      EXPECT_EQ(rendered.status, 0) << program << " for " << device << ": " << rendered.errors;
      EXPECT_EQ(rendered.errors, "") << program << " for " << device;
    }
    const std::string menu = renderedPage("stabcrit", device, "C", work.path()).output;
    for (const char* words :
         {"[ MENYU Funktsiya ]", "VASHA FUNKTSIYA", "CHITAT' IZ FAYLA", "ZAPISAT' V FAYL", "ZAVERSHIT' RABOTU"})
      EXPECT_NE(menu.find(words), std::string::npos) << words << " for " << device << "\n" << menu;
    EXPECT_NE(renderedPage("kestrol2", device, "C", work.path()).output.find("Oshibok net"), std::string::npos);
  }
  const std::string menu = renderedPage("stabcrit", "utf8", "C.UTF-8", work.path()).output;
  for (const char* words : {"[ МЕНЮ Функция ]", "ЧИТАТЬ ИЗ ФАЙЛА", "ЗАВЕРШИТЬ РАБОТУ"})
    EXPECT_NE(menu.find(words), std::string::npos) << words << "\n" << menu;
}

// stabscan's page is written by hand: it must keep up with the options.
TEST(ManPages, TheStabscanPageNamesEveryOptionOfItsHelp) {
  stabcrit::testing::TempDirectory work("man-pages");
  const std::string help = stabcrit::testing::runProgram({.program = std::string(STABCRIT_BUILD_BIN_DIR) + "/stabscan",
                                                          .arguments = {"--help"},
                                                          .directory = work.path()})
                               .output;
  const std::set<std::string> options = matchesOf(help, std::regex(R"(--([a-z][a-z-]*))"));
  ASSERT_GE(options.size(), 10u) << help;
  const std::string page = fileBytes(pageOf("stabscan"));
  for (const std::string& option : options) {
    // roff writes every hyphen of an option as \-.
    std::string written = "\\-\\-";
    for (char c : option) written += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(written), std::string::npos) << "--" << option << " is missing from stabscan.1";
  }
}

}  // namespace
