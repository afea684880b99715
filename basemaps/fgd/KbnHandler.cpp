/*
 * Turns SAX events into point, line and polygon features and hands the wanted ones to a sink.
 * Start tags raise flags for the open elements, characters() uses those flags to send text to a
 * value or to coordinates_, and end tags lower them and close rings, patches and features. For
 * polygons, EndRing and EndPatch move the numbers on into the sink's point store before the
 * feature ends; points and lines keep theirs in coordinates_ until then. EndFeature is the common
 * exit: it dispatches by family, then empties the shared values so that nothing leaks into the
 * next feature.
 */
#include "basemaps/fgd/KbnHandler.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "basemaps/fgd/KbnData.h"
#include "basemaps/fgd/KbnFeatureType.h"
#include "common/PathUtil.h"

namespace {

constexpr std::string_view kDataset = "Dataset";
constexpr std::string_view kMetadata = "MD_Metadata";
constexpr std::string_view kName = "name";
constexpr std::string_view kType = "type";
constexpr std::string_view kAdmCode = "admCode";
constexpr std::string_view kGcpClass = "gcpClass";
constexpr std::string_view kAlti = "alti";
constexpr std::string_view kSbaNo = "sbaNo";
constexpr std::string_view kGmlPos = "gml:pos";  // compared with the qualified name
constexpr std::string_view kLoc = "loc";
constexpr std::string_view kPosList = "posList";
constexpr std::string_view kArea = "area";
constexpr std::string_view kExterior = "exterior";
constexpr std::string_view kInterior = "interior";
constexpr std::string_view kPolygonPatch = "PolygonPatch";
constexpr std::string_view kSrsName = "srsName";

// The reference systems whose coordinates are latitude and longitude on the datums the
// sheets hold, as the public files spell them.
constexpr std::string_view kAcceptedSrsNames[] = {
    "fguuid:jgd2000.bl",
    "fguuid:jgd2011.bl",
    "fguuid:jgd2024.bl",
};

// The order in which a start tag outside any feature is matched to the feature elements.
constexpr int kOpenOrder[] = {
    kKbnAdmArea, kKbnAdmBdry, kKbnAdmPt,  kKbnBldA,   kKbnBldL,   kKbnCntr,
    kKbnCommBdry, kKbnCommPt, kKbnCstline, kKbnElevPt, kKbnGCP,    kKbnRailCL,
    kKbnRdCompt, kKbnRdEdg,  kKbnRdASL,   kKbnRdArea, kKbnSBArea, kKbnSBBdry,
    kKbnSBAPt,   kKbnWA,     kKbnWL,      kKbnWStrA,  kKbnWStrL};

// The part of a refused coordinate text quoted in the message.
constexpr std::size_t kMaxRefusedTextBytes = 40;
// A ring needs three coordinate pairs.
constexpr std::size_t kMinRingNumbers = 6;
// The progress bar moves at the end of features whose count has this bit set.
constexpr int kProgressBit = 64;
// The progress range and position count input bytes in this unit.
constexpr std::uint64_t kProgressUnitBytes = 1024;

// A local name of length n matches a name whose first n characters it equals.
bool Matches(std::string_view local, std::string_view name) {
  // The empty test matters because an empty text is the beginning of every name. "pos" matches
  // "posList", but "posLists" does not, being longer than the name.
  return !local.empty() && local.size() <= name.size() && name.compare(0, local.size(), local) == 0;
}

bool IsNumberSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An empty or blank srsName names no system; the coordinates are taken as they are.
bool IsBlank(std::string_view text) { return std::all_of(text.begin(), text.end(), IsNumberSeparator); }

// Metres to millimetres, rounded half away from zero, within int32.
std::int32_t ToMillimetres(double metres) {
  // 12.3456 becomes 12345.6, then floor(12346.1) = 12346; -12.3456 mirrors it through ceil to
  // -12346.
  double mm = metres * 1000.0;
  mm = mm >= 0.0 ? std::floor(mm + 0.5) : std::ceil(mm - 0.5);
  // Written as a negated comparison so that NaN, which fails every comparison, also ends here
  // instead of reaching the cast, which is undefined for values int32 cannot hold.
  if (!(mm > INT32_MIN)) return INT32_MIN;
  if (!(mm < INT32_MAX)) return INT32_MAX;
  return static_cast<std::int32_t>(mm);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text is one decimal number as XML schema writes a double: a sign, digits with at
// most one point, an exponent. Other texts would read as 0 and put a vertex at 0 degrees.
bool IsCoordinateText(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  while (i < text.size() && IsDigit(text[i])) ++i, digits = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, digits = true;
  }
  // Refuses the empty text, a lone sign and a lone point, while "35." and ".5" pass with digits on
  // one side.
  if (!digits) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
    if (i >= text.size() || !IsDigit(text[i])) return false;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  // Anything left over refuses the text: "35.1N" stops at the N, and "NaN" or "INF" already failed
  // for want of digits.
  return i == text.size();
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The complete pairs of numbers as (y, x) points: the first number is the latitude.
void AppendPairs(const std::vector<double>& numbers, std::vector<FPOINT>& out) {
  // A last number without a partner is dropped: 35.0, 139.0, 36.0 gives the single point x =
  // 139.0, y = 35.0.
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) out.push_back({numbers[i + 1], numbers[i]});
}

}  // namespace

