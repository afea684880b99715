// The user-layer list and its edit layer: state queries, the choice of the edit layer, new
// layers, undo and redo, and the user layers' part of the composition.
#include "app/document/UserLayerManager.h"

#include <QMainWindow>

#include <algorithm>

#include "app/document/AppDataWindowHost.h"
#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/LeaderWindows.h"
#include "app/view/CKivView.h"
#include "app/commands/ViewEditToolCommands.h"
#include "app/ui/CLayerNewDlg.h"
#include "attributes/ui/DataWindowHost.h"
#include "app/ui/GenLegendWindows.h"
#include "app/document/LayerBands.h"
#include "attributes/ui/GenDataWindows.h"
#include "common/CoordinateCodes.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"
#include "draw/DrawerHost.h"
#include "draw/GenDraw.h"
#include "layers/ExtentUnion.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "layers/KivUndo.h"
#include "platform/UiServices.h"

namespace {

// Follows the layer's name in the question asked before the edit layer changes.
constexpr const char* kAskSaveOnSwitch = " は変更されています。保存しますか？";

bool IsGroupEntry(const KivData& layer) { return CKivDoc::IsUserGroupKind(layer.DataKind()); }

// Accepts null, so callers can pass ActiveEditLayer() unchecked. A layer that holds no live object
// fails the test even when its kind matches and it may be written.
bool IsEditableOfKind(const KivData* edit, int geometryKind) {
  return edit != nullptr && edit->GeometryKind() == geometryKind && !edit->IsReadOnly() &&
         edit->HasLiveObject();
}

// Layers whose drawing reaches beyond their objects (texts, vector marks, graphs ...).
bool NeedsFullRedraw(const KivData& layer) {
  const auto* gen = dynamic_cast<const Gen*>(&layer);
  return gen != nullptr && gen->NeedsFullRedraw();
}

}  // namespace

UserLayerManager::UserLayerManager(CKivDoc& doc, CKivApp* app) : doc_(doc), app_(app) {}

// The layers (declared after the window host) go first, with the windows of their drawers.
UserLayerManager::~UserLayerManager() = default;

// --- The list and the edit layer ---------------------------------------------------------

void UserLayerManager::SetEditLayer(KivData* layer) {
  // Assigned before the signal goes out, so a directly connected slot that asks for EditLayer()
  // gets the new one. The pointer does not own the layer; layers_ does.
  editLayer_ = layer;
  emit doc_.DocumentChanged(CKivDoc::kChangeEditLayer, FRECT{});
}

void UserLayerManager::SelectEditLayer(KivData* layer) {
  // Choosing the current layer again stops here, before the save question and the deselection.
  // Null is ignored too; dropping the edit layer goes through SetEditLayer.
  if (layer == nullptr || layer == editLayer_) return;
  const SysEnvSettings& env = doc_.Environment();
  // The question needs the setting, a previous edit layer and a nonzero edit count on it. It has
  // to come before SetEditLayer, while editLayer_ still names the layer being left.
  if (env.askSaveLayer != 0 && editLayer_ != nullptr && editLayer_->EditCount() != 0) {
    const std::string text = editLayer_->DisplayName() + kAskSaveOnSwitch;
    // Whatever the save gives, the edit layer changes.
    if (platform::Ui().AskYesNo(text) == platform::Answer::Yes) SaveLayer(editLayer_);
  }
  if (env.deselectAllData != 0) {
    for (const auto& entry : layers_) entry->DeselectAll();
  }
  doc_.SetDefaultTool();
  SetEditLayer(layer);
  // This is a copy, so the added flag takes effect only through SetDrawSettings. The other flags
  // keep their values.
  DrawSetting settings = layer->GetDrawSettings();
  if ((settings.layerFlags & DrawSetting::kLayerShown) == 0) {
    settings.layerFlags |= DrawSetting::kLayerShown;
    layer->SetDrawSettings(settings);
    doc_.SetLayerImageStale();
    emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
    // The cast gives null for a missing drawer or one of another class, and the legend windows are
    // then left alone.
    if (auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer())) {
      drawer->ShowGraphLegendWindow(true);
      drawer->ShowRankLegendWindow(true);
    }
  }
  doc_.UpdateTitle();
}

