// A whole program text: its lines in number order, parsed one by one, then
// linked (jump targets, FOR/NEXT pairs, native forms of the special functions).
// A statement that does not parse stays in the program as a FailedStatement.
#include <algorithm>
#include <map>
#include <string>

#include "runner/native_functions.h"
#include "runner/parser.h"
#include "runner/runner.h"

namespace stabcrit::runner {
namespace {

constexpr int MaxLineNumber = 65529;

struct SourceLine {
  std::string_view body;  // the text after the line number
  int base = 0;           // bytes before body in its text line
};

// Splits text at CR LF, LF or a lone CR, up to the first character 26.
std::vector<std::string_view> splitLines(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark from an editor
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

// Reads the numbered lines; a later line with the same number replaces an earlier one.
Expected<std::map<int, SourceLine>> numberLines(std::string_view text) {
  std::map<int, SourceLine> numbered;
  auto lines = splitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    if (line[first] < '0' || line[first] > '9')
      return Error{Error::NoLine, static_cast<int>(first) + 1,
                   errorMessage(ErrorCode::DirectStatementInFile, "text line " + std::to_string(i + 1))};
    std::size_t end = first;
    long number = 0;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') {
      number = std::min<long>(number * 10 + (line[end] - '0'), MaxLineNumber + 1);
      ++end;
    }
    if (number > MaxLineNumber)
      return Error{Error::NoLine, static_cast<int>(first) + 1, errorMessage(ErrorCode::SyntaxError)};
    numbered[static_cast<int>(number)] = SourceLine{line.substr(end), static_cast<int>(end)};
  }
  return numbered;
}

void resolveJumps(Program& program) {
  for (Statement& s : program.statements)
    if (auto* jump = std::get_if<GotoLine>(&s.body)) jump->target = program.findLine(jump->lineNumber);
}

// Pairs each FOR with the NEXT that ends it in the text, for the case where
// the loop runs no pass and execution goes on after that NEXT.
void pairLoops(Program& program) {
  std::vector<int> open;
  auto& statements = program.statements;
  for (int i = 0; i < static_cast<int>(statements.size()); ++i) {
    if (std::holds_alternative<ForLoop>(statements[i].body)) {
      open.push_back(i);
    } else if (auto* next = std::get_if<NextLoop>(&statements[i].body)) {
      int match = static_cast<int>(open.size()) - 1;
      while (match >= 0 && next->variable >= 0 &&
             std::get<ForLoop>(statements[open[match]].body).variable != next->variable)
        --match;
      if (match < 0) continue;
      std::get<ForLoop>(statements[open[match]].body).skipTo = i + 1;
      open.resize(static_cast<std::size_t>(match));
    }
  }
}

}  // namespace

int Program::findVariable(std::string_view name) const {
  for (std::size_t i = 0; i < variableNames.size(); ++i)
    if (variableNames[i] == name) return static_cast<int>(i);
  return -1;
}

int Program::findFunction(std::string_view name) const {
  for (std::size_t i = 0; i < functionNames.size(); ++i)
    if (functionNames[i] == name) return static_cast<int>(i);
  return -1;
}

int Program::findLine(int lineNumber) const {
  auto it = std::lower_bound(lineTable.begin(), lineTable.end(), std::pair{lineNumber, -1});
  if (it == lineTable.end() || it->first != lineNumber) return -1;
  return it->second;
}

Expected<Program> parseProgram(std::string_view text) {
  auto numbered = numberLines(text);
  if (!numbered) return numbered.error();
  Program program;
  Parser parser(program);
  for (const auto& [number, line] : *numbered) {
    program.lineTable.emplace_back(number, static_cast<int>(program.statements.size()));
    parser.parseLine(number, line.body, line.base);
  }
  resolveJumps(program);
  pairLoops(program);
  attachNativeForms(program);
  return program;
}

Error failureError(const ParseFailure& failure) {
  return Error{failure.line, failure.column, errorMessage(failure.code, failure.detail)};
}

std::optional<Error> firstParseFailure(const Program& program) {
  if (program.failures.empty()) return std::nullopt;
  return failureError(program.failures.front());
}

}  // namespace stabcrit::runner