KbnHandler::KbnHandler(const std::string& path, int keepType, KbnFeatureSink& sink,
                       KbnLoadProgress* progress, const platform::SaxReader* reader,
                       std::uint64_t totalBytes)
    : fileName_(GetFileNamePart(path)),
      keepType_(keepType),
      progress_(progress),
      reader_(reader),
      sink_(sink) {
  // The minimum is taken in 64 bits before the cast, so a huge file caps the range at INT_MAX
  // instead of wrapping. 10,000,000 bytes give 9765.
  progressRange_ = static_cast<int>(std::min<std::uint64_t>(totalBytes / kProgressUnitBytes, INT_MAX));
  if (progress_ != nullptr) progress_->Begin(kProgressTitle, fileName_, progressRange_);
}

KbnHandler::~KbnHandler() {
  // Pairs with Begin in the constructor, so the progress ends even when the parse was stopped
  // early. The progress object must therefore outlive the handler.
  if (progress_ != nullptr) progress_->End();
}

bool KbnHandler::IsAcceptedSrsName(std::string_view srsName) {
  while (!srsName.empty() && IsNumberSeparator(srsName.front())) srsName.remove_prefix(1);
  while (!srsName.empty() && IsNumberSeparator(srsName.back())) srsName.remove_suffix(1);
  return std::any_of(std::begin(kAcceptedSrsNames), std::end(kAcceptedSrsNames),
                     [srsName](std::string_view accepted) {
                       // The sizes are compared first because std::equal reads as many characters
                       // of srsName as accepted has. Only the file's spelling is lowered, so
                       // entries of the table must be in lower case.
                       return accepted.size() == srsName.size() &&
                              std::equal(accepted.begin(), accepted.end(), srsName.begin(),
                                         [](char a, char b) { return a == LowerAscii(b); });
                     });
}

void KbnHandler::startElement(const platform::SaxName& name, platform::SaxAttributes attributes) {
  for (const platform::SaxAttribute& a : attributes) {
    // Checked on each start tag, before the Dataset test, so a refused system outside the dataset
    // stops the parse too.
    if (a.name.localName == kSrsName && !IsBlank(a.value) && !IsAcceptedSrsName(a.value)) {
      // The value is not blank here, so storing it is what makes SrsRefused() true.
      refusedSrsName_ = a.value;
      StopParse();
      return;
    }
  }
  const std::string_view local = name.localName;
  if (Matches(local, kDataset)) {
    inDataset_ = true;
    return;
  }
  if (Matches(local, kMetadata)) {
    metadataSeen_ = true;
    return;
  }
  if (inDataset_) StartInsideDataset(name);
}

// The order of tags decides when a short local name fits several: "a" would open admCode before
// alti.
bool KbnHandler::OpenFirstMatch(std::string_view local, std::initializer_list<TagFlag> tags) {
  for (const TagFlag& t : tags) {
    if (Matches(local, t.tag)) {
      this->*t.open = true;
      return true;
    }
  }
  return false;
}