KivData* UserLayerManager::CreateUserLayer(const std::string& name, int dataKind,
                                           int geometryKind, int attributeLayout) {
  // Read before the new layer joins the list, so the empty layer starts with the extent of the
  // data already there.
  FRECT extent;
  doc_.GetDataExtent(extent);
  if (dataKind != kDataKindGen && dataKind != kDataKindGenEx) return nullptr;
  std::unique_ptr<Gen> layer =
      dataKind == kDataKindGenEx ? std::make_unique<GenEx>() : std::make_unique<Gen>();
  // The reference stays valid after the unique_ptr is moved into layers_, because only the pointer
  // moves and not the layer.
  Gen& gen = *layer;
  AttachDrawer(gen);
  gen.SetDataKind(dataKind);
  gen.SetGeometryKind(geometryKind);
  gen.SetAttributeLayout(attributeLayout);
  gen.SetNewLayer(true);
  gen.SetPathName(name);
  gen.SetExtent(extent);
  if (DrawerHost* host = doc_.Host()) {
    // Without a host or a current view transform the layer keeps the transform it was built with.
    if (std::optional<VcTransform> transform = host->ViewTransform()) gen.SetTransform(*transform);
  }
  gen.SetDatum(kDatumJgd2011);
  // Coordinate kind and unit are set as a pair: degrees for a geographic display, no unit for Web
  // Mercator.
  if (CKivDoc::IsGeographicDisplay()) {
    gen.SetCoordinateKind(kCoordGeographic);
    gen.SetUnit(kUnitDegree);
  } else {
    gen.SetCoordinateKind(kCoordWebMercator);
    gen.SetUnit(kUnitNone);
  }
  // The end of the list is the top of the panel. The list must own the layer before SetEditLayer
  // announces it, since ActiveEditLayer answers none while the list is empty.
  layers_.push_back(std::move(layer));
  SetEditLayer(&gen);
  for (const auto& entry : layers_) entry->DeselectAll();
  doc_.UpdateTitle();
  return &gen;
}

void UserLayerManager::AttachDrawer(Gen& layer) {
  layer.SetEnvironment(doc_.Environment());
  layer.SetDrawer(CreateDrawer(layer));
}

// Builds a drawer that points back to the layer, together with its list and legend windows. The
// caller must give it to that same layer, as AttachDrawer does, so that drawer and layer end
// together.
std::unique_ptr<KivDraw> UserLayerManager::CreateDrawer(Gen& layer) {
  MarkManager* marks = app_ != nullptr ? app_->GetMarkManager() : nullptr;
  FillPatterns* patterns = app_ != nullptr ? &app_->FillPatternBitmaps() : nullptr;
  auto drawer = std::make_unique<GenDraw>(&layer, marks, patterns, doc_.Host());
  // Made with the first drawer and shared by the later ones. It must exist before the next line,
  // which takes it by reference.
  if (windowHost_ == nullptr) windowHost_ = MakeDataWindowHost(doc_, app_);
  drawer->SetDataWindows(std::make_unique<GenDataWindows>(*windowHost_, layer, *drawer));
  drawer->SetLegendWindows(std::make_unique<GenLegendWindows>(doc_, app_, layer, *drawer));
  return drawer;
}

// Searches from the back, where new layers are appended. For the list A, B, group entry it returns
// B; with group entries alone it falls back to the first of them.
KivData* UserLayerManager::TopUserLayer() const {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    if (!IsGroupEntry(**it)) return it->get();
  }
  return layers_.empty() ? nullptr : layers_.front().get();
}

bool UserLayerManager::IsLayerNameUsed(std::string_view name) const {
  for (const auto& entry : layers_) {
    // A layer stored as "maps/Roads.shp" makes "roads" a used name. Group entries take part in the
    // comparison as well.
    if (EqualsIgnoreCase(GetFileTitlePart(entry->PathName()), name)) return true;
  }
  return false;
}

// --- State queries -----------------------------------------------------------------------

const KivData* UserLayerManager::ActiveEditLayer() const {
  return layers_.empty() ? nullptr : editLayer_;
}

// An empty list counts as all empty and gives true.
bool UserLayerManager::AreAllLayersEmpty() const {
  for (const auto& layer : layers_) {
    if (layer->HasLiveObject()) return false;
  }
  return true;
}

