#include "platform/dos/dos_interrupt.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/basic/basic_error.h"
#include "platform/dos/dos_names.h"

namespace stabcrit::platform {
namespace fs = std::filesystem;

namespace {

// DOS error numbers the functions report in AX.
namespace dos_error {
constexpr std::uint16_t InvalidFunction = 1;
constexpr std::uint16_t FileNotFound = 2;
constexpr std::uint16_t PathNotFound = 3;
constexpr std::uint16_t NoRoom = 8;
constexpr std::uint16_t BadMemoryBlock = 9;
constexpr std::uint16_t InvalidDrive = 15;
constexpr std::uint16_t NoMoreFiles = 18;
}  // namespace dos_error

constexpr std::size_t PathLimit = 128;  // DOS reads at most this much of a path
constexpr std::size_t ProgramSegmentSize = 256;
constexpr std::uint16_t DefaultTransferOffset = 0x80;
// Searches abandoned half-way (the program may stop calling find-next at any
// time) are forgotten once this many newer ones exist.
constexpr std::size_t SearchesKept = 16;
constexpr std::uint16_t StateCheck = 0x5343;

void succeed(RegisterImage& registers) {
  registers[RegisterImage::AX] = 0;
  registers.setCarry(false);
}

void fail(RegisterImage& registers, std::uint16_t dosError) {
  registers[RegisterImage::AX] = dosError;
  registers.setCarry(true);
}

FarAddress addressIn(const RegisterImage& registers, RegisterImage::Cell segment, RegisterImage::Cell offset) {
  return FarAddress{registers[segment], registers[offset]};
}

// DL numbers drives from 1 = A, with 0 for the default drive.
bool isHostDrive(std::uint8_t dl) { return dl == 0 || dl == HostDriveNumber + 1; }

void putWord(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void putLong(std::string& bytes, std::size_t at, std::uint32_t value) {
  putWord(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
  putWord(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint16_t wordAt(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1])
                                                                               << 8);
}

std::uint32_t longAt(const std::string& bytes, std::size_t at) {
  return wordAt(bytes, at) | static_cast<std::uint32_t>(wordAt(bytes, at + 2)) << 16;
}

// The search state in bytes 0-20 of the find data block: the drive (1 = A),
// the pattern (11 characters), the attribute mask, the number of the next
// entry (32 bits: a directory may hold more than 65,535 entries), the number
// of the search (16 bits) and a check word over all of these.
constexpr std::size_t StatePatternAt = 1;
constexpr std::size_t StateMaskAt = 12;
constexpr std::size_t StateNextAt = 13;
constexpr std::size_t StateSearchAt = 17;
constexpr std::size_t StateCheckAt = 19;

std::uint16_t checkOf(const std::string& state) {
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < StateCheckAt; ++i)
    sum = static_cast<std::uint16_t>(sum + static_cast<std::uint8_t>(state[i]));
  return static_cast<std::uint16_t>(sum ^ StateCheck);
}

// The 11 characters of a search pattern the way DOS keeps it in the search
// state: name and extension padded with blanks, '*' filling its part with '?'.
std::string patternLayout(const std::string& pattern) {
  std::string out(11, ' ');
  const std::size_t dot = pattern.find('.');
  auto fill = [&](const std::string& part, std::size_t start, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (std::size_t j = i; j < width; ++j) out[start + j] = '?';
        return;
      }
      out[start + i] = part[i];
    }
  };
  fill(dosUpperCase(pattern.substr(0, dot)), 0, 8);
  if (dot != std::string::npos) fill(dosUpperCase(pattern.substr(dot + 1)), 8, 3);
  return out;
}

