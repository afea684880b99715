// The export of a user layer as KML, or as a KMZ archive holding doc.kml.
//
// A layer shown in Web Mercator is written in degrees and is back in Web Mercator when the
// export returns. A KMZ is assembled in a private folder made for this export alone
// (mkdtemp under the system's temporary folder) and that folder is removed again whatever
// happens, so nothing of a failed export is left behind and nothing else is touched.
#pragma once

#include <functional>
#include <string>

#include "common/Messages.h"
#include "layers/kml/KmlWriter.h"

class Gen;

// Writes the layer's colour-class legend as an image at a path (its format by the
// extension); true when written. Empty while the layer has no legend to give.
using KmlLegendImage = std::function<bool(const std::string& path)>;

// The layer's points, lines or polygons (a text layer: none) as a KML document at path.
// kResultSuccess, or the writer's save result (10, 12). With a legend, its picture goes
// beside the KML as "<title>.png" (another free name unless the user lets an existing one
// be replaced), or into the KMZ's "files" folder as "legend.png", and a screen overlay
// shows it; a legend that cannot be written is left out.
ResultCode ExportKml(Gen& layer, const std::string& path, const KmlExportOptions& options,
                     const KmlLegendImage& legend = {});

// The layer as KMZ at path: kResultSuccess; kResultReported when no temporary folder could be
// made (the message was shown); the result of the KML export or of packing the archive.
ResultCode ExportKmz(Gen& layer, const std::string& path, const KmlExportOptions& options,
                     const KmlLegendImage& legend = {});

// Makes a new private folder for a KMZ export under the temporary folder; empty when none
// could be made.
std::string MakeKmzWorkFolder();
