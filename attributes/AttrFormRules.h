// The rules the attribute forms apply to what the user typed: the user id read from its
// text, the route number of the road layout, the date a calendar opens on, the real-size
// height of a text, the placement grid, the shared-route list, line breaks and whether a
// text can be stored in the layer files (CP932).
//
// The forms only move values between their controls and these rules, so the rules are
// tested without a dialog.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A line-style value above this carries an arrowhead: the style code plus this offset.
inline constexpr std::int32_t kArrowStyleOffset = 1000;

// The line-style value of a style code with or without the arrow, and the reverse.
std::int32_t LineStyleValue(int code, bool arrow);
bool HasArrow(std::int32_t lineStyle);
int LineStyleCode(std::int32_t lineStyle);

// The leading decimal number of the text (0 when it does not start with one), kept within
// the 32-bit range of a record's id.
std::int32_t UserIdFromText(std::string_view text);

// The route number shown beside a route number id: n / 10 below kRouteNumberSplit, else
// (n mod 10000) / 10, n being the id text's leading number.
inline constexpr long long kRouteNumberSplit = 70000;
int RouteNumberFromId(std::string_view idText);

// The date a calendar opens on for the text of a date field. Year and month end at "/",
// ":" or "-", the day at a blank or "T"; a missing part is 0. A text of
// kFormDateTextBytes bytes or more gives the all-zero date. An empty text is the caller's
// (today).
inline constexpr std::size_t kFormDateTextBytes = 40;
struct FormDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
FormDate ReadFormDate(std::string_view text);
// "YYYY-MM-DD", as the calendar writes a chosen day into the field.
std::string FormatFormDate(int year, int month, int day);

// The real-size height (centimetres) of a text from the metres typed, rounded half away
// from zero; 0 when the text is no number or the result is below 1 (the form refuses it).
std::int32_t RealSizeFromMetres(std::string_view text);
// The metres shown for a height in centimetres ("%.2f").
std::string MetresText(std::int32_t centimetres);

// The nine radio buttons of a text's placement: n = vertical * 3 + horizontal.
inline constexpr int kPlacementCount = 9;
int PlacementIndex(int horizontal, int vertical);
int PlacementHorizontal(int index);
int PlacementVertical(int index);

// The four shared routes of a road line, kept in one field: read as a CSV record (values
// beyond four are not shown) and written as "%s,%s,%s,%s" without quotes.
inline constexpr int kSharedRouteCount = 4;
std::array<std::string, kSharedRouteCount> SplitSharedRoutes(std::string_view field);
std::string JoinSharedRoutes(const std::array<std::string, kSharedRouteCount>& routes);

// Line breaks of the content field: the records keep CR LF, the edit control shows LF.
std::string LineBreaksForEdit(std::string_view stored);
std::string LineBreaksForRecord(std::string_view edited);

// True when every character of the UTF-8 text has a CP932 form, so that saving and loading
// the layer gives the text back unchanged.
bool FitsCp932(std::string_view text);