// DOS packs local time as hours:5 minutes:6 two-seconds:5 and the date as
// years since 1980:7 month:4 day:5. Times before 1980 show as its first day.
void dosTimeAndDate(std::time_t mtime, std::uint16_t& time, std::uint16_t& date) {
  std::tm local{};
  if (localtime_r(&mtime, &local) == nullptr || local.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;
    return;
  }
  const int year = std::min(local.tm_year - 80, 127);
  time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  date = static_cast<std::uint16_t>(year << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}

std::uint8_t attributeOf(const DosEntry& entry) {
  std::uint8_t attribute = entry.isDirectory ? dos_attribute::Directory : dos_attribute::Archive;
  if (entry.hidden) attribute |= dos_attribute::Hidden;
  // A directory we may not write into is still a directory: DOS's read-only
  // bit means nothing for one.
  if (entry.readOnly && !entry.isDirectory) attribute |= dos_attribute::ReadOnly;
  return attribute;
}

bool qualifies(std::uint8_t attribute, std::uint8_t mask) {
  constexpr std::uint8_t Special = dos_attribute::Hidden | dos_attribute::System | dos_attribute::Directory;
  return (attribute & Special & ~mask) == 0;
}

std::string searchState(const std::string& layout, std::uint8_t mask, std::uint32_t next, std::uint16_t search) {
  std::string state(find_data::StateBytes, '\0');
  state[0] = static_cast<char>(HostDriveNumber + 1);
  state.replace(StatePatternAt, layout.size(), layout);
  state[StateMaskAt] = static_cast<char>(mask);
  putLong(state, StateNextAt, next);
  putWord(state, StateSearchAt, search);
  putWord(state, StateCheckAt, checkOf(state));
  return state;
}

bool isHostRoot(const fs::path& directory) {
  std::error_code ec;
  return fs::canonical(directory, ec) == fs::path("/");
}

}  // namespace

DosInterrupt::DosInterrupt() {
  programSegment_ = memory_.reserve(ProgramSegmentSize);
  transferAddress_ = programSegment_.plus(DefaultTransferOffset);
}

void DosInterrupt::call(int interruptNumber, RegisterImage& registers) {
  if (interruptNumber != DosInterruptNumber)
    throw BasicError(error::IllegalFunctionCall, "interrupt " + std::to_string(interruptNumber) + " is not provided");
  switch (registers.high(RegisterImage::AX)) {
    case 0x19: registers.setLow(RegisterImage::AX, static_cast<std::uint8_t>(HostDriveNumber)); break;
    case 0x47: currentDirectory(registers); break;
    case 0x0E: selectDisk(registers); break;
    case 0x3B: changeDirectory(registers); break;
    case 0x2F:
      registers[RegisterImage::ES] = transferAddress_.segment;
      registers[RegisterImage::BX] = transferAddress_.offset;
      break;
    case 0x1A: transferAddress_ = addressIn(registers, RegisterImage::DS, RegisterImage::DX); break;
    case 0x4E: findFirst(registers); break;
    case 0x4F: findNext(registers); break;
    default: fail(registers, dos_error::InvalidFunction); break;
  }
}

void DosInterrupt::currentDirectory(RegisterImage& registers) {
  if (!isHostDrive(registers.low(RegisterImage::DX))) return fail(registers, dos_error::InvalidDrive);
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (ec) return fail(registers, dos_error::PathNotFound);
  // The whole directory, however deep: the host has no 64-byte limit, so the
  // caller's buffer must have room for it.
  const std::string path = dosDirectoryOf(here) + '\0';
  const FarAddress buffer = addressIn(registers, RegisterImage::DS, RegisterImage::SI);
  if (!memory_.holds(buffer, path.size())) return fail(registers, dos_error::NoRoom);
  memory_.write(buffer, path);
  succeed(registers);
  registers[RegisterImage::AX] = 0x0100;  // what DOS leaves in AX after this call
}

void DosInterrupt::selectDisk(RegisterImage& registers) {
  // Selecting a drive that does not exist leaves the default drive as it is;
  // AL gives the number of drives.
  registers.setLow(RegisterImage::AX, static_cast<std::uint8_t>(HostDriveNumber + 1));
}

void DosInterrupt::changeDirectory(RegisterImage& registers) {
  const std::string path = memory_.readString(addressIn(registers, RegisterImage::DS, RegisterImage::DX), PathLimit);
  auto directory = path.empty() ? std::nullopt : resolveDosDirectory(path);
  if (!directory || ::chdir(directory->c_str()) != 0) return fail(registers, dos_error::PathNotFound);
  succeed(registers);
}

