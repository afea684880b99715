// DocCommandHost: what the command files of the document's areas (searches, edits,
// selection, line and vertex edits, floating windows, tile maps, backgrounds, layer windows,
// toolbar menus) ask of the document. The document implements it. Through it a command sees
// the user layers, the managers by data kind, the last folders, the display settings and
// the floating windows, marks the cached map images stale and announces what it changed
// through the document's one notification; it never reaches the windows that listen.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "layers/DocLayerManager.h"
#include "common/DataKinds.h"
#include "common/FPoint.h"

class DocDisplaySetting;
class FurnitureRegistry;
class KivData;
class QObject;
class UserLayerManager;
struct SysEnvSettings;

class DocCommandHost {
 public:
  // What a DocumentChanged notification reports; several can come in one notification.
  enum Change : unsigned {
    // What the layers draw changed inside the world rectangle (everywhere when it is
    // empty): the layer image is composed again and that part of the map repainted.
    kChangeLayers = 1u << 0,
    // Objects of the edit layer changed inside the rectangle: it is repainted with the
    // layer's label margins, or whole for a layer that draws beyond its objects.
    kChangeEditLayerObjects = 1u << 1,
    // The full extent changed; with kChangeZoomToExtent the map shows all of it.
    kChangeExtent = 1u << 2,
    kChangeZoomToExtent = 1u << 3,
    // The pieces of the window title or the list of user layers changed.
    kChangeTitle = 1u << 4,
    // Another layer, or none, is the edit layer.
    kChangeEditLayer = 1u << 5,
    // The edit layer's data changed as a whole (a field calculation): its extent is
    // repainted with the label margins of before and after, or the whole map when its
    // labels or drawing reach beyond its objects.
    kChangeEditLayerData = 1u << 6,
    // Only what the view marks over the map changed: the whole view is repainted from the
    // cached map image.
    kChangeMarks = 1u << 7,
  };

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

  virtual ~DocCommandHost() = default;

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

  virtual UserLayerManager& Users() = 0;
  virtual const UserLayerManager& Users() const = 0;
  // The application's environment options.
  virtual const SysEnvSettings& Environment() const = 0;
  virtual const std::string& GetLastFolder(LastFolder kind) const = 0;
  virtual void SetLastFolder(LastFolder kind, std::string_view folder) = 0;
  // The manager that answers for dataKind; nullptr when no manager lists it.
  virtual DocLayerManager* ManagerOfKind(int dataKind) const = 0;
  // The vector backgrounds in drawing order.
  virtual std::vector<DocOrderEntry>& VectorOrder() = 0;
  // The floating map windows and the display settings of information windows.
  virtual FurnitureRegistry& Furniture() = 0;
  virtual const DocDisplaySetting& DisplaySetting() const = 0;
  virtual void SetDisplaySetting(const DocDisplaySetting& setting, bool redraw) = 0;
  // User layers exist, the edit layer shows its colour classes and its drawer holds them.
  virtual bool IsEditLayerRankShown() const = 0;
  // Takes one entry out of the vector order (the first equal one); a layer leaves its
  // group first, and a group left empty goes from the order and is deleted.
  virtual void RemoveVectorBackground(const DocOrderEntry& entry) = 0;

  // The cached map images: the layer image (background and layers) is composed again, or
  // the raster image under it drawn again, at the next screen paint.
  virtual void SetLayerImageStale(bool stale = true) = 0;
  virtual void SetRasterImageStale(bool stale = true) = 0;
  // Sends the document's DocumentChanged notification: what, Change flags; rect, the world
  // rectangle concerned, empty (all zero) for everything.
  virtual void Notify(unsigned what, const FRECT& rect) = 0;
  // Calls handler on every DocumentChanged notification while context lives.
  virtual void Listen(QObject* context, std::function<void(unsigned what, const FRECT& rect)> handler) = 0;

  // The leader windows bound to objects of layer (each index an object of the layer's
  // geometry kind, -1 every object): their lines' bands repainted away, their measurement
  // and profile windows computed again, their lines drawn from the objects' new anchors.
  // Nothing where the document holds no leader windows.
  virtual void InvalidateLeaderLinesOf(const KivData* /*layer*/, const std::vector<int>& /*objects*/) {}
  virtual void UpdateMeasureWindowsOf(const KivData* /*layer*/, const std::vector<int>& /*objects*/) {}
  virtual void DrawLeaderLinesOf(const KivData* /*layer*/, const std::vector<int>& /*objects*/) {}
  // The click of the measurement-window mode: the measurement windows of the objects at a
  // world point.
  virtual void OpenMeasureWindowsAt(const FPOINT& /*point*/) {}
  // The click of the terrain-profile mode: a profile window for every line at a world
  // point; false without user layers or lines there.
  virtual bool OpenProfileWindows(const FPOINT& /*point*/) { return false; }
  // The click of the information tool and of the link-file mode at a world point.
  virtual void OpenInfoWindowsAt(const FPOINT& /*point*/) {}
  virtual void OpenLinksAt(const FPOINT& /*point*/) {}
};

// The tail every edit of the edit layer shares: the change counted, the extent computed
// again unless extent is false, the data windows refreshed and the title announced.
void FinishEdit(DocCommandHost& doc, KivData& layer, bool extent = true);
// Announces the edit layer's changed boxes: the layer image goes stale and each box is
// repainted with the layer's label margins, or the whole map for a layer that draws beyond
// its objects.
void RepaintEditLayer(DocCommandHost& doc, const std::vector<FRECT>& rects);
// The leader windows of the edited objects follow the edit, in the order every edit keeps:
// the old lines' bands repainted, the measurement windows computed again, the new lines
// drawn. objects: indices of the layer's geometry kind; {-1} for every object of the layer.
inline constexpr int kEveryObject = -1;
void LeadersFollowEdit(DocCommandHost& doc, const KivData& layer, const std::vector<int>& objects);
// The objects of a line or polygon layer that the line records lines belong to: the lines
// themselves in a line layer, the polygons that use them in a polygon layer (each once).
std::vector<int> ObjectsOfLines(const KivData& layer, const std::vector<int>& lines);
