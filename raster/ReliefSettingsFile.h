// The two settings text files in which the user keeps how elevation data is coloured: the
// relief and shading file (a ReliefSetting) and the equal-interval file (an
// IntervalReliefSetting). Both are code page 932 text: header lines "key = value" with a
// comment after a number sign, three comment lines, then one row "R, G, B, value" per
// class, a closing row with the bottom boundary and, where the data has water, a water row.
//
// The text forms work on UTF-8 text in memory; the file forms show their own file dialog,
// convert and report. A reader is handed a record prepared by the caller and overwrites
// only what the file gives, and only when the whole file is valid; otherwise it shows
// "段彩陰影設定ファイルではありません。" (or "段彩設定ファイルではありません。") and the
// record stays as it was.
#pragma once

#include <string>
#include <string_view>

#include "common/Messages.h"
#include "raster/ReliefSetting.h"

// The file's text (lines ended by CR LF).
std::string FormatReliefSettingsText(const ReliefSetting& setting);
std::string FormatIntervalReliefText(const IntervalReliefSetting& setting);
// True for a valid text, which then fills setting; false after the reader's message.
bool ParseReliefSettingsText(std::string_view text, ReliefSetting& setting);
bool ParseIntervalReliefText(std::string_view text, IntervalReliefSetting& setting);

// Reading and writing at a path (the text converted from and to code page 932). A file
// that cannot be read or written: kResultCannotOpen (not reported here); an invalid file:
// kResultReported (its message shown).
ResultCode ReadReliefSettingsPath(const std::string& path, ReliefSetting& setting);
ResultCode ReadIntervalReliefPath(const std::string& path, IntervalReliefSetting& setting);
ResultCode WriteReliefSettingsPath(const std::string& path, const ReliefSetting& setting);
ResultCode WriteIntervalReliefPath(const std::string& path, const IntervalReliefSetting& setting);

// The file dialogs, then the above; false when the user cancels or the file could not be
// read or written (reported) or was no settings file.
bool ReadReliefSettingsFile(ReliefSetting& setting);
bool WriteReliefSettingsFile(const ReliefSetting& setting);
bool ReadIntervalReliefFile(IntervalReliefSetting& setting);
bool WriteIntervalReliefFile(const IntervalReliefSetting& setting);
