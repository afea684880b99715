/*
 * Builds the table that tells which manager answers for which data kinds, and makes those
 * managers. The rows are put together once from the kind descriptions, and a data kind is then
 * looked up by searching them. A maker mostly fills a record of callbacks with drawing code and
 * dialogs and hands it to the new manager, which keeps the manager itself free of the drawing
 * classes. Several callbacks hold the document by reference or the application by pointer, so both
 * must outlive the managers. When the application is null, the callbacks that ask the user or show
 * progress are left unset.
 */
#include "app/document/DocManagerTable.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

#include "layers/BackgroundListManager.h"
#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/DataKindInfo.h"
#include "basemaps/DmBackgroundManager.h"
#include "basemaps/KbnBackgroundManager.h"
#include "basemaps/SalBackgroundManager.h"
#include "draw/SalDraw.h"
#include "basemaps/KkdBackgroundManager.h"
#include "draw/KkdDraw.h"
#include "draw/DmDraw.h"
#include "raster/ElevationManager.h"
#include "raster/RasterImageManager.h"
#include "layers/ShpBackgroundManager.h"
#include "layers/DxfBackgroundManager.h"
#include "layers/dxf/Dxf.h"
#include "draw/DxfDraw.h"
#include "tiles/TileLayerManager.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "common/PathUtil.h"
#include "draw/GsiDemDraw.h"
#include "draw/ImgMapDraw.h"
#include "draw/ImgNrmDraw.h"
#include "draw/KbnDraw.h"
#include "draw/ShpDraw.h"
#include "draw/TileDraw.h"
#include "draw/VecTileDraw.h"
#include "draw/controls/ui/CProgressDlg.h"
#include "draw/ui/CCharSetDlg.h"
#include "layers/shp/Shp.h"
#include "layers/ui/CDispShpDlg.h"
#include "formats/ui/CFileOptionDlg.h"
#include "common/ui/CZahyokeiDlg.h"
#include "raster/ImgMap.h"
#include "raster/ImgNrm.h"

namespace {

using Role = DocLayerManager::Role;

// The progress window of a load over the main window.
class WindowProgress : public KbnOpenProgress {
 public:
  void Begin(const std::string& title, int range) override {
    QWidget* owner = QApplication::activeWindow();
    // When the window cannot be created, title and range are skipped and the load goes on without
    // it; the window tests in IsCancelled and SetPos cover that state.
    if (!dlg_.Create(owner)) return;
    dlg_.SetTitle(title);
    dlg_.SetRange(0, range);
  }
  void SetText(const std::string& text) override { dlg_.SetText(text); }
  // Without a window there is nothing to cancel with, so the answer is false and the load
  // continues.
  bool IsCancelled() override { return dlg_.Window() != nullptr && dlg_.IsCancelled(); }
  void SetPos(int pos) override {
    if (dlg_.Window() != nullptr) dlg_.SetPos(pos);
  }
  void End() override { dlg_.DestroyWindow(); }

