// World files written beside images: six lines that place the pixels of an image in world
// coordinates.
#pragma once

#include <string_view>

#include "common/FPoint.h"
#include "common/Messages.h"

// Writes the world file at path for an image of width x height pixels covering extent
// (world units, y up): pixel width, two zero rotations, pixel height (negative), and the
// centre of the top-left pixel. An existing file is replaced only after a complete write.
// On failure shows "ワールドファイル <path>\nを開くことができません。" and returns
// kResultCannotOpen; kResultSuccess otherwise.
ResultCode WriteWorldFile(std::string_view path, const FRECT& extent, int width, int height);
