// The one document of the program. It owns everything the map shows (user layers,
// backgrounds, floating windows, cached map images, display settings) and keeps, for the
// whole run, the last folder used per kind of data and the text styles of information
// windows and furniture dialogs. It is made once at start-up and lives until the program
// ends; opening and closing data fill and empty its lists, never recreate it.
//
// The last folders and the two information-window styles are read from the settings when
// the document is made and written back when it is destroyed.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandTarget.h"
#include "common/DataKinds.h"
#include "common/FPoint.h"
#include "common/FontInfo.h"
#include "common/SysEnvSettings.h"
#include "common/VcCoord.h"
#include "layers/KivData.h"

class CKivApp;
class Gen;
class CKivView;
class Gen;
class KivDraw;

// An ordered list of layers the document owns.
using LayerList = std::vector<std::unique_ptr<KivData>>;

// Commands reach the document after the view and before the frame.
class CKivDoc : public CommandTarget {
 public:
  // The last-folder keys of the settings section "DataDirectory", one per kind of data.
  enum LastFolder {
    kFolderGen, kFolderWrk, kFolderCsv, kFolderVle, kFolderVlk, kFolderDm, kFolderDxf,
    kFolderGpx, kFolderKkd, kFolderKml, kFolderSal, kFolderShp, kFolderZmn, kFolderGeoJson,
    kFolderGenShp, kFolderPlaza, kFolderCamera, kFolderImport, kFolderExport, kFolderImgGsi,
    kFolderImgGsi2, kFolderImgJmc, kFolderImgNrm, kFolderImgMap, kFolderDem50cm, kFolderDem2,
    kFolderDem5, kFolderDem50, kFolderDem250, kFolderDem1km, kFolderDemGml5, kFolderDemGml10,
    kFolderDemGml50, kFolderDemGml250, kFolderDemAster, kFolderDemTiff, kFolderKbn,
    kFolderKbn2500, kFolderKbn25000, kFolderSokuchi, kFolderVeldra50, kFolderOsm,
    kFolderIntraTile, kFolderAutoEtc, kFolderGsimap, kFolderJinsoku, kFolderTokyoMj,
    kLastFolderCount
  };
  static constexpr const char* kDataDirectorySection = "DataDirectory";
  static const std::array<const char*, kLastFolderCount> kLastFolderKeys;

  // The two information-window styles: normal size ("fontInfo") and maximised ("fontInfo2").
  static constexpr int kInfoStyleNormal = 0;
  static constexpr int kInfoStyleMaximised = 1;
  // The remembered furniture styles: map title; graph legend first and second; colour-class
  // legend first and second; elevation legend first and second.
  static constexpr int kFurnitureStyleCount = 7;

  explicit CKivDoc(CKivApp* app);
  ~CKivDoc();
  CKivDoc(const CKivDoc&) = delete;
  CKivDoc& operator=(const CKivDoc&) = delete;

  // Gives a user layer the application's environment options and its drawer, with the
  // mark manager and fill patterns of the application the document belongs to (none
  // without an application) and the map view as the drawer's host.
  void AttachUserLayerDrawer(Gen& layer);
  // The application's environment options; the defaults without an application.
  const SysEnvSettings& Environment() const;

  // The framework's modified flag; layer edits keep their own counters and do not set it.
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(int modified) { modified_ = modified != 0; }

  const std::string& GetLastFolder(LastFolder kind) const { return lastFolders_[kind]; }
  void SetLastFolder(LastFolder kind, std::string_view folder) { lastFolders_[kind] = folder; }

  const std::string& WorkFilePath() const { return workFilePath_; }
  void SetWorkFilePath(std::string_view path) { workFilePath_ = path; }

  // Fills information-window style index from its settings text: the defaults first, then,
  // with 9 or 10 comma-separated fields, every value of the text (the background colour only
  // from a tenth field).
  void ReadTextStyleSetting(std::string_view text, int index);
  FontInfo& InfoTextStyle(int index) { return infoStyles_[static_cast<std::size_t>(index)]; }
  FontInfo& FurnitureTextStyle(int index) { return furnitureStyles_[static_cast<std::size_t>(index)]; }

