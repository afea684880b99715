// The opener of shapefiles edited as they are (data kind 9): the shapefile, its dBase table
// and the attribute CSV beside it read into a GenEx and brought to degrees; saving writes the
// shapefile set back in the zone it came from.
#pragma once

#include <string>

#include "layers/DocLayerManager.h"

OpenedLayer OpenShapefileBackedLayer(const std::string& path, int dataKind, const OpenOptions& options = {});
