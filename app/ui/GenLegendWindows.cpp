/*
 * Creates, replaces and reports the graph and colour-class legend windows of one layer, and
 * gathers those of all user layers for output. ShowLegend retires the window in the slot, has Make
 * build a new one from the current settings, places it and stores it. Most other methods reach a
 * legend through Window, which yields null unless the legend exists and has a window, so they do
 * nothing for a missing one. The two free functions at the end start from a layer, go through its
 * drawer to this object, and use the same accessors.
 */
#include "app/ui/GenLegendWindows.h"

#include <QWidget>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/CMainFrame.h"
#include "app/commands/ThematicCommands.h"
#include "app/document/UserLayerManager.h"
#include "draw/GenDraw.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/Gen.h"
#include "thematic/GraphSetting.h"
#include "thematic/RankSetting.h"

namespace {

// The field name of a graph item: the joined table's column, or the attribute field (0 the
// user id).
std::string ItemName(const Gen& layer, const GraphSetting& graph, int field) {
  // Attribute fields count from 1 because 0 stands for the user id: field 1 is names[0]. A field
  // beyond the list, or a negative one, gives an empty name.
  if (graph.src == GraphSetting::kFromJoinedTable) return layer.GetFieldName(true, field);
  if (field == 0) return "UserID";
  std::vector<std::string> names;
  layer.GetAttributeFieldNames(names);
  return field >= 1 && field <= static_cast<int>(names.size()) ? names[static_cast<std::size_t>(field - 1)]
                                                               : std::string();
}

}  // namespace

GenLegendWindows::GenLegendWindows(CKivDoc& doc, CKivApp* app, Gen& layer, GenDraw& drawer)
    : doc_(doc), app_(app), layer_(layer), drawer_(drawer) {}

// The main window may already have deleted the legends it owns; the QPointers are null then, and
// deleting null does nothing.
GenLegendWindows::~GenLegendWindows() {
  delete graph_.data();
  delete rank_.data();
}

QWidget* GenLegendWindows::MainWindow() const { return app_ != nullptr ? app_->Frame() : nullptr; }

bool GenLegendWindows::HasOwner() const { return MainWindow() != nullptr; }

// Returns the slot itself, to be replaced or emptied; Window is the one to use for reading, since
// it also checks that the legend has a window.
QPointer<CScaledLegendWnd>& GenLegendWindows::Slot(ThematicLegend which) {
  return which == ThematicLegend::kGraph ? graph_ : rank_;
}

CScaledLegendWnd* GenLegendWindows::Window(ThematicLegend which) const {
  CScaledLegendWnd* legend = (which == ThematicLegend::kGraph ? graph_ : rank_).data();
  return legend != nullptr && legend->HasWindow() ? legend : nullptr;
}

CGraphNameDlg* GenLegendWindows::GraphWindow() const {
  // The cast holds because graph_ is filled only with what Make returns for kGraph, a
  // CGraphNameDlg. RankWindow relies on the same for rank_.
  return static_cast<CGraphNameDlg*>(Window(ThematicLegend::kGraph));
}

CRankNameDlg* GenLegendWindows::RankWindow() const { return static_cast<CRankNameDlg*>(Window(ThematicLegend::kRank)); }

CScaledLegendWnd* GenLegendWindows::Make(ThematicLegend which) {
  // The callbacks below capture these pointers rather than this, so they do not depend on this
  // object. The document, the application and the layer must still exist when a callback runs.
  Gen* layer = &layer_;
  CKivDoc* doc = &doc_;
  CKivApp* app = app_;
  if (which == ThematicLegend::kGraph) {
    GraphLegendContent content;
    // A pointer into the drawer's settings, not a copy, so the drawer must outlive the content's
    // use of it. The same goes for the layer's rank setting further down.
    content.graph = &drawer_.GraphSettings();
    doc_.GetGraphLegendFonts(&content.titleStyle, &content.itemStyle);
    for (int i = 0; i < content.graph->ItemCount(); ++i) {
      content.names.push_back(ItemName(layer_, *content.graph, content.graph->item[static_cast<std::size_t>(i)]));
    }
    content.ratio = GraphLegendRatio(*content.graph);
    return new CGraphNameDlg(std::move(content), layer_.DisplayName(),
                             [doc, app, layer] { ThematicCommands(*doc, app).ShowGraphDialog(*layer); });
  }
  const RankSetting* rank = layer_.GetRankSetting();
  // A layer without a rank setting has no colour-class legend. ShowLegend has retired the old
  // window by then, so the result is an empty slot.
  if (rank == nullptr) return nullptr;
  RankLegendContent content;
  content.rank = rank;
  content.geometry = layer_.GeometryKind();
  doc_.GetRankLegendFonts(&content.titleStyle, &content.itemStyle);
  return new CRankNameDlg(std::move(content), rank->title, [doc, app, layer](int command) {
    ThematicCommands dialogs(*doc, app);
    // Any command other than kClassCommand opens the unique-value dialog.
    if (command == CRankNameDlg::kClassCommand) {
      dialogs.ShowRankClassDialog(*layer);
    } else {
      dialogs.ShowRankUniqueDialog(*layer);
    }
  });
}

