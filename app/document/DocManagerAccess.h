// The managers of the document's table that have a class of their own, found by the kinds
// they answer for: what the areas of the document (closing, area picking, the raster order)
// reach them through. Each is nullptr when the table holds no such manager.
#pragma once

class DmBackgroundManager;
class ElevationManager;
class KbnBackgroundManager;
class KkdBackgroundManager;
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
