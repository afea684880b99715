// KivData: the base of every map layer (user layers, vector backgrounds, rasters, group
// layers). It holds what every layer has: its file and names, the extent, the coordinate
// description with range-checked setters, the drawer it owns, flags and counters, group
// links, and the file it keeps open and locked while it is loaded. It inherits the
// operations of every role (LayerOperations.h) with their default answers, and gives all
// layer classes the same selection dispatch and pixel-tolerance hit geometry.
//
// The layer's own VcCoord part carries the view's scales (pixel tolerances become map
// units through them; the document hands over the scales of every paint) and a clip
// extent, which the hit tests overwrite with the current hit square. Two queries on one
// layer must therefore not interleave; everything runs on the user-interface thread. The
// drawer never writes either: it works on its own VcCoord.
//
// Codes: geometry kind 1 point, 2 line, 3 polygon, 5 text (4 names nodes in queries);
// datum 0 not set, 1 Tokyo, 2 JGD2000, 3 JGD2011, 4 WGS84; coordinate kind 0 not set,
// 1 geographic, 2 plane rectangular, 3 Web Mercator, 4 UTM; unit 0 none (Web Mercator
// metres), 1 degree, 2 metre, 4 centimetre, 5 millimetre.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "attributes/TooltipSettings.h"
#include "common/FPoint.h"
#include "common/FileUtil.h"
#include "common/FontInfo.h"
#include "common/SysEnvSettings.h"
#include "common/VcCoord.h"
#include "layers/DrawSetting.h"
#include "layers/LayerDrawer.h"
#include "layers/LayerOperations.h"
#include "thematic/RankSetting.h"

class ProjGK;

class KivUndo;
class QWidget;

// Mouse flag of the selection operations: Ctrl held (toggle instead of replacing).
inline constexpr int kMouseFlagCtrl = 8;

// Hit tolerances in pixels.
inline constexpr double kHitPixelsNear = 16.0;     // nodes, objects near a point
inline constexpr double kHitPixelsVertex = 12.0;   // vertices, points, texts
inline constexpr double kHitPixelsSegment = 8.0;   // segments
inline constexpr double kHitPixelsOnLine = 0.9;    // a point lying on a polyline

// Where a point lies on a polyline (LocatePointOnPolyline).
inline constexpr int kOnNothing = 0;
inline constexpr int kOnFirstVertex = 1;
inline constexpr int kOnLastVertex = 2;
inline constexpr int kOnInnerVertex = 3;
inline constexpr int kOnSegment = 4;

// One crossing of a cutting line with a polyline (CollectLineCrossings).
struct LineCrossing {
  std::int32_t where = 0;  // kOnFirstVertex ... kOnSegment
  std::int32_t index = 0;  // vertex index, or the segment's first vertex
  double x = 0.0;          // the cutting point
  double y = 0.0;
  double d = 0.0;  // squared distance from the polyline's vertex at index to the point
};

