// What the document does for its managers (ManagerHost).
#include <QTimer>

#include "app/document/CKivDoc.h"
#include "app/document/MapDrawAside.h"
#include "app/document/FileKindDispatch.h"
#include "app/commands/TileCommands.h"

namespace {

// The document's change bits of a manager's.
unsigned DocumentChanges(unsigned changes) {
  unsigned out = 0;
  if ((changes & ManagerHost::kChangeLayers) != 0) out |= CKivDoc::kChangeLayers;
  if ((changes & ManagerHost::kChangeExtent) != 0) out |= CKivDoc::kChangeExtent;
  if ((changes & ManagerHost::kChangeZoomToExtent) != 0) out |= CKivDoc::kChangeZoomToExtent;
  return out;
}

}  // namespace

void CKivDoc::SetLastFolderOfKind(int dataKind, const std::string& folder) {
  if (const FileKindEntry* entry = FindFileKindEntry(dataKind)) {
    SetLastFolder(entry->folder, folder);
  } else if (const std::optional<LastFolder> tiles = TileKindLastFolder(dataKind)) {
    SetLastFolder(*tiles, folder);
  }
}

bool CKivDoc::IsBackgroundShown(int dataKind) const { return displaySetting_.IsBackgroundShown(dataKind); }

void CKivDoc::SetBackgroundShown(int dataKind, bool shown) {
  DocDisplaySetting setting = DisplaySetting();
  if (bool* sw = setting.ShownSwitch(dataKind)) {
    *sw = shown;
    SetDisplaySetting(setting, false);
  }
}

void CKivDoc::LayersChanged(unsigned changes, const FRECT& area) {
  rasterOrder_.SyncRasterOrder();
  composition_.MarkStaleUncounted(true, false);
  emit DocumentChanged(DocumentChanges(changes), area);
}

void CKivDoc::BackgroundChanged(unsigned changes, const FRECT& area) {
  // A manager that closed something has its entries leave the raster order here.
  rasterOrder_.SyncRasterOrder();
  composition_.MarkStaleUncounted(false, true);
  emit DocumentChanged(DocumentChanges(changes), area);
}

void CKivDoc::Defer(std::function<void()> task) {
  // A deferred task may change the document like a command.
  QTimer::singleShot(0, this, [task = std::move(task)] {
    mapaside::ChangeScope change;
    task();
  });
}

int CKivDoc::FamilySnapMode(int dataKind) const {
  // The snap-layer window stores the mode with the display switches.
  if (dataKind == kDataKindDigitalMap2500) return DisplaySetting().digitalMap2500Snap;
  if (dataKind == kDataKindDigitalMap25000) return DisplaySetting().digitalMap25000Snap;
  return 0;
}
