// The writing of a work file: the steps of the fixed writing order, each followed by the
// kept lines of its step, so that a line the reading kept goes back where its part is
// written.
#include <QMainWindow>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/view/CKivView.h"
#include "app/document/DocLayerWindows.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/ui/CLayerSetDlg.h"
#include "app/document/DocManagerTable.h"
#include "app/ui/GenLegendWindows.h"
#include "app/commands/ShpImportCommands.h"
#include "app/document/UserLayerManager.h"
#include "app/workfile/WorkFileBackgroundLines.h"
#include "app/commands/SearchCommands.h"
#include "app/workfile/WorkFileFurnitureLines.h"
#include "app/workfile/WorkFileKeep.h"
#include "common/CsvFields.h"
#include "common/PathUtil.h"
#include "common/WebMercator.h"
#include "draw/BlDraw.h"
#include "draw/GyoDraw.h"
#include "draw/MarkManager.h"
#include "draw/MeshDraw.h"
#include "draw/OverlayWorkLines.h"
#include "furniture/DocDisplaySetting.h"
#include "furniture/MapLegend.h"
#include "furniture/MapTitle.h"
#include "furniture/ui/CAttrInfoDlg.h"
#include "furniture/ui/CLeadCalcDlg.h"
#include "furniture/ui/CLeadProfDlg.h"
#include "furniture/ui/CLegendDlg.h"
#include "furniture/ui/CTitleDlg.h"
#include "furniture/ui/FurnitureRegistry.h"
#include "layers/Gen.h"
#include "layers/ShpBackgroundManager.h"
#include "raster/ElevationManager.h"
#include "raster/RasterImageManager.h"
#include "tiles/TileLayerManager.h"
#include "draw/GenDraw.h"
#include "layers/UserLayerWorkLines.h"
#include "layers/ui/CLayerSnapDlg.h"
#include "platform/TextCodec.h"
#include "platform/ui/WindowUtil.h"
#include "thematic/GraphSetting.h"
#include "thematic/RankSetting.h"

namespace {

std::string FormatDouble8(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.8f", v);
  return buffer;
}

// A path line written relative to the work file: "key=path" and the rest of its fields.
std::string FormatPathLine(std::string_view key, std::string_view workFile,
                           std::string_view absolutePath, std::string_view rest) {
  std::string line(key);
  line += '=';
  WriteCsvText(line, MakeRelativePath(workFile, absolutePath));
  if (!rest.empty()) {
    line += ',';
    line += rest;
  }
  return line;
}

// A thematic legend's state and rectangle: the window's while a main window owns the
// legends, otherwise the place the work file gave (kept for a document without windows).
std::array<int, 5> LegendPlaceOf(const GenDraw& drawer, ThematicLegend which, const std::array<int, 5>& stored) {
  const auto* legends = dynamic_cast<const GenLegendWindows*>(drawer.LegendWindows());
  return legends != nullptr && legends->HasOwner() ? legends->LegendPlace(which) : stored;
}

// The number a window line gives its object: the object's index in the layer as the work
// file's reading will open it. A layer whose file holds what memory holds is read back
// without its deleted objects, so the object is counted among the live ones; a layer left
// modified (its save declined) opens its file as it was last written, whose records the
// memory's indices still follow. 0 for an object that will not be there.
int ObjectNumberInFile(const Gen& layer, int index) {
  return layer.EditCount() == 0 ? layer.LivePositionOf(index) : index;
}

// The rectangle fields of a leader window's line: left, top, right and bottom of its frame
// on the main window; zeros for none (a minimised window).
std::string RectFields(const QRect& rect) {
  if (rect.isNull()) return "0,0,0,0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", rect.left(), rect.top(), rect.left() + rect.width(),
                rect.top() + rect.height());
  return buffer;
}

}  // namespace

