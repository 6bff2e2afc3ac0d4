/*
 * Turns the directory routines' requests into DOS calls. Each request fills a fresh register
 * image, with the function number in AH, sends it through callDos and takes its results from the
 * returned copy; text first gets a DOS address from StringAddress. A scan sets the transfer
 * address, calls FindFirst once and then FindNext until the result is not 0. The transfer address
 * has to stay put in between, because DOS continues the search from the block there.
 */
#include "files/directory_calls.h"

#include <algorithm>

#include "platform/dos/dos_interrupt.h"
#include "platform/dos/register_image.h"

namespace stabcrit::files {
namespace {

using platform::RegisterImage;

constexpr int DosInterruptNumber = 0x21;
constexpr int EveryEntry = 63;  // read-only, hidden, system, volume label, directory, archive

// The number goes into the high byte and AL stays 0: 0x47 becomes 0x4700.
long functionCode(int function) { return static_cast<long>(function) << 8; }

RegisterImage callDos(platform::Machine& machine, RegisterImage registers) {
  machine.dos().call(DosInterruptNumber, registers);
  return registers;
}

}  // namespace

void GETDRIVE(platform::Machine& machine, std::int16_t& drive) {
  RegisterImage registers;
  registers.set(RegisterImage::AX, functionCode(0x19));
  registers = callDos(machine, registers);
  // DOS returns the drive in AL alone, so AH is masked off.
  drive = static_cast<std::int16_t>(registers.get(RegisterImage::AX) & 0xFF);
}

void GETDIR(platform::Machine& machine, int drive, std::string& buffer) {
  std::uint16_t segment = 0, offset = 0;
  StringAddress(machine, segment, offset, buffer);
  RegisterImage registers;
  registers.set(RegisterImage::AX, functionCode(0x47));
  registers.set(RegisterImage::DX, drive & 0xFF);
  registers.set(RegisterImage::DS, segment);
  registers.set(RegisterImage::SI, offset);
  registers = callDos(machine, registers);
  // On failure the caller's buffer keeps its blanks, with no NUL among them.
  if (registers.get(RegisterImage::Flags) & RegisterImage::CarryFlag) return;
  // DOS wrote the directory and its NUL over the buffer's characters; the
  // blanks after the NUL are the buffer's own.
  const platform::DosMemory& memory = machine.dos().memory();
  const FarAddress start{segment, offset};
  const std::size_t written = memory.readString(start, platform::DosMemory::StringSpaceSize).size() + 1;
  // The larger size keeps both the padding and a long path: with 64 blanks, "WORK" takes 5
  // characters with its NUL and 64 are read back, while a 70-character directory gives 71.
  buffer = memory.read(start, std::max(buffer.size(), written));
}

void GETDTA(platform::Machine& machine, std::uint16_t& segment, std::uint16_t& offset) {
  RegisterImage registers;
  registers.set(RegisterImage::AX, functionCode(0x2F));
  registers = callDos(machine, registers);
  segment = registers.get(RegisterImage::ES);
  offset = registers.get(RegisterImage::BX);
}

void SETDTA(platform::Machine& machine, std::uint16_t segment, std::uint16_t offset, FarAddress buffer) {
  // The parameters are copies, so the address chosen here does not reach the caller's variables.
  if (segment == 0 && offset == 0) {
    segment = buffer.segment;
    offset = buffer.offset;
  }
  RegisterImage registers;
  registers.set(RegisterImage::AX, functionCode(0x1A));
  registers.set(RegisterImage::DS, segment);
  registers.set(RegisterImage::DX, offset);
  callDos(machine, registers);
}

void StringAddress(platform::Machine& machine, std::uint16_t& segment, std::uint16_t& offset, std::string_view text) {
  const FarAddress address = machine.dos().memory().placeString(text);
  segment = address.segment;
  offset = address.offset;
}

int FindFirst(platform::Machine& machine, std::string_view SearchSpec) {
  std::uint16_t segment = 0, offset = 0;
  StringAddress(machine, segment, offset, SearchSpec);
  RegisterImage registers;
  registers.set(RegisterImage::AX, functionCode(0x4E));
  // The mask lets directories through as well, so the caller has to filter them by the attribute
  // in the find data block.
  registers.set(RegisterImage::CX, EveryEntry);
  registers.set(RegisterImage::DS, segment);
  registers.set(RegisterImage::DX, offset);
  return callDos(machine, registers).get(RegisterImage::AX);
}

int FindNext(platform::Machine& machine) {
  RegisterImage registers;
  registers.set(RegisterImage::AX, functionCode(0x4F));
  return callDos(machine, registers).get(RegisterImage::AX);
}

}  // namespace stabcrit::files