// Also returns true when a flag is open but the end tag is another one. Callers then drop the tag,
// so markup nested inside a property cannot end the feature around it.
bool KbnHandler::CloseIfOpen(std::string_view local, std::initializer_list<TagFlag> tags) {
  for (const TagFlag& t : tags) {
    if (this->*t.open) {
      if (Matches(local, t.tag)) this->*t.open = false;
      return true;
    }
  }
  return false;
}

// The family of the open feature decides which children are recognised. mode_ is set here, on a
// child's start tag, and EndInsideDataset relies on it until EndFeature resets it.
void KbnHandler::StartInsideDataset(const platform::SaxName& name) {
  const std::string_view local = name.localName;
  const int family = KbnFamilyOf(openFeature_);
  if (family == kKbnPointFamily) {
    mode_ = kKbnPointFamily;
    if (!OpenFirstMatch(local, {{kName, &KbnHandler::inName_},
                                {kType, &KbnHandler::inType_},
                                {kAdmCode, &KbnHandler::inAdmCode_},
                                {kGcpClass, &KbnHandler::inGcpClass_},
                                {kAlti, &KbnHandler::inAlti_},
                                {kSbaNo, &KbnHandler::inSbaNo_}}) &&
        Matches(name.qName, kGmlPos)) {
      inPos_ = true;
    }
    return;
  }
  if (family == kKbnLineFamily) {
    mode_ = kKbnLineFamily;
    // Properties are looked for outside loc and coordinates inside it, so names nested in the
    // geometry are not taken for the feature's own. Several posList elements in one loc run
    // together into one line, since coordinates_ is not cleared between them.
    if (!inLoc_) {
      OpenFirstMatch(local, {{kName, &KbnHandler::inName_},
                             {kType, &KbnHandler::inType_},
                             {kAlti, &KbnHandler::inAlti_},
                             {kLoc, &KbnHandler::inLoc_}});
    } else if (Matches(local, kPosList)) {
      inPosList_ = true;
    }
    return;
  }
  if (openFeature_ == kKbnNoType) {
    // The first match wins, so where one element name begins another, the order of kOpenOrder
    // decides. A tag that fits none leaves no feature open and is ignored.
    for (int type : kOpenOrder) {
      if (Matches(local, KbnElementName(type))) {
        openFeature_ = type;
        break;
      }
    }
    return;
  }
  mode_ = kKbnPolygonFamily;
  // Polygons nest in three levels: area, then exterior or interior, then posList. Each level is
  // looked for only once the one above it is open.
  if (!inArea_) {
    OpenFirstMatch(local, {{kName, &KbnHandler::inName_},
                           {kType, &KbnHandler::inType_},
                           {kAdmCode, &KbnHandler::inAdmCode_},
                           {kArea, &KbnHandler::inArea_}});
  } else if (!inExterior_ && !inInterior_) {
    OpenFirstMatch(local, {{kExterior, &KbnHandler::inExterior_}, {kInterior, &KbnHandler::inInterior_}});
  } else if (Matches(local, kPosList)) {
    inPosList_ = true;
  }
}

void KbnHandler::endElement(const platform::SaxName& name) {
  if (!inDataset_) return;
  if (Matches(name.localName, kDataset)) {
    inDataset_ = false;
    return;
  }
  EndInsideDataset(name);
}