// One writing of the document to the bytes of a work file at path.
class CKivDoc::WorkFileWriting {
 public:
  WorkFileWriting(const CKivDoc& doc, const std::string& path)
      : doc_(doc),
        path_(path),
        keep_(doc.workKeep_.get()),
        view_(doc.app_ != nullptr ? doc.app_->View() : nullptr),
        mainWindow_(doc.app_ != nullptr ? doc.app_->MainWindow() : nullptr) {}

  std::string Write();

 private:
  using Step = void (WorkFileWriting::*)();
  struct StepRow {
    WorkWriteStep step;
    Step write;  // nullptr: the step has only kept lines
  };
  static const StepRow kOrder[];

  void MainWindowLine();
  void ViewAreaLine();
  void OverlayLines();
  void PrintLine();
  void TextStyleLines();
  void EnvironmentLines();
  void DisplayLine();
  void TitleLines();
  void LegendLines();
  void FloatingLines() { FurnitureLines(kStepFloating); }
  void LinkMenuLines() { FurnitureLines(kStepLinkMenu); }
  void FurnitureLines(WorkWriteStep step);
  void LayerWindowLines();
  void LayerListLines();
  void VectorBackgroundLines();
  void RasterLines();
  void UserLayerLines();
  // The information and measurement windows of the layer's objects.
  void InfoWindowLines(const Gen& layer);
  void MeasureWindowLines(const Gen& layer);
  void ProfileWindowLines(const Gen& layer);
  // A window's outer rectangle relative to the main window; empty when minimised.
  QRect WindowRect(const QWidget& window) const;
  void GroupLine(const KivData& group);
  std::string LayerLine(const KivData& layer) const;
  std::vector<const KivData*> NamedLayers() const;

  void Put(std::string_view utf8Line);
  void PutRaw(std::string_view raw);
  void PutKept(int step);
  void PutKeptLine(const KeptWorkLine& kept);
  // The kept lines placed right after entry among the user layers (first: none).
  void PutKeptAfter(const KivData* entry);
  bool IsUserEntry(const KivData* entry) const;
  void UserEntryLines(const KivData& layer);

  const CKivDoc& doc_;
  const std::string& path_;
  const WorkFileKeep* keep_;
  CKivView* view_;
  QMainWindow* mainWindow_;
  std::string out_;
};

const CKivDoc::WorkFileWriting::StepRow CKivDoc::WorkFileWriting::kOrder[] = {
    {kStepMainWindow, &WorkFileWriting::MainWindowLine},
    {kStepViewArea, &WorkFileWriting::ViewAreaLine},
    {kStepOverlays, &WorkFileWriting::OverlayLines},
    {kStepPrint, &WorkFileWriting::PrintLine},
    {kStepTextStyles, &WorkFileWriting::TextStyleLines},
    {kStepEnvironment, &WorkFileWriting::EnvironmentLines},
    {kStepDisplay, &WorkFileWriting::DisplayLine},
    {kStepTitle, &WorkFileWriting::TitleLines},
    {kStepLegend, &WorkFileWriting::LegendLines},
    {kStepFloating, &WorkFileWriting::FloatingLines},
    {kStepLinkMenu, &WorkFileWriting::LinkMenuLines},
    {kStepLayerWindows, &WorkFileWriting::LayerWindowLines},
    {kStepLayerLists, &WorkFileWriting::LayerListLines},
    {kStepVectorBackgrounds, &WorkFileWriting::VectorBackgroundLines},
    {kStepRasters, &WorkFileWriting::RasterLines},
    {kStepUserLayers, &WorkFileWriting::UserLayerLines},
};

std::string CKivDoc::WorkFileWriting::Write() {
  for (const StepRow& row : kOrder) {
    if (row.write != nullptr) (this->*row.write)();
    PutKept(row.step);
  }
  return std::move(out_);
}

void CKivDoc::WorkFileWriting::Put(std::string_view utf8Line) {
  std::string_view line = utf8Line;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  out_ += platform::Cp932FromUtf8(line);
  out_ += "\r\n";
}

