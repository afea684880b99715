// The Edit menu's object copy and paste on the edit layer, and the copy of a selection into
// a new layer.
#include <QMainWindow>

#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/ui/CLayerMoveDlg.h"
#include "app/ui/CLayerNewDlg.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/PathUtil.h"
#include "layers/Gen.h"
#include "platform/Clipboard.h"

namespace {

constexpr const char* kMoveGroup = "選択データを別レイヤに移動";

// The suffix of the name a new layer made from a selection is offered.
constexpr const char* kCopyNameSuffix = "_1";

// The new-layer dialog's kind choice of a geometry kind; -1 for none.
int KindChoiceOf(int geometryKind) {
  switch (geometryKind) {
    case kKindPoint: return 0;
    case kKindLine: return 1;
    case kKindPolygon: return 2;
    case kKindText: return 3;
    default: return -1;
  }
}

}  // namespace

void UserLayerManager::OnCopyObjects() {
  if (editLayer_ == nullptr || !editLayer_->AnySelected()) return;
  editLayer_->CopyToClipboard();
}

bool UserLayerManager::CanPasteObjects() const {
  if (layers_.empty() || editLayer_ == nullptr || IsEditLayerReadOnly()) return false;
  const std::string format = editLayer_->ClipboardFormat();
  return !format.empty() && platform::HasClipboardFormat(format);
}

void UserLayerManager::OnPasteObjects() {
  if (layers_.empty() || editLayer_ == nullptr || IsEditLayerReadOnly()) return;
  KivData& layer = *editLayer_;
  std::vector<FRECT> rects;
  if (layer.Paste(rects) <= 0) return;
  layer.AddEdits(1);
  layer.CalcExtent();
  layer.RefreshDataWindows(nullptr);
  doc_.UpdateTitle();
  doc_.SetLayerImageStale();
  const auto* gen = dynamic_cast<const Gen*>(&layer);
  if (gen != nullptr && gen->NeedsFullRedraw()) {
    emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
    return;
  }
  for (const FRECT& r : rects) emit doc_.DocumentChanged(CKivDoc::kChangeEditLayerObjects, r);
}

void UserLayerManager::OnCopyToNewLayer() {
  if (editLayer_ == nullptr || !editLayer_->AnySelected()) return;
  const int choice = KindChoiceOf(editLayer_->GeometryKind());
  if (choice < 0) return;
  CLayerNewDlg dialog(this, app_ != nullptr ? app_->MainWindow() : nullptr);
  dialog.SetCopyMode(choice, GetFileTitlePart(editLayer_->PathName()) + kCopyNameSuffix);
  if (dialog.exec() != QDialog::Accepted) return;
  CreateLayerFromSelection(editLayer_, dialog.LayerName());
}

KivData* UserLayerManager::CreateLayerFromSelection(KivData* source, const std::string& name) {
  auto* from = dynamic_cast<Gen*>(source);
  if (from == nullptr || !from->AnySelected()) return nullptr;
  // Making the layer clears every selection; the source's is put back for the copy and
  // stays, so that a move can delete it afterwards.
  std::vector<int> selected;
  from->GetSelectedIndices(selected);
  // Making a layer makes it the edit layer; a copy of a selection does not: the move and
  // the division go on deleting from the layer the objects came from.
  KivData* previousEdit = editLayer_;
  // A shapefile-backed source makes a layer of its kind, so that the copies keep their
  // records.
  const int dataKind = from->HasDbf() ? kDataKindGenEx : kDataKindGen;
  KivData* made = CreateUserLayer(name, dataKind, from->GeometryKind(), from->AttributeLayout());
  if (made != nullptr && previousEdit != nullptr) SetEditLayer(previousEdit);
  auto* copy = dynamic_cast<Gen*>(made);
  if (copy == nullptr) return nullptr;
  copy->SetDataKind(from->DataKind());
  copy->SetCoordinateKind(from->CoordinateKind());
  copy->SetUnit(from->Unit());
  copy->SetDatum(from->Datum());
  for (int i : selected) from->SelectObject(from->GeometryKind(), i);
  copy->CopySelectedFrom(*from, nullptr);
  copy->ResetStates();
  copy->UpdateMeasures();
  // Copies not yet saved anywhere: closing the layer asks first.
  copy->AddEdits(1);
  copy->CalcExtent();
  copy->RefreshDataWindows(nullptr);
  doc_.UpdateTitle();
  doc_.SetLayerImageStale();
  emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
  return copy;
}

void UserLayerManager::OnMoveToLayer() {
  if (editLayer_ == nullptr || !editLayer_->AnySelected()) return;
  CLayerMoveDlg dialog(*this, app_ != nullptr ? app_->MainWindow() : nullptr);
  dialog.exec();
}

namespace {

// The end of a move on the source: its selection deleted, counted and redrawn.
void DeleteMovedSelection(KivData& source) {
  source.DeleteSelected(true);
  source.AddEdits(1);
  source.CalcExtent();
  source.RefreshDataWindows(nullptr);
}

}  // namespace

bool UserLayerManager::CanMoveInto(const KivData& source, const KivData& target) {
  const auto* from = dynamic_cast<const Gen*>(&source);
  const auto* to = dynamic_cast<const Gen*>(&target);
  return from != nullptr && to != nullptr && to->TakesRecordsOf(*from);
}

void UserLayerManager::MoveSelectionToLayer(KivData* source, KivData* target) {
  auto* from = dynamic_cast<Gen*>(source);
  auto* to = dynamic_cast<Gen*>(target);
  if (from == nullptr || to == nullptr || from == to || !from->AnySelected() || !CanMoveInto(*from, *to)) return;
  const std::string group = kMoveGroup;
  to->CopySelectedFrom(*from, &group);
  to->ResetStates();
  to->UpdateMeasures();
  to->AddEdits(1);
  to->CalcExtent();
  to->RefreshDataWindows(nullptr);
  DeleteMovedSelection(*from);
  doc_.UpdateTitle();
  doc_.SetLayerImageStale();
  emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
}

void UserLayerManager::MoveSelectionToNewLayer(KivData* source, const std::string& name) {
  if (CreateLayerFromSelection(source, name) == nullptr) return;
  DeleteMovedSelection(*source);
  doc_.UpdateTitle();
  doc_.SetLayerImageStale();
  emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
}
