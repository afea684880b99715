// The one check that keeps a layer with an extent of infinite or NaN coordinates out of the
// document: such an extent poisons the full extent, the view's fit and every transform made
// from it, whatever reader let the number through.
#pragma once

#include <string_view>

#include "common/FPoint.h"

class KivData;

// True when all four values of r are finite numbers.
bool IsFiniteRect(const FRECT& r);

// True, after the file error of a malformed file (code 14) for path, when layer's extent
// is not finite; the caller then drops the layer.
bool RefuseNonFiniteExtent(const KivData& layer, std::string_view path);

class Gen;

// The same for a user layer, whose every coordinate is checked as well: a NaN vertex leaves
// the bounding box finite, since no comparison takes it in.
bool RefuseNonFiniteLayer(const Gen& layer, std::string_view path);
