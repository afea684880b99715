// The document's backgrounds of the national vector data: the sheets of fundamental
// geospatial data, DM files and Digital Map 2500 sets, and their display settings.
#include "app/CKivDoc.h"
#include "app/DocManagerAccess.h"
#include "basemaps/DmBackgroundManager.h"
#include "basemaps/KbnBackgroundManager.h"
#include "basemaps/KkdBackgroundManager.h"

// Passes on the manager's own result, or 0 when the kind has no manager, so a caller cannot tell
// these two zeros apart.
int CKivDoc::OpenFgdFiles(const std::vector<std::string>& paths, int dataKind) {
  KbnBackgroundManager* manager = GetKbn(dataKind);
  return manager != nullptr ? manager->OpenFgdFiles(paths) : 0;
}

KbnBackgroundManager* CKivDoc::GetKbn(int dataKind) const { return KbnOf(*this, dataKind); }

// The pointer leads into the manager's own record and is not a copy: it must not outlive the
// manager. Null means that there is no manager for this kind.
const KbnDispSetting* CKivDoc::GetKbnDispSetting(int dataKind) const {
  const KbnBackgroundManager* manager = GetKbn(dataKind);
  return manager != nullptr ? &manager->Background().DispSetting() : nullptr;
}

// Without a manager the record is dropped silently.
void CKivDoc::SetKbnDispSetting(const KbnDispSetting& record, int dataKind) {
  if (KbnBackgroundManager* manager = GetKbn(dataKind)) manager->SetDispSetting(record);
}

// The zone and datum index go to the manager unchecked; this method tests no range.
int CKivDoc::OpenDmFiles(const std::vector<std::string>& paths, int zone, int datumIndex) {
  DmBackgroundManager* manager = GetDm();
  return manager != nullptr ? manager->OpenDmFiles(paths, zone, datumIndex) : 0;
}

int CKivDoc::OpenKkdSets(const std::vector<std::string>& paths) {
  KkdBackgroundManager* manager = GetKkd();
  return manager != nullptr ? manager->OpenKkdSets(paths) : 0;
}

KkdBackgroundManager* CKivDoc::GetKkd() const { return KkdOf(*this); }

// Read from the manager itself, whereas the FGD and DM settings come from the manager's
// background. Null without a manager.
const KkdDispSetting* CKivDoc::GetKkdDispSetting() const {
  const KkdBackgroundManager* manager = GetKkd();
  return manager != nullptr ? &manager->DispSetting() : nullptr;
}

void CKivDoc::SetKkdDispSetting(const KkdDispSetting& record) {
  if (KkdBackgroundManager* manager = GetKkd()) manager->SetDispSetting(record);
}

DmBackgroundManager* CKivDoc::GetDm() const { return DmOf(*this); }

const DmDispSetting* CKivDoc::GetDmDispSetting() const {
  const DmBackgroundManager* manager = GetDm();
  return manager != nullptr ? &manager->Background().DispSetting() : nullptr;
}

// Goes through the manager and not through the pointer of GetDmDispSetting, which is const for
// that reason.
void CKivDoc::SetDmDispSetting(const DmDispSetting& record) {
  if (DmBackgroundManager* manager = GetDm()) manager->SetDispSetting(record);
}
