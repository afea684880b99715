// The conversion of a map scale into device pixels per world unit, for the three kinds of
// map coordinates: Web Mercator metres, plain metres and longitude/latitude degrees, and
// back from a device unit to ground metres.
#pragma once

// Pixels per world unit at 1:scaleDenominator on a device of dpi dots per inch, at the
// given latitude (degrees):
// - while the map is shown in Web Mercator (webMercator, as the transform in use says):
//   pixels per Web Mercator metre in both outputs, the ground scale times cos(latitude);
// - else for a latitude above 999, which callers pass for metric data: pixels per metre in
//   both;
// - else pixels per degree of longitude in outX and per degree of latitude in outY, from
//   the ground lengths of an arc-second on GRS80 at that latitude.
void ScaleToPixelsPerUnit(double latitude, double scaleDenominator, double dpi, bool webMercator,
                          double& outX, double& outY);

// Ground metres of one device unit at world y for pixelsPerUnit device units per world unit
// in x (a latitude in geographic display, a Mercator y in Mercator display; either taken as
// a latitude clamped to -86..86); 0 without a scale.
double GroundMetresPerDeviceUnit(double worldY, double pixelsPerUnit, bool webMercator);
