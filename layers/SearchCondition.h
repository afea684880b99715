// The request of the keyword, text and calendar searches: one text (or two dates) tested
// over chosen fields of the attribute record, rather than condition rows.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "layers/GENATR.h"

struct SearchCondition {
  int matchCase = 0;  // 0: search text and field texts are compared lower-cased
  int matchMode = 0;  // keyword search: SearchKeywordMode; text search: SearchMatch
  int allLayers = 0;  // every selectable layer, else the edit layer only
  int narrow = 0;     // only among the objects selected now
  int layout = 0;     // the attribute layout a layer must have to be searched by text
  int target = 0;     // keyword search: field bits; calendar search: SearchDateItem
  std::string from;   // calendar search: first date
  std::string text;   // keyword and text search: the search text; calendar: second date
};

enum SearchKeywordMode { kKeywordContains = 0, kKeywordEquals = 1 };
enum SearchDateItem { kDateRegistration = 0, kDateUpdate = 1 };

// Field bits of the keyword search: bit 0 the user id, bits 1-5 texts 1-5, bit 6 text 6
// as a comma-separated list, bit 7 texts 7 and 8.
inline constexpr int kKeywordBits = 8;
inline constexpr int kKeywordUserIdBit = 1 << 0;
inline constexpr int kKeywordListBit = 6;
inline constexpr int kKeywordPairBit = 7;

// The names of the set field bits for the "not found" message, each followed by a line
// break, in bit order: the road-route names unless layout is the standard one.
std::string KeywordItemNames(int bits, int layout);

// The text part of the keyword match of one record (the user id test is the caller's):
// loweredSearch is the search text already lower-cased when matchCase is off.
bool MatchesKeywordText(const SearchCondition& request, const GENATR& record, int layerLayout,
                        std::string_view loweredSearch);

// The text search of a text object's text: starts with, contains or equals; an empty
// search text matches an empty text only.
bool MatchesTextObject(const SearchCondition& request, std::string_view text,
                       std::string_view loweredSearch);

// Whether the date text lies between the two request dates (in either order, both
// included); any date that does not read as YYYYMMDD matches nothing.
bool DateInRange(std::string_view date, std::string_view first, std::string_view second);

// The day the calendar of the date search starts from for a typed date: year and month
// from the first two parts separated by "/", ":" or "-", the day from the next part up to
// a blank or "T". False for a text of kCalendarStartTextBytes or more, or without a
// year, month and day in range.
inline constexpr std::size_t kCalendarStartTextBytes = 20;
bool ReadCalendarStart(std::string_view text, int& year, int& month, int& day);
