// The CSV coordinate imports of the import menu: tables of longitude and latitude in one of
// nine notations (data kind 28) or of plane rectangular X and Y in metres (29), each file
// becoming a new point layer (a point per record) or line layer (one line through all
// records). The option dialog of the kind asks per file (points or lines, the datum, for
// plane tables the zone) until its "apply to the following files" box is ticked; the
// mapping dialog pairs the layer's items with the table's columns for every file.
#pragma once

#include <string>
#include <vector>

#include "layers/DocLayerManager.h"

class CKivDoc;

// Shown with the path when an import's coordinates are no longitude and latitude; the
// GeoJSON import refuses such a file with the same words.
inline constexpr const char* kNotGeographicFile =
    "\"%s\" の読み込みを中止しました。\n\nこのファイルの座標形式は、経緯度ではありません。";

// Data kind 28 (plane false) or 29 (plane true, zone the zone offered first, 0 none).
// True when a user layer was added.
bool ImportCsvFiles(CKivDoc& doc, const std::vector<std::string>& paths, bool plane, int zone = 0);

// One file: geometryKind 1 points or 2 lines; tokyoDatum: the coordinates are on the Tokyo
// datum; plane coordinates in zone (or the zone of the file title's first two digits when
// zoneFromFileName and they give one). True when the layer was added.
bool ImportCsv(CKivDoc& doc, const std::string& path, int geometryKind, bool tokyoDatum, bool plane, int zone,
               bool zoneFromFileName);

// The notation last chosen for geographic tables in this run of the program (0 at start).
int LastCsvNotation();
void SetLastCsvNotation(int notation);

// The opener registered for kinds 28 and 29, so that the menus offer them; the user layers'
// manager hands whole batches to ImportCsvFiles instead.
OpenedLayer OpenCsvImport(const std::string& path, int dataKind, const OpenOptions& options = {});
