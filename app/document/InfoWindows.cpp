// The document's information windows: opening them from the information tool, for every
// object in view and from the data windows, their two text styles, the closing of every
// leader window and data window, the link files of the link-file mode, and what the windows
// ask of the document and the view.
#include "app/document/InfoWindows.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/document/DocCommandHost.h"
#include "app/document/DocInfoWindowHost.h"
#include "app/document/LeaderWindows.h"
#include "app/commands/SelectionCommands.h"
#include "app/document/UserLayerManager.h"
#include "common/CsvFields.h"
#include "common/FileUtil.h"
#include "draw/GenDraw.h"
#include "draw/LayerDataWindows.h"
#include "furniture/DocDisplaySetting.h"
#include "furniture/InfoWindowRules.h"
#include "furniture/ui/CAttrInfoDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "layers/ObjectRef.h"
#include "platform/TextCodec.h"
#include "tools/ToolTable.h"
#include "tools/VcTrack.h"

namespace {

constexpr int kOpenAllCommand = 32926;
constexpr int kCloseAllCommand = 32927;
// The attribute tool: the click tool with this pending operation.
constexpr int kModeEditAttributes = 34;
// A stored style is read through a working buffer of this many bytes; longer texts are cut.
constexpr std::size_t kStyleTextBytes = 127;
// A full style text has ten fields with the background colour last; a text of nine lacks that
// colour and is still accepted.
constexpr int kStyleFieldsMax = 10;
constexpr int kStyleFieldsMin = 9;
// Cascades stop this far short of the screen's right and bottom edges.
constexpr int kScreenMargin = 100;

// Adapter through which the windows reach the document and the view. The style calls lead through
// the document back to InfoWindows, so the windows need not know that class. The view is fetched
// again at each call and may be absent: the queries then answer with an empty rectangle or false,
// and key forwarding does nothing.
class DocInfoWindowHost final : public InfoWindowHost {
 public:
  DocInfoWindowHost(CKivDoc& doc, CKivApp* app) : doc_(doc), app_(app) {}

  FontInfo InfoStyle(bool enlarged) const override {
    return doc_.Information().InfoTextStyle(enlarged ? InfoWindows::kInfoStyleMaximised
                                                     : InfoWindows::kInfoStyleNormal);
  }
  bool SetInfoWindowStyle(const FontInfo& style, bool enlarged) override {
    return doc_.Information().SetInfoWindowStyle(style, enlarged);
  }
  QRect ViewClientOnScreen() const override {
    CKivView* view = View();
    if (view == nullptr) return {};
    return {view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size()};
  }
  // Both tests are needed: the pending operation counts only while the click tool is the current
  // one.
  bool IsAttributeToolActive() const override {
    CKivView* view = View();
    return view != nullptr && view->Track() != nullptr && view->Track()->ToolIndex() == tool::kStd &&
           view->ViewMode() == kModeEditAttributes;
  }
  // The follow-up runs only when ChangeObjectAttributes reports a change. Without a change nothing
  // is repainted, the data windows stay as they are and no edit is counted. The title is updated
  // last, after the edit has been added.
  void EditObjectAttributes(const ObjectRef& target) override {
    Gen* layer = target.layer;
    if (layer == nullptr || !layer->ChangeObjectAttributes(layer->GeometryKind(), target.index)) return;
    if (CKivView* view = View()) view->InvalidateChangedObjects(*layer);
    layer->RefreshDataWindows(nullptr);
    layer->AddEdits(1);
    doc_.UpdateTitle();
  }
  void ForwardToolKey(QKeyEvent& event) override {
    if (CKivView* view = View()) view->HandleToolModifierKey(event);
  }

 private:
  CKivView* View() const { return app_ != nullptr ? app_->View() : nullptr; }