  // The user layers with their group entries (data kind 30), in list order; the members of
  // a group stand just before its entry. The edit layer is one of them, or none.
  LayerList& UserLayers() { return userLayers_; }
  const LayerList& UserLayers() const { return userLayers_; }
  KivData* EditLayer() const { return editLayer_; }
  // Makes layer (or none) the edit layer; the sixth menu is titled for its data ("DBFデータ"
  // for a layer backed by a dBase table, else "CSVデータ").
  void SetEditLayer(KivData* layer);
  // The user's choice of an edit layer (edit-layer box, panel): the save question when the
  // setting asks for it, deselection, showing a hidden layer, title and windows.
  void SelectEditLayer(KivData* layer);
  // A new empty user layer on top of the others, made the edit layer. dataKind 5; other
  // kinds create nothing (the dBase-backed layer comes with its own issue).
  KivData* CreateUserLayer(const std::string& name, int dataKind, int geometryKind,
                           int attributeLayout);

  // Background layer lists by kind.
  enum BackgroundList {
    kDxf,               // DXF backgrounds (19)
    kDigitalMap2500,    // (12)
    kDigitalMap25000,   // (14)
    kShpGeographic,     // shapefiles in degrees (15)
    kShpPlane,          // shapefiles in plane rectangular coordinates (16)
    kShpUtm,            // shapefiles in UTM (17)
    kMapViewerImages,   // (48)
    kGsiTileImages,     // (49)
    kReliefImages,      // (47)
    kNormalisedImages,  // (50)
    kAlignedImages,     // (51)
    kKmlOverlays,       // (55)
    kBackgroundListCount
  };
  LayerList& Backgrounds(BackgroundList list) { return backgrounds_[list]; }
  const LayerList& Backgrounds(BackgroundList list) const { return backgrounds_[list]; }

  // One entry of the drawing order of backgrounds: a background kind number (12, 14, 18,
  // 25, 26, 27 in the vector order) or a layer of the background lists.
  struct OrderEntry {
    int kind = 0;
    KivData* layer = nullptr;
  };
  // The vector backgrounds in drawing order; the openers of backgrounds keep it.
  std::vector<OrderEntry>& VectorOrder() { return vectorOrder_; }

  // Drawing state of the cached map images.
  bool workFileLoading = false;      // set while a work file is read; openers skip their refresh
  bool layerBitmapStale = false;     // the image of background and layers must be recomposed
  bool backgroundBitmapStale = false;  // the background image must be redrawn
  bool printRangeShown = false;      // the print range or download area is drawn
  bool printRangeStale = false;      // the print-range shade changed

  // How often each cached image was composed, and how often a paint was served by a copy
  // of the layer image alone; for measuring the caches.
  struct CompositionCounts {
    int layerCompositions = 0;
    int rasterCompositions = 0;
    int cachedPaints = 0;
  };
  const CompositionCounts& Counts() const { return counts_; }

  // The map view the composition asks for its scroll state and print-range shade, and the
  // host of the user layers' drawers; set by the view while it lives.
  void AttachView(CKivView* view);
  CKivView* View() const { return view_; }

  // State queries of the command handlers. Background kinds whose managers do not exist
  // in this build (elevation meshes, DM and fundamental data) count as closed.
  bool IsEmpty() const;
  bool IsBackgroundClosed() const;
  bool IsVectorBackgroundClosed() const;
  bool IsRasterClosed() const;
  bool AreAllLayersEmpty() const;
  bool IsEditLayerEmpty() const;
  bool IsEditLayerCsvEmpty() const;
  bool EditLayerHasSelection() const;
  bool AnyLayerHasSelection() const;
  bool IsEditLayerReadOnly() const;
  bool IsEditLayerDbf() const;
  static bool IsDbfLayer(const KivData* layer);
  bool IsEditLayerSpecialLayout() const;
  bool IsEditLayerGraphShown() const;
  bool IsEditableLineLayer() const;
  bool IsEditablePolygonLayer() const;
  bool HasImageToAlign() const;
  // User-layer entries that are not groups.
  int GetLayerCount() const;
  // True when any user layer that is not a group shows pointer-hover tooltips.
  bool AnyLayerShowsTooltips() const;