 private:
  CProgressDlg dlg_;
};

// The coordinate questions of one file of a batch of kind 15 or 16 without a readable
// projection file: false when the user skips the file.
bool AskShapefileOptions(const std::string& path, int dataKind, bool lastFile, OpenOptions& answers) {
  const std::string name = GetFileNamePart(path);
  FileOptions options;
  // The answers also supply the dialog's starting values, so what was given for one file is
  // offered for the next. The flag becomes a datum index here, 1 for Tokyo and 0 otherwise, and is
  // turned back below.
  options.datum = answers.tokyoDatum ? 1 : 0;
  options.zone = answers.planeZone;
  options.zoneFromFileName = answers.zoneFromFileName;
  options.applyToFollowing = answers.applyToFollowing;
  const bool read = AskFileOptions(options, lastFile, [&](FileOptions& asked, bool hideApply) {
    // The geographic kind and the plane rectangular kind have different dialogs, but both edit the
    // same options record.
    if (dataKind == kDataKindShpBackgroundGeographic) {
      CFileBlDlg dlg(name, asked, hideApply, QApplication::activeWindow());
      return dlg.exec() == QDialog::Accepted;
    }
    CFileXyShpDlg dlg(name, asked, hideApply, QApplication::activeWindow());
    return dlg.exec() == QDialog::Accepted;
  });
  // The values are written back even when the file is skipped, so only the return value tells
  // whether to read it.
  answers.tokyoDatum = options.datum == 1;
  answers.planeZone = options.zone;
  answers.zoneFromFileName = options.zoneFromFileName;
  answers.applyToFollowing = options.applyToFollowing;
  return read;
}

// The options of a batch of DXF backgrounds, asked once: unit, datum and zone (none
// chosen at first). False when the user cancelled.
bool AskDxfOptions(DxfOpenOptions& answers) {
  FileOptions options;
  CFileXyDxfDlg dlg(options, QApplication::activeWindow());
  if (dlg.exec() != QDialog::Accepted) return false;
  // A unit index without a coordinate unit gives a negative code and counts as a cancel. The
  // answers are filled only after both checks, so a false result leaves them untouched.
  const int unitCode = UnitIndexToCoordUnit(options.unit);
  if (unitCode < 0) return false;
  answers.unitCode = unitCode;
  answers.tokyoDatum = options.datum == 1;
  answers.planeZone = options.zone;
  answers.zoneFromFileName = options.zoneFromFileName;
  return true;
}

}  // namespace

std::unique_ptr<DocLayerManager> MakeDxfBackgrounds(CKivDoc& doc, CKivApp* /*app*/, const DocManagerRow& /*row*/) {
  // The cast to a reference throws std::bad_cast for a layer of another class, so this must be
  // called with Dxf layers only.
  auto makeDrawer = [&doc](KivData& layer) -> std::unique_ptr<LayerDrawer> {
    return std::make_unique<DxfDraw>(&dynamic_cast<Dxf&>(layer), doc.Host());
  };
  // Here the cast is to a pointer, so a layer that has no drawer yet, or one of another class, is
  // passed over.
  auto setTextPass = [](KivData& layer, bool texts) {
    if (auto* drawer = dynamic_cast<DxfDraw*>(layer.Drawer())) drawer->SetTextPass(texts);
  };
  return std::make_unique<DxfBackgroundManager>(doc, makeDrawer, setTextPass, AskDxfOptions);
}

std::unique_ptr<DocLayerManager> MakeUserLayers(CKivDoc& doc, CKivApp* app,
                                                const DocManagerRow& /*row*/) {
  return std::make_unique<UserLayerManager>(doc, app);
}

// The first display dialog of a shapefile the list openers opened; false when cancelled.
bool ShowShapefileFirstDisplay(Shp& layer) {
  DispDialogHooks hooks;
  hooks.textStyle = [](QWidget* parent, const FontInfo&, const DispDialogHooks::TextStyleEdit& edit) {
    CCharSetDlg textDialog(parent, TextStyleTarget{edit.change, edit.reset, edit.current}, false);
    textDialog.exec();
  };
  std::unique_ptr<CDispShpDlgBase> dialog = MakeShpFirstDisplayDialog(QApplication::activeWindow(), layer, hooks);
  // No dialog means there is nothing to ask, and the layer counts as accepted.
  return dialog == nullptr || dialog->exec() == QDialog::Accepted;
}

std::unique_ptr<DocLayerManager> MakeShapefileBackgrounds(CKivDoc& doc, CKivApp* app,
                                                          const DocManagerRow& row) {
  // The address of the application's patterns is taken now and kept by every drawer made later, so
  // the patterns must exist before this call and stay in place. Without the application the
  // drawers get nullptr.
  FillPatterns* patterns = app != nullptr ? &app->FillPatternBitmaps() : nullptr;
  auto makeDrawer = [&doc, patterns](KivData& layer) -> std::unique_ptr<LayerDrawer> {
    return std::make_unique<ShpDraw>(&dynamic_cast<Shp&>(layer), patterns, doc.Host());
  };
  // Without the application (tests of the document alone) no dialog is shown.
  return std::make_unique<ShpBackgroundManager>(doc, row.dataKinds.front(), makeDrawer, AskShapefileOptions,
                                                app != nullptr ? ShowShapefileFirstDisplay : nullptr);
}

