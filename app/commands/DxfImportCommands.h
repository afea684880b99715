// The DXF import of the import menu (data kind 10): drawings in plane rectangular
// coordinates, each read into a temporary DXF layer, scaled to metres, converted to degrees
// on JGD2011 and copied into at most two new user layers beside the drawing: its polylines
// ("<title>_l.gen", with their DXF layer, colour number and elevation joined) and its texts
// ("<title>_t.gen"). Circles and arcs are not imported. The option dialog asks the drawing
// unit, the datum and the zone once for all files.
#pragma once

#include <string>
#include <vector>

#include "layers/DocLayerManager.h"

class CKivDoc;

// The command body: the option dialog once, then every file not refused as open already.
// True when a layer was added.
bool ImportDxfFiles(CKivDoc& doc, const std::vector<std::string>& paths, int zone = 0);

// One file with the batch's answers: unitCode 2, 4 or 5; tokyo: the drawing is on the Tokyo
// datum; zone (0 none: asked for), or the zone of the file title's first two digits when
// zoneFromFileName and they give one. Appends the layers it built; the count appended.
int ImportDxf(CKivDoc& doc, const std::string& path, int unitCode, bool tokyo, int zone, bool zoneFromFileName);

// The opener registered for kind 10, so that the import menu offers it; the user layers'
// manager hands whole batches to ImportDxfFiles instead.
OpenedLayer OpenDxfImport(const std::string& path, int dataKind, const OpenOptions& options = {});
