// The title of the thematic legends: lines broken only where the text holds line breaks,
// each centred on the legend, measured and drawn in the font selected on the surface.
#pragma once

#include <string_view>

#include "platform/Dc.h"

// The widest line and the height of all lines; 0 by 0 for an empty title.
platform::TextSize MeasureLegendTitle(platform::Dc& dc, std::string_view title);
// The lines from top down, each centred on centreX, in the selected font and text colour.
void DrawLegendTitle(platform::Dc& dc, std::string_view title, int centreX, int top);
