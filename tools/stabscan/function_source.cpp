// Which function the command line names, and reading a function file the way
// the program reads DAT.: its first line, up to the CR or LF, at most 255 characters.
#include "function_source.h"

#include "code_page/code_page.h"
#include "function/new_function.h"
#include "platform/basic/basic_error.h"
#include "platform/dos/dos_files.h"

namespace stabcrit::stabscan {
namespace {

constexpr int FileNumber = 1;

std::string fileErrorText(int number) {
  switch (number) {
    case platform::error::FileNotFound: return "file not found";
    case platform::error::PathNotFound: return "path not found";
    case platform::error::AccessDenied: return "access denied (a directory?)";
    case 64: return "not a valid DOS file name";
    default: return "DOS error " + std::to_string(number);
  }
}

// The first line in CP866, or the problem.
std::variant<std::string, SourceProblem> readFirstLine(const std::string& utf8Name) {
  platform::DosFiles files;
  try {
    files.openInput(platform::utf8ToCp866(utf8Name), FileNumber);
    if (files.endOfFile(FileNumber)) {
      files.closeAll();
      return SourceProblem{utf8Name + ": the file is empty, there is no function in it"};
    }
    std::string line = function::functionTextOf(files.readLine(FileNumber));
    files.closeAll();
    return line;
  } catch (const platform::BasicError& e) {
    files.closeAll();
    return SourceProblem{"cannot read " + utf8Name + ": " + fileErrorText(e.number())};
  }
}

}  // namespace

SourceResult makeFunctionSource(const ScanOptions& options) {
  switch (options.source) {
    case SourceKind::Example: return makeExampleSource(options.example);
    case SourceKind::Function: return makeExpressionSource(platform::utf8ToCp866(options.functionText), options);
    case SourceKind::File: {
      auto line = readFirstLine(options.fileName);
      if (auto* problem = std::get_if<SourceProblem>(&line)) return std::move(*problem);
      SourceResult result = makeExpressionSource(std::get<std::string>(line), options);
      if (auto* problem = std::get_if<SourceProblem>(&result))
        problem->message = options.fileName + ", first line: " + problem->message;
      return result;
    }
    case SourceKind::Matrix:
    case SourceKind::MatrixFile: return makeMatrixSource(options);
  }
  return SourceProblem{"no function given"};
}

}  // namespace stabcrit::stabscan