void CKivDoc::WorkFileWriting::PutRaw(std::string_view raw) {
  out_ += raw;
  out_ += "\r\n";
}

void CKivDoc::WorkFileWriting::PutKept(int step) {
  if (keep_ == nullptr) return;
  for (const KeptWorkLine& kept : keep_->lines) {
    if (kept.step != step) continue;
    // Those put in their place among the user layers already.
    if (kept.anchored && (kept.after == nullptr || IsUserEntry(kept.after))) continue;
    PutKeptLine(kept);
  }
}

void CKivDoc::WorkFileWriting::PutKeptLine(const KeptWorkLine& kept) {
  if (kept.isPath) {
    Put(FormatPathLine(kept.key, path_, kept.absolutePath, kept.rest));
  } else {
    PutRaw(kept.raw);
  }
}

void CKivDoc::WorkFileWriting::PutKeptAfter(const KivData* entry) {
  if (keep_ == nullptr) return;
  for (const KeptWorkLine& kept : keep_->lines) {
    if (kept.anchored && kept.after == entry) PutKeptLine(kept);
  }
}

bool CKivDoc::WorkFileWriting::IsUserEntry(const KivData* entry) const {
  const LayerList& layers = doc_.users_->Layers();
  return std::any_of(layers.begin(), layers.end(), [entry](const auto& l) { return l.get() == entry; });
}

void CKivDoc::WorkFileWriting::MainWindowLine() {
  if (mainWindow_ == nullptr) {
    if (keep_ != nullptr && keep_->mainWndRaw) PutRaw(*keep_->mainWndRaw);
    return;
  }
  const bool maximised = mainWindow_->isMaximized();
  const QRect r = maximised ? mainWindow_->normalGeometry() : mainWindow_->geometry();
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "MainWndKey=%d,%d,%d,%d,%d", maximised ? 1 : 0, r.left(),
                r.top(), r.left() + r.width(), r.top() + r.height());
  Put(buffer);
}

void CKivDoc::WorkFileWriting::ViewAreaLine() {
  if (view_ == nullptr) {
    if (keep_ != nullptr && keep_->viewAreaRaw) PutRaw(*keep_->viewAreaRaw);
    return;
  }
  FRECT extent;
  view_->GetViewExtent(extent);
  if (keep_ != nullptr && keep_->appliedExtent && *keep_->appliedExtent == extent) {
    Put("ViewArea=" + *keep_->viewAreaValue);
    return;
  }
  FRECT lonLat = extent;
  if (!IsGeographicDisplay()) MercatorRectToLonLat(extent, lonLat);
  Put("ViewArea=" + FormatDouble8(lonLat.xmin) + "," + FormatDouble8(lonLat.ymin) + "," +
      FormatDouble8(lonLat.xmax) + "," + FormatDouble8(lonLat.ymax));
}

void CKivDoc::WorkFileWriting::OverlayLines() {
  if (view_ == nullptr) {
    if (keep_ == nullptr) return;
    for (const auto& raw : keep_->overlayRaw) {
      if (raw) PutRaw(*raw);
    }
    return;
  }
  Put(FormatMeshDisp1Line(view_->MeshOverlay().Setting()));
  Put(FormatBlDispLine(view_->GraticuleOverlay().Setting()));
  Put(FormatGyoDispLine(view_->CoastlineMap().Setting()));
}

void CKivDoc::WorkFileWriting::PrintLine() {
  if (view_ == nullptr) {
    if (keep_ != nullptr && keep_->printEnvRaw) PutRaw(*keep_->printEnvRaw);
    return;
  }
  Put(std::string(kPrintEnvKey) + "=" +
      WritePrintEnvValue(view_->GetPrintSetting(), keep_ != nullptr ? keep_->paper : PaperChoice{}));
}

