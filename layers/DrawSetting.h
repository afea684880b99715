// DrawSetting: the display settings of one vector layer: what is shown, the scale ranges of
// shapes and labels, where label texts come from, the label text style, the thematic
// switches, and the styles the next new objects of a user layer receive.
//
// One current record and one previous copy live in every drawer (KivDraw). The record is
// compared and copied as a whole; callers edit a copy and hand it back through
// KivDraw::SetDisplaySettings, which keeps the old record when anything changed.
// Colours are COLORREF values (0x00BBGGRR). The two label expressions hold at most
// kExpressionBytes CP932 bytes; SetAttributeExpression and SetTableExpression keep them so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/FontInfo.h"

struct DrawSetting {
  // The expression fields are 256-byte texts with their terminator in the system's files.
  static constexpr std::size_t kExpressionBytes = 255;

  // Bits of the flag words.
  static constexpr std::int32_t kShapeBit = 1;      // shapes (marks, lines, polygons) drawn
  static constexpr std::int32_t kVertexBit = 2;     // vertex marks (lines); DXF colour numbers (layer)
  static constexpr std::int32_t kLayerShown = 8;    // layer flags: the layer is shown
  static constexpr std::int32_t kLabelBit = 8;      // the kind's labels (texts: the text objects)
  static constexpr std::int32_t kGraphsShown = 1;   // thematic flags
  static constexpr std::int32_t kClassesShown = 2;  // thematic flags

  // A label source choosing the calculated expression instead of an item or column.
  static constexpr std::int32_t kExpressionSource = 10;
  // Label data sources.
  static constexpr std::int32_t kFromJoinedTable = 0;
  static constexpr std::int32_t kFromAttributes = 1;

  std::int32_t layerFlags = 8;
  std::int32_t lineFlags = 15;
  std::int32_t nodeFlags = 127;  // end-point marks of lines and polygon boundaries (bits 0-1)
  std::int32_t pointFlags = 9;
  std::int32_t polygonFlags = 11;
  std::int32_t textFlags = 9;
  std::int32_t circleFlags = 9;  // DXF layers
  std::int32_t arcFlags = 9;     // DXF layers
  std::int32_t labelDataSource = kFromJoinedTable;
  std::int32_t lineLabelSource = 0;  // attribute item 0-9, a column (0) or the expression (10)
  std::int32_t pointLabelSource = 0;
  std::int32_t polygonLabelSource = 0;
  std::string attributeExpression;  // over attribute items, data source 1
  std::string tableExpression;      // over joined-table columns, data source 0
  std::uint32_t lineColor = 0;
  std::int32_t lineStyle = 0;
  std::uint32_t pointColor = 0;
  std::int32_t pointMark = 1;
  std::uint32_t fillColor = 0xC0C0C0;
  std::int32_t brush = 6;
  std::uint32_t borderColor = 0xA0A0A0;
  std::int32_t borderStyle = 1;
  std::int32_t lineLabelColumn = 0;
  std::int32_t pointLabelColumn = 0;
  std::int32_t polygonLabelColumn = 0;
  FontInfo labelStyle = DefaultLabelStyle();
  std::int32_t newTextSize = 0;  // map size of the next new text; 0 = the font height
  std::int32_t newTextVertical = 0;
  std::int32_t thematicFlags = 0;
  std::int32_t shapeRangeOn = 0;
  std::int32_t labelRangeOn = 0;
  double shapeRangeMax = 100000000.0;  // scale denominators, bounds included
  double shapeRangeMin = 1.0;
  double labelRangeMax = 100000000.0;
  double labelRangeMin = 1.0;

  friend bool operator==(const DrawSetting&, const DrawSetting&) = default;

  // Every field back to the defaults above.
  void SetDefaults() { *this = DrawSetting{}; }

  // The label style of a new record: the text style defaults with blue text.
  static FontInfo DefaultLabelStyle();

  // True when lines, points or polygons show labels calculated from an expression
  // (label bit set and source 10), whether or not the expression is empty.
  bool UsesLabelExpression() const;

  // Clear the graph or colour-class switch; true when it was set.
  bool ClearGraphFlag();
  bool ClearRankFlag();

  // Store an expression, cut to kExpressionBytes CP932 bytes between characters.
  void SetAttributeExpression(std::string_view text);
  void SetTableExpression(std::string_view text);

  // Scale ranges: inside when the range is off or min <= denominator <= max.
  bool ShapesShownAt(double denominator) const;
  bool LabelsShownAt(double denominator) const;
};