  // Extents the full-view commands zoom to. The edit layer's: false without user layers.
  // Everything shown (user layers that are not groups and are drawn at the current scale,
  // from the tail of the list to its head, then the shapefile backgrounds in the lists 15,
  // 16, 17 and the DXF backgrounds under the same test); the built-in coastline map's
  // extent when nothing is open or nothing counted. Always true.
  bool GetEditLayerExtent(FRECT& out) const;
  bool GetDataExtent(FRECT& out) const;

  // Composes the map below the view's overlays for one paint: client is the whole target
  // in logical units, update the part to paint now. On screen through two cached images:
  // the rasters of the whole window, and the composition of rasters, vector backgrounds
  // and user layers, which a later paint reuses while the window size, its rectangle and
  // the transform are unchanged byte for byte and nothing is stale (a partial composition
  // therefore serves no later paint). Printer and image output draw straight onto dc.
  void DrawMap(platform::Dc& dc, const VcTransform& transform, const RECT& client,
               const RECT& update);
  static constexpr platform::Colour kMapBackground = 0xFFFFFF;
  // Copies the part of the raster image under update into composition (of the update
  // rectangle's size), composing the raster image first when it is not current.
  void DrawRasterCached(QImage& composition, const VcTransform& transform, const RECT& client,
                        const RECT& update);
  // The raster backgrounds in raster order with their attributions.
  void DrawRasterLayers(platform::Dc* dc, const VcTransform& transform, const RECT& client,
                        const RECT& update);
  // The vector backgrounds in their three passes (areas, lines, points and names), then the
  // user layers in list order.
  void DrawVectorLayers(platform::Dc& dc, const VcTransform& transform, const RECT& client,
                        const RECT& update);
  // The layer image when it holds a current composition of the whole client rectangle
  // for transform (nothing stale); nullptr otherwise.
  QImage* CurrentLayerImage(const VcTransform& transform, const RECT& client);

  // Shows the multi-select file dialog of dataKind in the kind's last folder and hands the
  // chosen paths to the kind's opener. A kind without a file dialog, or whose opener is not
  // part of the program yet, does nothing. Reports nothing itself.
  void OpenFilesOfKind(int dataKind);
  // The data kind of the file at path by its first bytes and extension (SniffFileKindOfFile):
  // 2, 5, 15, 19, 21, 23 or 24; 0, after a message, when it cannot be opened or read.
  static int SniffFileKind(std::string_view path);

  // --- Opening, saving and closing user layers ----------------------------------------
  // Results of the save operations.
  static constexpr int kSaved = 1;
  static constexpr int kSaveFailed = 2;   // failed or cancelled; the failure was reported
  static constexpr int kSaveRefused = 7;  // nothing to save, read-only, or locked; reported

  // Opens user layer files in order (a file already open only after the question); a
  // path that fails at any step is reported and skipped. True when a layer was added.
  bool OpenUserLayers(const std::vector<std::string>& paths);
  // Finishes a user layer that was loaded in degrees: its drawer, data kind, coordinate
  // kind 1 and unit 1, measures (in degrees), Web Mercator when the map is shown so, nodes.
  void RegisterImportedLayer(Gen& layer, int dataKind);
  // After user layers were appended: the last non-group entry becomes the edit layer;
  // unless a work file is being read, the selections are cleared, the layers redrawn, the
  // full extent recomputed (zoomed to when asked) and the title updated.
  void AfterLayersOpened(bool zoomToFull);
  // True when path must not be opened again as data of dataKind: an open user layer (5)
  // or image (50, 51) of that path after the question answered No; an open image of kinds
  // 47, 48, 49 silently. False for other kinds.
  bool CheckAlreadyOpen(std::string_view path, int dataKind);

