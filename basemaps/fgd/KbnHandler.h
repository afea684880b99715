// KbnHandler: the content handler that collects the features of one fundamental geospatial
// data GML file as a state machine over the element events; the sheet turns what it holds
// into records after the parse.
//
// Only the subset of GML the data set uses is understood: feature elements named by their
// feature type inside "Dataset", a few property elements, point positions in "gml:pos",
// curve and ring coordinates in "posList". Element names match by their local name, and a
// local name matches a name when it equals that name's beginning ("pos" also matches
// "posList", so a curve written as several "gml:pos" is read too); only "gml:pos" is
// compared with the qualified name. Every coordinate pair is read latitude first. A surface's
// patches end with their "PolygonPatch" element (or with "area" when there is none), so
// that the patches of one surface stay apart.
//
// Positions may carry a reference system in their "srsName" attribute: a file that names
// anything but geographic JGD2000, JGD2011 or JGD2024 stops the parse (SrsRefused), since
// its numbers are no latitude and longitude pairs on those datums. A feature with a
// coordinate that is no number is left out and counted (RefusedCount).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "basemaps/fgd/KbnPointStore.h"
#include "common/FPoint.h"
#include "platform/SaxReader.h"

class KbnLoadProgress;

// Rings and lines view their points in the point store of the sink that keeps them.
struct KbnPatch {
  std::span<const FPOINT> exterior;
  std::vector<std::span<const FPOINT>> interiors;
};

struct KbnPointFeature {
  int featureType = 0;
  double x = 0.0;
  double y = 0.0;
  std::string name;
  std::string type;
  std::int32_t admCode = 0;
  std::string gcpClass;
  std::int32_t altitude = 0;  // millimetres
  std::string sbaNo;
};

struct KbnCurveFeature {
  int featureType = 0;
  std::span<const FPOINT> points;
  std::string name;
  std::string type;
  std::int32_t altitude = 0;  // millimetres
};

struct KbnSurfaceFeature {
  int featureType = 0;
  std::vector<KbnPatch> patches;
  std::string name;
  std::string type;
  std::int32_t admCode = 0;
};

// Receives every feature the handler keeps, as it ends, in file order.
class KbnFeatureSink {
 public:
  virtual ~KbnFeatureSink() = default;
  // Where the points of the kept lines and rings go.
  virtual KbnPointStore& PointStore() = 0;
  virtual void AddPoint(KbnPointFeature&& feature) = 0;
  virtual void AddCurve(KbnCurveFeature&& feature) = 0;
  virtual void AddSurface(KbnSurfaceFeature&& feature) = 0;
};

// The kept features as three lists.
class KbnFeatureLists : public KbnFeatureSink {
 public:
  KbnPointStore& PointStore() override { return store; }
  void AddPoint(KbnPointFeature&& feature) override { points.push_back(std::move(feature)); }
  void AddCurve(KbnCurveFeature&& feature) override { curves.push_back(std::move(feature)); }
  void AddSurface(KbnSurfaceFeature&& feature) override { surfaces.push_back(std::move(feature)); }

  KbnPointStore store;
  std::vector<KbnPointFeature> points;
  std::vector<KbnCurveFeature> curves;
  std::vector<KbnSurfaceFeature> surfaces;
};

class KbnHandler : public platform::SAXContentHandlerImpl {
 public:
  // The title of the progress window.
  static constexpr const char* kProgressTitle = "基盤地図情報の読み込み";

  // keepType: the feature type whose features are kept and handed to sink (0 keeps every
  // feature). progress (may be null) is begun with the file name of path and a range of
  // totalBytes in KiB; its position is the count of bytes reader has taken, in KiB.
  KbnHandler(const std::string& path, int keepType, KbnFeatureSink& sink,
             KbnLoadProgress* progress, const platform::SaxReader* reader,
             std::uint64_t totalBytes);
  ~KbnHandler() override;
  KbnHandler(const KbnHandler&) = delete;
  KbnHandler& operator=(const KbnHandler&) = delete;

  void startElement(const platform::SaxName& name, platform::SaxAttributes attributes) override;
  void endElement(const platform::SaxName& name) override;
  void characters(std::string_view text) override;

  bool MetadataSeen() const { return metadataSeen_; }
  bool SrsRefused() const { return !refusedSrsName_.empty(); }
  const std::string& RefusedSrsName() const { return refusedSrsName_; }
  // Features finished so far, kept or not.
  int FeatureCount() const { return counter_; }
  // Features handed to the sink.
  int KeptCount() const { return kept_; }
  // Features left out because a coordinate of theirs is no number, and the first such text
  // (cut to a few dozen bytes).
  int RefusedCount() const { return refusedCount_; }
  const std::string& FirstRefusedText() const { return firstRefusedText_; }

  // Whether an srsName value names geographic JGD2000, JGD2011 or JGD2024 (letter case
  // and surrounding blanks aside). A blank value names nothing and is not refused.
  static bool IsAcceptedSrsName(std::string_view srsName);

 private:
  // A child element and the flag that says it is open.
  struct TagFlag {
    std::string_view tag;
    bool KbnHandler::*open;
  };
  // A start tag opens the flag of the first of tags it matches; false when it matches none.
  bool OpenFirstMatch(std::string_view local, std::initializer_list<TagFlag> tags);
  // While one of the flags is open (the first open one counts), only its own end tag closes
  // it; false when none of them is open.
  bool CloseIfOpen(std::string_view local, std::initializer_list<TagFlag> tags);
  void StartInsideDataset(const platform::SaxName& name);
  void EndInsideDataset(const platform::SaxName& name);
  void EndFeature();
  void EndPointFeature();
  void EndLineFeature();
  void EndPolygonFeature();
  void EndArea();
  void EndPatch();
  void EndRing(bool exterior);
  void AppendNumbers(std::string_view text);
  void ClearFeatureValues();
  bool Keeps() const { return keepType_ == 0 || openFeature_ == keepType_; }

  std::string fileName_;
  int keepType_ = 0;
  KbnLoadProgress* progress_ = nullptr;
  const platform::SaxReader* reader_ = nullptr;
  int progressRange_ = 0;

  bool inDataset_ = false;
  bool metadataSeen_ = false;
  int openFeature_ = 0;  // the feature type of the open feature element, 0 for none
  int mode_ = 0;         // 0 none, 1 point, 2 line, 3 polygon feature
  bool inName_ = false;
  bool inType_ = false;
  bool inAdmCode_ = false;
  bool inGcpClass_ = false;
  bool inAlti_ = false;
  bool inSbaNo_ = false;
  bool inPos_ = false;
  bool inLoc_ = false;
  bool inPosList_ = false;
  bool inArea_ = false;
  bool inExterior_ = false;
  bool inInterior_ = false;

  std::string name_;
  std::string type_;
  std::string gcpClass_;
  std::string sbaNo_;
  std::int32_t admCode_ = 0;
  std::int32_t altitude_ = 0;
  std::vector<double> coordinates_;
  // The rings of the open patch, until the patch ends: the exterior, and the interiors one
  // after another with the end of each.
  std::vector<FPOINT> exterior_;
  std::vector<FPOINT> interiorPoints_;
  std::vector<std::size_t> interiorEnds_;
  std::vector<KbnPatch> patches_;

  KbnFeatureSink& sink_;
  int counter_ = 0;
  int kept_ = 0;
  std::string refusedSrsName_;
  bool badCoordinate_ = false;  // the open feature holds a coordinate that is no number
  std::string badText_;          // the first such text of the open feature
  int refusedCount_ = 0;
  std::string firstRefusedText_;
};
