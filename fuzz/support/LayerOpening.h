// What the program does with a user layer right after reading it from a file, so that the
// layer targets carry hostile data through the same steps: the conversion into degrees
// (plane and UTM layers, the zone answered by the quiet user interface), the measures, the
// Web Mercator form of a metre display and the node table.
#pragma once

class Gen;

namespace fuzzsupport {

// False when the conversion refused the layer (the program then drops it). webMercator:
// the display shows metres, so the layer is turned into Web Mercator metres.
bool OpenLikeTheProgram(Gen& layer, bool webMercator);

}  // namespace fuzzsupport
