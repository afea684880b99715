// The shapefile imports of the import menu: shapefiles in geographic (data kind 6), plane
// rectangular (7) or UTM (8) coordinates, and the boundary shapefiles of the national
// statistics service (11), each file read, brought to degrees on JGD2011, copied into a new
// user layer with its table joined, and its table turned into attributes and styles.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "layers/DocLayerManager.h"
#include "layers/Gen.h"

class CKivDoc;

// True for the data kinds 6, 7, 8 and 11.
bool IsShapefileImportKind(int dataKind);

// Imports the files in order; zone is the plane zone of files whose projection file names
// none (0: asked per file, with the offer to keep the answer for the following files).
// True when at least one user layer was added.
bool ImportShapefiles(CKivDoc& doc, const std::vector<std::string>& paths, int dataKind, int zone = 0);

// The opener registered for the four kinds, so that the import menu offers them; the user
// layers' manager hands whole batches to ImportShapefiles instead of calling it per file.
OpenedLayer OpenShapefileImport(const std::string& path, int dataKind,
                        const OpenOptions& options = {});

// The mapping dialog of a new layer's joined table (dialog 335 for polygons, 334 for
// points and lines); nothing when it was cancelled.
std::optional<AttributeMappingChoice> AskDbfAttributeMapping(const Gen& layer);

// What the imports use as the mapping dialog; tests put a scripted one in its place
// (nullptr restores the dialogs).
void SetDbfMappingChooser(Gen::MappingChooser chooser);
