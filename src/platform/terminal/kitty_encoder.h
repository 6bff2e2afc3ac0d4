#pragma once
// A small exact encoder of the kitty graphics protocol for the graphics
// screens: the picture's RGB pixels, compressed with zlib (the protocol's
// o=z), in base64, cut into the chunks the protocol takes. Like the sixel
// encoder it resamples nothing: every pixel keeps its palette colour.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/pictures/ega_palette.h"
#include "platform/terminal/sixel_encoder.h"

namespace stabcrit::platform {

// The most base64 bytes one chunk of a picture may carry.
inline constexpr std::size_t KittyChunkBytes = 4096;

// The picture as kitty graphics commands, placed at the cursor over
// `columns` x `rows` cells: the first command says what follows (a=T, f=24,
// s, v, o=z, c, r; C=1: the cursor stays where it is), every command says
// q=2 (no answer, which would arrive as typed keys) and all but the last m=1.
std::string encodeKitty(const IndexedImage& image, const std::array<Rgb, 16>& palette, int columns, int rows);

// Base64 with padding (RFC 4648).
std::string base64(std::string_view bytes);

}  // namespace stabcrit::platform