void CKivDoc::WorkFileWriting::TextStyleLines() {
  Put("FontInfo=" + FormatTextStyleSetting(doc_.Information().InfoTextStyle(kInfoStyleNormal)));
  Put("FontInfo2=" + FormatTextStyleSetting(doc_.Information().InfoTextStyle(kInfoStyleMaximised)));
}

void CKivDoc::WorkFileWriting::EnvironmentLines() {
  if (doc_.app_ == nullptr) return;
  std::string line;
  doc_.app_->WriteSysEnvLine(line, "SysEnvModeKey");
  Put(line);
  if (const MarkManager* marks = doc_.app_->GetMarkManager()) {
    std::string page;
    marks->PrintMyPage(page, "MyPage");
    if (!page.empty()) Put(page);
  }
}

void CKivDoc::WorkFileWriting::DisplayLine() {
  Put(std::string(kBakDisp2Key) + "=" + WriteBakDisp2Value(doc_.displaySetting_));
}

// Every title that still has a window, shown or hidden, in list order.
void CKivDoc::WorkFileWriting::TitleLines() {
  for (const CFloatingWnd* w : doc_.furniture_->titleWindows) {
    const auto* title = qobject_cast<const CTitleDlg*>(w);
    if (title == nullptr || !title->HasWindow()) continue;
    const QRect r = platform::WindowFrameRect(*title, mainWindow_);
    const RECT rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    Put(std::string(kTitleKey) + "=" + WriteTitleValue(title->Content(), rect, title->IsFixed(), title->isVisible()));
  }
}

// Every legend that still has a window and at least one item, in the newest form.
void CKivDoc::WorkFileWriting::LegendLines() {
  for (const CFloatingWnd* w : doc_.furniture_->legendWindows) {
    const auto* legend = qobject_cast<const CLegendDlg*>(w);
    if (legend == nullptr || !legend->HasWindow() || legend->Items().empty()) continue;
    Put(legend->PrintLine(kLegend2Key, mainWindow_));
  }
}

void CKivDoc::WorkFileWriting::FurnitureLines(WorkWriteStep step) {
  FurnitureLineContext context{*doc_.furniture_, doc_.search_->SearchWindow(false, false),
                               doc_.search_->SearchWindow(true, false), mainWindow_, path_};
  std::vector<std::string> lines;
  for (const FurnitureLineWriter& row : FurnitureLineWriters()) {
    if (row.step == step) row.write(context, lines);
  }
  for (const std::string& line : lines) Put(line);
}

void CKivDoc::WorkFileWriting::LayerWindowLines() {
  auto putWindow = [&](const char* key, const QWidget* window) {
    if (window == nullptr || mainWindow_ == nullptr) return;
    const QRect r = platform::WindowFrameRect(*window, mainWindow_);
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s=%d,%d,%d,%d,%d", key, window->isVisible() ? 1 : 0, r.left(), r.top(),
                  r.left() + r.width(), r.top() + r.height());
    Put(buffer);
  };
  putWindow("LayerWnd", doc_.LayerWindows().LayerPanel());
  putWindow("SnapWnd", doc_.LayerWindows().SnapWindow());
  putWindow("ReadonlyWnd", doc_.LayerWindows().ReadOnlyWindow());
}

// The lists count the layers as the file names them, so that the n-th value belongs to the
// n-th layer read back.
void CKivDoc::WorkFileWriting::LayerListLines() {
  if (keep_ != nullptr && keep_->userLayerKept && !keep_->layerListRaw.empty()) {
    for (const std::string& raw : keep_->layerListRaw) PutRaw(raw);
    return;
  }
  const std::vector<const KivData*> layers = NamedLayers();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i] == doc_.users_->EditLayer()) Put("EditLayer=" + std::to_string(i));
  }
  if (layers.empty()) return;
  std::string snap = "SnapLayer=";
  std::string readOnly = "ReadonlyLayer=";
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (i > 0) {
      snap += ',';
      readOnly += ',';
    }
    snap += std::to_string(layers[i]->SnapModeBits());
    readOnly += layers[i]->IsReadOnly() ? '1' : '0';
  }
  Put(snap);
  Put(readOnly);
}

