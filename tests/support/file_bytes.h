#pragma once
// A whole file as bytes, read or written; a file that cannot be read reads
// as nothing.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace stabcrit::testing {

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace stabcrit::testing
