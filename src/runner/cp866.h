#pragma once
// The code page of program texts, printed strings and file names: CP866 bytes
// inside, UTF-8 outside. Bytes below 0x80 are ASCII and pass unchanged.
#include <string>
#include <string_view>

namespace stabcrit::runner {

std::string cp866ToUtf8(std::string_view text);

}  // namespace stabcrit::runner