UserLayerManager::StateSweep::StateSweep(const UserLayerManager& users) : users_(users) {
  // Only the outermost sweep clears the answers. A nested one raises the depth from 1 to 2 and
  // goes on using what was already found.
  if (users_.sweepDepth_++ == 0) users_.sweep_ = SweepAnswers{};
}

UserLayerManager::StateSweep::~StateSweep() {
  // Clearing at the end keeps answers of this sweep from being taken for current ones after the
  // layers change.
  if (--users_.sweepDepth_ == 0) users_.sweep_ = SweepAnswers{};
}

// slot picks the member of SweepAnswers that belongs to the question, so each query must pass its
// own. Outside a sweep nothing is stored and ask() runs on every call.
bool UserLayerManager::Memo(std::optional<bool> SweepAnswers::*slot, const std::function<bool()>& ask) const {
  if (sweepDepth_ == 0) return ask();
  std::optional<bool>& answer = sweep_.*slot;
  // The optional tells "not asked yet" from a stored false, so a negative answer is also found
  // only once.
  if (!answer) answer = ask();
  return *answer;
}

bool UserLayerManager::IsEditLayerEmpty() const {
  return Memo(&SweepAnswers::editEmpty, [this] {
    const KivData* edit = ActiveEditLayer();
    return edit == nullptr || !edit->HasLiveObject();
  });
}

bool UserLayerManager::IsEditLayerCsvEmpty() const {
  const KivData* edit = ActiveEditLayer();
  return edit == nullptr || edit->GetJoinedRowCount() <= 0;
}

bool UserLayerManager::EditLayerHasSelection() const {
  return Memo(&SweepAnswers::editSelection, [this] {
    const KivData* edit = ActiveEditLayer();
    return edit != nullptr && edit->AnySelected();
  });
}

bool UserLayerManager::AnyLayerHasSelection() const {
  return Memo(&SweepAnswers::anySelection, [this] {
    // Stops at the first layer with a selection; the full scan is needed only when nothing is
    // selected.
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
      if ((*it)->AnySelected()) return true;
    }
    return false;
  });
}

KivData* UserLayerManager::WritableEditLayer() const {
  if (layers_.empty() || editLayer_ == nullptr || editLayer_->IsReadOnly()) return nullptr;
  return editLayer_;
}

bool UserLayerManager::IsEditLayerReadOnly() const {
  const KivData* edit = ActiveEditLayer();
  return edit != nullptr && edit->IsReadOnly();
}

bool UserLayerManager::IsEditLayerDbf() const { return IsDbfLayer(ActiveEditLayer()); }

bool UserLayerManager::IsDbfLayer(const KivData* layer) {
  return layer != nullptr && layer->DataKind() == kDataKindGenEx;
}

bool UserLayerManager::IsEditLayerSpecialLayout() const {
  const KivData* edit = ActiveEditLayer();
  return edit != nullptr && (edit->AttributeLayout() == 2 || edit->AttributeLayout() == 3);
}

bool UserLayerManager::IsEditLayerGraphShown() const {
  const KivData* edit = ActiveEditLayer();
  return edit != nullptr &&
         (edit->GetDrawSettings().thematicFlags & DrawSetting::kGraphsShown) != 0;
}

bool UserLayerManager::IsEditableLineLayer() const {
  return IsEditableOfKind(ActiveEditLayer(), 2);
}

bool UserLayerManager::IsEditablePolygonLayer() const {
  return IsEditableOfKind(ActiveEditLayer(), 3);
}

int UserLayerManager::GetLayerCount() const {
  int count = 0;
  for (const auto& layer : layers_) {
    if (!IsGroupEntry(*layer)) ++count;
  }
  return count;
}

bool UserLayerManager::AnyLayerShowsTooltips() const {
  for (const auto& layer : layers_) {
    if (!IsGroupEntry(*layer) && layer->GetTooltipSettings().on != 0) return true;
  }
  return false;
}

bool UserLayerManager::GetEditLayerExtent(FRECT& out) const {
  if (layers_.empty()) return false;
  // With layers in the list but no edit layer the result is still true, and out holds a default
  // rectangle.
  out = editLayer_ != nullptr ? editLayer_->Extent() : FRECT{};
  return true;
}

// --- Closing everything ------------------------------------------------------------------

