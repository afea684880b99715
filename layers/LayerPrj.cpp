/*
 * Moves coordinate settings between a layer and its projection file. Reading fills a temporary
 * PrjCoordinates and copies it over only on success; each writer builds a description from the
 * layer's current fields and passes it to WritePrjFile.
 */
#include "layers/LayerPrj.h"

#include "layers/KivData.h"

void ApplyPrj(const PrjCoordinates& c, KivData& layer) {
  // Zero means the file did not name the field, so the layer keeps its own value.
  if (c.datum != 0) layer.SetDatum(c.datum);
  if (c.coordinateKind != 0) layer.SetCoordinateKind(c.coordinateKind);
  if (c.unit != 0) layer.SetUnit(c.unit);
  if (c.planeZone != 0) layer.SetPlaneZone(c.planeZone);
  if (c.utmZone != 0) layer.SetUtmZone(c.utmZone);
}

ResultCode ReadPrj(KivData& layer, const std::string& path) {
  PrjCoordinates coordinates;
  const ResultCode read = ReadPrjFile(path, coordinates);
  if (read == kResultSuccess) ApplyPrj(coordinates, layer);
  return read;
}

int WriteGeographicPrj(const KivData& layer, const std::string& path) {
  return WritePrjFile(path, MakeGeographicPrj(layer.Datum()));
}

int WritePlanePrj(const KivData& layer, const std::string& path) {
  return WritePrjFile(path, MakePlanePrj(layer.Datum(), layer.PlaneZone()));
}

int WriteUtmPrj(const KivData& layer, const std::string& path) {
  // The extent's ymin goes into the description, so the layer's extent must be current before this
  // is called.
  return WritePrjFile(path, MakeUtmPrj(layer.Datum(), layer.UtmZone(), layer.Extent().ymin));
}

int WritePrj(const KivData& layer, const std::string& path) {
  return WritePrjFile(path, MakePrjFor(layer.CoordinateKind(), layer.Datum(), layer.PlaneZone(),
                                       layer.UtmZone(), layer.Extent().ymin));
}
