// The run-time switch of Web Mercator display: true while the map and every layer loaded in
// this run hold Web Mercator metres instead of longitude and latitude in degrees.
//
// It starts true and is set once at start-up from the "Config" setting projMerca; it does
// not change while the program runs (a changed setting takes effect at the next start).
// Measuring routines that receive map coordinates read it to know whether to convert them
// to degrees first. Standard C++ only, so geodesy code can read it.
#pragma once

bool MercatorDisplayFlag();

// Called once at start-up with the setting's value (and by tests that need either form).
void SetMercatorDisplayFlag(bool on);
