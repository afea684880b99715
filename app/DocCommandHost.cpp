/*
 * One helper closes an edit by counting it and refreshing what shows the layer's data; the other
 * has the changed places repainted.
 */
#include "app/DocCommandHost.h"

#include "layers/Gen.h"
#include "layers/KivData.h"
#include "app/UserLayerManager.h"

void FinishEdit(DocCommandHost& doc, KivData& layer, bool extent) {
  layer.AddEdits(1);
  if (extent) layer.CalcExtent();
  layer.RefreshDataWindows(nullptr);
  doc.Notify(DocCommandHost::kChangeTitle, FRECT{});
}

void RepaintEditLayer(DocCommandHost& doc, const std::vector<FRECT>& rects) {
  doc.SetLayerImageStale();
  const auto* edit = dynamic_cast<const Gen*>(doc.Users().EditLayer());
  // One notice for the layers replaces those per rectangle; otherwise an empty list sends none.
  if (edit != nullptr && edit->NeedsFullRedraw()) {
    doc.Notify(DocCommandHost::kChangeLayers, FRECT{});
    return;
  }
  for (const FRECT& r : rects) doc.Notify(DocCommandHost::kChangeEditLayerObjects, r);
}
