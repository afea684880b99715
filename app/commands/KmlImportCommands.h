// The openers of KML files (data kind 21) and KMZ archives (data kind 22): each file gives
// one new user layer per geometry kind found, handed back as imported layers.
#pragma once

#include <string>

#include "layers/DocLayerManager.h"

OpenedLayer OpenKmlFile(const std::string& path, int dataKind,
                        const OpenOptions& options = {});
// The archive is unpacked into its own folder beside it (see ExtractKmz: made by its first
// import, used again by the next), and relative image paths of its document resolve there.
OpenedLayer OpenKmzFile(const std::string& path, int dataKind,
                        const OpenOptions& options = {});
