// The commands of geotagged photos on the edit layer's photo points: 33011 opens geotagged
// JPEGs as points (ImportGeotaggedJpegs), 33014 writes a position into photos of points
// that have none, 33012 writes the moved points' positions into their photos, 33013 edits
// the Exif of a geotagged photo. They are enabled on a point layer whose attribute layout is
// not special; 33011 also when there is no user layer (the import then makes one).
#pragma once

#include <string>
#include <vector>

#include "app/CommandTarget.h"

class CKivApp;
class DocCommandHost;
class Gen;

class PhotoCommands : public CommandTarget {
 public:
  PhotoCommands(DocCommandHost& doc, CKivApp* app);

  // Reads each photo's Exif and adds those with a usable position as points of the edit
  // layer (a new point layer "無題" when there is none) through the mapping dialog, with the
  // photo table joined. A photo that cannot be used is reported on its own. True when points
  // were added.
  bool ImportGeotaggedJpegs(const std::vector<std::string>& paths);

  void OnOpenGeotaggedJpegs();
  // 33014 (mode 0) and 33012 (mode 2).
  void OnSavePhotoPositions(int mode);
  void OnEditPhoto();

  // The enabling rules.
  bool CanImport() const;
  bool CanWritePhotos() const;

 private:
  // The edit layer as a point layer whose photos may be listed; none otherwise.
  Gen* PhotoLayer() const;
  // A point's image file became the saved copy: counted, title and windows refreshed.
  void ImageFileChanged(Gen& layer);

  DocCommandHost& doc_;
  CKivApp* app_;
};
