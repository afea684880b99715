#include "app/document/DocManagerAccess.h"

#include "basemaps/DmBackgroundManager.h"
#include "basemaps/KbnBackgroundManager.h"
#include "basemaps/KkdBackgroundManager.h"
#include "common/DataKinds.h"
#include "layers/ManagerHost.h"
#include "raster/ElevationManager.h"
#include "tiles/TileLayerManager.h"

ElevationManager* ElevationOf(const ManagerHost& host) {
  return dynamic_cast<ElevationManager*>(host.ManagerOfKind(kDataKindFirstElevation));
}

TileLayerManager* TileLayersOf(const ManagerHost& host) {
  return dynamic_cast<TileLayerManager*>(host.ManagerOfKind(kDataKindOsm));
}

KbnBackgroundManager* KbnOf(const ManagerHost& host, int dataKind) {
  if (!IsFgdDataKind(dataKind)) return nullptr;
  return dynamic_cast<KbnBackgroundManager*>(host.ManagerOfKind(dataKind));
}

KkdBackgroundManager* KkdOf(const ManagerHost& host) {
  return dynamic_cast<KkdBackgroundManager*>(host.ManagerOfKind(kDataKindDigitalMap2500));
}

DmBackgroundManager* DmOf(const ManagerHost& host) {
  return dynamic_cast<DmBackgroundManager*>(host.ManagerOfKind(kDataKindDm));
}