// The line that brings a user layer back: an empty layer is made anew, a layer with a file
// of its own opens that file, an imported shapefile is imported again from its source.
// Empty for a layer the file cannot name: a group entry, or data that is in no file (an
// import or new layer not saved, a file deleted since).
std::string CKivDoc::WorkFileWriting::LayerLine(const KivData& layer) const {
  const int kind = layer.DataKind();
  if (IsUserGroupKind(kind)) return {};
  const auto* gen = dynamic_cast<const Gen*>(&layer);
  if (gen != nullptr && gen->GetLiveAttributeCount() == 0) {
    std::string line = "GenNew=" + std::to_string(layer.GeometryKind()) + ",";
    WriteCsvText(line, MakeRelativePath(path_, layer.PathName()));
    return line;
  }
  if (!WorkPathExists(layer.PathName())) return {};
  if (IsShapefileImportKind(kind)) {
    const char* key = kind == kDataKindShpGeographic ? "ImportShpFile"
                      : kind == kDataKindShpPlane    ? "ImportShpXyFile"
                      : kind == kDataKindShpUtm      ? "ImportShpUtmFile"
                                                     : "GisPlazaFile";
    const std::string zone = kind == kDataKindShpPlane ? std::to_string(layer.PlaneZone()) : std::string();
    return FormatPathLine(key, path_, layer.PathName(), zone);
  }
  if (layer.IsNewLayer()) return {};
  if (kind == kDataKindVltOld || kind == kDataKindVlt) return FormatPathLine("VltFile", path_, layer.PathName(), {});
  if (kind == kDataKindGen) return FormatPathLine("GenFile", path_, layer.PathName(), {});
  if (kind == kDataKindGenEx) return FormatPathLine("GenExFile", path_, layer.PathName(), {});
  return {};
}

std::vector<const KivData*> CKivDoc::WorkFileWriting::NamedLayers() const {
  std::vector<const KivData*> named;
  for (const auto& layer : doc_.users_->Layers()) {
    if (!LayerLine(*layer).empty()) named.push_back(layer.get());
  }
  return named;
}

// The rasters in their drawing order, which the reading rebuilds as each opened kind or
// image joins the order at its tail: a kind writes all its lines at its entry, an image its
// own, a group its line after its members.
void CKivDoc::WorkFileWriting::RasterLines() {
  std::vector<std::string> lines;
  for (const DocOrderEntry& entry : doc_.RasterDrawOrder().RasterOrderEntries()) {
    if (entry.layer != nullptr) {
      WriteImageEntryLines(*entry.layer, path_, lines);
      continue;
    }
    const DocLayerManager* manager = doc_.RasterDrawOrder().RasterManagerOf(entry);
    if (const auto* images = dynamic_cast<const RasterImageManager*>(manager)) {
      WriteImageLines(*images, path_, lines);
    } else if (const auto* tiles = dynamic_cast<const TileLayerManager*>(manager)) {
      tiles->WriteKindLines(entry.kind, path_, lines);
    } else if (const auto* elevation = dynamic_cast<const ElevationManager*>(manager)) {
      elevation->WriteKindLines(entry.kind, path_, lines);
    }
  }
  for (const std::string& line : lines) Put(line);
}

