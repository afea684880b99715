// The lines of the attribute card: a header line and one line per item of one object (the
// user id, the attribute texts or road columns, the figure and the measures), as labels and
// value texts. The figure line carries no text; the card draws the object's style sample
// there.
#pragma once

#include <string>
#include <vector>

class Gen;
struct AttrListRow;

struct AttrCardLine {
  std::string label;
  std::string value;
  bool figure = false;
};

// The number of lines of a card over a layer of geometry kind and attribute layout:
// standard points 12, lines 13, polygons 14, texts 2; the road layout 16.
int AttrCardLineCount(int geometryKind, int attributeLayout);

// The lines with their labels and the values of row (all values empty without a row).
std::vector<AttrCardLine> MakeAttrCardLines(const Gen& layer, const AttrListRow* row);
