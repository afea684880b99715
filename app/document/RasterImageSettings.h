// The display records of the raster backgrounds as the display windows reach them: which
// record belongs to a raster or tile data kind, and storing a changed one with the map
// redrawn where it changed.
#pragma once

#include "raster/ImageDispSetting.h"

class CKivDoc;

// The record of kinds 47, 48, 49, 55 (shared by the kind's images) and of the tile kinds
// (their layer's); nullptr for the kinds whose images carry their own (50, 51, ...).
const ImageDispSetting* GetImageDispSetting(const CKivDoc& doc, int dataKind);

// Stores record for a kind with a shared or tile record and redraws what changed (nothing
// when it equals the current one); true. False for the kinds whose images carry their own,
// which the caller then applies to its image.
bool ApplyImageDispSetting(CKivDoc& doc, const ImageDispSetting& record, int dataKind);
