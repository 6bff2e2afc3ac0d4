#pragma once
// The program's part of conventional memory as DOS calls see it. The buffers
// and strings the program hands to DOS by address live in blocks reserved
// here, so a segment:offset pair taken from the register image names the same
// byte that the memory peek reads. Addresses are real-mode ones: the linear
// address is segment * 16 + offset. Memory outside the reserved blocks reads
// as 0 and is never written.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace stabcrit::platform {

struct FarAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  std::uint32_t linear() const { return static_cast<std::uint32_t>(segment) * 16 + offset; }
  // The address `bytes` further on, in the same segment while the offset fits.
  FarAddress plus(std::uint32_t bytes) const;
  bool operator==(const FarAddress&) const = default;
};

class DosMemory {
 public:
  // Blocks are placed from segment 1000h up to the 640 KB line.
  static constexpr std::uint32_t FirstLinear = 0x10000;
  static constexpr std::uint32_t EndLinear = 0xA0000;
  // Room for the longest string BASIC can hold, plus its NUL.
  static constexpr std::size_t StringSpaceSize = 32768;

  // Reserves the string space.
  DosMemory();

  // A block of `size` bytes (at least 1) filled with `fill`, at a paragraph
  // boundary with offset 0; it keeps its address until released. No room left:
  // error 7 (out of memory).
  FarAddress reserve(std::size_t size, std::uint8_t fill = 0);
  // Gives a block back; an address that does not start a block is ignored.
  void release(FarAddress start);
  // True when the `size` bytes from `start` lie inside one reserved block.
  bool holds(FarAddress start, std::size_t size) const;
  // The bytes from `start` to the end of its block; 0 outside every block.
  std::size_t roomFrom(FarAddress start) const;

  // The memory peek: the byte at an address, 0 outside every block.
  std::uint8_t peek(FarAddress address) const;
  std::string read(FarAddress start, std::size_t count) const;
  // The characters from `start` up to a NUL, at most `limit` of them.
  std::string readString(FarAddress start, std::size_t limit) const;
  // Writes inside one reserved block; anywhere else is a fault of the caller
  // (InternalError), since DOS calls check the room before they write.
  void write(FarAddress start, std::string_view bytes);

  // Where a string handed to DOS by address is put. As in BASIC's string
  // space, where strings move, the address is good until the next string is
  // placed. A text longer than the space: error 5.
  FarAddress placeString(std::string_view text);

 private:
  std::uint8_t* bytesAt(std::uint32_t linear) { return bytes_.data() + (linear - FirstLinear); }

  std::vector<std::uint8_t> bytes_;                // linear FirstLinear onwards
  std::map<std::uint32_t, std::uint32_t> blocks_;  // linear start -> size
  FarAddress stringSpace_;
};

}  // namespace stabcrit::platform
