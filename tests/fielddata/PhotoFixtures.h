// Photos for the Exif tests, made at test time with ImageMagick and exiftool, and the read-back
// of what a write left in a photo with exiftool and exiv2 (independent readers).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace photofixtures {

// True when convert, exiftool and exiv2 are installed.
bool HaveTools();

// A plain JPEG (no Exif) of the size and colour, made by ImageMagick.
void MakeJpeg(const std::filesystem::path& path, int width, int height, const std::string& colour = "red");
// A PNG likewise.
void MakePng(const std::filesystem::path& path, int width, int height, const std::string& colour = "blue");

// Runs exiftool with args on path, overwriting it in place; false when exiftool failed.
// Texts are written in code page 932 (the system's Exif text encoding).
bool Exiftool(const std::filesystem::path& path, const std::vector<std::string>& args);

// A geotagged JPEG: latitude and longitude in signed degrees, the byte order "II" or "MM",
// and further exiftool assignments.
void MakeGeotagged(const std::filesystem::path& path, double lat, double lon, const std::string& byteOrder,
                   const std::vector<std::string>& more = {});

// One tag as exiftool reads it (numeric with numeric, else as printed), trimmed; empty when
// the photo has no such tag. Texts are read as code page 932.
std::string ExiftoolValue(const std::filesystem::path& path, const std::string& tag, bool numeric = true);
// One key as exiv2 reads it ("Exif.GPSInfo.GPSLatitude" gives "35/1 40/1 524442/10000"),
// trimmed; empty when missing.
std::string Exiv2Value(const std::filesystem::path& path, const std::string& key);
// True when exiv2 reads the photo's Exif without an error.
bool Exiv2Reads(const std::filesystem::path& path);

// Adds an XMP packet with a title and moves its APP1 segment ahead of the Exif APP1.
void MakeXmpFirst(const std::filesystem::path& path, const std::string& xmpTitle);
// The APP1 segments of the JPEG in order: "Exif" or "XMP" (or "other").
std::vector<std::string> App1Kinds(const std::filesystem::path& path);

}  // namespace photofixtures