void UserLayerManager::CloseAll() {
  // Comes first, while the layers that the leader windows belong to still exist.
  doc_.Leaders().CloseLeaderWindowsOf(nullptr);
  while (!layers_.empty()) layers_.pop_back();
  // The layer it pointed to is gone after the loop, so the pointer must not outlive it.
  editLayer_ = nullptr;
}

// --- Commands ----------------------------------------------------------------------------

void UserLayerManager::OnNewUserLayer() {
  CLayerNewDlg dialog(this, app_ != nullptr ? app_->MainWindow() : nullptr);
  if (dialog.exec() != QDialog::Accepted) return;
  const int geometry = CLayerNewDlg::GeometryKindOfChoice(dialog.KindChoice());
  // A choice that maps to geometry kind 0 creates no layer.
  if (geometry == 0) return;
  CreateUserLayer(dialog.LayerName(), kDataKindGen, geometry, 0);
  CKivView* view = app_ != nullptr ? app_->View() : nullptr;
  // The layer has been made by now and stays; without a view or its track only the change of tool
  // is skipped.
  if (view == nullptr || view->Track() == nullptr) return;
  view->SetDefaultTool();
  // The add tool follows, so that the new layer can be drawn at once; until the add tools
  // are built the pan tool stays.
  const viewcmd::Start add = viewcmd::Plan(viewcmd::kAdd, EditLayerStateOf(view->GetDocument()), false);
  if (view->Track()->Tool(add.tool) != nullptr) RunEditToolCommand(*view, viewcmd::kAdd);
}

void UserLayerManager::OnCloseEditLayer() {
  if (editLayer_ != nullptr) CloseUserLayer(editLayer_);
}

void UserLayerManager::OnUndo() { ReplayEditLayer(false); }

void UserLayerManager::OnRedo() { ReplayEditLayer(true); }

// Replay changes the objects and reports what it touched; the rest of the method brings counts,
// windows, extent, title and display into line with that.
void UserLayerManager::ReplayEditLayer(bool redo) {
  if (layers_.empty() || editLayer_ == nullptr) return;
  KivData& layer = *editLayer_;
  KivUndo* stack = redo ? layer.RedoStack() : layer.UndoStack();
  if (stack == nullptr) return;
  std::vector<FRECT> rects;
  std::vector<int> restored;
  std::vector<int> removed;
  int objectCount = 0;
  int rowCount = 0;
  if (!stack->Replay(rects, restored, removed, objectCount, rowCount)) return;
  // One group counts as one edit however many objects it holds. Undoing a group of 50 objects
  // takes the edit count from 3 to 2, and redoing it gives 3 again.
  const int step = redo ? 1 : -1;
  if (objectCount > 0) layer.AddEdits(step);
  // Joined rows have a count of their own, so a group that touched only rows leaves the object
  // edit count alone.
  if (rowCount > 0) layer.SetJoinedEditCount(layer.JoinedEditCount() + step);
  layer.RefreshDataWindows(nullptr);
  layer.CalcExtent();
  // An undo from 2 edits to 1 leaves the title as it is, one from 1 to 0 updates it, and a redo
  // does so at any count.
  if (redo || layer.EditCount() == 0) doc_.UpdateTitle();
  // Marked before the signals below, so that a repaint they cause does not reuse the layer image
  // from before the replay.
  doc_.SetLayerImageStale();
  // A layer drawn whole is repainted whole even when no object gave a rectangle.
  if (rects.empty() && NeedsFullRedraw(layer)) {
    emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
  }
  for (const FRECT& r : rects) emit doc_.DocumentChanged(CKivDoc::kChangeEditLayerObjects, r);
  // A group may change objects in place as well as bring them back or take them away:
  // every leader window of the layer follows.
  LeadersFollowEdit(doc_, layer, {kEveryObject});
}

// --- Composition and extent --------------------------------------------------------------

