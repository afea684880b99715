// The managers of the document's table that have a class of their own, found by the kinds
// they answer for: what the areas of the document (closing, area picking, the raster order)
// reach them through. Each is nullptr when the table holds no such manager.
#pragma once

#include <string>
#include <vector>

class DmBackgroundManager;
class DmDispSetting;
class ElevationManager;
class KbnBackgroundManager;
class KkdBackgroundManager;
struct KkdDispSetting;
class KbnDispSetting;
class ManagerHost;
class TileLayerManager;

// The twelve elevation backgrounds (kinds 35-46).
ElevationManager* ElevationOf(const ManagerHost& host);
// The web map tile layers, every tile kind among them.
TileLayerManager* TileLayersOf(const ManagerHost& host);
// The fundamental-data background of kind 25, 26 or 27; nullptr for other kinds.
KbnBackgroundManager* KbnOf(const ManagerHost& host, int dataKind);
// The Digital Map 2500 background (kind 12).
KkdBackgroundManager* KkdOf(const ManagerHost& host);
// The DM background.
DmBackgroundManager* DmOf(const ManagerHost& host);

// The operations of those managers that hold when the table lacks the manager: nothing is
// opened (0 added), no settings are read (nullptr) and a record to keep is dropped.
// The GML files as sheets of the kind's background (25-27); the number of sheets added.
int OpenFgdFiles(const ManagerHost& host, const std::vector<std::string>& paths, int dataKind);
const KbnDispSetting* GetKbnDispSetting(const ManagerHost& host, int dataKind);
// Keeps record when it differs byte for byte from the kind's settings, and redraws.
void SetKbnDispSetting(const ManagerHost& host, const KbnDispSetting& record, int dataKind);
// DM files into the DM background, as plane rectangular data of zone (0: asked, with the
// datum) on the datum of datumIndex (0 JGD2011, 1 Tokyo); the number of files added.
int OpenDmFiles(const ManagerHost& host, const std::vector<std::string>& paths, int zone, int datumIndex);
const DmDispSetting* GetDmDispSetting(const ManagerHost& host);
// Keeps record when it differs from the DM settings, and redraws.
void SetDmDispSetting(const ManagerHost& host, const DmDispSetting& record);
// Digital Map 2500 folder sets (list files or set folders) into the kind-12 background;
// the number of category layers added.
int OpenKkdSets(const ManagerHost& host, const std::vector<std::string>& paths);
const KkdDispSetting* GetKkdDispSetting(const ManagerHost& host);
// Keeps record when it differs from the switches: a changed name switch redraws the
// whole map, any other change only the sets' areas.
void SetKkdDispSetting(const ManagerHost& host, const KkdDispSetting& record);
