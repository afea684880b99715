// A layer's coordinate description read from and written to the projection file beside it
// (formats/prj reads and writes the file's line). A reading that fails leaves the layer as
// it was.
#pragma once

#include <string>

#include "common/Messages.h"
#include "formats/prj/Prj.h"

class KivData;

// Sets the layer's fields that the projection file named.
void ApplyPrj(const PrjCoordinates& coordinates, KivData& layer);

// Reads the file at path into the layer: ReadPrjFile, then ApplyPrj on success. 10 when the
// file cannot be opened; a southern UTM zone is reported with its warning.
ResultCode ReadPrj(KivData& layer, const std::string& path);

// Writers: 1 written, 0 not written (nothing to write, or the file could not be written,
// which is reported).
int WriteGeographicPrj(const KivData& layer, const std::string& path);
int WritePlanePrj(const KivData& layer, const std::string& path);
int WriteUtmPrj(const KivData& layer, const std::string& path);
// By the layer's coordinate kind: geographic, plane rectangular or UTM; 0 for any other.
int WritePrj(const KivData& layer, const std::string& path);