  CKivDoc& doc_;
  CKivApp* app_;
};

// Resets the whole style before setting its values, so nothing of an earlier style survives. The
// two styles differ only in font height.
void SetInfoStyleDefaults(FontInfo& style, int index) {
  style = FontInfo{};
  style.font.height = index == InfoWindows::kInfoStyleMaximised ? 80 : -14;
  style.font.weight = 400;
  style.font.charSet = 128;
  style.font.faceName = "ＭＳ Ｐゴシック";
  style.textColor = 0;
  style.backColor = 0xFFFFFF;
  style.backMode = FontInfo::kBackOpaque;
  style.horzPlace = 0;
  style.vertPlace = 0;
}

CAttrInfoDlg* AsInfo(CFloatingWnd* w) { return qobject_cast<CAttrInfoDlg*>(w); }

bool IsShown(const CFloatingWnd* w) { return w != nullptr && w->HasWindow() && w->isVisible(); }

// The screen's size less the margin, the furthest a cascade's corner goes.
POINT CascadeLimit(const QWidget* view) {
  // The view's own screen comes first, then the primary one. With neither, a size of 1024 by 768
  // is assumed, which gives a limit of 924, 668.
  QScreen* screen = view != nullptr && view->screen() != nullptr ? view->screen() : QGuiApplication::primaryScreen();
  const QSize size = screen != nullptr ? screen->geometry().size() : QSize(1024, 768);
  return {size.width() - kScreenMargin, size.height() - kScreenMargin};
}

// The rectangle has no extent because only its corner matters here. Flag 0 goes with such a
// corner, while ShowInfoWindowFor uses 1 for no given place and 2 for the full rectangle of a
// replaced window.
ObjectRef PlacedAt(ObjectRef target, POINT corner) {
  target.flag = 0;
  target.rect = {corner.x, corner.y, corner.x, corner.y};
  return target;
}

}  // namespace

// The host keeps a reference to doc and the bare app pointer, so both must outlive it.
std::unique_ptr<InfoWindowHost> MakeInfoWindowHost(CKivDoc& doc, CKivApp* app) {
  return std::make_unique<DocInfoWindowHost>(doc, app);
}

InfoWindows::InfoWindows(DocCommandHost& doc, FurnitureRegistry& furniture, LeaderWindows& leaders,
                         InfoWindowHost* host, CKivApp* app)
    : doc_(doc), furniture_(furniture), leaders_(leaders), host_(host), app_(app) {
  for (FontInfo& style : styles_) style.SetDefaults();
  MapInfoWindowCommands();
}

CKivView* InfoWindows::View() const { return app_ != nullptr ? app_->View() : nullptr; }

QMainWindow* InfoWindows::MainWindow() const { return app_ != nullptr ? app_->MainWindow() : nullptr; }

// An index other than 0 or 1 is ignored. The defaults are written before the text is read, so a
// text with fewer than nine fields leaves a complete default style and not the previous one.
void InfoWindows::ReadTextStyleSetting(std::string_view text, int index) {
  if (index < 0 || index > 1) return;
  FontInfo& style = styles_[static_cast<std::size_t>(index)];
  SetInfoStyleDefaults(style, index);
  std::string buffer = platform::CutToCp932Bytes(text, kStyleTextBytes);
  std::vector<std::string> fields;
  int n = SplitCsvLine(buffer, kStyleFieldsMax, fields);
  if (n < kStyleFieldsMin) return;
  // Kept aside because parsing may overwrite the colour. After a nine-field text the default
  // white, 0xFFFFFF, is put back.
  std::uint32_t defaultBack = style.backColor;
  style.ParseSettingFields(fields);
  if (n < kStyleFieldsMax) style.backColor = defaultBack;
}

// The handlers capture this, so they are tied to this one object, which cannot be copied.
void InfoWindows::MapInfoWindowCommands() {
  MapCommand(kOpenAllCommand, [this] { OpenAllInfoWindows(); });
  MapUpdate(kOpenAllCommand, [this](CommandUI& ui) {
    ui.Enable(!doc_.Users().IsEditLayerEmpty() && !doc_.Users().IsEditLayerSpecialLayout());
  });
  MapCommand(kCloseAllCommand, [this] { CloseInfoWindowsAndLists(); });
  MapUpdate(kCloseAllCommand, [this](CommandUI& ui) { ui.Enable(AnyInfoWindowOrListShown()); });
}

// The list receives the window only after its creation has succeeded. On failure the object is
// deleted here and the caller gets nullptr, so the list holds no half-made window.
CAttrInfoDlg* InfoWindows::CreateInfoWindow(const ObjectRef& target, int format, int sizeIndex) {
  CKivView* view = View();
  auto* window = new CAttrInfoDlg;
  window->Init(target, view, host_, format, sizeIndex);
  if (!window->CreateWindow(MainWindow())) {
    delete window;
    return nullptr;
  }
  furniture_.leaderWindows.push_back(window);
  return window;
}

