/*
 * Free functions over layers and layer lists: drawing one layer onto a target, adding up extents,
 * and refusing a file that is already open.
 */
#include "app/DocLayerManager.h"

#include <algorithm>

#include "common/DataKinds.h"
#include "common/TextHelpers.h"
#include "draw/KivDraw.h"
#include "layers/ExtentUnion.h"
#include "layers/KivData.h"
#include "platform/Dc.h"
#include "platform/UiServices.h"

namespace {

// Follows the path in the question before a file is opened a second time.
constexpr const char* kAlreadyOpen = " は既に開いてます。\nさらに開きますか？";

}  // namespace

// The stored kind counts only for an entry without a layer.
int DocOrderEntry::DataKind() const { return layer != nullptr ? layer->DataKind() : kind; }

void DrawLayerOnto(KivData& layer, const MapDrawTarget& target) {
  KivDraw* drawer = KivDrawOf(layer);
  if (drawer == nullptr) return;
  // The layer's hit tests measure their pixel tolerances with the scales last drawn.
  const VcTransform& t = target.transform;
  layer.SetScaleOffset(t.scaleX, t.scaleY, t.offsetX, t.offsetY);
  PrepareDrawer(*drawer, &target.dc, target.transform, target.client, target.update);
  drawer->Draw();
  // The surface belongs to the target, so the drawer is detached from it before returning.
  drawer->SetSurface(nullptr);
}

void AddShownExtents(const LayerList& list, bool skipGroups, ExtentUnion& all) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const KivData& layer = **it;
    if (skipGroups && layer.DataKind() == kDataKindUserGroup) continue;
    if (layer.IsSelectableNow()) all.Add(layer.Extent());
  }
}

// True means the file must not be opened. Case is ignored, so "C:\a.shp" matches "c:\A.SHP". With
// ask false a match refuses at once; otherwise every answer but Yes refuses.
bool RefuseReopening(const LayerList& list, std::string_view path, bool ask) {
  const bool open = std::any_of(list.begin(), list.end(), [path](const auto& layer) {
    return EqualsIgnoreCase(layer->PathName(), path);
  });
  if (!open) return false;
  if (!ask) return true;
  const std::string text = std::string(path) + kAlreadyOpen;
  return platform::Ui().AskYesNo(text) != platform::Answer::Yes;
}
