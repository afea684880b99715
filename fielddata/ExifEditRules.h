// The rules of the Exif edit dialog: what its controls show of a record, and how their values
// go back into the record, each value either flagged for an in-place update (it fits where the
// old value stood) or needing the full rewrite of the block. The dialog only moves values
// between its controls and these structures.
#pragma once

#include <optional>
#include <string>

class ExifInfo;

// Texts and choices of the dialog.
struct ExifEditValues {
  std::string title;
  std::string model;
  std::string photographer;
  std::string editor;
  bool shootingTimeOn = false;  // the check box: the shooting date-time is written
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  std::string altitude;   // metres; empty: none
  std::string direction;  // degrees; empty: none
  bool directionRefEnabled = false;
  int directionRef = 1;   // 0 true north "T", 1 magnetic "M"
};

// What the dialog shows when it opens for the record.
ExifEditValues ExifEditValuesFrom(const ExifInfo& exif);

// The refusal of values the dialog keeps open for; none when the values can be taken.
std::optional<std::string> CheckExifEditValues(const ExifEditValues& values);

// Takes the values into the record (change flags for what fits in place); true when the
// block needs the full rewrite.
bool ApplyExifEditValues(ExifInfo& exif, const ExifEditValues& values);
