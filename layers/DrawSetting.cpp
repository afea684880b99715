/*
 * Answers questions about a layer's display settings from flag bits and scale bounds, and keeps
 * expressions within their byte limit.
 */
#include "layers/DrawSetting.h"

#include "platform/TextCodec.h"

namespace {

constexpr std::uint32_t kBlue = 0xFF0000;

bool InRange(std::int32_t on, double min, double max, double denominator) {
  // A range that is switched off accepts every scale. With bounds 10000 and 50000, both ends count
  // as inside and 50001 does not.
  return on == 0 || (min <= denominator && denominator <= max);
}

}  // namespace

FontInfo DrawSetting::DefaultLabelStyle() {
  FontInfo style;
  style.SetDefaults();
  style.textColor = kBlue;
  return style;
}

bool DrawSetting::UsesLabelExpression() const {
  auto uses = [](std::int32_t flags, std::int32_t source) {
    // Both conditions are needed: point flags 9 (8 + 1) contain the label bit, but the default
    // source 0 still gives false.
    return (flags & kLabelBit) != 0 && source == kExpressionSource;
  };
  return uses(lineFlags, lineLabelSource) || uses(pointFlags, pointLabelSource) ||
         uses(polygonFlags, polygonLabelSource);
}

bool DrawSetting::ClearGraphFlag() {
  const bool was = (thematicFlags & kGraphsShown) != 0;
  // Clears one bit only: flags 3 become 2, so the classes stay shown.
  thematicFlags &= ~kGraphsShown;
  return was;
}

bool DrawSetting::ClearRankFlag() {
  const bool was = (thematicFlags & kClassesShown) != 0;
  thematicFlags &= ~kClassesShown;
  return was;
}

void DrawSetting::SetAttributeExpression(std::string_view text) {
  // The limit counts CP932 bytes, not UTF-8 ones: 127 two-byte characters take 254 bytes and fit,
  // a 128th would not.
  attributeExpression = platform::CutToCp932Bytes(text, kExpressionBytes);
}

void DrawSetting::SetTableExpression(std::string_view text) {
  tableExpression = platform::CutToCp932Bytes(text, kExpressionBytes);
}

bool DrawSetting::ShapesShownAt(double denominator) const {
  return InRange(shapeRangeOn, shapeRangeMin, shapeRangeMax, denominator);
}

bool DrawSetting::LabelsShownAt(double denominator) const {
  return InRange(labelRangeOn, labelRangeMin, labelRangeMax, denominator);
}
