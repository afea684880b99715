/*
 * Keeps a layer's names, coordinate codes and extent, guards its file with a lock, and passes
 * display requests on to the drawer. The descriptor heldFd_ and the path heldPath_ change
 * together, in OpenFileHandle and CloseFileHandle, and the lock lasts as long as the descriptor is
 * open. A save therefore runs in a fixed order: WriteLayerFile notes the held path, closes the
 * handle, replaces the files, then locks the saved file through HoldSavedFile or, after a failure,
 * the earlier one again.
 */
#include "layers/KivData.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <system_error>

#include "common/CoordinateCodes.h"
#include "common/FileUtil.h"
#include "common/PathUtil.h"
#include "common/ProjGK.h"
#include "layers/GenRecords.h"
#include "layers/KivUndo.h"
#include "platform/ChildStarts.h"
#include "platform/KeyState.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"

namespace {

// A flat extent is widened by this much on each side: metres for unit 2, else degrees.
constexpr double kFlatMarginMetres = 1000.0;
// 0.009 degrees of latitude is about 1 km on the ground, so the two margins are of similar size.
constexpr double kFlatMarginDegrees = 0.009;
constexpr double kFlatLimit = 1e-6;

// The largest values an extent in longitude and latitude can hold.
constexpr double kGeographicMaxX = 720.0;
constexpr double kGeographicMaxY = 100.0;

// Range tests on unsigned values, so that a negative value is refused everywhere.
bool InRange(int value, unsigned low, unsigned high) {
  // The cast turns -1 into 4294967295, which lies above every high used here, so one pair of
  // comparisons is enough even when low is 0.
  const unsigned u = static_cast<unsigned>(value);
  return u >= low && u <= high;
}

// Opens never wait: a path that names a pipe or a device must not hang the program
// (O_NONBLOCK changes nothing for regular files).

// An advisory lock of the whole file, owned by the open file description (not by the
// process), so it conflicts with every other open of the file, in this process too.
bool LockWholeFile(int fd, short type) {
  // The braces zero the whole record; F_OFD_SETLK requires l_pid to be 0 and fails otherwise.
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  // Length 0 means up to the end of the file, however far it grows.
  lock.l_len = 0;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

KivData::KivData() = default;

// The resets fix the order of destruction. Left to the language, drawer_ would go last, because it
// is declared before the other members, and would outlive the stacks.
KivData::~KivData() {
  CloseFileHandle();
  drawer_.reset();
  undo_.reset();
  redo_.reset();
  members_.clear();  // members are not owned
}

void KivData::SetUndoStacks(std::unique_ptr<KivUndo> undo, std::unique_ptr<KivUndo> redo) {
  undo_ = std::move(undo);
  redo_ = std::move(redo);
  // Partners are plain pointers, so both stacks must be in place before they are linked. With one
  // stack missing, the other gets nullptr as its partner.
  if (undo_ != nullptr) undo_->SetPartner(redo_.get());
  if (redo_ != nullptr) redo_->SetPartner(undo_.get());
}

void KivData::ForgetUndoHistory() {
  if (undo_ != nullptr) undo_->Clear();
  if (redo_ != nullptr) redo_->Clear();
}

int KivData::GetUndoCount() const { return undo_ != nullptr ? undo_->GroupCount() : 0; }
int KivData::GetRedoCount() const { return redo_ != nullptr ? redo_->GroupCount() : 0; }

// --- File and names -------------------------------------------------------------------

void KivData::SetPathName(const std::string& path) {
  // A path is kept whole: a shortened one names another file, which a save would write.
  path_ = path;
  // Only the shown name is cut; no file is ever opened through displayName_.
  displayName_ = platform::CutToCp932Bytes(GetFileNamePart(path_), kNameBytes);
}

void KivData::SetDisplayName(const std::string& name) {
  displayName_ = platform::CutToCp932Bytes(name, kNameBytes);
}

void KivData::SetJoinedTablePath(const std::string& path) {
  joinedTablePath_ = path;
}

// --- Coordinate description -------------------------------------------------------------

bool KivData::SetGeometryKind(int kind) {
  // The initial 0 is refused as well, so a kind once set can be replaced but not taken back.
  if (kind != 1 && kind != 2 && kind != 3 && kind != 5) return false;
  geometryKind_ = kind;
  return true;
}

bool KivData::SetDatum(int code) {
  if (!InRange(code, 0, 4)) return false;
  datum_ = code;
  return true;
}

bool KivData::SetCoordinateKind(int kind) {
  if (!InRange(kind, 0, 5)) return false;
  coordinateKind_ = kind;
  return true;
}

bool KivData::SetUnit(int unit) {
  if (!InRange(unit, 0, 5)) return false;
  unit_ = unit;
  return true;
}

bool KivData::SetUtmZone(int zone) {
  if (!InRange(zone, 1, 60)) return false;
  utmZone_ = zone;
  return true;
}

bool KivData::SetPlaneZone(int zone) {
  // Zone 0 stands for "not set" in EnsurePlaneZone, so it cannot be stored through this setter.
  if (!InRange(zone, 1, 19)) return false;
  planeZone_ = zone;
  return true;
}

bool KivData::EnsurePlaneZone() {
  if (planeZone_ != 0) return true;
  const int zone = platform::Ui().AskPlaneZone(displayName_, false);
  // The answer passes the same range check as any other zone: a 25 would be refused, planeZone_
  // would stay 0 and the result would be false.
  if (zone != 0) SetPlaneZone(zone);
  return planeZone_ != 0;
}

std::string KivData::GetEllipsoidName() const {
  switch (datum_) {
    case 1: return "BESSEL";
    case 2:
    case 3: return "GRS80";
    case 4: return "WGS84";
    default: return {};
  }
}

std::optional<ProjGK> KivData::PlaneProjection() const {
  return ProjGK::ForPlaneZone(PlaneZone(), GetEllipsoidName());
}

std::optional<ProjGK> KivData::UtmProjection() const {
  return ProjGK::ForUtmZone(UtmZone(), GetEllipsoidName());
}

// --- Extent and counts ----------------------------------------------------------------

bool KivData::IsGeographicExtent() const {
  // The test looks at the numbers alone, not at unit_ or coordinateKind_. A NaN fails its
  // comparison and makes the answer false.
  return std::fabs(extent_.xmin) <= kGeographicMaxX && std::fabs(extent_.xmax) <= kGeographicMaxX &&
         std::fabs(extent_.ymin) <= kGeographicMaxY && std::fabs(extent_.ymax) <= kGeographicMaxY;
}

void KivData::WidenFlatExtent() {
  const double margin = unit_ == kUnitMetre ? kFlatMarginMetres : kFlatMarginDegrees;
  // Each axis is judged by itself. In metres, a single point at (100, 200) becomes x -900 to 1100
  // and y -800 to 1200, while a horizontal line keeps its width and only gains height.
  if (std::fabs(extent_.xmax - extent_.xmin) < kFlatLimit) {
    extent_.xmin -= margin;
    extent_.xmax += margin;
  }
  if (std::fabs(extent_.ymax - extent_.ymin) < kFlatLimit) {
    extent_.ymin -= margin;
    extent_.ymax += margin;
  }
}

int KivData::GetTotalObjectCount() const {
  return GetLineCount() + GetNodeCount() + GetPolygonCount() + GetPointCount() + GetTextCount() +
         GetCellCount() + GetCircleCount() + GetArcCount();
}

// --- The held file --------------------------------------------------------------------

void KivData::OpenFileHandle(const std::string& path) {
  // A held file is never swapped here: callers that want another one must call CloseFileHandle
  // first, or this call does nothing.
  if (heldFd_ >= 0 || path.empty()) return;
  // O_CLOEXEC keeps a started program from inheriting the descriptor, which would keep the lock
  // alive after this layer closes it. Read access is what a shared lock needs.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  // Shared: other readers may lock too, but nobody can take the file exclusively.
  if (!LockWholeFile(fd, F_RDLCK)) {
    close(fd);
    return;
  }
  heldFd_ = fd;
  heldPath_ = path;
}

void KivData::CloseFileHandle() {
  if (heldFd_ < 0) return;
  close(heldFd_);  // closing the description releases its lock
  heldFd_ = -1;
  heldPath_.clear();
}

bool KivData::IsFileInUse(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return false;
  // A child of ours being started holds a copy of the held file, and with it our lock.
  const platform::NoChildStarting noChildStarting;
  // This must be a copy made before the close, because CloseFileHandle clears heldPath_.
  const std::string released = heldPath_;
  // The layer's own shared lock would conflict with the exclusive one tried below, and its own
  // file would then always look in use.
  CloseFileHandle();
  // Stays true when the open fails, so a file that cannot be opened for writing, for example for
  // lack of permission, also counts as in use.
  bool inUse = true;
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    inUse = !LockWholeFile(fd, F_WRLCK);
    // Has to come before the reopening below: while this descriptor is open, its exclusive lock
    // would make the shared lock fail.
    close(fd);
  }
  if (!released.empty()) OpenFileHandle(released);
  return inUse;
}

void KivData::HoldSavedFile(const std::string& path) {
  // The rename left the lock on the replaced file; the saved one must be locked anew.
  CloseFileHandle();
  if (!readOnly_) OpenFileHandle(path);
}

ResultCode KivData::WriteLayerFile(const std::string& path, const std::string& bytes) {
  return WriteLayerFile(path, bytes, {});
}

ResultCode KivData::WriteLayerFile(const std::string& path, const std::string& bytes,
                                   std::span<const ReplacedFile> companions) {
  std::vector<ReplacedFile> files(companions.begin(), companions.end());
  // The layer file is appended after its companions because it has to be the last one renamed.
  files.push_back(ReplacedFile{path, bytes});
  const std::string previous = heldPath_;
  CloseFileHandle();
  // On success the lock moves to path, which after saving under a new name differs from previous.
  // On failure previous is locked again, not path.
  const ResultCode result = WriteFilesReplacing(files);
  if (result == kResultSuccess) {
    HoldSavedFile(path);
  } else if (!previous.empty()) {
    OpenFileHandle(previous);
  }
  return result;
}

void KivData::SetReadOnly(bool on) {
  readOnly_ = on;
  if (on) {
    CloseFileHandle();
  } else if (heldFd_ < 0) {
    // Uses path_, since closing has cleared heldPath_. If the open or the lock fails, the layer is
    // editable all the same, but HoldsFile answers false.
    OpenFileHandle(path_);
  }
}

// --- Snapping -------------------------------------------------------------------------

int KivData::GetSnapMode() const {
  return platform::IsKeyHeld(platform::HeldKey::kNoConvert) ? 0 : snapMode_;
}

int KivData::SnapPoint(const FPOINT& point, FPOINT& snapped, double& distanceSq, int skipObject,
                       int skipVertex) {
  // With mode 3 a vertex wins even when a segment lies nearer, because the segment search runs
  // only after the vertex search fails. Index 0 is a valid find, hence the test for >= 0. The skip
  // arguments concern the vertex search alone.
  if ((snapMode_ & 1) != 0 && SnapToVertex(point, snapped, distanceSq, skipObject, skipVertex) >= 0) {
    return 1;
  }
  if ((snapMode_ & 2) != 0 && !platform::IsKeyHeld(platform::HeldKey::kTab) &&
      SnapToSegment(point, snapped, distanceSq) >= 0) {
    return 2;
  }
  return 0;
}

// --- Drawer ---------------------------------------------------------------------------

void KivData::SetDrawer(std::unique_ptr<LayerDrawer> drawer) { drawer_ = std::move(drawer); }

DrawSetting KivData::GetDrawSettings() const {
  return drawer_ ? drawer_->DisplaySettings() : DrawSetting{};
}

bool KivData::SetDrawSettings(const DrawSetting& settings) {
  return drawer_ && drawer_->SetDisplaySettings(settings);
}

void KivData::EnsureRankSetting() {
  if (rankSetting_) return;
  rankSetting_ = std::make_unique<RankSetting>();
  if (GeometryKind() == kKindPolygon) rankSetting_->style = 0;
  if (GetJoinedRowCount() > 0) rankSetting_->src = RankSetting::kFromJoinedTable;
}

bool KivData::SetRankSetting(const RankSetting& setting) {
  // Without the comparison, callers would be told of a change when an unchanged copy is handed
  // back. The new values are assigned into the existing record, so pointers from GetRankSetting
  // stay valid.
  if (!rankSetting_ || *rankSetting_ == setting) return false;
  *rankSetting_ = setting;
  return true;
}

void KivData::ResetRankSetting() {
  // Joined rows are not looked at here, unlike in EnsureRankSetting; a caller that wants the
  // joined table as the source calls UseCsvSource afterwards.
  if (rankSetting_) rankSetting_->SetDefaults(GeometryKind() == kKindPolygon);
}

void KivData::UseCsvSource() {
  if (rankSetting_) rankSetting_->src = RankSetting::kFromJoinedTable;
  if (drawer_) drawer_->UseCsvSource();
}

bool KivData::AreClassesShown() const {
  // Without a drawer the flag comes from a default DrawSetting.
  return rankSetting_ && (GetDrawSettings().thematicFlags & DrawSetting::kClassesShown) != 0;
}

FontInfo KivData::GetLabelTextStyle() const {
  return drawer_ ? drawer_->DisplaySettings().labelStyle : DrawSetting::DefaultLabelStyle();
}

bool KivData::SetLabelTextStyle(const FontInfo& style) {
  return drawer_ && drawer_->SetLabelFont(style);
}

void KivData::GetDefaultLabelFont(FontInfo& font) const {
  // Without a drawer font keeps what the caller put in it, so it should hold a usable value
  // beforehand.
  if (drawer_) drawer_->GetDefaultLabelFont(font);
}

TooltipSettings KivData::GetTooltipSettings() const {
  return drawer_ ? drawer_->Tooltips() : TooltipSettings{};
}

void KivData::SetTooltipSettings(const TooltipSettings& settings) {
  if (drawer_) drawer_->SetTooltips(settings);
}

void KivData::ShowSelectionWindow() {
  if (drawer_) drawer_->ShowSelectionData();
}

int KivData::RefreshDataWindows(QWidget* sender) {
  return drawer_ ? drawer_->RefreshDataWindows(sender) : 0;
}

bool KivData::NeedsSymbolBounds() const {
  return geometryKind_ == 1 && drawer_ && drawer_->HasVectorMarks();
}
