// The user layers the DXF import builds from a drawing already converted to degrees: one of
// its polylines, with their DXF layer, colour number and elevation in a joined table, and
// one of its texts. Both are new and modified, lie beside the drawing and take the
// drawing's coordinate description; circles and arcs are not imported.
#pragma once

#include <string>

class Dxf;
class Gen;

// Lines: one line per polyline with points, its id the polyline's number from 1 (a
// polyline without points leaves a gap), its colour that of the colour number (every
// index: 0, 8, 256 and negative ones give grey), with the joined table "UserID", "Layer",
// "Color", "Elevation" ("%.1f" in drawing units) kept at DxfJoinedTablePath; the layer is
// "<title>_l.gen" beside the drawing. 1; 0 when the drawing has no polyline or memory
// failed.
int BuildDxfLineLayer(Gen& layer, const Dxf& dxf);
// Texts: one text object per text with its text as the title, its colour number's colour,
// its ground size the metric height in hundredths of a metre, vertical texts in the
// vertical face centred below the anchor; "<title>_t.gen". 1; 0 without texts.
int BuildDxfTextLayer(Gen& layer, const Dxf& dxf);

// Where the joined table of a DXF line layer at linePath is kept: "<title>_1.csv" beside
// it, since "<title>.csv" is the layer's own attribute CSV, which saving writes.
std::string DxfJoinedTablePath(const std::string& linePath);
