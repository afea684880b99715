// Fundamental geospatial data GML written by the tests, after the element names of the public
// schema (a "Dataset" of features in the schema's default namespace, geometry in GML 3.2),
// and the independent extraction of their coordinates with xmllint's XPath.
//
// The generator knows the feature elements, their families and their property elements on
// its own; nothing here asks the code under test.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/FPoint.h"

namespace fgdfixtures {

inline constexpr const char* kSchemaNamespace = "http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema";
inline constexpr const char* kGmlNamespace = "http://www.opengis.net/gml/3.2";

// 1 point, 2 line, 3 polygon features; 0 for an unknown element.
int FamilyOfElement(const std::string& element);
// Every feature element of the basic items, in the schema's alphabetical order.
const std::vector<std::string>& AllElements();

using Ring = std::vector<FPOINT>;  // x longitude, y latitude
using Patch = std::vector<Ring>;   // the exterior first, then the interiors

struct GmlFeature {
  std::string element;
  // Property texts; an empty text leaves the element out.
  std::string type;
  std::string name;
  std::string admCode;
  std::string gcpClass;
  std::string alti;
  std::string sbaNo;
  std::vector<FPOINT> points;  // one for a point feature, the vertices of a line
  std::vector<Patch> patches;  // polygon features
};

struct GmlOptions {
  std::string srsName = "fguuid:jgd2011.bl";
  // "utf-8", or "Shift_JIS" to write the whole file in code page 932 as older files were.
  std::string encoding = "utf-8";
  // Bytes of description text written before the first feature.
  std::size_t headerPadding = 0;
  // Each coordinate pair on its own line, as the public files write them.
  bool pairPerLine = true;
};

// The whole file.
std::string WriteGml(const std::vector<GmlFeature>& features, const GmlOptions& options = {});
// One feature element as it stands in the file (for files put together by hand).
std::string WriteFeature(const GmlFeature& feature, const GmlOptions& options, int serial);
// The opening of a file up to and including the Dataset start tag, and its end.
std::string DatasetHead(const GmlOptions& options);
std::string DatasetTail();

// count features of element with properties as the public files carry them and
// coordinates around Tokyo drawn from seed. Polygon features alternate between one ring,
// an exterior with two holes, and two patches.
std::vector<GmlFeature> MakeFeatures(const std::string& element, int count, unsigned seed);

// A coordinate as the files write it: nine decimals.
std::string FormatCoordinate(double value);

// The coordinates xmllint finds in file for the features (those the features were written
// with, in the same order): per feature the point or the line as one ring, or every ring of
// every patch in order. Numbers are read from xmllint's text with strtod. Empty when
// xmllint is missing or fails.
std::vector<std::vector<Ring>> XmllintCoordinates(const std::string& file,
                                                  const std::vector<GmlFeature>& features);

}  // namespace fgdfixtures
