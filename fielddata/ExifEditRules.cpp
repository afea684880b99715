/*
 * Moves values between an Exif record and the texts and choices of its edit dialog.
 * ExifEditValuesFrom fills the dialog's values, CheckExifEditValues refuses bad numbers, and
 * ApplyExifEditValues then stores the rest in the record. While storing, each difference either
 * sets a flag in exif.changed or raises the one shared result that asks for a full rewrite.
 */
#include "fielddata/ExifEditRules.h"

#include <cstdio>
#include <cstdlib>

#include "fielddata/ExifInfo.h"
#include "platform/TextCodec.h"

namespace {

constexpr const char* kAltitudeRefused = "高度は、０メートル以上を入力して下さい。";
constexpr const char* kDirectionRefused = "撮影方向は、0～360度の範囲で入力して下さい。";
constexpr double kUnknown = -1.0;
constexpr double kFullCircle = 360.0;

// An empty text reads as 0.
double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The value as the dialog showed it, read back.
double AsShown(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return Number(text);
}

int Digits(const std::string& text, std::size_t at, std::size_t n) {
  // A date text that is too short gives 0 for the parts it lacks.
  if (at + n > text.size()) return 0;
  return std::atoi(text.substr(at, n).c_str());
}

// A text field: in place when the new text is not empty and not longer than the old one.
void ApplyText(ExifInfo& exif, std::string& field, ExifInfo::InPlaceField flag, const std::string& text, bool& full) {
  if (text == field) return;
  // Lengths are compared in CP932 bytes, the encoding the texts have in the file, not in UTF-8
  // bytes.
  if (text.empty() || platform::Cp932Length(text) > platform::Cp932Length(field)) {
    full = true;
  } else {
    exif.changed[flag] = true;
  }
  field = text;
}

// Altitude and direction: the number shown in format, compared as shown.
void ApplyNumber(ExifInfo& exif, double& field, ExifInfo::InPlaceField flag, const char* format,
                 const std::string& text, bool& full) {
  if (!text.empty()) {
    const double value = Number(text);
    // A tag that is present has room for any new number, because a rational has a fixed size. A
    // missing one has no place in the block and needs the rewrite.
    if (exif.HasTag(flag)) {
      if (value != AsShown(format, field)) {
        field = value;
        exif.changed[flag] = true;
      }
    } else {
      field = value;
      full = true;
    }
  } else if (exif.HasTag(flag)) {
    // Emptying the text means removal: RewriteTiff drops the entry when it finds this value.
    field = kUnknown;
    full = true;
  }
}

}  // namespace

ExifEditValues ExifEditValuesFrom(const ExifInfo& exif) {
  ExifEditValues v;
  v.title = exif.title;
  v.model = exif.model;
  v.photographer = exif.photographerCopyright;
  v.editor = exif.editorCopyright;
  if (exif.HasTag(ExifInfo::kOriginalDateTime)) {
    const std::string& t = exif.originalDateTime;
    v.shootingTimeOn = true;
    v.year = Digits(t, 0, 4);
    v.month = Digits(t, 5, 2);
    v.day = Digits(t, 8, 2);
    v.hour = Digits(t, 11, 2);
    v.minute = Digits(t, 14, 2);
    v.second = Digits(t, 17, 2);
  }
  char text[64];
  if (exif.HasTag(ExifInfo::kAltitude) && exif.altitude != kUnknown) {
    std::snprintf(text, sizeof text, "%.1f", exif.altitude);
    v.altitude = text;
  }
  if (exif.HasTag(ExifInfo::kDirection)) {
    if (exif.direction != kUnknown) {
      std::snprintf(text, sizeof text, "%.0f", exif.direction);
      v.direction = text;
    }
    v.directionRefEnabled = true;
  }
  v.directionRef = exif.HasTag(ExifInfo::kDirectionRef) && exif.directionRef == "T" ? 0 : 1;
  return v;
}

// Empty texts read as 0 and pass. 360 itself is accepted, and with both values bad the altitude is
// reported.
std::optional<std::string> CheckExifEditValues(const ExifEditValues& values) {
  if (Number(values.altitude) < 0.0) return std::string(kAltitudeRefused);
  const double direction = Number(values.direction);
  if (direction < 0.0 || direction > kFullCircle) return std::string(kDirectionRefused);
  return std::nullopt;
}

bool ApplyExifEditValues(ExifInfo& exif, const ExifEditValues& values) {
  bool full = false;
  ApplyText(exif, exif.title, ExifInfo::kTitle, values.title, full);
  ApplyText(exif, exif.model, ExifInfo::kModel, values.model, full);

  // Both names share one tag, so they are compared and measured as one value. Photographer "A"
  // with editor "B" takes four bytes including two zeros; editor "BC" would take five and needs
  // the rewrite.
  const std::string oldCopyright = ExifInfo::BuildCopyrightValue(exif.photographerCopyright, exif.editorCopyright);
  const std::string newCopyright = ExifInfo::BuildCopyrightValue(values.photographer, values.editor);
  if (newCopyright != oldCopyright) {
    if (newCopyright.empty() || newCopyright.size() > oldCopyright.size()) {
      full = true;
    } else {
      exif.changed[ExifInfo::kCopyright] = true;
    }
    exif.photographerCopyright = values.photographer;
    exif.editorCopyright = values.editor;
  }

  // With the box off the record keeps its time, even if the other controls differ.
  if (values.shootingTimeOn) {
    char text[64];
    // The same 19-character layout whose fixed places ExifEditValuesFrom reads.
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", values.year, values.month, values.day,
                  values.hour, values.minute, values.second);
    if (exif.originalDateTime != text) {
      if (exif.originalDateTime.empty()) {
        full = true;
      } else {
        exif.changed[ExifInfo::kOriginalDateTime] = true;
      }
      exif.originalDateTime = text;
    }
  }

  ApplyNumber(exif, exif.altitude, ExifInfo::kAltitude, "%.1f", values.altitude, full);
  ApplyNumber(exif, exif.direction, ExifInfo::kDirection, "%.0f", values.direction, full);
  // The reference goes with the direction: it is stored only beside a number and removed when the
  // number is emptied.
  if (!values.direction.empty()) {
    const std::string ref = values.directionRef == 0 ? "T" : "M";
    if (exif.HasTag(ExifInfo::kDirectionRef)) {
      if (ref != exif.directionRef) {
        exif.directionRef = ref;
        exif.changed[ExifInfo::kDirectionRef] = true;
      }
    } else {
      exif.directionRef = ref;
      full = true;
    }
  } else if (exif.HasTag(ExifInfo::kDirectionRef)) {
    exif.directionRef.clear();
    full = true;
  }
  return full;
}
