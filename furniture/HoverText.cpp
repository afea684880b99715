/*
 * Gathers the tooltip from the objects under the cursor. ComposeHoverText passes one growing
 * string through AppendTooltipText, which asks TooltipItemText for each switched-on row. The
 * length is tested after each addition, so the string may run past the limit until the final cut.
 */
#include "furniture/HoverText.h"

#include "attributes/TooltipSettings.h"
#include "layers/GENATR.h"
#include "layers/Gen.h"
#include "platform/TextCodec.h"

namespace {

// The attribute field of each attribute item 1 to 9.
constexpr std::array<int, 9> kAttributeOfItem = {
    kAttrTitle,   kAttrKeyword,  kAttrRegistrationDate, kAttrRegistrant, kAttrContent,
    kAttrImageFile, kAttrLinkFile, kAttrRemarks,        kAttrUpdateDate,
};

// Exactly kHoverTextBytes does not count as full, so a further item is still tried and then cut
// away.
bool IsFull(const std::string& text) { return platform::Cp932Length(text) > kHoverTextBytes; }

}  // namespace

std::string TooltipItemText(const ObjectRef& object, int field) {
  const Gen* layer = object.layer;
  if (layer == nullptr) return {};
  if (field == kTipUserId) return std::to_string(object.GetObjectId());
  if (field >= kTipTitle && field <= kTipUpdateDate) {
    const GENATR* record = object.GetAttributes();
    if (record == nullptr) return {};
    // The table must keep the order of the TooltipField values: field 3 reads entry 2, the
    // registration date.
    const GenAttrTextPtr text = record->GetField(kAttributeOfItem[static_cast<std::size_t>(field - kTipTitle)]);
    if (!text) return {};
    // Cut between characters, so that a two-byte character is never left half.
    return platform::CutToCp932Bytes(*text, kTooltipAttributeBytes);
  }
  std::string length;
  std::string area;
  std::string perimeter;
  switch (field) {
    case kTipLineLength:
      // The geometry kind is tested first, so a layer of another kind is never asked for a line
      // length.
      if (layer->GeometryKind() == kKindLine && layer->FormatLineLength(object.index, length)) return length;
      return {};
    case kTipArea:
    case kTipPerimeter:
      if (layer->GeometryKind() != kKindPolygon ||
          !layer->FormatPolygonMeasures(object.index, area, perimeter)) {
        return {};
      }
      return field == kTipArea ? area : perimeter;
    default: return {};
  }
}

void AppendTooltipText(const ObjectRef& object, std::string& text) {
  if (object.layer == nullptr) return;
  const TooltipSettings settings = object.layer->GetTooltipSettings();
  for (int row = 0; row < TooltipSettings::kRows; ++row) {
    const auto r = static_cast<std::size_t>(row);
    if (settings.shown[r] == 0) continue;
    const std::string item = TooltipItemText(object, settings.item[r]);
    // An empty item adds no line break either, so a missing attribute leaves no blank row.
    if (!item.empty() || settings.item[r] == kTipUserId) {
      if (!text.empty()) text += '\n';
      text += item;
    }
    // Stops only after a whole item has gone in; cutting to the limit is left to the caller.
    if (IsFull(text)) return;
  }
}

std::string ComposeHoverText(const std::vector<ObjectRef>& objects) {
  std::string text;
  for (const ObjectRef& object : objects) {
    if (object.layer == nullptr || object.layer->AttributeLayout() != kAttributeLayoutStandard) continue;
    AppendTooltipText(object, text);
    if (IsFull(text)) break;
  }
  // Needed even when the loop ran to its end, since the last item may have overshot.
  return platform::CutToCp932Bytes(text, kHoverTextBytes);
}
