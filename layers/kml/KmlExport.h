// The export of a user layer as KML, or as a KMZ archive holding doc.kml.
//
// A layer shown in Web Mercator is written in degrees and is back in Web Mercator when the
// export returns. A KMZ is assembled in a private folder made for this export alone
// (mkdtemp under the system's temporary folder) and that folder is removed again whatever
// happens, so nothing of a failed export is left behind and nothing else is touched.
#pragma once

#include <string>

#include "common/Messages.h"
#include "layers/kml/KmlWriter.h"

class Gen;

// The layer's points, lines or polygons (a text layer: none) as a KML document at path.
// kResultSuccess, or the writer's save result (10, 12).
ResultCode ExportKml(Gen& layer, const std::string& path, const KmlExportOptions& options);

// The layer as KMZ at path: kResultSuccess; kResultReported when no temporary folder could be
// made (the message was shown); the result of the KML export or of packing the archive.
ResultCode ExportKmz(Gen& layer, const std::string& path, const KmlExportOptions& options);

// Makes a new private folder for a KMZ export under the temporary folder; empty when none
// could be made.
std::string MakeKmzWorkFolder();
