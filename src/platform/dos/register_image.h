#pragma once
// The register image of the DOS interrupt call: ten 16-bit cells, 0 flags,
// 1 AX, 2 BX, 3 CX, 4 DX, 5 SI, 6 DI, 7 BP, 8 DS, 9 ES. The program sets and
// reads cells one by one as numbers (the REG service); the DOS side works on
// the registers and their byte halves directly.
#include <array>
#include <cstdint>

namespace stabcrit::platform {

class RegisterImage {
 public:
  enum Cell : int { Flags = 0, AX, BX, CX, DX, SI, DI, BP, DS, ES };
  static constexpr int CellCount = 10;
  static constexpr std::uint16_t CarryFlag = 0x0001;

  // Cells 1-9 may be set and 0-9 read; any other cell number is error 5. A
  // value is a 16-bit integer, signed or not (-32768..65535); beyond: error 6.
  void set(int cell, long value);
  std::uint16_t get(int cell) const;

  std::uint16_t& operator[](Cell cell) { return cells_[cell]; }
  std::uint16_t operator[](Cell cell) const { return cells_[cell]; }
  std::uint8_t high(Cell cell) const { return static_cast<std::uint8_t>(cells_[cell] >> 8); }
  std::uint8_t low(Cell cell) const { return static_cast<std::uint8_t>(cells_[cell] & 0xFF); }
  void setLow(Cell cell, std::uint8_t value) {
    cells_[cell] = static_cast<std::uint16_t>((cells_[cell] & 0xFF00) | value);
  }
  bool carry() const { return (cells_[Flags] & CarryFlag) != 0; }
  void setCarry(bool on) {
    cells_[Flags] = static_cast<std::uint16_t>(on ? cells_[Flags] | CarryFlag : cells_[Flags] & ~CarryFlag);
  }

 private:
  std::array<std::uint16_t, CellCount> cells_{};
};

}  // namespace stabcrit::platform
