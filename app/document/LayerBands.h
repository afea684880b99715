// Large user layers of the screen composition drawn in horizontal bands on several threads.
//
// Each band is a copy of its rows of the composition so far, grown by kBandReach rows on
// either side, drawn by a drawer of its own (a second drawer of the same layer with the
// layer drawer's settings) as the partial repaint of those rows would draw it; once every
// band is done its own rows are laid back in place. The objects just outside a band whose
// marks or lines reach into it are drawn in its grown rows, so that the pixels are those
// of one drawer drawing the whole rectangle. The paint waits for
// its bands: the layer is only read meanwhile and nothing else runs on the user-interface
// thread, so no edit can meet a band in flight.
//
// Only what the bands cannot change is drawn so: a screen composition on an image, a point
// layer of at least kMinBandObjects points whose shapes are shown and whose graphs,
// translucent colour classes and vector marks are not (graphs are sized and placed for the
// whole view, translucent classes lay a layer image over the surface, vector marks grow
// with the scale beyond kBandReach). Labels are placed for the whole view in every band
// (their pass widens the visible extent to the client area), so a band draws those of
// points outside it that reach into it. Lines and polygons are drawn whole: the drawer
// clips them to the visible extent in world units, and a line cut at a band's edge is
// rasterised from the cut point, a pixel off the line one drawer draws.
#pragma once

#include "layers/DocLayerManager.h"

class FillPatterns;
class Gen;
class GenDraw;
class MarkManager;

namespace layerbands {

inline constexpr int kMinBandObjects = 20000;
// How far a mark or a line may reach beyond its point or box, in pixels: the rows a band
// draws beyond its own on either side.
inline constexpr int kBandReach = 48;
// Bands are never thinner than this many rows, so that the grown rows stay a small part.
inline constexpr int kMinBandRows = 4 * kBandReach;

// The number of bands (threads) of one layer draw: 0 (the start value) lets the machine's
// processor count decide, at most 8; 1 draws every layer on the calling thread alone.
void SetBandCount(int count);
int BandCount();

// What the composition tells every user-layer drawer before it draws: the scroll thumb is
// being dragged on the screen (line and polygon labels stay away). The band drawers take it.
void SetScrollTracking(bool on);

// How many layer draws were made in bands since the program started; for measuring.
int DrawsInBands();

// True when drawer's layer may be drawn in bands onto target by the rule above.
bool CanDrawInBands(const Gen& layer, const GenDraw& drawer, const MapDrawTarget& target);

// Draws the layer in bands when CanDrawInBands allows it and more than one band fits, and
// leaves the layer's drawer set up for the paint as its own draw would; false, nothing
// drawn, otherwise (the caller then draws it whole).
bool DrawInBands(Gen& layer, GenDraw& drawer, MarkManager* marks, FillPatterns* patterns,
                 const MapDrawTarget& target);

}  // namespace layerbands
