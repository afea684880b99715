// New user layers from what KmlHandler read: one layer per geometry kind found, in the order
// points, lines, polygons, named after the file the user chose.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/kml/KmlReader.h"
#include "layers/GENATR.h"

class Gen;

// The attribute record of a placemark: its name as title, its main image (made absolute
// against the folder of the KML document read when that file exists), the lists of images
// and links as content, its first link as link file. Nothing is opened.
GENATR MakeKmlAttributes(const KmlPlacemarkInfo& placemark, const std::string& documentPath);

// The layers for the placemarks of handler; shownPath is the file the user chose (the KMZ
// itself for a KMZ), which names the layers; documentPath the KML document read (a KMZ's
// unpacked document; empty: shownPath), against whose folder relative image paths resolve.
// Polygons get their label points. Longitudes below -30 are stored plus 360, so that data
// across the date line stays in one piece east of Japan.
std::vector<std::unique_ptr<Gen>> BuildKmlLayers(const KmlHandler& handler, const std::string& shownPath,
                                                  const std::string& documentPath = {});
