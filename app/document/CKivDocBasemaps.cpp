// The document's backgrounds of the national vector data: the sheets of fundamental
// geospatial data, DM files and Digital Map 2500 sets, and their display settings.
#include "app/document/CKivDoc.h"
#include "app/document/DocManagerAccess.h"
#include "basemaps/DmBackgroundManager.h"
#include "basemaps/KbnBackgroundManager.h"
#include "basemaps/KkdBackgroundManager.h"

// Forwards the document's open calls and display settings to the managers of three background
// families, each found anew by KbnOf, DmOf or KkdOf. Only the first takes a data kind to choose
// its manager. Where no manager is found, opening returns 0, a getter returns null and a setter
// does nothing, so callers must test the getters' pointers.
int CKivDoc::OpenFgdFiles(const std::vector<std::string>& paths, int dataKind) {
  KbnBackgroundManager* manager = KbnOf(*this, dataKind);
  return manager != nullptr ? manager->OpenFgdFiles(paths) : 0;
}

const KbnDispSetting* CKivDoc::GetKbnDispSetting(int dataKind) const {
  const KbnBackgroundManager* manager = KbnOf(*this, dataKind);
  // The address is that of the record the background hands out, not of a copy made here.
  return manager != nullptr ? &manager->Background().DispSetting() : nullptr;
}

void CKivDoc::SetKbnDispSetting(const KbnDispSetting& record, int dataKind) {
  if (KbnBackgroundManager* manager = KbnOf(*this, dataKind)) manager->SetDispSetting(record);
}

int CKivDoc::OpenDmFiles(const std::vector<std::string>& paths, int zone, int datumIndex) {
  DmBackgroundManager* manager = DmOf(*this);
  return manager != nullptr ? manager->OpenDmFiles(paths, zone, datumIndex) : 0;
}

int CKivDoc::OpenKkdSets(const std::vector<std::string>& paths) {
  KkdBackgroundManager* manager = KkdOf(*this);
  return manager != nullptr ? manager->OpenKkdSets(paths) : 0;
}

const KkdDispSetting* CKivDoc::GetKkdDispSetting() const {
  const KkdBackgroundManager* manager = KkdOf(*this);
  return manager != nullptr ? &manager->DispSetting() : nullptr;
}

// The record goes through the manager, and is dropped without a sign when there is none.
void CKivDoc::SetKkdDispSetting(const KkdDispSetting& record) {
  if (KkdBackgroundManager* manager = KkdOf(*this)) manager->SetDispSetting(record);
}

const DmDispSetting* CKivDoc::GetDmDispSetting() const {
  const DmBackgroundManager* manager = DmOf(*this);
  return manager != nullptr ? &manager->Background().DispSetting() : nullptr;
}

// Reading asks the manager's background, but writing goes through the manager itself.
void CKivDoc::SetDmDispSetting(const DmDispSetting& record) {
  if (DmBackgroundManager* manager = DmOf(*this)) manager->SetDispSetting(record);
}
