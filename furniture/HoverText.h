// The text of the information tooltip that follows the mouse over the map: for every
// user-layer object under the cursor, the items its layer's tooltip settings switch on, one
// item per line, cut to what the tooltip holds.
//
// Texts are UTF-8; their limits are counted in CP932 bytes, and every cut falls between
// characters.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "layers/ObjectRef.h"

// The tooltip's text holds at most this many bytes.
inline constexpr std::size_t kHoverTextBytes = 79;
// An attribute contributes at most this many bytes.
inline constexpr std::size_t kTooltipAttributeBytes = 60;

// The items a tooltip row can show (TooltipSettings::item), in the order of the settings
// dialog's drop-downs.
enum TooltipField : int {
  kTipUserId = 0,
  kTipTitle = 1,
  kTipKeyword = 2,
  kTipRegistrationDate = 3,
  kTipRegistrant = 4,
  kTipContent = 5,
  kTipImageFile = 6,
  kTipLinkFile = 7,
  kTipRemarks = 8,
  kTipUpdateDate = 9,
  kTipLineLength = 10,   // line layers only
  kTipArea = 11,         // polygon layers only
  kTipPerimeter = 12,    // polygon layers only
  kTipFieldCount = 13,
};

// The text one item of object gives: its user id also when 0; an attribute cut to
// kTooltipAttributeBytes; a stored measure of a layer of the right kind; empty otherwise.
std::string TooltipItemText(const ObjectRef& object, int field);

// Appends the switched-on items of object's layer to text, each after a line break when
// text is not empty, stopping once text is longer than kHoverTextBytes.
void AppendTooltipText(const ObjectRef& object, std::string& text);

// The tooltip text of the objects under the cursor, in their order: the objects of layers
// with the standard nine attributes contribute, until the text is longer than
// kHoverTextBytes; then it is cut to kHoverTextBytes.
std::string ComposeHoverText(const std::vector<ObjectRef>& objects);
