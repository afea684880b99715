// What a work file held that this build does not use, kept from its reading to its writing.
//
// Lines that belong to parts of the program not built here are kept as the file held them
// and written back in their place, so a work file made by a fuller version loses nothing
// when it is opened and saved here: the lines of a user layer stay with that layer, the
// others with the step of the writing order they belong to. A file saved, opened and saved
// again is byte-identical.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "furniture/PrintSetting.h"

// The steps of the writing order, by their numbers; the reading keeps a line of a key it
// does not read for the step that writes the key's part.
enum WorkWriteStep {
  kStepMainWindow = 1,
  kStepViewArea = 2,
  kStepOverlays = 3,  // through 5
  kStepPrint = 6,
  kStepTextStyles = 7,
  kStepEnvironment = 8,  // and 9
  kStepDisplay = 10,
  kStepTitle = 11,
  kStepLegend = 12,
  kStepFloating = 13,
  kStepLinkMenu = 14,
  kStepLayerWindows = 15,
  kStepLayerLists = 16,  // and 17
  kStepVectorBackgrounds = 18,
  kStepRasters = 19,
  kStepUserLayers = 20,
};

// True when the file or folder at a path named by a work file is there.
inline bool WorkPathExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::u8path(path), error);
}

// Where a kept line of a general key is written back. Unknown keys go with the rasters,
// the last step before the user layers, so that they keep their place before them.
int StepOfKey(int id);

// One kept line: the file's bytes, or (for a path key) the key, the absolute path and the
// further fields, so that the path is written relative to wherever the file is saved.
struct KeptWorkLine {
  int step = kStepRasters;
  std::string raw;
  bool isPath = false;
  std::string key;
  std::string absolutePath;
  std::string rest;
  // A kept user layer keeps its place among the others: written after the entry that
  // stood last in the user-layer list when it was read (first when none did).
  bool anchored = false;
  const KivData* after = nullptr;
};

// The lines kept with one user layer, and the path the layer had when they were read: a
// layer that later stands at the same address with another file does not take them.
struct KeptLayerLines {
  std::string path;
  std::vector<std::string> raw;
};

struct CKivDoc::WorkFileKeep {
  std::vector<KeptWorkLine> lines;
  std::map<const KivData*, KeptLayerLines> layers;
  // Lines whose owner this run lacks (no main window or map view), written back as read.
  std::optional<std::string> mainWndRaw;
  std::optional<std::string> viewAreaRaw;
  // The view area read and the view's extent right after it was applied: while the view
  // still shows that extent, the stored text is written back unchanged.
  std::optional<std::string> viewAreaValue;
  std::optional<FRECT> appliedExtent;
  // The printer paper of the last PrintEnv line; printing keeps its own choice.
  PaperChoice paper;
  std::optional<std::string> printEnvRaw;
  std::optional<std::string> overlayRaw[3];  // MeshDisp1, BlDisp, GyoDisp without a view
  // The edit-layer, snap and read-only lines as read: while a user layer whose file could not
  // be opened is kept, they are written back so, since their places count that layer.
  std::vector<std::string> layerListRaw;
  bool userLayerKept = false;
};
