// The openers of the raster image kinds, as the file dispatch and the managers call them:
// each reads one file into new image layers through the readers of raster/, reports a
// failing file with its result code and gives nothing for it.
//
// The normalised-image opener may place an image that has no position in the view and let
// the user type its corners in the image property dialog; the KML opener reads every
// ground overlay of the file, resolving relative image references against the KML file's
// own folder (the process's current folder is never changed) and fetching http(s) images
// through the HTTP client.
#pragma once

#include <string>

#include "layers/DocLayerManager.h"

OpenedLayer OpenReliefImageFile(const std::string& path, int dataKind, const OpenOptions& options);
OpenedLayer OpenWatchizuImageFile(const std::string& path, int dataKind, const OpenOptions& options);
OpenedLayer OpenGsiTileImageFile(const std::string& path, int dataKind, const OpenOptions& options);
OpenedLayer OpenNormalizedImageFile(const std::string& path, int dataKind, const OpenOptions& options);
// An image the user places (kinds 51 to 53 by their placement, 54 with a plane world file
// in the zone of options.planeZone); every one becomes an image of kind 51.
OpenedLayer OpenPlacedImageFile(const std::string& path, int dataKind, const OpenOptions& options);
OpenedLayer OpenKmlOverlayFile(const std::string& path, int dataKind, const OpenOptions& options);

// The image reference of an overlay as a path or address to read: http(s) addresses as they
// are, absolute paths as they are, anything else relative to the KML file's folder (with
// "\" taken as a separator).
std::string ResolveOverlayReference(const std::string& kmlPath, const std::string& reference);
