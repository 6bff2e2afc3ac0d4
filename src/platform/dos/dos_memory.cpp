/*
 * Models real-mode memory with one byte vector, grown on demand, and an ordered map of block
 * starts to sizes. Reserving adds to both; releasing only drops the map entry, so the map alone
 * decides which bytes exist. The bounds checks of reads and writes all come down to roomFrom,
 * which looks the address up in that map.
 */
#include "platform/dos/dos_memory.h"

#include <algorithm>

#include "platform/basic/basic_error.h"

namespace stabcrit::platform {
namespace {

constexpr std::uint32_t Paragraph = 16;

std::uint32_t roundUpToParagraph(std::uint32_t linear) { return (linear + Paragraph - 1) / Paragraph * Paragraph; }

FarAddress addressOf(std::uint32_t linear) {
  return FarAddress{static_cast<std::uint16_t>(linear / Paragraph), static_cast<std::uint16_t>(linear % Paragraph)};
}

}  // namespace

FarAddress FarAddress::plus(std::uint32_t bytes) const {
  // Past the segment's end the address is rebuilt from its linear value: 1000h:FFFFh plus 1
  // becomes 2000h:0000h.
  if (offset + bytes <= 0xFFFF) return FarAddress{segment, static_cast<std::uint16_t>(offset + bytes)};
  return addressOf(linear() + bytes);
}

DosMemory::DosMemory() { stringSpace_ = reserve(StringSpaceSize); }

FarAddress DosMemory::reserve(std::size_t size, std::uint8_t fill) {
  const auto wanted = static_cast<std::uint32_t>(std::max<std::size_t>(size, 1));
  // First fit: the gap before each block, then the space after the last one.
  std::uint32_t start = FirstLinear;
  for (const auto& [blockStart, blockSize] : blocks_) {
    // Relies on the map's ascending order. With only the string space (10000h, size 8000h)
    // reserved, start moves to 18000h and the block gets segment 1800h.
    if (blockStart >= start + wanted) break;
    start = roundUpToParagraph(blockStart + blockSize);
  }
  // Tests the original size first, because the cast to 32 bits may have cut a huge one down to a
  // small `wanted`.
  if (size > EndLinear || start + wanted > EndLinear)
    throw BasicError(error::OutOfMemory, "DOS memory: no room for a block of " + std::to_string(size) + " bytes");
  blocks_[start] = wanted;
  // Growing may move the vector's storage, so raw pointers into it do not survive a reserve; far
  // addresses do.
  if (bytes_.size() < start + wanted - FirstLinear) bytes_.resize(start + wanted - FirstLinear);
  // A reused gap still holds the released block's bytes.
  std::fill_n(bytesAt(start), wanted, fill);
  return FarAddress{static_cast<std::uint16_t>(start / Paragraph), 0};
}

void DosMemory::release(FarAddress start) {
  if (start == stringSpace_) return;  // the string space lives as long as the memory
  blocks_.erase(start.linear());
}

std::size_t DosMemory::roomFrom(FarAddress start) const {
  const std::uint32_t linear = start.linear();
  // Blocks never overlap, so only the last one starting at or before the address can contain it.
  auto next = blocks_.upper_bound(linear);
  if (next == blocks_.begin()) return 0;
  const auto& [blockStart, blockSize] = *std::prev(next);
  return linear < blockStart + blockSize ? blockStart + blockSize - linear : 0;
}

bool DosMemory::holds(FarAddress start, std::size_t size) const {
  return roomFrom(start) >= std::max<std::size_t>(size, 1);
}

std::uint8_t DosMemory::peek(FarAddress address) const {
  if (!holds(address, 1)) return 0;
  return bytes_[address.linear() - FirstLinear];
}

std::string DosMemory::read(FarAddress start, std::size_t count) const {
  std::string out;
  out.reserve(count);
  // Unlike readString, this crosses block ends and gaps, giving NULs there, and returns exactly
  // `count` characters.
  for (std::size_t i = 0; i < count; ++i) out += static_cast<char>(peek(start.plus(static_cast<std::uint32_t>(i))));
  return out;
}

std::string DosMemory::readString(FarAddress start, std::size_t limit) const {
  std::string out;
  const std::size_t room = std::min(limit, roomFrom(start));
  if (room == 0) return out;
  const std::uint8_t* first = bytes_.data() + (start.linear() - FirstLinear);
  for (std::size_t i = 0; i < room && first[i] != 0; ++i) out += static_cast<char>(first[i]);
  return out;
}

void DosMemory::write(FarAddress start, std::string_view bytes) {
  if (bytes.empty()) return;
  // Checked before copying, so a refused write changes nothing.
  if (!holds(start, bytes.size()))
    throw InternalError("DOS memory: a write of " + std::to_string(bytes.size()) + " bytes at linear address " +
                        std::to_string(start.linear()) + " runs outside the reserved blocks");
  std::copy(bytes.begin(), bytes.end(), bytesAt(start.linear()));
}

FarAddress DosMemory::placeString(std::string_view text) {
  // The NUL needs a byte too, so 32767 characters is the longest text accepted.
  if (text.size() >= StringSpaceSize)
    throw BasicError(error::IllegalFunctionCall,
                     "string address of a text of " + std::to_string(text.size()) + " bytes");
  // A NUL after the text, so that DOS reading a text that lacks its own stops
  // there rather than in what an earlier string left.
  write(stringSpace_, std::string(text) + '\0');
  return stringSpace_;
}

}  // namespace stabcrit::platform