void KbnHandler::EndInsideDataset(const platform::SaxName& name) {
  const std::string_view local = name.localName;
  // While a name or a type is open, only its own end tag counts.
  if (CloseIfOpen(local, {{kName, &KbnHandler::inName_}, {kType, &KbnHandler::inType_}})) return;
  const std::string_view featureName = KbnElementName(openFeature_);
  switch (mode_) {
    case kKbnPointFamily:
      if (CloseIfOpen(local, {{kAdmCode, &KbnHandler::inAdmCode_},
                              {kAlti, &KbnHandler::inAlti_},
                              {kGcpClass, &KbnHandler::inGcpClass_},
                              {kSbaNo, &KbnHandler::inSbaNo_}})) {
        return;
      }
      if (inPos_) {
        // While a position is open, any other end tag is ignored, the feature's own included.
        if (Matches(name.qName, kGmlPos)) inPos_ = false;
      } else if (Matches(local, featureName)) {
        EndFeature();
      }
      return;
    case kKbnLineFamily:
      if (CloseIfOpen(local, {{kAlti, &KbnHandler::inAlti_}})) return;
      // The feature can end only with loc closed. Otherwise an open posList takes the end tag
      // first, and loc closes only after it.
      if (!inLoc_ && Matches(local, featureName)) {
        EndFeature();
      } else if (!CloseIfOpen(local, {{kPosList, &KbnHandler::inPosList_}}) && Matches(local, kLoc)) {
        inLoc_ = false;
      }
      return;
    case kKbnPolygonFamily:
      if (CloseIfOpen(local, {{kAdmCode, &KbnHandler::inAdmCode_}})) return;
      if (!inArea_ && Matches(local, featureName)) {
        EndFeature();
      } else if (!inExterior_ && !inInterior_) {
        if (Matches(local, kArea)) {
          // Closes the last patch as well. If a PolygonPatch end tag already did so, exterior_ is
          // empty and no second patch is added.
          EndArea();
        } else if (inArea_ && Matches(local, kPolygonPatch)) {
          // Each patch of a surface is a polygon of its own: its rings must not run on
          // into the next patch's.
          EndPatch();
        }
      } else if (CloseIfOpen(local, {{kPosList, &KbnHandler::inPosList_}})) {
        return;
      } else if (Matches(local, kExterior)) {
        EndRing(true);
      } else if (Matches(local, kInterior)) {
        EndRing(false);
      }
      return;
    default:
      return;
  }
}

// At most one branch takes the text, coordinates first; text under no open flag, such as the
// blanks between elements, is dropped.
void KbnHandler::characters(std::string_view text) {
  if (inPos_ || inPosList_) {
    AppendNumbers(text);
  } else if (inName_) {
    platform::WideToAnsi(text, name_);
  } else if (inType_) {
    platform::WideToAnsi(text, type_);
  } else if (inAdmCode_) {
    admCode_ = platform::WideToInt(text);
  } else if (inGcpClass_) {
    platform::WideToAnsi(text, gcpClass_);
  } else if (inAlti_) {
    altitude_ = ToMillimetres(platform::WideToDouble(text));
  } else if (inSbaNo_) {
    platform::WideToAnsi(text, sbaNo_);
  }
}

void KbnHandler::AppendNumbers(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && IsNumberSeparator(text[i])) ++i;
    const std::size_t start = i;
    while (i < n && !IsNumberSeparator(text[i])) ++i;
    // Reached with blanks at the end of the text, where no piece follows.
    if (i == start) continue;
    const std::string_view piece = text.substr(start, i - start);
    if (!IsCoordinateText(piece)) {
      if (!badCoordinate_) {
        // Cut between UTF-8 characters.
        std::size_t cut = std::min(piece.size(), kMaxRefusedTextBytes);
        while (cut < piece.size() && cut > 0 && (static_cast<unsigned char>(piece[cut]) & 0xC0) == 0x80) --cut;
        // With three-byte characters, byte 40 lies inside the fourteenth, so the cut moves back to
        // 39 and keeps thirteen whole ones.
        badText_ = piece.substr(0, cut);
      }
      badCoordinate_ = true;
    }
    coordinates_.push_back(platform::WideToDouble(piece));
  }
}

void KbnHandler::EndFeature() {
  ++counter_;
  const int family = mode_;
  // The family is saved first, because the dispatch below still needs it.
  mode_ = 0;
  // The bit is set for counts 64 to 127, 192 to 255 and so on, so updates come in runs of 64
  // features with pauses of the same length.
  if ((counter_ & kProgressBit) != 0 && progress_ != nullptr) {
    const std::uint64_t read = reader_ != nullptr ? reader_->BytesFed() / kProgressUnitBytes : 0;
    // Clamped to the range given to Begin, in case more bytes are read than totalBytes announced.
    progress_->SetPos(static_cast<int>(std::min<std::uint64_t>(read, static_cast<std::uint64_t>(progressRange_))));
  }
  if (badCoordinate_) {
    // Refused whole: a feature with a vertex made up would be drawn where nothing is.
    if (Keeps() && ++refusedCount_ == 1) firstRefusedText_ = badText_;
    badCoordinate_ = false;
  } else if (family == kKbnPointFamily) {
    EndPointFeature();
  } else if (family == kKbnLineFamily) {
    EndLineFeature();
  } else {
    EndPolygonFeature();
  }
  // Must follow the dispatch: Keeps() and the End...Feature methods read openFeature_.
  openFeature_ = kKbnNoType;
  ClearFeatureValues();
}

