/*
 * Each operation takes the document's writable edit layer, lets the layer change its own geometry,
 * and then runs a common tail of FinishEdit, RepaintEditLayer with the collected boxes, and
 * LeadersFollowEdit with the objects concerned. Reversing and joining work on the selection,
 * splitting and extending on a clicked point. An unsuitable layer or selection, or an operation
 * that changes nothing, skips the tail, so no edit is counted.
 */
#include "app/commands/LineOpCommands.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/document/DocCommandHost.h"
#include "app/document/UserLayerManager.h"
#include "layers/Gen.h"
#include "layers/GenRecords.h"
#include "platform/UiServices.h"

namespace {

// The format must take exactly one int. Text beyond 159 bytes is cut, since the buffer also holds
// the terminator.
std::string FormatCount(const char* format, int count) {
  char text[160];
  std::snprintf(text, sizeof text, format, count);
  return text;
}

}  // namespace

void DeselectEditLayer(DocCommandHost& doc) {
  if (KivData* edit = doc.Users().EditLayer()) edit->DeselectAllAndRedraw();
}

bool ReverseSelectedLines(DocCommandHost& doc) {
  Gen* layer = dynamic_cast<Gen*>(doc.Users().WritableEditLayer());
  if (layer == nullptr || layer->GetSelectedCount(kKindLine) == 0) return false;
  std::vector<FRECT> rects;
  // The boxes are chosen by the selected state, so they are gathered before ResetStates touches
  // the states.
  layer->CollectObjectRects(rects, kStateSelected);
  layer->ReverseLine();
  layer->ResetStates();
  // Reversal keeps every vertex where it was: the extent stays.
  FinishEdit(doc, *layer, false);
  RepaintEditLayer(doc, rects);
  // A reversed line may carry its anchor at another piece.
  LeadersFollowEdit(doc, *layer, {kEveryObject});
  return true;
}

void JoinSelectedLines(DocCommandHost& doc) {
  Gen* layer = dynamic_cast<Gen*>(doc.Users().WritableEditLayer());
  if (layer == nullptr) return;
  const int lines = layer->GetSelectedCount(kKindLine);
  if (lines > 2) {
    platform::Ui().Warning(
        FormatCount("%d 本の線が選択されました。\n2 本だけ選択して下さい。", lines), true);
    return;
  }
  // Too few lines end the command silently; only three or more bring the message above.
  if (lines < 2) return;
  const int nodes = layer->GetSelectedCount(kKindNode);
  // With two lines selected, 0 or 3 selected nodes bring this warning with that number, and
  // nothing is changed.
  if (nodes != 1 && nodes != 2) {
    platform::Ui().Warning(FormatCount("%d 個の端点が選択されています。", nodes), true);
    return;
  }
  std::vector<FRECT> rects;
  int kept = 0;
  int removed = 0;
  if (!layer->JoinLines(rects, kept, removed)) return;
  layer->ResetStates();
  FinishEdit(doc, *layer);
  RepaintEditLayer(doc, rects);
  LeadersFollowEdit(doc, *layer, {kept, removed});
}

bool SplitLineAt(DocCommandHost& doc, const FPOINT& point) {
  Gen* layer = dynamic_cast<Gen*>(doc.Users().WritableEditLayer());
  if (layer == nullptr || layer->GeometryKind() != kKindLine) return false;
  FRECT rect{};
  const int split = layer->SplitLine(point, rect);
  if (split == 0) return false;
  FinishEdit(doc, *layer);
  RepaintEditLayer(doc, {rect});
  LeadersFollowEdit(doc, *layer, {kEveryObject});
  return true;
}

bool ExtendTrimAtPoint(DocCommandHost& doc, const std::vector<int>& lines,
                       const std::vector<int>& ends, const FPOINT& point) {
  Gen* layer = dynamic_cast<Gen*>(doc.Users().WritableEditLayer());
  if (layer == nullptr) return false;
  FPOINT onTarget{};
  int target = 0;
  int index = 0;
  if (layer->SnapToNodeOrLine(point, onTarget, target, index, false) == kOnNothing || target == 0) {
    return false;
  }
  if (std::find(lines.begin(), lines.end(), target) != lines.end()) return false;
  // The selection is dropped only once a valid target is known, so a click that misses leaves it
  // alone.
  DeselectEditLayer(doc);
  std::vector<FRECT> rects;
  if (layer->ExtendTrimLines(lines, ends, target, onTarget, rects)) {
    FinishEdit(doc, *layer);
    RepaintEditLayer(doc, rects);
    LeadersFollowEdit(doc, *layer, lines);
  }
  // True means the click found a usable target, even if ExtendTrimLines changed nothing and the
  // tail was skipped.
  return true;
}
