// The terminal input decoder on bursts of what ncurses may hand over. The
// input bytes are a list of records, each a tag byte and its fields:
//   tag % 4 == 0: a character, one byte;
//   tag % 4 == 1: a character, three bytes (any code point and beyond);
//   tag % 4 == 2: a standard ncurses key code, 0x100 + one byte;
//   tag % 4 == 3: any key code, two bytes, then a name of (byte % 8) bytes,
//                 as ncurses names the keys it found beyond the standard ones.
// A burst never gives more keystrokes than inputs, and an extended keystroke
// always has a scan code: a zero one would read as no key at all.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

using namespace stabcrit::platform;

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return position_ < size_; }
  std::uint32_t byte() { return position_ < size_ ? data_[position_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

std::vector<TerminalInput> burstOf(Reader& in) {
  std::vector<TerminalInput> burst;
  while (in.more()) {
    TerminalInput input;
    switch (in.byte() % 4) {
      case 0: input.value = in.byte(); break;
      case 1: input.value = in.byte() | in.byte() << 8 | in.byte() << 16; break;
      case 2:
        input.isKeyCode = true;
        input.value = 0x100 + in.byte();
        break;
      default:
        input.isKeyCode = true;
        input.value = in.byte() | in.byte() << 8;
        for (std::uint32_t n = in.byte() % 8; n > 0; --n) input.name += static_cast<char>(in.byte());
        break;
    }
    burst.push_back(std::move(input));
  }
  return burst;
}

void checkKeys(const std::vector<DecodedInput>& decoded, std::size_t inputs, const char* where) {
  if (decoded.size() > inputs) {
    std::fprintf(stderr, "%s: %zu results from %zu inputs\n", where, decoded.size(), inputs);
    std::abort();
  }
  for (const auto& d : decoded) {
    if (d.kind == DecodedInput::Kind::Key && d.key.extended() && d.key.scan == 0) {
      std::fprintf(stderr, "%s: an extended key without a scan code\n", where);
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  Reader reader(data, size);
  std::vector<TerminalInput> burst = burstOf(reader);
  checkKeys(decodeTerminalInput(burst), burst.size(), "decodeTerminalInput");
  for (const auto& input : burst) checkKeys(decodeSingleInput(input), 1, "decodeSingleInput");
  return 0;
}
