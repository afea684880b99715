// The table the attribute list and the search result list show of a user layer: which
// columns a layer has (headings, alignment, widths in pixels), the text of each cell read
// from the layer when it is asked for, the window sizes of each layout and the caption
// with its selection totals.
//
// A list holds AttrListEntry values only (row number, object index, selected flag); every
// other value of a row is read from the layer at the moment a cell is drawn or a sort key
// is built, so that a list of a million objects costs twelve bytes per row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Gen;

// One row of a list window: its number in object order (shown in column "No", it stays
// with its row when the rows are sorted), the object it stands for and whether the row is
// shown selected (its object had state 2 when the row was last brought up to date).
struct AttrListEntry {
  std::int32_t row = 0;
  std::int32_t objectIndex = 0;
  std::int32_t selected = 0;
};

// Rows of every live object of the layer's kind, or of the selected ones only, numbered
// 1..n in object order.
void CollectListEntries(const Gen& layer, bool selectedOnly, std::vector<AttrListEntry>& rows);

struct AttrListColumn {
  const char* heading;
  bool rightAligned;
  int width;  // pixels
};

// The columns of the layer's list, in insertion order: text layers "No" and "注記"; the
// road-route layout its 17 columns; every other layout the standard columns of its
// geometry kind (13 for points, 14 for lines, 17 for polygons).
std::vector<AttrListColumn> AttrListColumns(const Gen& layer);

// Whether the layer is listed with the road-route columns, and whether its layout (2 or 3)
// has columns but no cell texts and no sorting.
bool IsRoadListLayout(const Gen& layer);
bool IsSpecialListLayout(const Gen& layer);

// The text of one cell; empty for a column or object that does not exist and for the
// cells of layouts 2 and 3. Real values are rounded ("%.0f") and given thousands commas.
std::string AttrListCellText(const Gen& layer, const AttrListEntry& entry, int column);

// The route number the road-route layout shows of a route-number identifier text: n read
// as a decimal integer; (n mod 10,000 when n is 70,000 or more, else n) / 10.
int RoadRouteNumber(const std::string& identifier);

// Window sizes on first display, in pixels.
struct AttrListWindowSize {
  int width;
  int height;
};
AttrListWindowSize AttrListInitialSize(const Gen& layer);

// The caption "属性情報  name  [ selected/total 選択 ]" with, while a row is selected, the
// length total of a line layer or the area and perimeter totals of a polygon layer (from
// the layer's selected objects).
std::string FormatAttrListCaption(const Gen& layer, int selectedRows);
// The same from the numbers: lengthTotal is the selected lines' length or polygons'
// perimeter, areaTotal the polygons' area (-1 when one cannot be measured).
std::string FormatAttrListCaption(const std::string& layerName, int geometryKind,
                                  int selectedRows, int liveRecords, double lengthTotal,
                                  double areaTotal);
// "%.0f" of value with thousands commas.
std::string FormatWholeWithCommas(double value);