  // Writes the layer to its own file (through SaveLayerAs when it has none or its kind
  // has no writer here): kSaved, kSaveFailed or kSaveRefused.
  int SaveLayer(KivData* layer);
  // Asks for a file and writes the layer there as Generate text or as binary layer file,
  // by the format chosen; the layer takes the new path and the data kind of that format.
  int SaveLayerAs(KivData* layer);
  // The save questions before the program closes: false when the user cancels or a save
  // he asked for did not succeed.
  bool QuerySaveAll();
  // Closes one user layer after the save question; a layer whose save did not succeed
  // stays open. The topmost non-group layer becomes the edit layer.
  void CloseUserLayer(KivData* layer);
  // True when the file title (path without folder and extension) of some user layer equals
  // name, ignoring case.
  bool IsLayerNameUsed(std::string_view name) const;
  // Deletes every layer and background; refreshes nothing.
  void CloseAllLayers();

  // The main window's title: "* " when the edit layer is modified, its path (or file name
  // when "titleFullpath" is off) and " - ", the work file and " - ", the program's title.
  std::string MakeTitle() const;
  // Sets the title and refills the edit-layer combo box.
  void UpdateTitle();

  // The commands of the File menu that open and save user layers.
  void OnOpenUserLayer();
  void OnSaveEditLayer();
  void OnSaveEditLayerAs();
  // The layer commands of the File and Edit menus.
  void OnNewUserLayer();
  void OnCloseEditLayer();
  void OnUndo();
  void OnRedo();

  static bool IsWorkFilePath(std::string_view path);
  // True while the map is shown in longitude and latitude, false in Web Mercator.
  static bool IsGeographicDisplay();
  static bool IsUserGroupKind(int dataKind) { return dataKind == kDataKindUserGroup; }
  static bool IsVectorGroupKind(int dataKind) {
    return dataKind == kDataKindShpGroup || dataKind == kDataKindDxfGroup;
  }
  static bool IsImageGroupKind(int dataKind) {
    return dataKind == kDataKindNormalisedImageGroup || dataKind == kDataKindAlignedImageGroup;
  }
  static bool IsGsiTileKind(int dataKind) {
    return dataKind >= kDataKindFirstGsiTile && dataKind < kDataKindFirstGsiTile + kGsiTileSlots;
  }

 private:
  void OpenUserLayer(const std::string& path);
  // The drawer of a user layer: the application's point marks and fill patterns, the view.
  std::unique_ptr<KivDraw> CreateUserLayerDrawer(Gen& layer);
  // The topmost entry of the user-layer list that is not a group; the first entry when all
  // are groups; none for an empty list.
  KivData* TopUserLayer() const;
  void MapFileCommands();
  void MapLayerCommands();
  void MapCommandStates();
  // Replays the newest group of the edit layer's undo (redo) stack and brings counts,
  // extent, title and view up to date.
  void ReplayEditLayer(bool redo);

  CKivApp* app_;
  bool modified_ = false;
  std::string workFilePath_;
  std::array<std::string, kLastFolderCount> lastFolders_;
  std::array<FontInfo, 2> infoStyles_;
  std::array<FontInfo, kFurnitureStyleCount> furnitureStyles_;
  LayerList userLayers_;
  KivData* editLayer_ = nullptr;
  std::array<LayerList, kBackgroundListCount> backgrounds_;
  std::vector<OrderEntry> vectorOrder_;
  CKivView* view_ = nullptr;

  // The cached images with the rectangle and transform each was composed for.
  QImage layerBitmap_;
  RECT layerRect_{};
  VcTransform layerTransform_{};
  QImage rasterBitmap_;
  RECT rasterRect_{};
  VcTransform rasterTransform_{};
  CompositionCounts counts_;
};
