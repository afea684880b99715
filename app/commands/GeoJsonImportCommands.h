// The GeoJSON import of the import menu (data kind 20): every chosen FeatureCollection file
// becomes new user layers, one per geometry kind, with its feature properties joined as
// CSV tables; after the list, one message says that the attributes were joined.
#pragma once

#include <string>
#include <vector>

#include "layers/DocLayerManager.h"

class CKivDoc;

// Imports the files in order; a file already open (and not to be opened again), empty, or
// not a FeatureCollection is skipped silently. True when a user layer was added.
bool ImportGeoJsonFiles(CKivDoc& doc, const std::vector<std::string>& paths);

// The opener registered for kind 20, so that the menus offer it; the user layers' manager
// hands whole batches to ImportGeoJsonFiles instead (the final message is once per batch).
OpenedLayer OpenGeoJsonImport(const std::string& path, int dataKind, const OpenOptions& options = {});
