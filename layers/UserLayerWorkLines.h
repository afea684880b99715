// The work-file lines of a user layer's display settings ("GenDisp") and tooltip settings
// ("InfoToolTip2"): the value texts (without "key=") and their readers.
//
// GenDisp holds 40 fields: 13 integers, the label style in the settings order (10 fields),
// 11 integers, the two scale ranges with "%.0f" and the two label expressions as CSV
// texts. Older files hold fewer fields; the reader takes what is there (see ParseGenDisp).
#pragma once

#include <string>
#include <string_view>

#include "attributes/TooltipSettings.h"
#include "common/FontInfo.h"
#include "layers/DrawSetting.h"

inline constexpr int kGenDispMaxFields = 50;
inline constexpr int kGenDispFieldCount = 40;
inline constexpr int kInfoToolTipMaxFields = 20;
inline constexpr int kInfoToolTipMinFields = 14;

std::string FormatGenDispValue(const DrawSetting& setting);
// More than 11 fields are needed; false then, with out untouched. The record starts from
// the defaults with defaultLabelStyle; with at least 22 fields the label style is read
// from fields 14 on, with fewer (the older layout) field 11 is the fill colour and the
// label style keeps its default. The end-point flags become 0 and the thematic switches
// stay off: the graph and class lines set them.
bool ParseGenDispValue(std::string_view value, const FontInfo& defaultLabelStyle,
                       DrawSetting& out);

// Seven pairs (shown, item).
std::string FormatInfoToolTipValue(const TooltipSettings& settings);
// At least 14 fields; the tooltip is on when any pair is shown. An item below "none" reads
// as none.
bool ParseInfoToolTipValue(std::string_view value, TooltipSettings& out);
