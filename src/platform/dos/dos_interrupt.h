#pragma once
// The DOS side of the virtual PC that the program reaches through software
// interrupt 21h: the current drive and directory, the disk transfer address
// and the directory search, over the host's current directory. Only the
// functions the program calls are provided:
//   19h current drive      AL := 2 (C, the host root)
//   47h current directory  DL drive (0 = default), DS:SI buffer: the whole
//                          directory, without drive and leading backslash, NUL-terminated
//   0Eh select disk        DL drive; the host has only C, others change nothing
//   3Bh change directory   DS:DX NUL-terminated DOS path
//   2Fh get transfer area  ES:BX
//   1Ah set transfer area  DS:DX
//   4Eh find first         DS:DX NUL-terminated specification, CX attribute mask
//   4Fh find next          the search whose state is in the transfer area
// Functions that can fail set the carry flag and leave the DOS error number in
// AX (2 file not found, 3 path not found, 8 no room in the buffer, 9 bad
// memory block, 15 invalid drive, 18 no more files); on success the carry is
// clear and AX is 0. Any other function: carry and AX 1 (invalid function).
//
// The find data block at the transfer address has DOS's layout: bytes 0-20
// the search state, 21 the attribute, 22-23 time, 24-25 date, 26-29 size,
// 30-42 the NUL-terminated name. Entries come in name order, under the
// upper-case 8.3 names and aliases of dos_names.h. Attributes: 16 directory,
// 1 read-only (a file we may not write), 2 hidden (host name starting with a
// dot), 32 archive (every file). An entry qualifies when its hidden, system
// and directory bits are all in the mask, as on DOS.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos_memory.h"
#include "platform/dos/register_image.h"

namespace stabcrit::platform {

namespace dos_attribute {
inline constexpr std::uint8_t ReadOnly = 0x01;
inline constexpr std::uint8_t Hidden = 0x02;
inline constexpr std::uint8_t System = 0x04;
inline constexpr std::uint8_t VolumeLabel = 0x08;
inline constexpr std::uint8_t Directory = 0x10;
inline constexpr std::uint8_t Archive = 0x20;
}  // namespace dos_attribute

// Offsets in the find data block.
namespace find_data {
inline constexpr std::size_t Size = 43;
inline constexpr std::size_t StateBytes = 21;
inline constexpr std::size_t Attribute = 21;
inline constexpr std::size_t Time = 22;
inline constexpr std::size_t Date = 24;
inline constexpr std::size_t FileSize = 26;
inline constexpr std::size_t Name = 30;
inline constexpr std::size_t NameBytes = 13;  // 8.3 name and its NUL
}  // namespace find_data

class DosInterrupt {
 public:
  static constexpr int DosInterruptNumber = 0x21;

  // Reserves the program segment prefix; the transfer address starts at its
  // offset 80h, as DOS sets it for a program.
  DosInterrupt();

  DosMemory& memory() { return memory_; }
  const DosMemory& memory() const { return memory_; }
  FarAddress transferAddress() const { return transferAddress_; }

  // The interrupt call: the functions above on the image, which holds the
  // registers afterwards. An interrupt other than 21h is error 5.
  void call(int interruptNumber, RegisterImage& registers);

 private:
  struct FoundEntry {
    std::string dosName;
    std::uint8_t attribute = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t size = 0;
  };
  // The entries of one search, fixed at find-first so that find-next goes on
  // through the same list, whatever changes in the directory meanwhile.
  using Search = std::vector<FoundEntry>;

  void currentDirectory(RegisterImage& registers);
  void selectDisk(RegisterImage& registers);
  void changeDirectory(RegisterImage& registers);
  static Search matchingEntries(const std::filesystem::path& directory, const std::string& pattern, std::uint8_t mask);
  void findFirst(RegisterImage& registers);
  void findNext(RegisterImage& registers);
  bool writeFound(const FoundEntry& entry, const std::string& state);

  DosMemory memory_;
  FarAddress programSegment_;
  FarAddress transferAddress_;
  // The searches still open, oldest first, by their number. The number wraps
  // after 65,535; by then the searches that had the same number are long
  // forgotten.
  std::deque<std::pair<std::uint16_t, Search>> searches_;
  std::uint16_t nextSearch_ = 1;
};

}  // namespace stabcrit::platform
