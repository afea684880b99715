// The attribute CSV of a user layer, written beside its Generate file and on its own (the
// export with coordinate columns): CP932 text with CR LF line ends, a header row, then one
// row per object: the user id, the nine attribute texts and the style and measure columns
// of the kind. Text layers write their text and font columns instead; the road-route layout
// writes twelve columns of its own. Image and link paths are stored relative to the CSV's
// folder where a relative path reaches them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/Messages.h"
#include "formats/attrcsv/AttributeCsvHeader.h"

class Gen;

namespace formats::attrcsv {

// Reads the rows of a CSV into the attribute records of layer's objects (one per object,
// rows beyond the objects ignored, missing rows empty), with the ids, colours and styles
// the rows carry; image and link paths are resolved against folder. A point layer whose
// header names the text column becomes a text layer with the texts' styles. When the
// rows do not match the objects in number the user is asked whether to go on. 1;
// kResultReported when the user declined; 16 out of memory.
ResultCode Read(std::span<const std::uint8_t> bytes, Gen& layer, std::string_view folder);

// The CSV of layer in CP932 into out, for a file at csvPath. coordinateColumns:
// kCsvNoCoordinates, kCsvLatLon or kCsvPlaneXY (point layers; the plane zone is asked
// for); selectedOnly writes only selected objects. Every object's state is copied into its
// attribute record first. False after the message when the records do not pair with the
// objects, or when the zone question was cancelled.
bool Write(Gen& layer, const std::string& csvPath, int coordinateColumns, bool selectedOnly,
           std::string& out);

// The attribute CSV beside the layer file at layerPath: its title with ".csv", or with the
// extension in another case (".CSV") when only that exists (files copied from Windows), so
// that reading and saving use the one file that is there. A title in another case is
// another layer's table and is never taken.
std::string CompanionCsvPath(const std::string& layerPath);

// Reads the CSV at path as Read does. When there is no file every object gets an empty
// record, after asking whether to go on (layers with their own table do not ask). A file
// that is there but cannot be read (no permission, not a regular file) is reported and
// gives kResultReported: going on would replace its attributes at the next save.
ResultCode ReadFile(const std::string& path, Gen& layer);
// Writes the CSV safely over path: 1 when written, 0 otherwise after the message.
int WriteFile(Gen& layer, const std::string& path, int coordinateColumns, bool selectedOnly);

// An old mark number read into a point's colour column: its colour and symbol.
void SplitLegacyMarkNumber(long long mark, std::uint32_t& colour, std::int32_t& symbol);

}  // namespace formats::attrcsv