std::unique_ptr<DocLayerManager> MakeFgdBackground(CKivDoc& doc, CKivApp* app, const DocManagerRow& row) {
  FillPatterns* patterns = app != nullptr ? &app->FillPatternBitmaps() : nullptr;
  KbnPainting painting;
  // The application makes its point marks after the document: they are looked up per paint.
  painting.draw = [app, patterns](const Kbn& kbn, const MapDrawTarget& target, int first, int end,
                                  bool suppressLabels) {
    // A new drawer is made for each paint, so the label suppression set on it never carries over
    // to the next one.
    KbnDraw drawer(app != nullptr ? app->GetMarkManager() : nullptr, patterns);
    drawer.SetLabelSuppression(suppressLabels);
    DrawKbnPasses(drawer, kbn, target.dc, target.transform, target.client, target.update, first, end);
  };
  painting.canPrintOpaque = KbnDraw::CanPrintOpaque;
  // Each call makes a new progress object, so one load never sees the cancel state of another.
  if (app != nullptr) painting.progress = [] { return std::make_unique<WindowProgress>(); };
  // The first kind of the row tells the manager which background it is. Taking front() relies on a
  // row never being empty, which MakeRows ensures.
  return std::make_unique<KbnBackgroundManager>(doc, row.dataKinds.front(), std::move(painting));
}

std::unique_ptr<DocLayerManager> MakeDmBackground(CKivDoc& doc, CKivApp* app, const DocManagerRow& /*row*/) {
  DmPainting painting;
  // The application makes its point marks after the document: they are looked up per paint.
  painting.draw = [app](const Dm& dm, const MapDrawTarget& target, int first, int end) {
    DmDraw drawer(app != nullptr ? app->GetMarkManager() : nullptr);
    DrawDmSteps(drawer, dm, target.dc, target.transform, target.client, target.update, first, end);
  };
  // Without the application (tests of the document alone) nothing is asked: no zone.
  if (app != nullptr) {
    painting.progress = [] { return std::make_unique<WindowProgress>(); };
    // The dialog starts from the datum already in the answers but with no zone chosen. On cancel
    // it returns false before any answer is changed.
    painting.askOptions = [](DmOpenOptions& answers) {
      FileOptions options;
      options.datum = answers.datumIndex;
      options.zone = 0;
      options.zoneFromFileName = false;
      CFileXyDmDlg dlg(options, QApplication::activeWindow());
      if (dlg.exec() != QDialog::Accepted) return false;
      answers.datumIndex = options.datum;
      answers.zone = options.zone;
      answers.zoneFromName = options.zoneFromFileName;
      return true;
    };
  }
  return std::make_unique<DmBackgroundManager>(doc, std::move(painting));
}

std::unique_ptr<DocLayerManager> MakeSalBackground(CKivDoc& doc, CKivApp* app, const DocManagerRow& /*row*/) {
  SalPainting painting;
  painting.draw = [](const SalBackground& sal, const MapDrawTarget& target, int first, int end, bool suppressLabels) {
    SalDraw drawer;
    drawer.SetLabelSuppression(suppressLabels);
    DrawSalSteps(drawer, sal, target.dc, target.transform, target.client, target.update, first, end);
  };
  // The shading is a callback of its own, apart from the steps above, so the manager can run it as
  // a separate pass.
  painting.drawCells = [](const SalBackground& sal, const MapDrawTarget& target) {
    DrawSalShading(sal, target.dc, target.transform, target.client, target.update);
  };
  // Label placement gets no device context, only the transform and the area; it goes through all
  // layers with one drawer.
  painting.placeLabels = [](SalBackground& sal, const VcTransform& transform, const RECT& rect) {
    SalDraw drawer;
    for (const auto& layer : sal.Layers()) drawer.PlaceLabels(*layer, sal.DispSetting(), transform, rect);
  };
  if (app != nullptr) painting.progress = [] { return std::make_unique<WindowProgress>(); };
  return std::make_unique<SalBackgroundManager>(doc, std::move(painting));
}

