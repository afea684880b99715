// The import of parcel map XML files (data kind 24): each file read by ZmnHandler becomes up
// to six new user layers (sheet frames, control points, parcel boundary points, parcel
// boundary lines, provisional administrative boundary lines, parcels) in one layer group
// named after the map, which may at once be saved into a folder.
#pragma once

#include <string>
#include <vector>

#include "layers/DocLayerManager.h"

class CKivDoc;
class KivData;
namespace zmn {
class ZmnHandler;
}

// Imports the files in order; a failing file is reported and does not stop the others.
// True when user layers were added.
bool ImportMojMapXml(CKivDoc& doc, const std::vector<std::string>& paths);

// Builds, groups and offers to save the layers of one parsed file; false when the file held
// nothing (after the message), or when arbitrary coordinates have no width or height to
// place.
bool BuildMojMapLayers(CKivDoc& doc, const std::string& path, const zmn::ZmnHandler& handler);

// Saves the layers as Generate text into folder (made with every missing level), each under
// its file name, with its joined table beside it; a failed write is reported and the next
// layer is saved.
void SaveLayersToFolder(CKivDoc& doc, const std::string& folder, const std::vector<KivData*>& layers);

// The opener registered for kind 24, so that the file dialog of the kind offers it; the
// user layers' manager hands whole batches to ImportMojMapXml instead.
OpenedLayer OpenMojMapImport(const std::string& path, int dataKind, const OpenOptions& options = {});
