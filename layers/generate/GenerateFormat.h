// The Generate text of a user layer: one record line per point ("id x y"), or per line an
// id line, its vertex lines ("x y") and an END line, or per polygon an id line with its
// label point, its rings as vertex groups (a ring after the first starts with the id
// -99999), each closed by END; a last END closes the file. Tokens are separated by blanks,
// commas or tabs; lines end in CR LF when written; numbers are written in 21 characters.
// The attribute records travel in the attribute CSV beside the file (layers/attrcsv).
//
// The kind of a file read is told by its lines: vertex groups and record lines make
// polygons, vertex groups alone lines, record lines alone points.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/Messages.h"
#include "formats/generate/GenerateLines.h"

class Gen;

namespace formats::generate {

// Reads the objects of a Generate text into layer, which is emptied first: the kind, the
// ids and coordinates, the default styles of the kind and the extent; no attribute records
// and no path. 1; 14 malformed (message shown); 16 out of memory; 17 no object.
ResultCode Read(std::span<const std::uint8_t> bytes, Gen& layer);

// The Generate text of the layer's live objects into out; a layer in Web Mercator metres is
// written in degrees without changing the layer. kResultSuccess; kResultNoMemory;
// kResultReported, after a message naming the object, when a coordinate is not a finite
// number (the text would hold what no reader takes).
ResultCode Write(const Gen& layer, std::string& out);

// Reads the file at path and then its attribute CSV (attrcsv::CompanionCsvPath) into
// layer, which then holds path as its name. 1; 10 or 16 when the file cannot be read; 14
// malformed (message shown); 17 no object; 18 declined at a question on the CSV or a CSV
// that is there but cannot be read (message shown).
ResultCode ReadFile(const std::string& path, Gen& layer);

// Writes the Generate file and its attribute CSV safely: both go to temporary files and are
// renamed only when both are complete, and the layer holds its new file again. 1; 10 or
// 12 when the files could not be written; 16 out of memory; 18 when the attribute CSV could
// not be made (its message shown, nothing written).
ResultCode WriteFile(Gen& layer, const std::string& path);

}  // namespace formats::generate
