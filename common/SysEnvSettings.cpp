/*
 * Converts the environment options to and from one comma-separated line, with two tables tying
 * line positions to members of the settings record. FormatSysEnvLine walks the tables to write,
 * and ReadSysEnvFields walks the same tables to read, handing each field to Take, which checks it
 * before storing. Changing the order of a table therefore changes the line format in both
 * directions.
 */
#include "common/SysEnvSettings.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "common/CsvFields.h"

namespace {

// The line holds 24 values; it is split into at most this many fields.
constexpr int kSysEnvFieldsMax = 80;
constexpr int kSysEnvFieldsMin = 20;
// More fields than this carry the mark colours and styles.
constexpr int kSysEnvMarkFieldsAfter = 23;

// The limits the environment dialog puts on what it accepts.
constexpr int kBarWidthMin = 100;
constexpr int kBarWidthMax = 800;
constexpr int kMaxDenomiMin = 1;
constexpr int kMaxDenomiMax = 99999;
constexpr int kColourMax = 0xFFFFFF;
constexpr int kMarkStyleMax = 8;
constexpr int kNoLimit = -1;

struct Position {
  // A pointer to member, so the table can be applied to whichever record is passed; null marks a
  // position that is written as 0 and skipped on reading.
  int SysEnvSettings::*field;
  int min;  // kNoLimit with max: any int
  int max;
};

// Positions 1 to 15 of the line (position 9 is reserved).
constexpr Position kFirstPositions[] = {
    {&SysEnvSettings::layerBarWidth, kBarWidthMin, kBarWidthMax},
    {&SysEnvSettings::setCurLayer, kNoLimit, kNoLimit},
    {&SysEnvSettings::askSaveLayer, kNoLimit, kNoLimit},
    {&SysEnvSettings::deselectAllData, kNoLimit, kNoLimit},
    {&SysEnvSettings::setSelectLayer, kNoLimit, kNoLimit},
    {&SysEnvSettings::moveDialog, kNoLimit, kNoLimit},
    {&SysEnvSettings::mouseWheel, kNoLimit, kNoLimit},
    {&SysEnvSettings::getSysEnvMode, kNoLimit, kNoLimit},
    {nullptr, kNoLimit, kNoLimit},
    {&SysEnvSettings::titleFullpath, kNoLimit, kNoLimit},
    {&SysEnvSettings::maxDenomi, kMaxDenomiMin, kMaxDenomiMax},
    {&SysEnvSettings::ctrlRectSelect, kNoLimit, kNoLimit},
    {&SysEnvSettings::notDeselect, kNoLimit, kNoLimit},
    {&SysEnvSettings::continuousExec, kNoLimit, kNoLimit},
    {&SysEnvSettings::mfcColorDialog, kNoLimit, kNoLimit},
};
// Positions 21 to 24.
constexpr int kMarkFirstPosition = 21;
constexpr Position kMarkPositions[] = {
    {&SysEnvSettings::bendColor, 0, kColourMax},
    {&SysEnvSettings::bendStyle, 0, kMarkStyleMax},
    {&SysEnvSettings::tnodeColor, 0, kColourMax},
    {&SysEnvSettings::tnodeStyle, 0, kMarkStyleMax},
};

void Take(const std::string& text, const Position& position, SysEnvSettings& env) {
  if (position.field == nullptr) return;
  // from_chars skips no blanks, so they are cut here, along with a carriage return that a line
  // ending may leave on the last field.
  std::string_view t(text);
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.remove_suffix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  // Only a field consumed to its end counts: 12a stops at the a, and +5 or a number too large for
  // int fails outright.
  if (t.empty() || error != std::errc() || end != t.data() + t.size()) return;
  if (position.min != kNoLimit && (value < position.min || value > position.max)) return;
  env.*position.field = value;
}

}  // namespace

std::string FormatSysEnvLine(const SysEnvSettings& env, std::string_view key) {
  std::string line(key);
  line += '=';
  // Wide enough for the longest int, -2147483648, which takes 11 characters and the terminator.
  char number[16];
  auto add = [&](int value, bool last) {
    std::snprintf(number, sizeof number, "%d", value);
    line += number;
    line += last ? '\n' : ',';
  };
  for (const Position& p : kFirstPositions) add(p.field != nullptr ? env.*p.field : 0, false);
  for (int reserved = 16; reserved < kMarkFirstPosition; ++reserved) add(0, false);
  for (std::size_t i = 0; i < std::size(kMarkPositions); ++i) {
    add(env.*kMarkPositions[i].field, i + 1 == std::size(kMarkPositions));
  }
  return line;
}

bool ReadSysEnvFields(std::string_view value, SysEnvSettings& env) {
  std::vector<std::string> fields;
  SplitCsvLine(value, kSysEnvFieldsMax, fields);
  const int n = static_cast<int>(fields.size());
  // Twenty fields cover the indexes 0 to 14 read next, which have no bounds check of their own.
  if (n < kSysEnvFieldsMin) return false;
  for (std::size_t i = 0; i < std::size(kFirstPositions); ++i) Take(fields[i], kFirstPositions[i], env);
  if (n > kSysEnvMarkFieldsAfter) {
    for (std::size_t i = 0; i < std::size(kMarkPositions); ++i) {
      // Position 21 is index 20, so the four marks use indexes 20 to 23, which exist once there
      // are 24 fields.
      Take(fields[kMarkFirstPosition - 1 + i], kMarkPositions[i], env);
    }
  }
  return true;
}
