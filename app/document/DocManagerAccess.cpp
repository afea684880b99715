/*
 * Looks up a manager by asking the host for the one that answers for a data kind and casting it to
 * its concrete class. The opening and settings functions go through these lookups, so a caller
 * needs no null test of its own for opening or storing: a failed lookup gives 0 or does nothing.
 * The settings getters pass the failure on as nullptr, which the caller has to check.
 */
#include "app/document/DocManagerAccess.h"

#include "basemaps/DmBackgroundManager.h"
#include "basemaps/KbnBackgroundManager.h"
#include "basemaps/KkdBackgroundManager.h"
#include "common/DataKinds.h"
#include "layers/ManagerHost.h"
#include "raster/ElevationManager.h"
#include "tiles/TileLayerManager.h"

ElevationManager* ElevationOf(const ManagerHost& host) {
  // One kind stands for the whole family here. The cast gives nullptr both when the host returns
  // none and when the manager is of another class, such as a plain list.
  return dynamic_cast<ElevationManager*>(host.ManagerOfKind(kDataKindFirstElevation));
}

TileLayerManager* TileLayersOf(const ManagerHost& host) {
  return dynamic_cast<TileLayerManager*>(host.ManagerOfKind(kDataKindOsm));
}

KbnBackgroundManager* KbnOf(const ManagerHost& host, int dataKind) {
  // Other kinds stop here, so the host is asked only about fundamental-data kinds.
  if (!IsFgdDataKind(dataKind)) return nullptr;
  return dynamic_cast<KbnBackgroundManager*>(host.ManagerOfKind(dataKind));
}

KkdBackgroundManager* KkdOf(const ManagerHost& host) {
  return dynamic_cast<KkdBackgroundManager*>(host.ManagerOfKind(kDataKindDigitalMap2500));
}

DmBackgroundManager* DmOf(const ManagerHost& host) {
  return dynamic_cast<DmBackgroundManager*>(host.ManagerOfKind(kDataKindDm));
}

int OpenFgdFiles(const ManagerHost& host, const std::vector<std::string>& paths, int dataKind) {
  KbnBackgroundManager* manager = KbnOf(host, dataKind);
  return manager != nullptr ? manager->OpenFgdFiles(paths) : 0;
}

const KbnDispSetting* GetKbnDispSetting(const ManagerHost& host, int dataKind) {
  const KbnBackgroundManager* manager = KbnOf(host, dataKind);
  // The address of the background's settings is returned, not a copy, so it must not be kept
  // longer than the manager.
  return manager != nullptr ? &manager->Background().DispSetting() : nullptr;
}

void SetKbnDispSetting(const ManagerHost& host, const KbnDispSetting& record, int dataKind) {
  // No comparison with the present settings happens here; the record goes to the manager as it is.
  if (KbnBackgroundManager* manager = KbnOf(host, dataKind)) manager->SetDispSetting(record);
}

int OpenDmFiles(const ManagerHost& host, const std::vector<std::string>& paths, int zone, int datumIndex) {
  DmBackgroundManager* manager = DmOf(host);
  return manager != nullptr ? manager->OpenDmFiles(paths, zone, datumIndex) : 0;
}

int OpenKkdSets(const ManagerHost& host, const std::vector<std::string>& paths) {
  KkdBackgroundManager* manager = KkdOf(host);
  return manager != nullptr ? manager->OpenKkdSets(paths) : 0;
}

const KkdDispSetting* GetKkdDispSetting(const ManagerHost& host) {
  const KkdBackgroundManager* manager = KkdOf(host);
  return manager != nullptr ? &manager->DispSetting() : nullptr;
}

void SetKkdDispSetting(const ManagerHost& host, const KkdDispSetting& record) {
  if (KkdBackgroundManager* manager = KkdOf(host)) manager->SetDispSetting(record);
}

const DmDispSetting* GetDmDispSetting(const ManagerHost& host) {
  const DmBackgroundManager* manager = DmOf(host);
  return manager != nullptr ? &manager->Background().DispSetting() : nullptr;
}

void SetDmDispSetting(const ManagerHost& host, const DmDispSetting& record) {
  if (DmBackgroundManager* manager = DmOf(host)) manager->SetDispSetting(record);
}
