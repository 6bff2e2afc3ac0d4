#include "function_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "code_page/code_page.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/regular_file.h"
#include "platform/dos/replacement_file.h"
#include "state/program_variables.h"

namespace stabcrit::kestrol2 {
namespace fs = std::filesystem;

// "AB\r\nC" gives "AB" and "C"; "AB\n\nC" gives "AB" and "\nC", as only one line end is taken.
// bytes must not view firstLine or rest, which are overwritten while it is still read.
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

namespace {

// The whole file, which must be a regular file (a FIFO or a device is refused
// without waiting on it) of at most FunctionFileLimit bytes: the editor keeps
// everything after the first line, and a larger file is no function file.
bool readBounded(const fs::path& path, std::string& bytes, mode_t& permissions, std::string& why) {
  platform::RegularFile in(path);
  if (in.notRegular()) {
    why = "это не обычный файл (канал или устройство): " + path.string();
    return false;
  }
  if (!in.isOpen()) {
    why = "не удаётся открыть " + path.string() + ": " + std::strerror(in.error());
    return false;
  }
  permissions = in.permissions();
  switch (in.readWhole(state::FunctionFileLimit, bytes)) {
    case platform::RegularFile::Whole::Read: return true;
    case platform::RegularFile::Whole::TooLarge:
      why = path.string() + " больше " + std::to_string(state::FunctionFileLimit / 1024) + " КБ: это не файл функции";
      return false;
    case platform::RegularFile::Whole::Failed: break;
  }
  why = "не удаётся прочитать " + path.string();
  return false;
}

// Why a new file cannot be made in the directory (a directory we may not
// write, a read-only disk), looked up with the permissions the editor runs
// with; empty when it can.
std::string creationProblemIn(const fs::path& directory) {
  const fs::path where = directory.empty() ? fs::path(".") : directory;
  if (::faccessat(AT_FDCWD, where.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return {};
  return std::strerror(errno);
}

}  // namespace

std::optional<FunctionFile> openFunctionFile(std::string_view dosName, std::string& why) {
  const std::string name = platform::utf8ToCp866(dosName);
  FunctionFile file;
  if (auto existing = platform::resolveDosName(name)) {
    std::error_code ec;
    if (fs::is_directory(*existing, ec)) {
      why = "это каталог: " + existing->string();
      return std::nullopt;
    }
    std::string bytes;
    if (!readBounded(*existing, bytes, file.permissions, why)) return std::nullopt;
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
  file.creationProblem = creationProblemIn(file.path.parent_path());
  return file;
}

bool saveFunctionFile(FunctionFile& file, std::string_view line, std::string& why) {
  try {
    platform::ReplacementFile replacement(file.path);
    replacement.write(line);
    replacement.write("\r\n");
    replacement.write(file.rest);
    replacement.limitPermissions(file.permissions);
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
