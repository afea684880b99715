// What becomes of files dropped on the main window. Images win: when any dropped file is an
// image, only the images are taken (as points of the edit layer); otherwise a work file named
// first opens as the work file and the rest are ignored; otherwise every file opens as a
// user layer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct DroppedFiles {
  enum Action { kNothing, kAddImages, kOpenWorkFile, kOpenUserLayers };

  Action action = kNothing;
  std::vector<std::string> paths;  // the files the action takes, in drop order
};

// True for the extensions taken as images: .bmp, .jpg, .jpeg, .png, .tif, .tiff in any case.
bool IsDroppedImagePath(std::string_view path);

DroppedFiles SortDroppedFiles(const std::vector<std::string>& paths);
