/*
 * Runs the opening steps in a fixed order, building the nodes after any change of coordinates.
 */
#include "fuzz/support/LayerOpening.h"

#include "layers/Gen.h"

namespace fuzzsupport {

bool OpenLikeTheProgram(Gen& layer, bool webMercator) {
  if (!ConvertOpenedUserLayer(layer)) return false;
  layer.UpdateMeasures(false);
  if (webMercator) layer.ToWebMercator();
  layer.BuildNodes();
  return true;
}

}  // namespace fuzzsupport