// The vector backgrounds in their drawing order, which the reading rebuilds as each opened
// background joins the order at its tail: a background that is one whole writes all its
// lines at its entry, a drawing or shapefile its own, a group its line after its members.
void CKivDoc::WorkFileWriting::VectorBackgroundLines() {
  std::vector<std::string> lines;
  std::vector<const DocLayerManager*> written;
  for (const DocOrderEntry& entry : doc_.vectorOrder_) {
    if (entry.layer == nullptr) {
      const DocLayerManager* manager = doc_.ManagerOfKind(entry.kind);
      if (manager == nullptr || std::find(written.begin(), written.end(), manager) != written.end()) continue;
      written.push_back(manager);
      manager->WriteWorkFileLinesFor(path_, lines);
      continue;
    }
    const KivData& layer = *entry.layer;
    const int kind = layer.DataKind();
    if (kind == kDataKindShpGroup || kind == kDataKindDxfGroup) {
      WriteVectorGroupLine(layer, lines);
    } else if (kind == kDataKindDxfBackground) {
      WriteDxfBackgroundLines(layer, path_, lines);
    } else if (const auto* shapes = dynamic_cast<const ShpBackgroundManager*>(doc_.ManagerOfKind(kind))) {
      shapes->WriteLayerLines(layer, path_, lines);
    }
  }
  for (const std::string& line : lines) Put(line);
}

// Each user layer, followed by its own lines and the lines kept with it.
void CKivDoc::WorkFileWriting::UserLayerLines() {
  PutKeptAfter(nullptr);
  for (const auto& entry : doc_.users_->Layers()) {
    UserEntryLines(*entry);
    PutKeptAfter(entry.get());
  }
}

void CKivDoc::WorkFileWriting::UserEntryLines(const KivData& layer) {
  if (IsUserGroupKind(layer.DataKind())) {
    GroupLine(layer);
    return;
  }
  const std::string line = LayerLine(layer);
  if (line.empty()) return;
  Put(line);
  const auto* gen = dynamic_cast<const Gen*>(&layer);
  if (gen == nullptr || gen->GetLiveAttributeCount() == 0) return;
  // An imported shapefile's table comes again with its import, a shapefile-backed layer's
  // dBase table with its shapefile.
  if (!IsShapefileImportKind(layer.DataKind()) && layer.DataKind() != kDataKindGenEx &&
      gen->GetJoinedRowCount() > 0 && layer.JoinType() != 2 && !layer.JoinedTablePath().empty()) {
    Put(FormatPathLine("CsvFile", path_, layer.JoinedTablePath(), std::to_string(layer.JoinType())));
  }
  Put("GenDisp=" + FormatGenDispValue(layer.GetDrawSettings()));
  Put("InfoToolTip2=" + FormatInfoToolTipValue(layer.GetTooltipSettings()));
  if (const auto* drawer = dynamic_cast<const GenDraw*>(layer.Drawer()); drawer != nullptr && drawer->GraphsShown()) {
    std::string graph;
    const std::array<int, 5> place = LegendPlaceOf(*drawer, ThematicLegend::kGraph, drawer->GraphLegendPlace());
    drawer->GraphSettings().PrintWorkLine(graph, "Graph3", place);
    FontInfo title;
    FontInfo items;
    doc_.GetGraphLegendFonts(&title, &items);
    Put(graph + FormatGraphLegendStyles(title, items));
  }
  if (layer.AreClassesShown()) {
    std::string rank;
    const auto* drawer = dynamic_cast<const GenDraw*>(layer.Drawer());
    const std::array<int, 5>& stored = layer.RankLegendPlace();
    const std::array<int, 5> place =
        drawer != nullptr ? LegendPlaceOf(*drawer, ThematicLegend::kRank, stored) : stored;
    layer.GetRankSetting()->PrintWorkLine(rank, "Rank3", place);
    FontInfo title;
    FontInfo items;
    doc_.GetRankLegendFonts(&title, &items);
    Put(rank + FormatRankLegendStyles(title, items));
  }
  if (const auto* drawer = dynamic_cast<const GenDraw*>(layer.Drawer());
      drawer != nullptr && drawer->DataWindows() != nullptr) {
    const std::string windows = drawer->DataWindows()->SaveWindowLines();
    for (std::size_t from = 0; from < windows.size();) {
      const std::size_t end = windows.find('\n', from);
      const std::size_t stop = end == std::string::npos ? windows.size() : end;
      Put(std::string_view(windows).substr(from, stop - from));
      from = stop + 1;
    }
  }
  if (keep_ != nullptr) {
    const auto kept = keep_->layers.find(&layer);
    if (kept != keep_->layers.end() && kept->second.path == layer.PathName()) {
      for (const std::string& raw : kept->second.raw) PutRaw(raw);
    }
  }
  InfoWindowLines(*gen);
  MeasureWindowLines(*gen);
  ProfileWindowLines(*gen);
}

