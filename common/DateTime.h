// Dates and times of attribute texts and exchange files. Time values are seconds since
// 1970-01-01 00:00 UTC; calendar fields are those of the computer's local time, which the
// system takes to be Japan time (UTC+9).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using TimeValue = std::int64_t;

// Japan time minus UTC, in seconds.
inline constexpr TimeValue kJapanOffsetSeconds = 9 * 3600;

// "2024/3/5", "2024-03-05T10:00" ... → 20240305 (year, month and day tokens; a missing
// token counts 0).
int DateTextToYmd(std::string_view text);

// Local midnight of the date in text, by the same tokens; out-of-range fields are
// normalised (day 0 is the last day of the month before).
TimeValue DateTextToTime(std::string_view text);

// "YYYY-MM-DDThh:mm:ss" with an optional zone; "Z" means UTC and is moved to Japan time,
// any other zone is ignored. Texts shorter than 20 characters give 0.
TimeValue ParseIsoDateTime(std::string_view text);

// "YYYY-MM-DDThh:mm:ss+09:00", or with utc the UTC time and "Z"; empty when t cannot be
// converted.
std::string FormatIsoDateTime(bool utc, TimeValue t);

// "YYYY-MM-DD" and "hh:mm:ss" of the local time; empty when t cannot be converted.
std::string FormatDateYmd(TimeValue t);
std::string FormatTimeHms(TimeValue t);
