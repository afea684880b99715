#include "layers/DocLayerManager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/DataKinds.h"
#include "common/TextHelpers.h"
#include "layers/ExtentUnion.h"
#include "layers/GenRecords.h"
#include "layers/KivData.h"
#include "layers/LayerDrawer.h"
#include "platform/UiServices.h"

namespace {

// Follows the path in the question before a file is opened a second time.
constexpr const char* kAlreadyOpen = " は既に開いてます。\nさらに開きますか？";

}  // namespace

int DocLayerManager::GeometryKindOfPass(Pass pass) {
  switch (pass) {
    case Pass::kAreas: return kKindPolygon;
    case Pass::kLines: return kKindLine;
    case Pass::kPoints: return kKindPoint;
    default: return 0;
  }
}

int DocOrderEntry::DataKind() const { return layer != nullptr ? layer->DataKind() : kind; }

void DrawLayerOnto(KivData& layer, const MapDrawTarget& target) {
  LayerDrawer* drawer = layer.Drawer();
  if (drawer == nullptr) return;
  // The layer's hit tests measure their pixel tolerances with the scales last drawn.
  const VcTransform& t = target.transform;
  layer.SetScaleOffset(t.scaleX, t.scaleY, t.offsetX, t.offsetY);
  drawer->DrawOnto(target.dc, target.transform, target.client, target.update);
}

void AddShownExtents(const LayerList& list, bool skipGroups, ExtentUnion& all) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const KivData& layer = **it;
    if (skipGroups && layer.DataKind() == kDataKindUserGroup) continue;
    if (layer.IsSelectableNow()) all.Add(layer.Extent());
  }
}

bool RefuseReopening(const LayerList& list, std::string_view path, bool ask) {
  // The same file under another spelling (a link, "..") is the same file; names that differ
  // only in case are two files here.
  auto canonical = [](std::string_view p) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::path(p), error);
    return error ? std::filesystem::path(p).lexically_normal() : resolved;
  };
  // A name that does not exist opens the same name in another case, when there is one: it
  // is then the file of a layer whose name differs only in case.
  const std::filesystem::path wanted = canonical(path);
  std::error_code error;
  const bool missing = !std::filesystem::exists(std::filesystem::path(path), error);
  const bool open = std::any_of(list.begin(), list.end(), [&](const auto& layer) {
    if (layer->PathName().empty()) return false;
    const std::filesystem::path held = canonical(layer->PathName());
    return held == wanted || (missing && EqualsIgnoreCase(held.string(), wanted.string()));
  });
  if (!open) return false;
  if (!ask) return true;
  const std::string text = std::string(path) + kAlreadyOpen;
  return platform::Ui().AskYesNo(text) != platform::Answer::Yes;
}
