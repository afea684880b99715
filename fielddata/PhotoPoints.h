// What the photo commands share about photos as points: the arrow mark of a shooting
// direction, the photo table joined to the points (header and one row per photo), and the
// position of a point brought into the range a photo's Exif can hold.
#pragma once

#include <string>
#include <vector>

class ExifInfo;

// The point-mark code of the arrow for a direction in degrees, by sectors of 22.5 degrees
// (north 11, then clockwise 22, 12, 23 ... 29); -1 when no direction is recorded or the
// direction lies outside the sectors.
int DirectionToArrowMark(double direction);

// The 26 column names of the photo table: "UserID", the file title, the full path, the 21
// Exif item names and the GPS date-time in UTC and in Japan time.
std::vector<std::string> PhotoTableHeader();
// The 25 texts of one photo (every column after "UserID").
std::vector<std::string> MakePhotoTableRow(const ExifInfo& exif, const std::string& path);
// The photo table's name in the photo folder (with its trailing separator).
std::string PhotoTablePath(const std::string& photoFolder);

// A position in degrees brought to what an Exif block holds: a latitude beyond a pole is
// folded back over it (95 becomes 85 on the meridian turned by 180 degrees), then the
// longitude is wrapped into -180 ... 180. Non-finite values are left alone.
void FoldPhotoPosition(double& lon, double& lat);

// The record takes the position as magnitudes with their references ("S" for a negative
// latitude, "W" for a negative longitude) after FoldPhotoPosition, with the change flags of
// the four values set.
void SetPhotoPosition(ExifInfo& exif, double lon, double lat);