// The entries of a directory that a search for the pattern with the mask
// finds, in name order; "." and ".." first, as DOS has them in every
// directory but the root.
DosInterrupt::Search DosInterrupt::matchingEntries(const fs::path& directory, const std::string& pattern,
                                                   std::uint8_t mask) {
  std::vector<DosEntry> entries;
  if (!isHostRoot(directory)) {
    for (const char* dots : {".", ".."}) {
      DosEntry entry;
      entry.dosName = dots;
      entry.isDirectory = true;  // and never hidden, though the name starts with a dot
      entries.push_back(entry);
    }
  }
  for (DosEntry& entry : listHostDirectory(directory)) entries.push_back(std::move(entry));

  Search found;
  for (const DosEntry& entry : entries) {
    const bool dots = entry.dosName == "." || entry.dosName == "..";
    const std::uint8_t attribute = dots ? dos_attribute::Directory : attributeOf(entry);
    if (pattern.empty() || !qualifies(attribute, mask) || !dosWildcardMatch(pattern, entry.dosName)) continue;
    FoundEntry f;
    f.dosName = entry.dosName;
    f.attribute = attribute;
    dosTimeAndDate(entry.mtime, f.time, f.date);
    f.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(entry.size, 0xFFFFFFFFu));
    found.push_back(std::move(f));
  }
  return found;
}

void DosInterrupt::findFirst(RegisterImage& registers) {
  const std::string searchPath =
      memory_.readString(addressIn(registers, RegisterImage::DS, RegisterImage::DX), PathLimit);
  const auto mask = static_cast<std::uint8_t>(registers[RegisterImage::CX] & 0xFF);
  const std::string pattern = splitDosPath(searchPath).name;
  auto directory = resolveDosDirectory(searchPath.substr(0, searchPath.size() - pattern.size()));
  if (!directory) return fail(registers, dos_error::PathNotFound);

  Search found = matchingEntries(*directory, pattern, mask);
  if (found.empty()) {
    const bool wildcard = pattern.find_first_of("*?") != std::string::npos;
    return fail(registers, wildcard ? dos_error::NoMoreFiles : dos_error::FileNotFound);
  }

  const std::uint16_t search = nextSearch_++;
  if (!writeFound(found.front(), searchState(patternLayout(pattern), mask, 1, search)))
    return fail(registers, dos_error::BadMemoryBlock);
  searches_.emplace_back(search, std::move(found));
  while (searches_.size() > SearchesKept) searches_.pop_front();
  succeed(registers);
}

void DosInterrupt::findNext(RegisterImage& registers) {
  if (!memory_.holds(transferAddress_, find_data::Size)) return fail(registers, dos_error::NoMoreFiles);
  std::string state = memory_.read(transferAddress_, find_data::StateBytes);
  // A block the program has written over, or one that no search wrote, ends the search.
  if (wordAt(state, StateCheckAt) != checkOf(state)) return fail(registers, dos_error::NoMoreFiles);
  const std::uint32_t next = longAt(state, StateNextAt);
  const std::uint16_t search = wordAt(state, StateSearchAt);
  auto it = std::find_if(searches_.begin(), searches_.end(), [&](const auto& open) { return open.first == search; });
  if (it == searches_.end()) return fail(registers, dos_error::NoMoreFiles);
  if (next >= it->second.size()) {
    searches_.erase(it);
    return fail(registers, dos_error::NoMoreFiles);
  }
  putLong(state, StateNextAt, next + 1);
  putWord(state, StateCheckAt, checkOf(state));
  writeFound(it->second[next], state);
  succeed(registers);
}

// Fills the block at the transfer address with the search state and the
// entry. Only the name and its NUL are written of the name field: DOS leaves
// the bytes after the NUL as they were.
bool DosInterrupt::writeFound(const FoundEntry& entry, const std::string& state) {
  if (!memory_.holds(transferAddress_, find_data::Size)) return false;
  std::string block = state;
  block.resize(find_data::Name, '\0');
  block[find_data::Attribute] = static_cast<char>(entry.attribute);
  putWord(block, find_data::Time, entry.time);
  putWord(block, find_data::Date, entry.date);
  putLong(block, find_data::FileSize, entry.size);
  block += entry.dosName.substr(0, find_data::NameBytes - 1);
  block += '\0';
  memory_.write(transferAddress_, block);
  return true;
}

}  // namespace stabcrit::platform