std::unique_ptr<DocLayerManager> MakeKkdBackground(CKivDoc& doc, CKivApp* /*app*/, const DocManagerRow& /*row*/) {
  KkdPainting painting;
  // The layers arrive together in one list with a single settings record, so the steps from first
  // to end run over all sets rather than set by set.
  painting.draw = [](const std::vector<const Kkd*>& layers, const KkdDispSetting& setting, const MapDrawTarget& target,
                     int first, int end, bool scrolling) {
    KkdDraw drawer;
    drawer.SetScrolling(scrolling);
    DrawKkdSteps(drawer, layers, setting, target.dc, target.transform, target.client, target.update, first, end);
  };
  painting.placeLabels = [](Kkd& layer, const VcTransform& transform, const RECT& rect, const KkdDispSetting& setting) {
    KkdDraw drawer;
    drawer.PlaceLabels(layer, transform, rect, setting);
  };
  return std::make_unique<KkdBackgroundManager>(doc, std::move(painting));
}

std::unique_ptr<DocLayerManager> MakeBackgroundList(CKivDoc& /*doc*/, CKivApp* /*app*/,
                                                    const DocManagerRow& row) {
  return std::make_unique<BackgroundListManager>(row.dataKinds.front());
}

std::unique_ptr<DocLayerManager> MakeRasterImages(CKivDoc& doc, CKivApp* app,
                                                  const DocManagerRow& row) {
  ImagePainting painting;
  painting.draw = [](ImgNrm& image, const MapDrawTarget& target) {
    return ImgNrmDraw::Draw(image, &target.dc, target.transform, target.update, target.client);
  };
  painting.drawPlaced = [](Ras& image, const MapDrawTarget& target) {
    // An image of another class gives false, as if nothing had been drawn, instead of throwing.
    auto* placed = dynamic_cast<ImgMap*>(&image);
    return placed != nullptr && ImgMapDraw::Draw(*placed, &target.dc, target.transform, target.update);
  };
  painting.drawCredit = [&doc](const MapDrawTarget& target, const std::string& text) {
    // The switch is read at each paint, so a change takes effect at the next one without making
    // the manager again.
    if (doc.Composition().AttributionsSuppressed()) return;
    DrawTileAttribution(target.dc, target.transform, target.client, target.update, text);
  };
  if (app != nullptr) {
    painting.askZone = [](const std::string& path, bool moreFollow, OpenOptions& answers) {
      CZahyokeiDlg dialog(GetFileNamePart(path), moreFollow, QApplication::activeWindow());
      if (dialog.exec() != QDialog::Accepted) return false;
      // The dialog counts zones from 0 while planeZone counts from 1: index 8 becomes zone 9. This
      // leaves 0 free to mean that no zone is chosen.
      answers.planeZone = dialog.zoneIndex() + 1;
      // For the last file of a batch this is false whatever the dialog says, since no file
      // follows.
      answers.applyToFollowing = moreFollow && dialog.sameZoneForFollowing() != 0;
      return true;
    };
  }
  // A query pass: the drawer only notes what drawing would need.
  painting.canPrintOpaque = [](const LayerList& images, const VcTransform& transform, const RECT& rect) {
    // The query flags are shared state reached by reference. The present values are saved and the
    // flags reset, so that notes from earlier drawing do not mix into this answer.
    RasterQueryFlags& query = RasterQuery();
    const RasterQueryFlags before = query;
    query = RasterQueryFlags{};
    for (const auto& layer : images) {
      if (auto* image = dynamic_cast<ImgNrm*>(layer.get())) {
        // A null device context is what makes this a query: the drawer records its needs in the
        // shared flags and paints nothing. Both rectangles are the same because no smaller update
        // area applies.
        ImgNrmDraw::Draw(*image, nullptr, transform, rect, rect);
      } else if (auto* placed = dynamic_cast<ImgMap*>(layer.get())) {
        ImgMapDraw::Draw(*placed, nullptr, transform, rect);
      }
    }
    // The result has to be read before the next line puts the saved flags back. With no images it
    // is simply the value that fresh flags start with.
    const bool opaque = query.allOpaque;
    query = before;
    return opaque;
  };
  return std::make_unique<RasterImageManager>(doc, row.dataKinds.front(), std::move(painting));
}

