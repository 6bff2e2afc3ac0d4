#include "function_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "code_page/code_page.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/replacement_file.h"

namespace stabcrit::kestrol2 {
namespace fs = std::filesystem;

void splitFirstLine(std::string_view bytes, std::string& firstLine, std::string& rest) {
  const std::size_t end = bytes.find_first_of("\r\n");
  firstLine = std::string(bytes.substr(0, end));
  if (end == std::string_view::npos) {
    rest.clear();
    return;
  }
  std::size_t next = end + 1;
  if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
  rest = std::string(bytes.substr(next));
}

std::optional<FunctionFile> openFunctionFile(std::string_view dosName, std::string& why) {
  const std::string name = platform::utf8ToCp866(dosName);
  FunctionFile file;
  if (auto existing = platform::resolveDosName(name)) {
    std::error_code ec;
    if (fs::is_directory(*existing, ec)) {
      why = "это каталог: " + existing->string();
      return std::nullopt;
    }
    std::ifstream in(*existing, std::ios::binary);
    if (!in) {
      why = "не удаётся открыть " + existing->string();
      return std::nullopt;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
      why = "не удаётся прочитать " + existing->string();
      return std::nullopt;
    }
    file.path = *existing;
    file.existed = true;
    splitFirstLine(bytes, file.firstLine, file.rest);
    return file;
  }
  auto created = platform::newFilePath(name);
  if (!created) {
    why = "недопустимое имя файла или нет такого каталога: " + std::string(dosName);
    return std::nullopt;
  }
  file.path = *created;
  return file;
}

bool saveFunctionFile(FunctionFile& file, std::string_view line, std::string& why) {
  try {
    platform::ReplacementFile replacement(file.path);
    replacement.write(line);
    replacement.write("\r\n");
    replacement.write(file.rest);
    replacement.commit();
  } catch (const std::system_error& error) {
    why = "не удалось записать " + file.path.string() + ": " + error.code().message();
    return false;
  } catch (const std::exception& error) {
    why = "не удалось записать " + file.path.string() + ": " + error.what();
    return false;
  }
  file.existed = true;
  file.firstLine = std::string(line);
  return true;
}

}  // namespace stabcrit::kestrol2
