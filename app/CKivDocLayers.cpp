// The edit layer and new user layers of the document.
#include "app/CKivDoc.h"

#include "app/CKivApp.h"
#include "app/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "app/CLayerNewDlg.h"
#include "app/DocCommandStates.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "layers/KivUndo.h"

#include <QComboBox>
#include "layers/Gen.h"
#include "platform/UiServices.h"

namespace {

constexpr int kNewLayerCommand = 57600;
constexpr int kCloseLayerCommand = 57602;
constexpr int kUndoCommand = 57643;
constexpr int kRedoCommand = 57644;

// The sixth top-level menu (after "レイヤ(&L)") carries the joined table's commands; its
// title names the kind of table the edit layer has.
constexpr int kDataMenuPosition = 5;
constexpr const char* kCsvMenuTitle = "CSVデータ(&C)";
constexpr const char* kDbfMenuTitle = "DBFデータ(&D)";

// Follows the layer's name in the question asked before the edit layer changes.
constexpr const char* kAskSaveOnSwitch = " は変更されています。保存しますか？";

constexpr int kDatumJgd2011 = 3;
constexpr int kCoordGeographic = 1;
constexpr int kCoordWebMercator = 3;
constexpr int kUnitNone = 0;
constexpr int kUnitDegree = 1;

}  // namespace

void CKivDoc::SetEditLayer(KivData* layer) {
  CMainFrame* frame = app_ != nullptr ? app_->Frame() : nullptr;
  if (frame != nullptr) {
    const std::string wanted = IsDbfLayer(layer) ? kDbfMenuTitle : kCsvMenuTitle;
    if (frame->TopMenuTitle(kDataMenuPosition) != wanted) {
      frame->SetTopMenuTitle(kDataMenuPosition, wanted);
    }
  }
  editLayer_ = layer;
}

void CKivDoc::SelectEditLayer(KivData* layer) {
  if (layer == nullptr || layer == editLayer_) return;
  const SysEnvSettings& env = Environment();
  if (env.askSaveLayer != 0 && editLayer_ != nullptr && editLayer_->EditCount() != 0) {
    const std::string text = editLayer_->DisplayName() + kAskSaveOnSwitch;
    // Whatever the save gives, the edit layer changes.
    if (platform::Ui().AskYesNo(text) == platform::Answer::Yes) SaveLayer(editLayer_);
  }
  if (env.deselectAllData != 0) {
    for (const auto& entry : userLayers_) entry->DeselectAll();
  }
  // Making the pan tool current belongs here once the view has its tools.
  SetEditLayer(layer);
  DrawSetting settings = layer->GetDrawSettings();
  if ((settings.layerFlags & DrawSetting::kLayerShown) == 0) {
    settings.layerFlags |= DrawSetting::kLayerShown;
    layer->SetDrawSettings(settings);
    layerBitmapStale = true;
    if (view_ != nullptr) view_->RedrawAll();
    // The layer's class and graph legend windows are shown here once they exist.
  }
  UpdateTitle();
}

KivData* CKivDoc::CreateUserLayer(const std::string& name, int dataKind, int geometryKind,
                                  int attributeLayout) {
  FRECT extent;
  GetDataExtent(extent);
  if (dataKind != kDataKindGen) return nullptr;
  auto layer = std::make_unique<Gen>();
  Gen& gen = *layer;
  AttachUserLayerDrawer(gen);
  gen.SetDataKind(dataKind);
  gen.SetGeometryKind(geometryKind);
  gen.SetAttributeLayout(attributeLayout);
  gen.SetNewLayer(true);
  gen.SetPathName(name);
  gen.SetExtent(extent);
  if (view_ != nullptr) {
    if (std::optional<VcTransform> transform = view_->GetTransform()) gen.SetTransform(*transform);
  }
  gen.SetDatum(kDatumJgd2011);
  if (IsGeographicDisplay()) {
    gen.SetCoordinateKind(kCoordGeographic);
    gen.SetUnit(kUnitDegree);
  } else {
    gen.SetCoordinateKind(kCoordWebMercator);
    gen.SetUnit(kUnitNone);
  }
  userLayers_.push_back(std::move(layer));
  SetEditLayer(&gen);
  for (const auto& entry : userLayers_) entry->DeselectAll();
  UpdateTitle();
  return &gen;
}

void CKivDoc::MapLayerCommands() {
  // A choice in the edit-layer box of the frame.
  MapCommand(commands::kEditLayerCombo, [this] {
    CMainFrame* frame = app_ != nullptr ? app_->Frame() : nullptr;
    if (frame == nullptr || frame->LayerCombo() == nullptr) return;
    SelectEditLayer(frame->LayerComboItem(frame->LayerCombo()->currentIndex()));
  });
}

bool CKivDoc::IsLayerNameUsed(std::string_view name) const {
  for (const auto& entry : userLayers_) {
    if (EqualsIgnoreCase(GetFileTitlePart(entry->PathName()), name)) return true;
  }
  return false;
}

void CKivDoc::MapCommandStates() {
  MapCommand(kNewLayerCommand, [this] { OnNewUserLayer(); });
  MapCommand(kCloseLayerCommand, [this] { OnCloseEditLayer(); });
  MapCommand(kUndoCommand, [this] { OnUndo(); });
  MapCommand(kRedoCommand, [this] { OnRedo(); });
  for (const DocCommandState& row : DocCommandStates()) {
    MapUpdate(row.id, [this, &row](CommandUI& ui) { ApplyDocCommandState(row, *this, ui); });
  }
}

void CKivDoc::OnNewUserLayer() {
  CMainFrame* frame = app_ != nullptr ? app_->Frame() : nullptr;
  CLayerNewDlg dialog(this, frame);
  if (dialog.exec() != QDialog::Accepted) return;
  const int geometry = CLayerNewDlg::GeometryKindOfChoice(dialog.KindChoice());
  if (geometry == 0) return;
  CreateUserLayer(dialog.LayerName(), kDataKindGen, geometry, 0);
  // The add tool becomes current here once the view has its editing tools.
}

void CKivDoc::OnCloseEditLayer() {
  if (editLayer_ != nullptr) CloseUserLayer(editLayer_);
}

void CKivDoc::OnUndo() { ReplayEditLayer(false); }

void CKivDoc::OnRedo() { ReplayEditLayer(true); }

void CKivDoc::ReplayEditLayer(bool redo) {
  if (userLayers_.empty() || editLayer_ == nullptr) return;
  KivData& layer = *editLayer_;
  KivUndo* stack = redo ? layer.RedoStack() : layer.UndoStack();
  if (stack == nullptr) return;
  std::vector<FRECT> rects;
  std::vector<int> restored;
  std::vector<int> removed;
  int objectCount = 0;
  int rowCount = 0;
  if (!stack->Replay(rects, restored, removed, objectCount, rowCount)) return;
  const int step = redo ? 1 : -1;
  if (objectCount > 0) layer.AddEdits(step);
  if (rowCount > 0) layer.SetJoinedEditCount(layer.JoinedEditCount() + step);
  layer.RefreshDataWindows(nullptr);
  layer.CalcExtent();
  if (redo || layer.EditCount() == 0) UpdateTitle();
  // The leader lines and measurement windows of information windows follow the restored
  // objects here once those windows exist.
  layerBitmapStale = true;
  if (view_ != nullptr) view_->InvalidateLayerRects(layer, rects);
}