// Without a main window it returns before touching the slot. Otherwise the old legend goes first
// and its corner is kept for PlaceLegend. If Make or CreateWindow then fails, the slot stays
// empty.
void GenLegendWindows::ShowLegend(ThematicLegend which, const RECT* place) {
  QWidget* owner = MainWindow();
  if (owner == nullptr) return;
  QPointer<CScaledLegendWnd>& slot = Slot(which);
  const std::optional<QPoint> oldCorner = RetireLegend(slot.data());
  slot = nullptr;
  CScaledLegendWnd* legend = Make(which);
  if (legend == nullptr) return;
  if (!legend->CreateWindow(owner)) {
    delete legend;
    return;
  }
  // A null place is passed on as an all-zero rectangle, next to the old corner if there was one.
  PlaceLegend(*legend, owner, place != nullptr ? *place : RECT{}, oldCorner);
  slot = legend;
  legend->show();
  // The legend never keeps the activation from the map.
  owner->activateWindow();
}

void GenLegendWindows::ShowLegendWindow(ThematicLegend which, bool show) {
  if (CScaledLegendWnd* legend = Window(which)) legend->setVisible(show);
}

void GenLegendWindows::DestroyLegend(ThematicLegend which) {
  QPointer<CScaledLegendWnd>& slot = Slot(which);
  RetireLegend(slot.data());
  slot = nullptr;
}

// The result is state, left, top, right, bottom. State 0 means no window, 1 shown or minimised, 2
// hidden. A visible legend from (10, 20) to (210, 120) gives {1, 10, 20, 210, 120}; a minimised
// one gives {1, 0, 0, 0, 0}, as its rectangle is not read.
std::array<int, 5> GenLegendWindows::LegendPlace(ThematicLegend which) const {
  const CScaledLegendWnd* legend = Window(which);
  if (legend == nullptr) return {};
  std::array<int, 5> place{};
  place[0] = legend->isVisible() || legend->isMinimized() ? 1 : 2;
  if (legend->isMinimized()) return place;
  const RECT rect = legend->WindowRectIn(MainWindow());
  place[1] = rect.left;
  place[2] = rect.top;
  place[3] = rect.right;
  place[4] = rect.bottom;
  return place;
}

bool GenLegendWindows::IsPointInLegends(int x, int y) const {
  // Hidden legends are passed over. frameGeometry includes the window frame, so a point on the
  // title bar counts as inside.
  for (ThematicLegend which : {ThematicLegend::kGraph, ThematicLegend::kRank}) {
    const CScaledLegendWnd* legend = Window(which);
    if (legend != nullptr && legend->isVisible() && legend->frameGeometry().contains(x, y)) return true;
  }
  return false;
}

void GenLegendWindows::MoveLegends(int dx, int dy) {
  for (ThematicLegend which : {ThematicLegend::kGraph, ThematicLegend::kRank}) {
    // There is no visibility test here, so a hidden legend is passed on for moving as well.
    if (CScaledLegendWnd* legend = Window(which)) FurnitureRegistry::MoveFloatingWindow(legend, dx, dy);
  }
}

std::vector<CFloatingWnd*> ThematicLegendWindowsOf(CKivDoc& doc) {
  std::vector<CFloatingWnd*> all;
  for (const auto& layer : doc.Users().Layers()) {
    // dynamic_cast gives null for a null pointer as well as for another type, so a layer with no
    // drawer, another kind of drawer or no legend windows is skipped.
    auto* drawer = dynamic_cast<GenDraw*>(layer->Drawer());
    auto* legends = drawer != nullptr ? dynamic_cast<GenLegendWindows*>(drawer->LegendWindows()) : nullptr;
    if (legends == nullptr) continue;
    // A window alone is not enough: the legend is listed only while the layer shows its classes,
    // and the graph legend only while the drawer shows its graphs.
    if (CRankNameDlg* rank = legends->RankWindow(); rank != nullptr && layer->AreClassesShown()) all.push_back(rank);
    if (CGraphNameDlg* graph = legends->GraphWindow(); graph != nullptr && drawer->GraphsShown()) all.push_back(graph);
  }
  return all;
}

std::function<bool(const std::string& path)> ColourClassLegendWriter(Gen& layer) {
  auto* drawer = dynamic_cast<GenDraw*>(layer.Drawer());
  const auto* legends = drawer != nullptr ? dynamic_cast<const GenLegendWindows*>(drawer->LegendWindows()) : nullptr;
  const CRankNameDlg* window = legends != nullptr ? legends->RankWindow() : nullptr;
  if (window == nullptr || window->isMinimized()) return {};
  // The writer may run after the legend was replaced or closed. The QPointer is null once that
  // window is deleted, and the writer then returns false. The minimised state is tested only here,
  // when the writer is made.
  QPointer<const CRankNameDlg> kept(window);
  return [kept](const std::string& path) { return kept != nullptr && kept->SaveImage(path) == kResultSuccess; };
}
