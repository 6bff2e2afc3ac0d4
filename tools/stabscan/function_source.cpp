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

std::string fileErrorText(int number, const std::string& cp866Name) {
  switch (number) {
    case platform::error::FileNotFound: return "file not found";
    case platform::error::PathNotFound: return "path not found";
    case platform::error::AccessDenied:
      switch (platform::dosFileKind(cp866Name)) {
        case platform::DosFileKind::Directory: return "access denied: it is a directory";
        case platform::DosFileKind::NotRegular:
          return "access denied: not a regular file (a FIFO, a device or a socket)";
        default: return "access denied";
      }
    case 64: return "not a valid DOS file name";
    default: return "DOS error " + std::to_string(number);
  }
}

// The first line in CP866, or the problem. Only the first line is read (at
// most 255 characters), whatever the size of the file; what is not a regular
// file is refused without waiting on it.
std::variant<std::string, SourceProblem> readFirstLine(const std::string& utf8Name) {
  platform::DosFiles files;
  const std::string cp866Name = platform::utf8ToCp866(utf8Name);
  try {
    files.openInput(cp866Name, FileNumber);
    if (files.endOfFile(FileNumber)) {
      files.closeAll();
      return SourceProblem{utf8Name + ": the file is empty, there is no function in it"};
    }
    std::string line = function::functionTextOf(files.readLine(FileNumber));
    files.closeAll();
    return line;
  } catch (const platform::BasicError& e) {
    files.closeAll();
    return SourceProblem{"cannot read " + utf8Name + ": " + fileErrorText(e.number(), cp866Name)};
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
