// The work-file lines of the floating windows that stand over the map by themselves (north
// arrow, scale bar, link menus, the two attribute search windows): one row per key in the
// writing table below, so that further kinds join by adding rows. The reading side is
// CKivDoc::WorkFileReading::OwnFurnitureKeys (WorkFileFurnitureLines.cpp).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/workfile/WorkFileKeep.h"

class FurnitureRegistry;
class QMainWindow;
class QWidget;

// What a writer reads: the document's floating windows, its search windows (null when
// none), the main window the places are relative to, and the work file's path.
struct FurnitureLineContext {
  const FurnitureRegistry& furniture;
  QWidget* textSearchWindow = nullptr;
  QWidget* numericSearchWindow = nullptr;
  QMainWindow* mainWindow = nullptr;
  std::string workFile;
};

// Appends the UTF-8 lines ("key=value") of one key.
using FurnitureLineWrite = void (*)(const FurnitureLineContext& context, std::vector<std::string>& lines);

struct FurnitureLineWriter {
  WorkWriteStep step;
  FurnitureLineWrite write;
};

// In writing order within each step.
std::span<const FurnitureLineWriter> FurnitureLineWriters();