void UserLayerManager::Draw(Pass pass, const DocOrderEntry* /*entry*/,
                            const MapDrawTarget& target) {
  if (pass != Pass::kUserLayers) return;
  MarkManager* marks = app_ != nullptr ? app_->GetMarkManager() : nullptr;
  FillPatterns* patterns = app_ != nullptr ? &app_->FillPatternBitmaps() : nullptr;
  // List order is painting order: later entries cover earlier ones.
  for (const auto& layer : layers_) {
    if (IsGroupEntry(*layer)) continue;
    // A large layer on the screen is drawn in bands on several threads.
    auto* gen = dynamic_cast<Gen*>(layer.get());
    auto* drawer = dynamic_cast<GenDraw*>(KivDrawOf(*layer));
    if (gen != nullptr && drawer != nullptr &&
        layerbands::CanDrawInBands(*gen, *drawer, target)) {
      const VcTransform& t = target.transform;
      // The layer's hit tests measure their pixel tolerances with the scales last drawn.
      gen->SetScaleOffset(t.scaleX, t.scaleY, t.offsetX, t.offsetY);
      // A false result falls through to DrawLayerOnto, so the layer is still drawn in its place in
      // the order.
      if (layerbands::DrawInBands(*gen, *drawer, marks, patterns, target)) continue;
    }
    DrawLayerOnto(*layer, target);
  }
}

// Runs on the calling thread and gathers what the drawing needs; the returned function does the
// painting. That function owns its drawers but holds plain pointers to the layers, marks and
// patterns, which must stay alive and unchanged while it runs.
std::function<void(QImage&, const std::atomic<bool>&)> UserLayerManager::PlanDrawAside(
    const VcTransform& transform, const RECT& client) const {
  if (transform.outputMode != kOutputScreen) return {};
  MarkManager* marks = app_ != nullptr ? app_->GetMarkManager() : nullptr;
  FillPatterns* patterns = app_ != nullptr ? &app_->FillPatternBitmaps() : nullptr;
  struct Entry {
    Gen* layer;
    // Shared rather than unique because std::function requires a callable that can be copied.
    std::shared_ptr<GenDraw> drawer;
  };
  std::vector<Entry> entries;
  bool large = false;
  for (const auto& layer : layers_) {
    if (IsGroupEntry(*layer)) continue;
    auto* gen = dynamic_cast<Gen*>(layer.get());
    auto* drawer = dynamic_cast<GenDraw*>(KivDrawOf(*layer));
    // One unsuitable layer rules out the whole plan, since all layers go onto one image in list
    // order.
    if (gen == nullptr || drawer == nullptr || drawer->GraphsShown()) return {};
    // One layer must reach the limit by itself; sizes are not added up. Layers of 500 and 20000
    // objects give a plan, two of 19999 do not.
    if (gen->ObjectRecordCount() >= kMinAsideObjects) large = true;
    // A drawer keeps the state of the paint it draws: the layer's own one stays with the
    // user-interface thread.
    auto copy = std::make_shared<GenDraw>(gen, marks, patterns);
    // The settings are copied now, so later changes to the layer's own drawer do not reach a plan
    // already made.
    copy->SetDisplaySettings(drawer->DisplaySettings());
    copy->SetGraphSettings(drawer->GraphSettings());
    copy->SetSelectedOnly(drawer->SelectedOnly());
    copy->SetScrollTracking(drawer->ScrollTracking());
    entries.push_back({gen, std::move(copy)});
  }
  if (!large) return {};
  return [entries = std::move(entries), marks, patterns, transform, client](
             QImage& image, const std::atomic<bool>& cancel) {
    platform::Dc dc(&image);
    const MapDrawTarget target{dc, transform, client, client, &image};
    for (const Entry& entry : entries) {
      // Looked at before each layer, so a cancelled run can leave the image with only the lower
      // layers drawn.
      if (cancel) return;
      if (layerbands::DrawInBands(*entry.layer, *entry.drawer, marks, patterns, target)) continue;
      entry.drawer->DrawOnto(dc, transform, client, client);
    }
  };
}

void UserLayerManager::FollowDrawAside(const VcTransform& transform, const RECT& client) {
  for (const auto& layer : layers_) {
    if (IsGroupEntry(*layer)) continue;
    // The painting used separate drawers, so the layers and their own drawers have not yet seen
    // this transform. Without this step hit tests would go on measuring with the scales of the
    // previous draw.
    layer->SetScaleOffset(transform.scaleX, transform.scaleY, transform.offsetX, transform.offsetY);
    if (KivDraw* drawer = KivDrawOf(*layer)) PrepareDrawer(*drawer, nullptr, transform, client, client);
  }
}

void UserLayerManager::AddExtent(ExtentUnion& all) const { AddShownExtents(layers_, true, all); }