CAttrInfoDlg* InfoWindows::OpenInfoWindow(const ObjectRef& target) {
  CAttrInfoDlg* window = CreateInfoWindow(target, doc_.DisplaySetting().infoFormat, doc_.DisplaySetting().infoSize);
  if (window == nullptr) return nullptr;
  window->show();
  if (doc_.DisplaySetting().showInfoLeader) window->RedrawLeader();
  return window;
}

// When the view's selection target is 1, the objects come from the search over the layers;
// otherwise only the edit layer is searched, and it must be a selectable Gen. A missing or
// unselectable edit layer ends the click silently, whereas a search that finds nothing shows the
// message.
void InfoWindows::OpenInfoWindowsAt(const FPOINT& point) {
  CKivView* view = View();
  if (doc_.Users().GetLayerCount() == 0 || view == nullptr) return;
  std::vector<ObjectRef> objects;
  if (view->GetSelectionTarget() == 1) {
    leaders_.FindObjectsUnderPoint(point, objects);
  } else {
    auto* edit = dynamic_cast<Gen*>(doc_.Users().EditLayer());
    if (edit == nullptr || !edit->IsSelectableNow()) return;
    double best = edit->SetHitRect(point, kHitPixelsNear);
    std::vector<int> found;
    edit->FindNearObjects(edit->GeometryKind(), point, best, found);
    for (int index : found) objects.push_back(MakeObjectRef(edit, index));
  }
  if (objects.empty()) {
    SelectionCommands::ShowNotFoundMessage(0);
    return;
  }
  POINT q;
  // Without a screen position for the click there is no corner to start the cascade from, so no
  // window opens.
  if (!view->WorldToScreen(point, q)) return;
  const POINT limit = CascadeLimit(view);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // The running number i sets each window's place in the cascade, so that several hits do not
    // share one corner by number alone; the limit is the same for the whole cascade.
    OpenInfoWindow(PlacedAt(objects[i], ClickCascadeCorner(q, static_cast<int>(i), limit)));
  }
}

// Works in two stages: the edit layer is asked for the objects in the view's extent, then its
// drawer, set up for the current view, gives each object's anchor. The checks come before the
// drawer is touched, so an early return leaves its state unchanged.
void InfoWindows::OpenAllInfoWindows() {
  CKivView* view = View();
  if (doc_.Users().IsEditLayerEmpty() || view == nullptr) return;
  auto* edit = dynamic_cast<Gen*>(doc_.Users().EditLayer());
  if (edit == nullptr || !edit->IsSelectableNow()) return;
  FRECT extent;
  view->GetViewExtent(extent);
  std::vector<int> found;
  if (edit->FindInArea(edit->GeometryKind(), extent, found) <= 0) return;
  auto* drawer = dynamic_cast<GenDraw*>(edit->Drawer());
  const std::optional<VcTransform> transform = view->GetTransform();
  if (drawer == nullptr || !transform) return;
  const POINT limit = CascadeLimit(view);
  drawer->SetTransform(*transform);
  drawer->SetThinningFromScale();
  drawer->SetDrawingRect(view->ViewClientRect());
  // The former setting is kept and put back after the loop. Inside the loop, skip an object with
  // continue and not with return, or the drawer would keep the changed setting.
  const bool noOffset = drawer->SetNoPrintOffset(true);
  for (int index : found) {
    // A reference, not a copy: windows opened in earlier turns are already in the list, so the
    // duplicate test and the corners gathered below take them into account.
    const auto& list = furniture_.leaderWindows;
    const bool open = std::any_of(list.begin(), list.end(), [&](CFloatingWnd* w) {
      return AsInfo(w) != nullptr && w->isVisible() && CLeadDlg::IsWindowFor(AsInfo(w), edit, index);
    });
    if (open) continue;
    POINT anchor;
    // An object for which the drawer has no anchor gets no window; the others still do.
    if (!drawer->GetAnchorPoint(index, anchor)) continue;
    view->LogicalToScreen(anchor);
    std::vector<POINT> corners;
    // Corners of the information windows now shown, in screen coordinates like the converted
    // anchor, so that OpenAllCorner can compare them.
    for (CFloatingWnd* w : list) {
      if (AsInfo(w) == nullptr || !IsShown(w)) continue;
      const QPoint c = w->frameGeometry().topLeft();
      corners.push_back({c.x(), c.y()});
    }
    OpenInfoWindow(PlacedAt(MakeObjectRef(edit, index), OpenAllCorner(anchor, corners, limit)));
    // Opening may have drawn a leader line, which sets the drawer for the view anew.
    drawer->SetNoPrintOffset(true);
  }
  drawer->SetNoPrintOffset(noOffset);
}

