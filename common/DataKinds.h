// The one numbering of every kind of data the system opens, imports, shows or saves, and
// the small functions that travel with the numbers: the DXF unit choice and the drawing
// order of image layers. What the program knows of each kind (names, manager, opener) is
// its row in app/DataKindInfo.h.
//
// A data kind is a plain int from 1 to 152. The same number is a layer's data-kind field,
// the argument of the open, close, import, export and save menus, the answer of the file
// sniffer and a value of the work file. In the document's drawing-order lists a value up
// to kMaxOrderListDataKind stands for a data kind, a larger one for a layer or group.
#pragma once

#include <string>

#include "common/FPoint.h"

// --- File, import, group, elevation and image kinds ---------------------------------------
inline constexpr int kDataKindVltOld = 1;          // own binary vector file; handled as kDataKindVlt
inline constexpr int kDataKindVlt = 2;             // own binary vector file (.vlt)
inline constexpr int kDataKindVle = 3;             // own elevation file (.vle)
inline constexpr int kDataKindVlk = 4;             // own converted fundamental-data file (.vlk)
inline constexpr int kDataKindGen = 5;             // Generate text with attribute CSV; new layers
inline constexpr int kDataKindShpGeographic = 6;   // shapefile imported as user layer, degrees
inline constexpr int kDataKindShpPlane = 7;        // ... plane rectangular coordinates
inline constexpr int kDataKindShpUtm = 8;          // ... UTM coordinates
inline constexpr int kDataKindGenEx = 9;           // user layer backed by a shapefile and its DBF
inline constexpr int kDataKindDxfImport = 10;      // DXF drawing imported as user layers
inline constexpr int kDataKindStatistics = 11;     // statistics boundary shapefile as user layer
inline constexpr int kDataKindDigitalMap2500 = 12;
inline constexpr int kDataKindUnused13 = 13;       // reserved: no kind carries it
inline constexpr int kDataKindDigitalMap25000 = 14;
inline constexpr int kDataKindShpBackgroundGeographic = 15;  // also the sniffer's "shapefile"
inline constexpr int kDataKindShpBackgroundPlane = 16;
inline constexpr int kDataKindShpBackgroundUtm = 17;
inline constexpr int kDataKindDm = 18;
inline constexpr int kDataKindDxfBackground = 19;  // also the sniffer's "DXF"
inline constexpr int kDataKindGeoJson = 20;
inline constexpr int kDataKindKml = 21;
inline constexpr int kDataKindKmz = 22;
inline constexpr int kDataKindGpx = 23;
inline constexpr int kDataKindMapXml = 24;
inline constexpr int kDataKindKbnBasic = 25;
inline constexpr int kDataKindKbn2500 = 26;
inline constexpr int kDataKindKbn25000 = 27;
inline constexpr int kDataKindCsvGeographic = 28;
inline constexpr int kDataKindCsvPlane = 29;
inline constexpr int kDataKindUserGroup = 30;
inline constexpr int kDataKindShpGroup = 31;
inline constexpr int kDataKindDxfGroup = 32;
inline constexpr int kDataKindNormalisedImageGroup = 33;
inline constexpr int kDataKindAlignedImageGroup = 34;
inline constexpr int kDataKindFirstElevation = 35;  // fundamental-data mesh 5 m
inline constexpr int kDataKindAster = 45;
inline constexpr int kDataKindGeoTiffElevation = 46;
inline constexpr int kDataKindLastElevation = 46;
inline constexpr int kDataKindReliefImages = 47;
inline constexpr int kDataKindMapViewerImages = 48;
inline constexpr int kDataKindGsiTileImages = 49;
inline constexpr int kDataKindNormalisedImages = 50;
inline constexpr int kDataKindAlignedImages = 51;    // every opened image of 51 to 54 carries it
inline constexpr int kDataKindImagesByPositionFile = 52;
inline constexpr int kDataKindImagesByScale = 53;
inline constexpr int kDataKindImagesWithWorldFile = 54;
inline constexpr int kDataKindKmlOverlays = 55;

// --- Tile layers ------------------------------------------------------------------------
inline constexpr int kDataKindFirstTile = 56;
inline constexpr int kDataKindPhotoPeriodTiles = 56;
inline constexpr int kDataKindMap500k = 57;
inline constexpr int kDataKindReserved58 = 58;    // no layer object exists
inline constexpr int kDataKindOsm = 59;
inline constexpr int kDataKindReserved60 = 60;    // no layer object exists
inline constexpr int kDataKindJinsoku = 61;
inline constexpr int kDataKindTokyo5000 = 62;
inline constexpr int kDataKindFirstGsiTile = 63;      // 40 slots
inline constexpr int kDataKindFirstTileFolder = 103;  // 20 slots
inline constexpr int kDataKindFirstOtherTile = 123;   // 20 slots
inline constexpr int kDataKindFirstHistorical = 143;  // 10 slots
inline constexpr int kDataKindLast = 152;

inline constexpr int kGsiTileSlots = 40;
inline constexpr int kTileFolderSlots = 20;
inline constexpr int kOtherTileSlots = 20;
inline constexpr int kHistoricalSlots = 10;

// Drawing-order lists: a value up to this is a data kind, above it a layer or group.
inline constexpr int kMaxOrderListDataKind = 183;

inline bool IsOrderListDataKind(long long value) { return value <= kMaxOrderListDataKind; }
// 1 and 2: every operation treats kind 1 as kind 2.
inline bool IsBinaryVectorKind(int k) { return k == kDataKindVltOld || k == kDataKindVlt; }
// 30 to 34.
inline bool IsGroupDataKind(int k) { return k >= kDataKindUserGroup && k <= kDataKindAlignedImageGroup; }
// 25 to 27: the fundamental geospatial data (basic items, level 2500, level 25000).
inline bool IsFgdDataKind(int k) { return k >= kDataKindKbnBasic && k <= kDataKindKbn25000; }
// 35 to 46.
inline bool IsElevationDataKind(int k) {
  return k >= kDataKindFirstElevation && k <= kDataKindLastElevation;
}
// 47 to 55.
inline bool IsImageDataKind(int k) { return k >= kDataKindReliefImages && k <= kDataKindKmlOverlays; }
// 56 to 152.
inline bool IsTileDataKind(int k) { return k >= kDataKindFirstTile && k <= kDataKindLast; }

// The slot of a tile kind within its block (GSI tiles 63-102, tile folders 103-122, other
// tile maps 123-142, historical maps 143-152); -1 for the other kinds.
int TileSlotOfDataKind(int dataKind);

// The elevation kind code of an elevation data kind (35-38 codes 1-4, 39 code 9, 40-43
// codes 5-8, 44 code 10, 45 code 11, 46 code 12), and back; 0 for anything else.
int ElevationCodeOfDataKind(int dataKind);
int DataKindOfElevationCode(int code);

// The fundamental-data kind code of kinds 25, 26, 27 (3, 1, 2), and back; 0 otherwise.
int KbnCodeOfDataKind(int dataKind);
int DataKindOfKbnCode(int code);

// The unit choice of DXF data: list index 0, 1, 2 is unit code 2 (metre), 4 (centimetre),
// 5 (millimetre). Anything else gives -1 either way.
int UnitIndexToCoordUnit(int index);
int CoordUnitToUnitIndex(int unit);

// What orders image layers for drawing: the layer's level number and its extent.
struct ImageOrderKey {
  int level = 0;
  FRECT extent;
};

// Negative when a is drawn first: lower level first; then the northern image first (the
// larger southern edge); then the western one first. Equal keys give 0.
int CompareImageLayers(const ImageOrderKey& a, const ImageOrderKey& b);