QRect CKivDoc::WorkFileWriting::WindowRect(const QWidget& window) const {
  if (mainWindow_ == nullptr || window.isMinimized()) return {};
  return platform::WindowFrameRect(window, mainWindow_);
}

void CKivDoc::WorkFileWriting::InfoWindowLines(const Gen& layer) {
  for (CFloatingWnd* entry : doc_.furniture_->leaderWindows) {
    const auto* window = qobject_cast<const CAttrInfoDlg*>(entry);
    if (window == nullptr || !window->HasWindow() || window->Target().layer != &layer) continue;
    const int object = ObjectNumberInFile(layer, window->Target().index);
    if (object <= 0) continue;
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, "InfoWnd=%d,%d,%d,%d,%s,", object, window->Format(),
                  window->PhotoShown() ? 1 : 0, window->IsLeaderOn() ? 1 : 0,
                  RectFields(WindowRect(*window)).c_str());
    Put(std::string(buffer) + FormatTextStyleSetting(window->CurrentStyle()));
  }
}

void CKivDoc::WorkFileWriting::MeasureWindowLines(const Gen& layer) {
  static constexpr const char* kKeys[] = {"PointWnd", "DistWnd", "AreaWnd"};
  for (CFloatingWnd* entry : doc_.furniture_->leaderWindows) {
    const auto* window = qobject_cast<const CLeadCalcDlg*>(entry);
    if (window == nullptr || !window->HasWindow() || window->Target().layer != &layer) continue;
    const int object = ObjectNumberInFile(layer, window->Target().index);
    const int kind = window->MeasureKind();
    if (object <= 0 || kind < CLeadCalcDlg::kPosition || kind > CLeadCalcDlg::kArea) continue;
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, "%s=%d,%d,%s,%d", kKeys[kind - 1], object,
                  window->IsLeaderOn() ? 1 : 0, RectFields(WindowRect(*window)).c_str(),
                  window->DisplayFormat());
    Put(buffer);
  }
}

// One line per profile window of the layer: object, leader switch, window rectangle on the
// main window (zeros while minimised), display mode.
void CKivDoc::WorkFileWriting::ProfileWindowLines(const Gen& layer) {
  for (CFloatingWnd* entry : doc_.furniture_->leaderWindows) {
    const auto* window = qobject_cast<const CLeadProfDlg*>(entry);
    if (window == nullptr || !window->HasWindow() || window->Target().layer != &layer) continue;
    const int object = ObjectNumberInFile(layer, window->Target().index);
    if (object <= 0) continue;
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, "ProfWnd=%d,%d,%s,%d", object, window->IsLeaderOn() ? 1 : 0,
                  RectFields(WindowRect(*window)).c_str(), window->DisplayMode());
    Put(buffer);
  }
}

// A group follows its members: its name, how many of the lines just written are its
// members, and whether its panel item is expanded. Members the file cannot name are not
// counted, so that the reading takes no layer that is not a member.
void CKivDoc::WorkFileWriting::GroupLine(const KivData& group) {
  int named = 0;
  for (const KivData* member : group.Members()) {
    if (!LayerLine(*member).empty()) ++named;
  }
  if (named == 0) return;
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, ",%d,%d", named, group.IsGroupExpanded() ? 1 : 0);
  Put("GenGroup=" + group.DisplayName() + numbers);
}

std::string CKivDoc::FormatWorkFile(const std::string& path) const {
  return WorkFileWriting(*this, path).Write();
}