void KbnHandler::EndPointFeature() {
  // A point needs exactly one pair; with none, or with several, it is left out without being
  // counted as refused.
  if (coordinates_.size() != 2 || !Keeps()) return;
  KbnPointFeature f;
  f.featureType = openFeature_;
  f.x = coordinates_[1];
  f.y = coordinates_[0];
  // Moving is fine here because ClearFeatureValues resets the members right afterwards.
  f.name = std::move(name_);
  f.type = std::move(type_);
  f.admCode = admCode_;
  f.gcpClass = std::move(gcpClass_);
  f.altitude = altitude_;
  f.sbaNo = std::move(sbaNo_);
  sink_.AddPoint(std::move(f));
  ++kept_;
}

void KbnHandler::EndLineFeature() {
  if (coordinates_.size() < 2 || !Keeps()) return;
  KbnCurveFeature f;
  f.featureType = openFeature_;
  f.points = sink_.PointStore().AddLatLonPairs(coordinates_);
  f.name = std::move(name_);
  f.type = std::move(type_);
  f.altitude = altitude_;
  sink_.AddCurve(std::move(f));
  ++kept_;
}

void KbnHandler::EndPolygonFeature() {
  // patches_ is empty when no exterior ring was long enough.
  if (patches_.empty() || !Keeps()) return;
  KbnSurfaceFeature f;
  f.featureType = openFeature_;
  f.patches = std::move(patches_);
  f.name = std::move(name_);
  f.type = std::move(type_);
  f.admCode = admCode_;
  sink_.AddSurface(std::move(f));
  ++kept_;
}

// Runs for dropped features too, so a feature without a name or altitude does not inherit the
// previous one's.
void KbnHandler::ClearFeatureValues() {
  coordinates_.clear();
  name_.clear();
  type_.clear();
  gcpClass_.clear();
  sbaNo_.clear();
  admCode_ = 0;
  altitude_ = 0;
  patches_.clear();
}

void KbnHandler::EndArea() {
  inArea_ = false;
  EndPatch();
}

void KbnHandler::EndPatch() {
  // Only the patches of a kept feature take room in the store.
  if (!exterior_.empty() && Keeps()) {
    KbnPointStore& store = sink_.PointStore();
    KbnPatch patch;
    patch.exterior = store.Add(exterior_);
    // interiorEnds_ of 4 and 9 cuts interiorPoints_ into points 0 to 3 and 4 to 8.
    std::size_t begin = 0;
    for (std::size_t end : interiorEnds_) {
      patch.interiors.push_back(
          store.Add(std::span<const FPOINT>(interiorPoints_).subspan(begin, end - begin)));
      begin = end;
    }
    patches_.push_back(std::move(patch));
  }
  // Cleared even when no patch was made, so interiors without an exterior do not pass to the next
  // patch.
  exterior_.clear();
  interiorPoints_.clear();
  interiorEnds_.clear();
}

void KbnHandler::EndRing(bool exterior) {
  if (exterior) {
    inExterior_ = false;
  } else {
    inInterior_ = false;
  }
  // A shorter ring is dropped without marking the feature as refused.
  if (coordinates_.size() >= kMinRingNumbers) {
    if (exterior) {
      // A second exterior in one area continues the first ring.
      AppendPairs(coordinates_, exterior_);
    } else {
      AppendPairs(coordinates_, interiorPoints_);
      // Recorded after the append, so it is the index one past the ring's last point, as EndPatch
      // expects.
      interiorEnds_.push_back(interiorPoints_.size());
    }
  }
  // Each ring starts from an empty list; otherwise an interior would begin with the exterior's
  // numbers.
  coordinates_.clear();
}