std::unique_ptr<DocLayerManager> MakeElevationBackgrounds(CKivDoc& doc, CKivApp* app,
                                                          const DocManagerRow& /*row*/) {
  DemPainting painting;
  painting.draw = [](GsiDem& dem, platform::Dc* dc, const VcTransform& transform, const RECT& rect) {
    return GsiDemDraw::Draw(dem, dc, transform, rect);
  };
  // The progress window is the only thing that depends on the application here; the drawing
  // callback works without it.
  if (app != nullptr) painting.progress = [] { return std::make_unique<WindowProgress>(); };
  return std::make_unique<ElevationManager>(doc, std::move(painting));
}

OpenedLayer ReadByElevationManager(const std::string& /*path*/, int /*dataKind*/, const OpenOptions& /*options*/) {
  return {};
}

std::unique_ptr<DocLayerManager> MakeTileLayers(CKivDoc& doc, CKivApp* app,
                                                const DocManagerRow& /*row*/) {
  TilePainting painting;
  FillPatterns* patterns = app != nullptr ? &app->FillPatternBitmaps() : nullptr;
  // The patterns pointer is captured by value and is nullptr without the application.
  painting.drawVecTiles = [patterns](VecTileLayer& layer, const MapDrawTarget& target) {
    return DrawVecTileLayer(layer, &target.dc, target.transform, target.client, target.update, patterns);
  };
  painting.drawLayer = [](TileLayer& layer, const MapDrawTarget& target) {
    return DrawTileLayer(layer, &target.dc, target.transform, target.client, target.update);
  };
  painting.drawCredit = [&doc](const MapDrawTarget& target, int dataKind, bool showZoomLevel, int zoom) {
    // The same switch as for the raster images, so one setting of the composition silences both
    // kinds of credit.
    if (doc.Composition().AttributionsSuppressed()) return;
    DrawTileAttribution(target.dc, target.transform, target.client, target.update,
                        TileAttributionText(dataKind, showZoomLevel, zoom));
  };
  return std::make_unique<TileLayerManager>(doc, std::move(painting));
}

namespace {

// One row per manager place of the kinds' rows, in place order.
std::vector<DocManagerRow> MakeRows() {
  // The two vectors run in parallel: places[i] is the manager place of rows[i], and places stays
  // sorted. Kinds with places 2, 0, 2 give places {2}, then {0, 2}, and the third kind joins the
  // row at index 1.
  std::vector<DocManagerRow> rows;
  std::vector<int> places;
  for (const DataKindInfo& kind : DataKindInfos()) {
    // A negative place marks a kind without a manager; it gets no row, and FindDocManagerRow
    // answers -1 for it.
    if (kind.managerPlace < 0) continue;
    auto at = std::lower_bound(places.begin(), places.end(), kind.managerPlace);
    // The index is taken before the insertion, which can invalidate the iterator.
    const auto index = at - places.begin();
    if (at == places.end() || *at != kind.managerPlace) {
      places.insert(at, kind.managerPlace);
      // The first kind met for a place sets the row's role and maker; later kinds of that place
      // add only their number.
      rows.insert(rows.begin() + index, DocManagerRow{kind.role, {}, kind.make});
    }
    // Reached for new and existing rows alike, so each row ends up with at least one kind, in the
    // order of the kind descriptions.
    rows[static_cast<std::size_t>(index)].dataKinds.push_back(kind.dataKind);
  }
  return rows;
}

}  // namespace

const std::vector<DocManagerRow>& DocManagerRows() {
  // Built on the first call and never changed afterwards, so references to the rows stay valid for
  // the rest of the run.
  static const std::vector<DocManagerRow> rows = MakeRows();
  return rows;
}

int FindDocManagerRow(int dataKind) {
  const std::vector<DocManagerRow>& rows = DocManagerRows();
  // The search runs in row order and stops at the first match. The result is a row index, not a
  // manager place: with places 0 and 2 only, the kinds of place 2 are found at index 1.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::vector<int>& kinds = rows[i].dataKinds;
    if (std::find(kinds.begin(), kinds.end(), dataKind) != kinds.end()) return static_cast<int>(i);
  }
  return -1;
}