// Both passes run from the end of the list, where new windows are appended, so the most recent
// shown leader window is met first. The first pass only decides whether that window already
// belongs to the object; the second removes it and takes over its place.
void InfoWindows::ShowInfoWindowFor(Gen* layer, int index) {
  auto& list = furniture_.leaderWindows;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    auto* leader = qobject_cast<CLeadDlg*>(*it);
    if (leader == nullptr || !IsShown(leader)) continue;
    if (CLeadDlg::IsWindowFor(leader, layer, index)) return;
    // Only the most recent shown window is compared. An older window of the same object does not
    // stop a new one from opening.
    break;
  }
  ObjectRef target = MakeObjectRef(layer, index);
  target.flag = 1;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    auto* leader = qobject_cast<CLeadDlg*>(*it);
    if (leader == nullptr || !IsShown(leader)) continue;
    const QRect outer = leader->frameGeometry();
    if (outer.isEmpty()) continue;
    if (!leader->isMinimized()) {
      // A minimised window has no useful place to pass on, so the flag stays 1 for it, but it is
      // closed all the same.
      target.flag = 2;
      target.rect = {outer.left(), outer.top(), outer.left() + outer.width(), outer.top() + outer.height()};
    }
    // The line is invalidated while the window still exists, since it belongs to that window;
    // destroying and deleting come after.
    leader->InvalidateLeader();
    leader->DestroyWindow();
    // Turns the reverse iterator into a forward one for the same element: with three windows and
    // it on the last, next(it).base() points at index 2. Erasing invalidates it, so the loop must
    // end here.
    list.erase(std::next(it).base());
    delete leader;
    break;
  }
  OpenInfoWindow(target);
}

// An equal style is not stored again, and false tells the caller that nothing changed.
bool InfoWindows::SetInfoWindowStyle(const FontInfo& style, bool enlarged) {
  FontInfo& stored = styles_[enlarged ? kInfoStyleMaximised : kInfoStyleNormal];
  if (stored == style) return false;
  stored = style;
  return true;
}

// Leader windows are closed, whereas the layers' data windows are only hidden. User group layers
// are passed over, as in AnyInfoWindowOrListShown, which enables the command; keep the two loops
// in step.
void InfoWindows::CloseInfoWindowsAndLists() {
  furniture_.CloseLeaderWindows();
  for (const auto& layer : doc_.Users().Layers()) {
    if (DocCommandHost::IsUserGroupKind(layer->DataKind())) continue;
    auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer());
    if (drawer != nullptr && drawer->DataWindows() != nullptr) drawer->DataWindows()->HideWindows();
  }
}

bool InfoWindows::AnyInfoWindowOrListShown() const {
  for (const auto& layer : doc_.Users().Layers()) {
    if (DocCommandHost::IsUserGroupKind(layer->DataKind())) continue;
    const auto* drawer = dynamic_cast<const GenDraw*>(layer->Drawer());
    if (drawer != nullptr && drawer->DataWindows() != nullptr && drawer->DataWindows()->IsDataWindowVisible()) {
      return true;
    }
  }
  // Measurement windows close with the information windows, so they count too.
  const auto& list = furniture_.leaderWindows;
  return std::any_of(list.begin(), list.end(),
                     [](CFloatingWnd* w) { return qobject_cast<CLeadDlg*>(w) != nullptr && IsShown(w); });
}

// Looks through the layers regardless of the view's selection target, unlike OpenInfoWindowsAt.
// The message appears only when no object is hit; objects without attributes or without a link are
// passed over silently, and a link shared by two objects is opened twice.
void InfoWindows::OpenLinksAt(const FPOINT& point) {
  std::vector<ObjectRef> objects;
  leaders_.FindObjectsUnderPoint(point, objects);
  if (objects.empty()) {
    SelectionCommands::ShowNotFoundMessage(0);
    return;
  }
  for (const ObjectRef& object : objects) {
    const GENATR* attributes = object.GetAttributes();
    if (attributes == nullptr) continue;
    const std::string link(attributes->fields[kAttrLinkFile]);
    if (!link.empty()) OpenLink(link);
  }
}
