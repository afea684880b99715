// ShpBackgroundManager: the shapefiles opened as read-only backgrounds, one manager per
// kind (15 geographic, 16 plane rectangular, 17 UTM), each a file-backed background
// (FileBackgroundManager.h) of Shp layers. Every layer is converted to longitude and
// latitude on JGD2011 when it is loaded (and to Web Mercator while the map is shown so).
#pragma once

#include <functional>
#include <string>

#include "layers/FileBackgroundManager.h"

class Shp;

// Loads one shapefile as a background of dataKind (15, 16, 17): the kind test, the load
// (tables only for point layers), the coordinate description and the conversions. tokyo:
// the user's answer that data without a projection file is on the Tokyo datum; zone: the
// plane zone to use when the projection file gives none (0: asked for);
// zoneFromFileName: the first two characters of the file name give the zone when they
// form one. Reports its own failures and then returns no layer.
OpenedLayer LoadShapefileBackground(const std::string& path, int dataKind, bool tokyo, int zone,
                                    bool zoneFromFileName);
// The opener of the file dialogs: JGD2011 unless the projection file says otherwise, the
// zone from the projection file or asked for.
OpenedLayer OpenShapefileBackground(const std::string& path, int dataKind,
                                    const OpenOptions& options = {});

class ShpBackgroundManager : public FileBackgroundManager {
 public:
  // The first display dialog of a layer the list openers opened; false when the user
  // cancelled it, and the file is dropped.
  using FirstDisplay = std::function<bool(Shp& layer)>;

  // ask: the questions for a file of kind 15 or 16 without a readable projection file
  // (nullptr: none are asked); firstDisplay: none leaves the drawer's settings.
  ShpBackgroundManager(ManagerHost& doc, int dataKind, DrawerMaker makeDrawer,
                       OptionsAsker ask = nullptr, FirstDisplay firstDisplay = nullptr);

  // Work files: per shapefile background, in the vector order, its path line (relative
  // to the work file) and its display line; the geographic kind's manager writes those of
  // all three kinds, so that their order among each other is kept. Reading a path line opens the file as the list
  // openers would, with the stored zone and Tokyo-datum switch and without a dialog; the
  // display line that follows applies to the layer it opened. A path line with fields out
  // of range is refused (left to the document, which keeps it); a display line refused or
  // not following an opened layer changes nothing.
  void WriteWorkFileLines(std::vector<std::string>& lines) const override;
  void WriteWorkFileLinesFor(const std::string& workFile, std::vector<std::string>& lines) const override;
  std::vector<std::string> WorkFileKeys() const override;
  bool ReadWorkFileLine(std::string_view key, std::string_view value) override;
  bool ReadWorkFilePathLine(std::string_view key, const WorkPathValue& written,
                            const std::string& resolved) override;
  // The two lines of one layer of this kind (nothing for another layer).
  void WriteLayerLines(const KivData& layer, const std::string& workFile,
                       std::vector<std::string>& lines) const;
  // The line of a group of shapefile backgrounds, written after its members:
  // "ShpGroup=name,member count,1 when its panel item is expanded".
  static constexpr const char* kGroupKey = "ShpGroup";
  static constexpr int kMaxGroupMembers = 1000;

 protected:
  bool AskOpenOptions(const std::string& path, KindOpener opener, bool lastFile,
                      OpenOptions& answers) override;
  bool IsLayerOfKind(const KivData& layer) const override;
  bool AcceptOpened(KivData& layer) override;
  void WriteGroupLine(const KivData& group, std::vector<std::string>& lines) const;
  bool ReadGroupLine(std::string_view value);
  void ToMapCoordinates(KivData& layer) override;

 private:
  OptionsAsker ask_;
  FirstDisplay firstDisplay_;
};
