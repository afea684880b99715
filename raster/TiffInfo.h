// What the image header query learns of a TIFF without decoding it, read from its first
// directory by the system's own walker: size, bits per pixel (the sum of BitsPerSample, or
// one bit per sample, the TIFF default, when the tag is left out) and
// the resolution text ("72dpi", "300.500dots/cm", "0" without resolution tags).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/Messages.h"

// The walker's "not a TIFF / no size" answer: the decoder-failed code, which ShowFileError
// reports as data missing or malformed.
inline constexpr ResultCode kResultDecoderFailed = 0;

// kResultSuccess; kResultDecoderFailed when the bytes are not a TIFF or width, height or bits
// are 0 (or do not fit an int). Entries that lie past the end are not read.
ResultCode ReadTiffInfo(std::span<const std::uint8_t> bytes, int& width, int& height,
                        int& bitsPerPixel, std::string& resolution);
// The same for a file; kResultCannotOpen when it cannot be opened.
ResultCode ReadTiffInfo(const std::string& path, int& width, int& height, int& bitsPerPixel,
                        std::string& resolution);
