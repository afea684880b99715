// The document's line operations: reversing and joining the selected lines, splitting a
// line at a click and extending or trimming chosen line ends up to another line. Each runs
// the layer's operation (which records its own undo group) and then the edit's tail.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/CKivDoc.h"
#include "app/UserLayerManager.h"
#include "layers/Gen.h"
#include "layers/GenRecords.h"
#include "platform/UiServices.h"

namespace {

std::string FormatCount(const char* format, int count) {
  char text[160];
  std::snprintf(text, sizeof text, format, count);
  return text;
}

}  // namespace

void CKivDoc::DeselectEditLayer() {
  if (KivData* edit = users_->EditLayer()) edit->DeselectAllAndRedraw();
}

bool CKivDoc::ReverseSelectedLines() {
  Gen* layer = dynamic_cast<Gen*>(users_->WritableEditLayer());
  if (layer == nullptr || layer->GetSelectedCount(kKindLine) == 0) return false;
  std::vector<FRECT> rects;
  layer->CollectObjectRects(rects, kStateSelected);
  layer->ReverseLine();
  layer->ResetStates();
  // Reversal keeps every vertex where it was: the extent stays.
  FinishEdit(*layer, false);
  RepaintEditLayer(rects);
  return true;
}

void CKivDoc::JoinSelectedLines() {
  Gen* layer = dynamic_cast<Gen*>(users_->WritableEditLayer());
  if (layer == nullptr) return;
  const int lines = layer->GetSelectedCount(kKindLine);
  if (lines > 2) {
    platform::Ui().Warning(
        FormatCount("%d 本の線が選択されました。\n2 本だけ選択して下さい。", lines), true);
    return;
  }
  if (lines < 2) return;
  const int nodes = layer->GetSelectedCount(kKindNode);
  if (nodes != 1 && nodes != 2) {
    platform::Ui().Warning(FormatCount("%d 個の端点が選択されています。", nodes), true);
    return;
  }
  std::vector<FRECT> rects;
  int kept = 0;
  int removed = 0;
  if (!layer->JoinLines(rects, kept, removed)) return;
  layer->ResetStates();
  FinishEdit(*layer);
  RepaintEditLayer(rects);
}

bool CKivDoc::SplitLineAt(const FPOINT& point) {
  Gen* layer = dynamic_cast<Gen*>(users_->WritableEditLayer());
  if (layer == nullptr || layer->GeometryKind() != kKindLine) return false;
  FRECT rect{};
  if (layer->SplitLine(point, rect) == 0) return false;
  FinishEdit(*layer);
  RepaintEditLayer({rect});
  return true;
}

bool CKivDoc::ExtendTrimAtPoint(const std::vector<int>& lines, const std::vector<int>& ends,
                                const FPOINT& point) {
  Gen* layer = dynamic_cast<Gen*>(users_->WritableEditLayer());
  if (layer == nullptr) return false;
  FPOINT onTarget{};
  int target = 0;
  int index = 0;
  if (layer->SnapToNodeOrLine(point, onTarget, target, index, false) == kOnNothing || target == 0) {
    return false;
  }
  if (std::find(lines.begin(), lines.end(), target) != lines.end()) return false;
  DeselectEditLayer();
  std::vector<FRECT> rects;
  if (layer->ExtendTrimLines(lines, ends, target, onTarget, rects)) {
    FinishEdit(*layer);
    RepaintEditLayer(rects);
  }
  return true;
}
