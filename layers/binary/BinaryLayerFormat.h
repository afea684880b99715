// The binary layer file (.vlt) and the clipboard's object image: one byte layout
// (LayerImage.h) for a user layer's live objects and their attribute records. Versions 3 to
// 6 are read, version 5 is written; the records go through GenRecordCodec's file form.
//
// Readers take the bytes and check every count, size and reference against them before use;
// the path wrappers only move bytes between the disk and these functions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/FPoint.h"
#include "common/Messages.h"
#include "formats/binary/LayerImage.h"
#include "layers/GENATR.h"
#include "layers/GenRecords.h"

class Gen;

namespace formats::binary {

// The records of one image as read: one geometry kind (polygons with their boundary lines);
// a polygon's lines are 1-based indexes into lines.
struct LayerImage {
  int version = 0;
  int layout = 0;  // the attribute layout; 0 before version 5
  int kind = 0;    // kKindPoint, kKindLine, kKindPolygon or kKindText
  std::vector<GenPoint> points;
  std::vector<GenLine> lines;
  std::vector<GenPolygon> polygons;
  // Per polygon: a boundary line was left out of the image (not selected, or deleted), so
  // its regions must be made again.
  std::vector<bool> regionsLost;
  std::vector<GenText> texts;
  std::vector<GENATR> attributes;
};

// Reads a whole image into image. kResultSuccess; kResultBadFormat for anything that does
// not hold together (a wrong size, a count beyond the bytes, a reference to a line not in
// the image, bytes left over); kResultNoMemory.
ResultCode Read(std::span<const std::uint8_t> bytes, LayerImage& image);

// Appends an image's objects and attribute records to layer; the number of objects
// appended, or -1 when the image is refused (nothing appended): the bytes are no image, the
// layer holds another kind, or memory fails (after the memory message). With rects (paste
// mode) a created marker for every new record goes into the caller's open undo group and
// rects receives the world rectangle of every new object; when the undo stack has no room
// for them the paste is refused after the memory message.
int ReadInto(std::span<const std::uint8_t> bytes, Gen& layer, std::vector<FRECT>* rects);
// The second half of ReadInto, for an image already read whole with Read (its records are
// moved out of image).
int AppendImage(LayerImage& image, Gen& layer, std::vector<FRECT>* rects);

// The image of the layer's live objects (only the selected ones with selectedOnly) and
// their attribute records, as version 5, into out. Image and link paths are stored
// relative to basePath's folder when one is given. The size in bytes; 0 when there is
// nothing to write; -1 when memory ran out (after the message).
int Write(const Gen& layer, std::string& out, const std::string* basePath, bool selectedOnly);

// Reads the file at path into an empty layer, which then holds path. 1; 10 cannot open; 11
// read failed; 14 too short or refused; 16 out of memory.
ResultCode ReadFile(const std::string& path, Gen& layer);
// Writes the image of every live object to path safely and makes the layer hold the new
// file. 1; 10 or 12 when it could not be written; 18 when no image could be built (an empty
// layer, or memory after its message).
ResultCode WriteFile(Gen& layer, const std::string& path);

}  // namespace formats::binary
