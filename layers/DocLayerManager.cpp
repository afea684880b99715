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

// The answers of the work-file reading under way, if any.
ReopenAnswers* g_reopenAnswers = nullptr;

}  // namespace

ReopenAnswers::ReopenAnswers() : previous_(g_reopenAnswers) { g_reopenAnswers = this; }

ReopenAnswers::~ReopenAnswers() { g_reopenAnswers = previous_; }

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
  // A file asked about stays open while the answers live: its answer holds without a look
  // at the disk, so that a name repeated a million times costs a million lookups only.
  if (ask && g_reopenAnswers != nullptr) {
    const auto known = g_reopenAnswers->refused_.find(std::string(path));
    if (known != g_reopenAnswers->refused_.end()) return known->second;
  }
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
  if (g_reopenAnswers == nullptr) return platform::Ui().AskYesNo(std::string(path) + kAlreadyOpen) != platform::Answer::Yes;
  // The same file under another spelling has its answer too.
  auto& answers = g_reopenAnswers->refused_;
  auto known = answers.find(wanted.string());
  if (known == answers.end()) {
    const bool refused = platform::Ui().AskYesNo(std::string(path) + kAlreadyOpen) != platform::Answer::Yes;
    known = answers.emplace(wanted.string(), refused).first;
  }
  answers.emplace(std::string(path), known->second);
  return known->second;
}
