/*
 * Splits dropped paths into images and others by extension alone, then picks one action for the
 * whole drop.
 */
#include "app/DroppedFiles.h"

#include "app/document/CKivDoc.h"
#include "common/PathUtil.h"
#include "common/TextHelpers.h"

bool IsDroppedImagePath(std::string_view path) {
  static constexpr const char* kImageExtensions[] = {".bmp", ".jpg", ".jpeg",
                                                     ".png", ".tif", ".tiff"};
  // The table entries include the dot, so the extension must come with it to match.
  std::string ext = GetExtensionPart(path);
  for (const char* image : kImageExtensions) {
    if (EqualsIgnoreCase(ext, image)) return true;
  }
  return false;
}

DroppedFiles SortDroppedFiles(const std::vector<std::string>& paths) {
  DroppedFiles images{DroppedFiles::kAddImages, {}};
  std::vector<std::string> others;
  for (const std::string& path : paths) {
    (IsDroppedImagePath(path) ? images.paths : others).push_back(path);
  }
  // For a.shp and b.PNG, only b.PNG is returned.
  if (!images.paths.empty()) return images;
  if (others.empty()) return {};
  // Only the first path is tested; a work file further back goes on as a user layer.
  if (CKivDoc::IsWorkFilePath(others.front())) return {DroppedFiles::kOpenWorkFile, {others.front()}};
  return {DroppedFiles::kOpenUserLayers, std::move(others)};
}