class KivData : public VcCoord,
                public LayerFileIo,
                public LayerContents,
                public LayerSelection,
                public LayerHitTests,
                public LayerSnapping,
                public LayerEditing,
                public LayerClipboard,
                public LayerAttributes,
                public LayerDisplay {
 public:
  // Display names keep at most this many CP932 bytes; paths have no limit.
  static constexpr std::size_t kNameBytes = 259;

  KivData();
  // Releases the held file and deletes the drawer; group members stay alive (the document
  // deletes every layer of its lists itself).
  ~KivData() override;
  KivData(const KivData&) = delete;
  KivData& operator=(const KivData&) = delete;

  // --- File and names ---------------------------------------------------------------
  // Stores the file path and makes its file name (with extension) the display name.
  virtual void SetPathName(const std::string& path);
  void SetDisplayName(const std::string& name);
  const std::string& PathName() const { return path_; }
  const std::string& DisplayName() const { return displayName_; }
  const std::string& JoinedTablePath() const { return joinedTablePath_; }
  void SetJoinedTablePath(const std::string& path);

  // --- Coordinate description: true and stored when in range, else false and unchanged.
  bool SetGeometryKind(int kind);  // 1, 2, 3, 5
  bool SetDatum(int code);         // 0-4
  bool SetCoordinateKind(int kind);  // 0-5
  bool SetUnit(int unit);          // 0-5
  bool SetUtmZone(int zone);       // 1-60
  bool SetPlaneZone(int zone);     // 1-19
  // True when the plane zone is set; otherwise asks for it (the zone question titled with
  // the display name) and stores the answer. False when the question was cancelled.
  bool EnsurePlaneZone();
  int GeometryKind() const { return geometryKind_; }
  int Datum() const { return datum_; }
  int CoordinateKind() const { return coordinateKind_; }
  int Unit() const { return unit_; }
  int UtmZone() const { return utmZone_; }
  int PlaneZone() const { return planeZone_; }
  // The ellipsoid the projections receive: "BESSEL" (datum 1), "GRS80" (2, 3), "WGS84"
  // (4), empty otherwise.
  std::string GetEllipsoidName() const;
  // The transverse Mercator of the layer's plane rectangular zone, or of its UTM zone, on
  // the layer's ellipsoid, ready for use; none when the datum or the zone is unknown.
  std::optional<ProjGK> PlaneProjection() const;
  std::optional<ProjGK> UtmProjection() const;

  int DataKind() const { return dataKind_; }
  void SetDataKind(int kind) { dataKind_ = kind; }
  int AttributeLayout() const { return attributeLayout_; }
  void SetAttributeLayout(int layout) { attributeLayout_ = layout; }
  bool TokyoConverted() const { return tokyoConverted_; }
  void SetTokyoConverted(bool on) { tokyoConverted_ = on; }

  // --- Extent ----------------------------------------------------------------------
  const FRECT& Extent() const { return extent_; }
  void SetExtent(const FRECT& extent) { extent_ = extent; }
  // All four values fit longitude and latitude: |x| <= 720 and |y| <= 100.
  bool IsGeographicExtent() const;
  // A width or height below 1e-6 grows by a margin on each side: 1000 in metres (unit 2),
  // 0.009 otherwise.
  void WidenFlatExtent();

  // --- Counts ----------------------------------------------------------------------
  int GetTotalObjectCount() const;
  // True when the layer holds a live object; stops at the first (the command states ask it
  // many times a second).
  virtual bool HasLiveObject() const { return GetTotalObjectCount() != 0; }
  int EditCount() const { return editCount_; }
  void SetEditCount(int count) { editCount_ = count; }
  void AddEdits(int delta) { editCount_ += delta; }
  int JoinedEditCount() const { return joinedEditCount_; }
  void SetJoinedEditCount(int count) { joinedEditCount_ = count; }
  int JoinType() const { return joinType_; }
  void SetJoinType(int type) { joinType_ = type; }
  std::vector<int>& FormulaFields() { return formulaFields_; }
  const std::vector<int>& FormulaFields() const { return formulaFields_; }
  // Groups on the undo and the redo stack; 0 for a layer without stacks.
  int GetUndoCount() const;
  int GetRedoCount() const;

  // --- Undo and redo stacks (owned; none unless the layer class makes them) -----------
  KivUndo* UndoStack() const { return undo_.get(); }
  KivUndo* RedoStack() const { return redo_.get(); }
  // Empties both stacks, as a save does: after a change of the layer's tables their records
  // would be written into rows or a layout they were not made for.
  void ForgetUndoHistory();

  // --- The held file ----------------------------------------------------------------
  // When no file is held, opens path for reading and takes a shared advisory lock on it
  // for as long as the layer keeps it; a failed open or lock leaves no file held.
  void OpenFileHandle(const std::string& path);
  // Releases the held file (and its lock).
  void CloseFileHandle();
  bool HoldsFile() const { return heldFd_ >= 0; }
  // False for a missing file. Otherwise releases the held file, tries to open path for
  // writing with an exclusive lock: true ("in use") when another holder prevents it.
  // A released file is held again afterwards.
  bool IsFileInUse(const std::string& path);
  // The end of every successful save to path (written to a temporary file and renamed
  // into place): the old handle is released and path is opened and locked again, unless
  // the layer is read-only.
  void HoldSavedFile(const std::string& path);
  // Writes the layer's file safely (temporary file, then rename) and holds it again on
  // success; a failure leaves the old file and the old handle.
  ResultCode WriteLayerFile(const std::string& path, const std::string& bytes);
  // The same for a layer file saved together with companion files (its attribute table):
  // every file is written to its temporary first and all are renamed only when all are
  // complete, the layer file last.
  ResultCode WriteLayerFile(const std::string& path, const std::string& bytes,
                            std::span<const ReplacedFile> companions);

  bool IsNewLayer() const { return newLayer_; }
  void SetNewLayer(bool on) { newLayer_ = on; }
  bool IsReadOnly() const { return readOnly_; }
  // A read-only layer releases its held file; an editable one holds its path again.
  void SetReadOnly(bool on);

  // --- Snapping ---------------------------------------------------------------------
  int SnapModeBits() const { return snapMode_; }  // 1 vertices, 2 segments
  void SetSnapMode(int mode) { snapMode_ = mode; }
  // The snap mode, or 0 while the No-convert key is held.
  int GetSnapMode() const;
  // 1 when a vertex was found (snap mode bit 1), else 2 when a segment was (bit 2, Tab
  // not held), else 0.
  int SnapPoint(const FPOINT& point, FPOINT& snapped, double& distanceSq, int skipObject,
                int skipVertex);

  // --- Environment ------------------------------------------------------------------
  // The application's environment options, handed over by the document that holds the
  // layer (the record must outlive the layer); the defaults until then. The selection
  // dispatch and the drawer read them.
  void SetEnvironment(const SysEnvSettings& environment) { environment_ = &environment; }
  const SysEnvSettings& Environment() const { return *environment_; }

  // --- Drawer -----------------------------------------------------------------------
  LayerDrawer* Drawer() const { return drawer_.get(); }
  void SetDrawer(std::unique_ptr<LayerDrawer> drawer);
  // The drawer's settings (defaults without a drawer); setters answer whether anything
  // changed (false without a drawer).
  DrawSetting GetDrawSettings() const;
  bool SetDrawSettings(const DrawSetting& settings);
  FontInfo GetLabelTextStyle() const;
  bool SetLabelTextStyle(const FontInfo& style);
  void GetDefaultLabelFont(FontInfo& font) const;
  TooltipSettings GetTooltipSettings() const;
  void SetTooltipSettings(const TooltipSettings& settings);

  // --- Colour classification ----------------------------------------------------------
  // The layer's classification record beside its display settings: none until one is
  // first made; whether its classes are shown is the thematic flag of the display settings,
  // so hiding them keeps the record. Editors take a copy, change it and hand it back whole
  // (a dialog keeps its first copy to put back on Cancel).
  const RankSetting* GetRankSetting() const { return rankSetting_.get(); }
  // Makes a record with the defaults when the layer has none: a polygon layer's ranges
  // draw with brush 0, and a layer with joined rows classifies by its joined table. An
  // existing record stays.
  void EnsureRankSetting();
  // Replaces the record when it differs from setting; true when it changed. False when the
  // layer has no record (EnsureRankSetting first).
  bool SetRankSetting(const RankSetting& setting);
  // The record back to the defaults of the layer's geometry, when there is one: a table
  // joined or released changes what the key fields name.
  void ResetRankSetting();
  // The graphs and the classification (when there is one) take their values from the
  // joined table.
  void UseCsvSource();
  // True when the classes are shown: the thematic flag is set and the record exists.
  bool AreClassesShown() const;
  // Where the class legend window stood when the work file was read: its state (0 none,
  // 1 shown, 2 hidden) and rectangle, written back as they were read.
  const std::array<int, 5>& RankLegendPlace() const { return rankLegendPlace_; }
  void SetRankLegendPlace(const std::array<int, 5>& place) { rankLegendPlace_ = place; }

  void ShowSelectionWindow();
  int RefreshDataWindows(QWidget* sender);
  // A point layer whose drawer draws vector marks (their bounds are the redraw rectangles).
  bool NeedsSymbolBounds() const;

  // --- Groups -----------------------------------------------------------------------
  KivData* ParentGroup() const { return parentGroup_; }
  void SetParentGroup(KivData* group) { parentGroup_ = group; }
  // The members of a group entry, head first: the head is the member listed last, which
  // stands first in the document's list; the panel shows them from the tail.
  std::vector<KivData*>& Members() { return members_; }
  const std::vector<KivData*>& Members() const { return members_; }
  // Whether the group's item stands expanded in the display-items panel; kept here so that
  // work files carry it whether or not the panel was ever opened.
  bool IsGroupExpanded() const { return groupExpanded_; }
  void SetGroupExpanded(bool expanded) { groupExpanded_ = expanded; }

  // --- Selection dispatch -------------------------------------------------------------
  // May objects of the layer be picked at the current scale: the drawer shows the
  // layer's kind (false without a drawer).
  virtual bool IsSelectableNow() const;
  // Finds the object of kind (1-5, 7) under the point and toggles it with the layer's
  // kind; the index found, 0 for none or another kind.
  virtual int PickAtPoint(int kind, const FPOINT& point);
  // Lists the objects of kind in the area and selects each (environment option
  // ctrlRectSelect) or toggles it; the count.
  virtual int PickInArea(int kind, const FRECT& area);

  // The drawer's quick redraw, the data windows except sender refreshed, then ClearMarks.
  void RedrawSelectionChange(QWidget* sender);
  void DeselectAllAndRedraw();
  // Without Ctrl the selection is cleared first. Kind 0 is the layer's kind.
  int SelectAtPoint(int flags, const FPOINT& point, int kind);
  int SelectInArea(int flags, const FRECT& area, int kind);
  int SelectNearPoint(int flags, const FPOINT& point);
  int SelectAlongPath(int flags, int n, const FPOINT* points);
  // Toggles every object of the layer's kind met by the path; the count.
  int FindAlongPath(int n, const FPOINT* points);
  // The count is the list's length afterwards; 0 for a kind without a finder.
  int FindNearObjects(int kind, const FPOINT& point, double& best, std::vector<int>& list);
  int FindInArea(int kind, const FRECT& area, std::vector<int>& list);
  void ToggleSelectionList(int kind, const std::vector<int>& list);
  // The coordinate-move tool's pick: a point or text (vertex output), or for lines and
  // polygons a line end (lineEnd = node), a line vertex (line, vertex) or a line (line).
  bool PickVertexOrObject(const FPOINT& point, int& lineEnd, int& line, int& vertex);
  bool ChangeObjectAttributes(int kind, int index);

  // --- Hit geometry -------------------------------------------------------------------
  // Makes the square of pixels around point (in map units through the layer's scales)
  // the clip extent and returns its squared half-diagonal.
  double SetHitRect(const FPOINT& point, double pixels);
  // Cohen-Sutherland clip of segment a-b to the clip extent; false when it misses (a
  // segment of two equal ends always misses). The result keeps the direction.
  bool ClipSegmentToHitRect(const FPOINT& a, const FPOINT& b, FPOINT& outA, FPOINT& outB) const;
  bool SegmentHitsRect(const FPOINT& a, const FPOINT& b) const;
  // Squared distance from p to the whole segment a-b, or -1 when the segment misses the
  // clip extent; nearest receives the nearest point when given.
  double SegmentDistanceSq(const FPOINT& p, const FPOINT& a, const FPOINT& b,
                           FPOINT* nearest = nullptr) const;
  // The segment (0-based) within 0.9 pixel of point with the smallest distance; -1 none.
  int NearestSegment(const FPOINT& point, int n, const FPOINT* points);
  // The snap searches of layers that hold their lines as point lists: linesOf(i) gives the
  // vertices of object i (first <= i < end), or nullptr for an object to pass over (deleted,
  // or its box outside the hit square). The object with the nearest segment foot, or with
  // the nearest vertex inside the hit square (skipVertex of skipObject left out), within
  // the snap tolerance; -1 none. distanceSq receives the best squared distance.
  using PointListOf = std::function<const std::vector<FPOINT>*(std::size_t object)>;
  int SnapToListSegment(const FPOINT& point, std::size_t first, std::size_t end, const PointListOf& linesOf,
                        FPOINT& snapped, double& distanceSq);
  int SnapToListVertex(const FPOINT& point, std::size_t first, std::size_t end, const PointListOf& linesOf,
                       FPOINT& snapped, double& distanceSq, int skipObject, int skipVertex);
  // kOnFirstVertex / kOnLastVertex / kOnInnerVertex for an exactly equal vertex (the
  // first match), kOnSegment for a segment within 0.9 pixel, else kOnNothing.
  int LocatePointOnPolyline(const FPOINT& point, int n, const FPOINT* points, int& index);
  // The device middle of the visible part of the first segment, from the middle of the
  // polyline outwards, that touches the clip extent; false when none does.
  bool FindLineLabelPoint(int n, const FPOINT* points, POINT& out) const;

 protected:
  // Takes the two stacks and makes each the other's partner.
  void SetUndoStacks(std::unique_ptr<KivUndo> undo, std::unique_ptr<KivUndo> redo);

  // The record for the lookups that prepare its key kinds in place; nullptr without one.
  RankSetting* MutableRankSetting() { return rankSetting_.get(); }

  std::unique_ptr<LayerDrawer> drawer_;

 private:
  std::unique_ptr<RankSetting> rankSetting_;
  std::array<int, 5> rankLegendPlace_{};
  std::string path_;
  std::string joinedTablePath_;
  std::string displayName_;
  FRECT extent_{};
  int dataKind_ = 0;
  int attributeLayout_ = 0;
  int geometryKind_ = 0;
  int datum_ = 0;
  int coordinateKind_ = 0;
  int unit_ = 0;
  int utmZone_ = 0;
  int planeZone_ = 0;
  bool tokyoConverted_ = false;
  int heldFd_ = -1;
  std::string heldPath_;
  bool newLayer_ = false;
  bool readOnly_ = false;
  int snapMode_ = 0;
  int editCount_ = 0;
  int joinedEditCount_ = 0;
  int joinType_ = 0;
  std::vector<int> formulaFields_;
  std::unique_ptr<KivUndo> undo_;
  std::unique_ptr<KivUndo> redo_;
  KivData* parentGroup_ = nullptr;
  std::vector<KivData*> members_;
  bool groupExpanded_ = false;
  const SysEnvSettings* environment_ = &kDefaultSysEnvSettings;
};

// (ax − bx)² + (ay − by)².
double SquaredDistance(const FPOINT& a, const FPOINT& b);

// The hit geometry of KivData on any transform and clip extent: the Cohen-Sutherland clip
// of segment a-b to coord's visible extent (ClipSegmentToHitRect), and the label point of a
// polyline (FindLineLabelPoint) in coord's device units.
bool ClipSegmentToExtent(const VcCoord& coord, const FPOINT& a, const FPOINT& b, FPOINT& outA,
                         FPOINT& outB);
bool FindLineLabelPoint(const VcCoord& coord, int n, const FPOINT* points, POINT& out);

// The points of the cutting line cut[0..cutCount) that lie on the polyline (through
// layer.LocatePointOnPolyline), sorted by index and then by d. Without allEnds only
// crossings at inner vertices and on segments are kept. Returns the count.
int CollectLineCrossings(KivData& layer, int cutCount, const FPOINT* cut, int n,
                         const FPOINT* points, std::vector<LineCrossing>& crossings,
                         bool allEnds);
