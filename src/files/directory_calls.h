#pragma once
// The DOS calls of the directory routines, each made the way the program
// makes it: the registers set in a register image, interrupt 21h, the results
// read back from the image. Buffers and strings are handed over by address in
// the machine's DOS memory.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos_memory.h"
#include "platform/machine/machine.h"

namespace stabcrit::files {

using platform::FarAddress;

// The current drive number, 0 = A (function 19h).
void GETDRIVE(platform::Machine& machine, std::int16_t& drive);
// The current directory of drive (0 = the current drive) written into the
// characters of buffer, which the caller has filled with blanks: the directory
// without drive and leading backslash, its NUL, and what is left of the
// blanks. A directory longer than the buffer lengthens it (function 47h).
void GETDIR(platform::Machine& machine, int drive, std::string& buffer);
// The current transfer address (function 2Fh).
void GETDTA(platform::Machine& machine, std::uint16_t& segment, std::uint16_t& offset);
// Makes segment:offset the transfer address, or, when both are 0, the start
// of the buffer block (function 1Ah).
void SETDTA(platform::Machine& machine, std::uint16_t segment, std::uint16_t offset, FarAddress buffer);
// The address of the first character of text, placed in the DOS memory's
// string space; good until the next string is placed.
void StringAddress(platform::Machine& machine, std::uint16_t& segment, std::uint16_t& offset, std::string_view text);
// Find-first on the NUL-terminated specification with the attribute mask 63,
// and find-next: what DOS leaves in AX, 0 when an entry stands in the find
// data block at the transfer address (functions 4Eh and 4Fh).
int FindFirst(platform::Machine& machine, std::string_view SearchSpec);
int FindNext(platform::Machine& machine);

}  // namespace stabcrit::files
