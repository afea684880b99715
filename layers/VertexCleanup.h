// The clean-up of a line's vertex list after a polygon node was moved onto its neighbours,
// shared by the layer, which applies it, and by the document, which asks beforehand whether
// a reshape would leave every ring it touches whole.
#pragma once

#include <vector>

#include "common/FPoint.h"

// Drops every vertex equal to its predecessor and every spike there and back (P, Q, P
// becomes P). False, with vertices unchanged, when the result would be a line of fewer
// than two vertices or (ring set) a ring of fewer than three distinct corners; spikes, when
// given, tells whether a spike went (the line's box may have changed then).
bool CleanRepeatedVertices(std::vector<FPOINT>& vertices, bool ring, bool* spikes);
