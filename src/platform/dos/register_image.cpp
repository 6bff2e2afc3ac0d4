/*
 * Range-checks access to registers by number and keeps each value as its 16-bit pattern, so a
 * negative number reads back unsigned.
 */
#include "platform/dos/register_image.h"

#include <string>

#include "platform/basic/basic_error.h"

namespace stabcrit::platform {

void RegisterImage::set(int cell, long value) {
  if (cell < AX || cell > ES) throw BasicError(error::IllegalFunctionCall, "set register cell " + std::to_string(cell));
  if (value < -32768 || value > 65535)
    throw BasicError(error::Overflow, "register cell " + std::to_string(cell) + " := " + std::to_string(value));
  // -1 is stored as 65535 and -32768 as 32768.
  cells_[cell] = static_cast<std::uint16_t>(value & 0xFFFF);
}

std::uint16_t RegisterImage::get(int cell) const {
  if (cell < Flags || cell > ES)
    throw BasicError(error::IllegalFunctionCall, "read register cell " + std::to_string(cell));
  return cells_[cell];
}

}  // namespace stabcrit::platform
