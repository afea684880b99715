/*
 * Writes a document's background drawings and images as key=value lines of a work file and turns
 * such lines back into opened layers. On writing, a layer's path line is followed by its display
 * line, except for image kinds with a shared record, which give their paths first and one display
 * line at the end. On reading, OwnBackgroundKeys binds keys to handlers that depend on line order:
 * a path line leaves its layer in lastDxf_ or lastImage_, the next display line takes it, and a
 * group line gathers layers opened before it. Lines of images that cannot be found are kept for
 * the next save.
 */
#include "app/workfile/WorkFileBackgroundLines.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <new>
#include <span>

#include "app/document/RasterOpeners.h"
#include "app/workfile/WorkFileReading.h"
#include "common/CsvFields.h"
#include "common/DataKinds.h"
#include "common/FontInfo.h"
#include "common/Messages.h"
#include "common/Numbers.h"
#include "common/PathUtil.h"
#include "common/WorkFileSyntax.h"
#include "draw/KivDraw.h"
#include "layers/BackgroundListManager.h"
#include "layers/DrawSetting.h"
#include "layers/DxfBackgroundManager.h"
#include "layers/LayerGroups.h"
#include "layers/dxf/Dxf.h"
#include "raster/Ras.h"
#include "raster/RasterImageManager.h"

namespace {

// Keys as the key table spells them.
constexpr const char* kDxfFileKey = "DxfFile";
constexpr const char* kDxfDispKey = "DxfDisp";
constexpr const char* kShpGroupKey = "ShpGroup";
constexpr const char* kDxfGroupKey = "dxfGroup";
constexpr const char* kNrmFileKey = "ImageNrmFile";
constexpr const char* kNrmDispKey = "ImageNrmDisp";
constexpr const char* kNrmGroupKey = "ImageNrmGroup";
constexpr const char* kMapFileKey = "ImageMapFile";
constexpr const char* kMapXyFileKey = "ImageMapXyFile";
constexpr const char* kMapDispKey = "ImageMapDisp";
constexpr const char* kMapGroupKey = "ImageMapGroup";

// The image kinds that share one record, with their path and display keys.
struct SharedImageKeys {
  int dataKind;
  const char* file;
  const char* display;
  KindOpener opener;
};
// One row serves writing, which looks it up by data kind, and reading, which looks it up by key.
// Both directions therefore follow a change made here.
constexpr SharedImageKeys kSharedImageKeys[] = {
    {kDataKindReliefImages, "ImageJmcFile", "ImageJmcDisp", OpenReliefImageFile},
    {kDataKindMapViewerImages, "ImageGsiFile", "ImageGsiDisp", OpenWatchizuImageFile},
    {kDataKindGsiTileImages, "ImageGsiFile2", "ImageGsiDisp2", OpenGsiTileImageFile},
    {kDataKindKmlOverlays, "ImageKmlFile", "ImageKmlDisp", OpenKmlOverlayFile},
};

// Field counts of the lines.
constexpr int kDxfFileMinFields = 4;
// Five numbers for flags, colour and line style plus the ten label style fields.
constexpr int kDxfDispMinFields = 15;
constexpr int kDxfDispMaxFields = 30;
// The scale range needs more fields than this: its last value is f[17], so 18 must be there.
constexpr int kDxfDispRangeAfter = 17;
constexpr int kLabelStyleFields = 10;
constexpr int kGroupMinFields = 3;
// A group line has three values, but the name is written unquoted and each comma in it adds a
// field. Eight fields leave room for five commas in the name.
constexpr int kGroupMaxFields = 8;
constexpr int kMaxGroupMembers = 1000;
constexpr int kKindDispMinFields = 4;
constexpr int kKindDispMaxFields = 10;
constexpr int kImageDispMaxFields = 40;
// More fields than this are needed for the range, whose last value is f[11].
constexpr int kImageDispRangeAfter = 11;
constexpr int kMaxPlaneZone = 19;

// Drawing units as the DXF line numbers them, and the unit codes of the layers.
constexpr int kDxfUnitCodes[] = {2, 4, 5};  // metre, centimetre, millimetre
constexpr int kDxfUnitUnscaled = 0;         // the drawing unit taken as it is

// The line stores the position in the table, not the code: code 4 is written as 1 and read back
// through kDxfUnitCodes[1]. A code outside the table gives -1, which the reader opens unscaled.
int DxfUnitIndex(int unitCode) {
  const auto* at = std::find(std::begin(kDxfUnitCodes), std::end(kDxfUnitCodes), unitCode);
  return at == std::end(kDxfUnitCodes) ? -1 : static_cast<int>(at - std::begin(kDxfUnitCodes));
}

std::string Decimal(double v) {
  char buffer[64];
  // Rounds to a whole number without an exponent, so 2499.6 becomes 2500. snprintf cuts a number
  // too long for the buffer and does not run past it.
  std::snprintf(buffer, sizeof buffer, "%.0f", v);
  return buffer;
}

// The path is stored relative to the work file. The line is left open at its end, and callers
// append a zone or other fields after it.
std::string PathLine(const char* key, const std::string& workFile, const std::string& path) {
  std::string line = std::string(key) + "=";
  WriteCsvText(line, MakeRelativePath(workFile, path));
  return line;
}

// Counts the fields up to one more than maxFields, so that a line with too many shows.
int SplitFields(std::string_view value, int maxFields, std::vector<std::string>& f) {
  // Asking for one field more is what lets callers refuse a long line: with a limit of 8, a line
  // of nine fields returns 9 and fails n > 8.
  return SplitCsvLine(value, maxFields + 1, f);
}

// A group line's name (which may hold commas), member count and expanded switch; false for
// a line with too few or too many fields or a count out of range.
bool ParseGroupValue(std::string_view value, std::string& name, int& count, bool& expanded) {
  std::vector<std::string> f;
  const int n = SplitFields(value, kGroupMaxFields, f);
  if (n < kGroupMinFields || n > kGroupMaxFields) return false;
  // Split from the right, since commas in the name look like separators: "Roads, north,3,1" gives
  // the name "Roads, north", count 3 and expanded.
  const std::size_t second = value.rfind(',');
  // With the last comma at position 0, second - 1 would wrap round to npos and the search would
  // find the same comma again.
  const std::size_t first = second == 0 ? std::string_view::npos : value.rfind(',', second - 1);
  if (first == std::string_view::npos) return false;
  const long long members = ReadLeadingInteger(value.substr(first + 1, second - first - 1));
  if (members < 1 || members > kMaxGroupMembers) return false;
  name = std::string(value.substr(0, first));
  count = static_cast<int>(members);
  expanded = ReadLeadingInteger(value.substr(second + 1)) != 0;
  // By now the three outputs are set even if the name is empty, so callers must use them only when
  // the result is true.
  return !name.empty();
}

// The name goes out as it is, commas included; ParseGroupValue copes with that by reading from the
// right.
std::string GroupLine(const char* key, const KivData& group) {
  return std::string(key) + "=" + group.DisplayName() + "," + std::to_string(group.Members().size()) +
         (group.IsGroupExpanded() ? ",1" : ",0");
}

const SharedImageKeys* SharedKeysOf(int dataKind) {
  for (const SharedImageKeys& keys : kSharedImageKeys) {
    if (keys.dataKind == dataKind) return &keys;
  }
  return nullptr;
}

// The order is a contract with ImageKindDisplayLine, which reads by position: stretch mode, tone,
// alpha, frame, multiply, scale limit and the two denominators, eight fields in all.
std::string KindDispValue(const ImageDispSetting& s) {
  std::string out;
  AppendWorkInt(out, s.stretchMode);
  AppendWorkInt(out, s.tone);
  AppendWorkInt(out, s.alpha);
  AppendWorkInt(out, s.frame);
  AppendWorkInt(out, s.multiply);
  AppendWorkInt(out, s.scaleLimit);
  return out + Decimal(s.maxDenominator) + "," + Decimal(s.minDenominator);
}

// Twelve fields in the order ImageDisplayLine expects. It differs from the shared record: frame
// comes second and stretch mode seventh, so the two are not interchangeable.
std::string ImageDispValue(const Ras& image) {
  const ImageDispSetting& s = image.Display();
  std::string out;
  AppendWorkInt(out, s.flags);
  AppendWorkInt(out, s.frame);
  AppendWorkInt(out, s.tone);
  AppendWorkInt(out, s.alpha);
  AppendWorkInt(out, s.colorChange);
  AppendWorkInt(out, static_cast<long long>(s.color));
  AppendWorkInt(out, s.stretchMode);
  AppendWorkInt(out, s.multiply);
  AppendWorkInt(out, image.IsPositionLocked());
  AppendWorkInt(out, s.scaleLimit);
  return out + Decimal(s.maxDenominator) + "," + Decimal(s.minDenominator);
}

bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// --- Writing -------------------------------------------------------------------------------

void WriteDxfBackgroundLines(const KivData& dxf, const std::string& workFile, std::vector<std::string>& lines) {
  const auto* drawing = dynamic_cast<const Dxf*>(&dxf);
  // A layer that is not a Dxf gets unit -1, the same as a unit outside the table.
  const int unit = drawing != nullptr ? DxfUnitIndex(drawing->SourceUnit()) : -1;
  // After the path come zone, datum and unit: zone 9, not converted, centimetres ends the line
  // with ",9,0,1".
  lines.push_back(PathLine(kDxfFileKey, workFile, dxf.PathName()) + "," + std::to_string(dxf.PlaneZone()) +
                  (dxf.TokyoConverted() ? ",1," : ",0,") + std::to_string(unit));
  const DrawSetting& s = dxf.GetDrawSettings();
  std::string display = std::string(kDxfDispKey) + "=";
  AppendWorkInt(display, s.layerFlags);
  AppendWorkInt(display, s.lineFlags);
  AppendWorkInt(display, s.textFlags);
  // Written as a signed 32-bit number, so a colour with its top bit set appears negative:
  // 0xFFFFFFFF becomes -1. The reader casts it back to unsigned.
  AppendWorkInt(display, static_cast<std::int32_t>(s.lineColor));
  AppendWorkInt(display, s.lineStyle);
  // The label style fills fields 6 to 15, and the range switch, maximum and minimum follow as 16
  // to 18.
  display += FormatTextStyleSetting(s.labelStyle) + "," + std::to_string(s.shapeRangeOn) + "," +
             Decimal(s.shapeRangeMax) + "," + Decimal(s.shapeRangeMin);
  lines.push_back(std::move(display));
}

void WriteVectorGroupLine(const KivData& group, std::vector<std::string>& lines) {
  // An empty group would write a count of 0, which ParseGroupValue refuses.
  if (group.Members().empty()) return;
  const int kind = group.DataKind();
  if (kind == kDataKindShpGroup) lines.push_back(GroupLine(kShpGroupKey, group));
  if (kind == kDataKindDxfGroup) lines.push_back(GroupLine(kDxfGroupKey, group));
}

void WriteImageLines(const RasterImageManager& images, const std::string& workFile, std::vector<std::string>& lines) {
  const LayerList& list = images.Layers();
  if (list.empty()) return;
  const int kind = images.DataKind();
  if (const SharedImageKeys* keys = SharedKeysOf(kind)) {
    std::vector<std::string> written;
    for (const auto& layer : list) {
      const std::string& path = layer->PathName();
      // The overlays of one KML file come back together with it.
      if (kind == kDataKindKmlOverlays) {
        // Opening the file brings back its overlays together, so a KML file with three overlays
        // must give one path line; three would open it three times. Paths differing just in case
        // count as the same file.
        if (std::any_of(written.begin(), written.end(), [&](const std::string& w) { return SamePathIgnoringCase(w, path); })) {
          continue;
        }
        written.push_back(path);
      }
      lines.push_back(PathLine(keys->file, workFile, path));
    }
    // Written once after the paths, because the setting belongs to the kind and not to one image.
    lines.push_back(std::string(keys->display) + "=" + KindDispValue(images.SharedSetting()));
    return;
  }
  for (const auto& layer : list) WriteImageEntryLines(*layer, workFile, lines);
}

void WriteImageEntryLines(const KivData& layer, const std::string& workFile, std::vector<std::string>& lines) {
  const int kind = layer.DataKind();
  // Groups are tested first, since a group entry has no image path or display record of its own to
  // write.
  if (layergroups::IsGroupEntry(layer)) {
    lines.push_back(GroupLine(kind == kDataKindAlignedImageGroup ? kMapGroupKey : kNrmGroupKey, layer));
    return;
  }
  const auto* image = dynamic_cast<const Ras*>(&layer);
  if (image == nullptr || (kind != kDataKindNormalisedImages && kind != kDataKindAlignedImages)) return;
  const bool placed = kind == kDataKindAlignedImages;
  if (!placed) {
    lines.push_back(PathLine(kNrmFileKey, workFile, layer.PathName()));
  } else if (layer.PlaneZone() > 0) {
    lines.push_back(PathLine(kMapXyFileKey, workFile, layer.PathName()) + "," + std::to_string(layer.PlaneZone()));
  } else {
    lines.push_back(PathLine(kMapFileKey, workFile, layer.PathName()));
  }
  // Must come directly after the path line: the reader gives it to the image opened last in the
  // same slot.
  lines.push_back(std::string(placed ? kMapDispKey : kNrmDispKey) + "=" + ImageDispValue(*image));
}

// --- Reading -------------------------------------------------------------------------------

void CKivDoc::WorkFileReading::OwnBackgroundKeys() {
  auto own = [this](const char* key, Handler handler) {
    // The handler is captured by value because the table runs the lambda after this method has
    // returned. The captured this must still be alive then.
    table_.Own(key, [this, handler](const WorkKeyLine& k) { (this->*handler)(k); });
  };
  own(kDxfFileKey, &WorkFileReading::DxfFileLine);
  own(kDxfDispKey, &WorkFileReading::DxfDisplayLine);
  own(kDxfGroupKey, &WorkFileReading::DxfGroupLine);
  // The shared kinds have the same two handlers, which find the kind again from the key's name.
  for (const SharedImageKeys& keys : kSharedImageKeys) {
    own(keys.file, &WorkFileReading::ImageFileLine);
    own(keys.display, &WorkFileReading::ImageKindDisplayLine);
  }
  own(kNrmFileKey, &WorkFileReading::ImageFileLine);
  own(kMapFileKey, &WorkFileReading::ImageFileLine);
  own(kMapXyFileKey, &WorkFileReading::ImageFileLine);
  own(kNrmDispKey, &WorkFileReading::ImageDisplayLine);
  own(kMapDispKey, &WorkFileReading::ImageDisplayLine);
  own(kNrmGroupKey, &WorkFileReading::ImageGroupLine);
  own(kMapGroupKey, &WorkFileReading::ImageGroupLine);
}

// The drawing opened in its stored zone, datum and unit, without a question.
void CKivDoc::WorkFileReading::DxfFileLine(const WorkKeyLine& k) {
  // Cleared before any check, so that after a refused or unopened drawing the display line is
  // ignored and does not land on the drawing before it.
  lastDxf_ = nullptr;
  std::vector<std::string> f;
  // A line with more than four fields is accepted and the surplus ignored; too few are refused, as
  // f[3] is read below.
  if (SplitCsvLine(k.line.value, kDxfFileMinFields + 1, f) < kDxfFileMinFields) {
    Refuse(k.line, "DXFファイルの値が不足");
    return;
  }
  const long long zone = ReadLeadingInteger(f[1]);
  const long long unit = ReadLeadingInteger(f[3]);
  // Checked as long long, before the narrowing to int further down. Zone 0 passes.
  if (zone < 0 || zone > kMaxPlaneZone) {
    Refuse(k.line, "DXFファイルの系番号または単位が範囲外");
    return;
  }
  const std::optional<std::string> resolved = Resolve(k.path->path);
  auto* dxf = dynamic_cast<DxfBackgroundManager*>(doc_.ManagerOfKind(kDataKindDxfBackground));
  if (!resolved || dxf == nullptr) return;
  DxfOpenOptions options;
  // Any other unit index (-1) is a drawing opened unscaled, as a sheet picked on the map.
  const bool listed = unit >= 0 && unit < static_cast<long long>(std::size(kDxfUnitCodes));
  // Index 2 gives code 5, millimetres; -1 or 7 gives the unscaled unit.
  options.unitCode = listed ? kDxfUnitCodes[unit] : kDxfUnitUnscaled;
  options.tokyoDatum = ReadLeadingInteger(f[2]) == 1;
  options.planeZone = static_cast<int>(zone);
  const std::size_t before = dxf->Layers().size();
  dxf->OpenFilesWith({*resolved}, options);
  // A longer list shows that a layer was added, and the new one is taken from its end. If nothing
  // was added, lastDxf_ stays null.
  if (dxf->Layers().size() > before) lastDxf_ = dxf->Layers().back().get();
}

void CKivDoc::WorkFileReading::DxfDisplayLine(const WorkKeyLine& k) {
  KivData* layer = lastDxf_;
  // Taken once: a second display line after the same path line finds null and changes nothing.
  lastDxf_ = nullptr;
  if (layer == nullptr) return;
  std::vector<std::string> f;
  const int n = SplitFields(k.line.value, kDxfDispMaxFields, f);
  if (n < kDxfDispMinFields || n > kDxfDispMaxFields) {
    Refuse(k.line, "DXFの表示設定の値の数が範囲外");
    return;
  }
  // Starts from the layer's present settings, so what a short line lacks keeps its value.
  DrawSetting s = layer->GetDrawSettings();
  // The order matters: the general default first, the drawer's default font over it, then the
  // line's own fields. Turned round, the defaults would overwrite what the line says.
  s.labelStyle = DrawSetting::DefaultLabelStyle();
  if (auto* drawer = dynamic_cast<KivDraw*>(layer->Drawer())) drawer->GetDefaultLabelFont(s.labelStyle);
  // WorkIntField counts fields from 1 while f counts from 0, so field 5 is f[4] and the label
  // style below starts at f[5].
  s.layerFlags = WorkIntField(f, 1);
  s.lineFlags = WorkIntField(f, 2);
  // Circles and arcs are shown and hidden with the lines; the line holds no flags of theirs.
  s.circleFlags = s.lineFlags;
  s.arcFlags = s.lineFlags;
  s.textFlags = WorkIntField(f, 3);
  s.lineColor = static_cast<std::uint32_t>(WorkIntField(f, 4));
  s.lineStyle = WorkIntField(f, 5);
  // The minimum of 15 fields checked above is what makes this span valid, as 5 + 10 = 15; with
  // fewer it would reach past the vector.
  s.labelStyle.ParseSettingFields(std::span<const std::string>(f).subspan(5, kLabelStyleFields));
  if (n > kDxfDispRangeAfter) {
    s.shapeRangeOn = WorkIntField(f, 16);
    s.shapeRangeMax = ReadDouble(f[16]);
    s.shapeRangeMin = ReadDouble(f[17]);
  }
  layer->SetDrawSettings(s);
}

// A group line: the members collect picks (at most the line's count) become a group of
// groupKind; a value that does not hold together is refused.
void CKivDoc::WorkFileReading::MakeGroupOfLine(const WorkKeyLine& k, int groupKind,
                                               const std::function<std::vector<KivData*>(int count)>& collect) {
  std::string name;
  int count = 0;
  bool expanded = false;
  if (!ParseGroupValue(k.line.value, name, count, expanded)) {
    Refuse(k.line, "グループの名称またはメンバー数が不正");
    return;
  }
  // Layers are collected after the value has passed its checks. The count is an upper limit: fewer
  // layers still make a group, and none makes no group, without a refusal.
  const std::vector<KivData*> members = collect(count);
  if (members.empty()) return;
  if (KivData* group = doc_.MakeGroup(name, members, groupKind)) group->SetGroupExpanded(expanded);
}

// The DXF drawings opened last, newest first, up to the count, become a group.
void CKivDoc::WorkFileReading::DxfGroupLine(const WorkKeyLine& k) {
  MakeGroupOfLine(k, kDataKindDxfGroup, [this](int count) {
    std::vector<KivData*> members;
    const std::vector<DocOrderEntry>& order = doc_.VectorOrder();
    for (auto it = order.rbegin(); it != order.rend() && static_cast<int>(members.size()) < count; ++it) {
      if (it->layer == nullptr) continue;
      const int kind = it->layer->DataKind();
      // An existing DXF group or a layer already in a group ends the walk, so a new group does not
      // take drawings from behind an earlier one. Layers of other kinds are stepped over: for
      // drawings A and B, a shape layer, then drawing C, a count of 2 collects C and B.
      if (kind == kDataKindDxfGroup || it->layer->ParentGroup() != nullptr) break;
      if (kind == kDataKindDxfBackground) members.push_back(it->layer);
    }
    return members;
  });
}

void CKivDoc::WorkFileReading::ImageFileLine(const WorkKeyLine& k) {
  const std::string key = GetWrkKeyName(k.id);
  const SharedImageKeys* shared = nullptr;
  for (const SharedImageKeys& keys : kSharedImageKeys) {
    if (key == keys.file) shared = &keys;
  }
  const bool normalised = key == kNrmFileKey;
  const bool plane = key == kMapXyFileKey;
  const int listKind = shared != nullptr ? shared->dataKind : normalised ? kDataKindNormalisedImages : kDataKindAlignedImages;
  // Slot 0 belongs to the normalised images and slot 1 to the placed ones, so each display key
  // finds its own image. Shared kinds do not store a layer in either slot.
  KivData*& last = lastImage_[normalised ? 0 : 1];
  if (shared == nullptr) last = nullptr;
  int zone = 0;
  if (plane) {
    // The zone stands in what follows the path on the line.
    const long long written = ReadLeadingInteger(k.path->rest);
    if (written < 0 || written > kMaxPlaneZone) {
      Refuse(k.line, "画像の系番号が範囲外");
      return;
    }
    zone = static_cast<int>(written);
  }
  const std::optional<std::string> resolved = Resolve(k.path->path);
  auto* images = dynamic_cast<RasterImageManager*>(doc_.ManagerOfKind(listKind));
  unopenedImage_[normalised ? 0 : 1] = false;
  if (!resolved && images != nullptr) {
    // A missing image keeps its line, and its display line, for the next save.
    KeepUnopened(k, kStepRasters);
    // Shared kinds are noted by kind, because their one display line may follow many paths. For
    // the others the slot's mark makes the next display line be kept too.
    if (shared != nullptr) {
      unopenedImageKinds_.insert(shared->dataKind);
    } else {
      unopenedImage_[normalised ? 0 : 1] = true;
    }
    return;
  }
  if (!resolved || images == nullptr) return;
  const std::size_t before = images->Layers().size();
  if (shared != nullptr) {
    images->OpenFiles({*resolved}, shared->dataKind, shared->opener);
    return;
  }
  if (normalised) {
    images->OpenFiles({*resolved}, kDataKindNormalisedImages, OpenNormalizedImageFile);
  } else if (plane && zone == 0) {
    // No zone stored: asked as when the image is chosen in the file dialog.
    images->OpenFiles({*resolved}, kDataKindImagesWithWorldFile, OpenPlacedImageFile);
  } else if (!images->IsOpenAlready(*resolved, kDataKindAlignedImages)) {
    // The position file, a world file in degrees, the GeoTIFF tags, or the view place it;
    // in a plane zone its world file does.
    OpenOptions options;
    options.planeZone = zone;
    try {
      OpenedLayer opened = OpenPlacedImageFile(*resolved, plane ? kDataKindImagesWithWorldFile : 0, options);
      if (opened.layer) images->Register(std::move(opened.layer), *resolved);
    } catch (const std::bad_alloc&) {
      // Running out of memory is reported for this image, and the method then ends normally, so
      // later lines can still be read.
      ShowFileError(kResultNoMemory, *resolved);
    }
  }
  if (images->Layers().size() > before) last = images->Layers().back().get();
}

// The record of a kind whose images share one, taken by every image of the kind.
void CKivDoc::WorkFileReading::ImageKindDisplayLine(const WorkKeyLine& k) {
  const std::string key = GetWrkKeyName(k.id);
  const SharedImageKeys* shared = nullptr;
  for (const SharedImageKeys& keys : kSharedImageKeys) {
    if (key == keys.display) shared = &keys;
  }
  auto* images = shared != nullptr ? dynamic_cast<RasterImageManager*>(doc_.ManagerOfKind(shared->dataKind)) : nullptr;
  if (images == nullptr) return;
  // Stored before the checks, so KeepRecordsOfUnopenedImageKinds can write back even a line
  // refused below. A later line of the same kind replaces it.
  imageKindDispRaw_[shared->dataKind] = k.line.raw;
  std::vector<std::string> f;
  const int n = SplitFields(k.line.value, kKindDispMaxFields, f);
  if (n < kKindDispMinFields || n > kKindDispMaxFields) {
    Refuse(k.line, "画像の表示設定の値の数が範囲外");
    return;
  }
  // Starts from a fresh setting and not from the images' present one, so values missing from a
  // short line take their defaults.
  ImageDispSetting s;
  s.stretchMode = WorkIntField(f, 1);
  s.tone = WorkIntField(f, 2);
  s.alpha = WorkIntField(f, 3);
  s.frame = WorkIntField(f, 4);
  if (n > 4) s.multiply = WorkIntField(f, 5);
  // Eight fields are needed, as the range ends at f[7]. A line of five sets everything up to
  // multiply and leaves the range at its default.
  if (n > 7) {
    s.scaleLimit = WorkIntField(f, 6);
    s.maxDenominator = ReadDouble(f[6]);
    s.minDenominator = ReadDouble(f[7]);
  }
  images->ApplySharedSetting(s);
}

// The own record of the normalised or placed image the path line before it opened.
void CKivDoc::WorkFileReading::ImageDisplayLine(const WorkKeyLine& k) {
  const bool normalised = GetWrkKeyName(k.id) == kNrmDispKey;
  KivData* layer = lastImage_[normalised ? 0 : 1];
  // Emptied at once, so one path line serves one display line.
  lastImage_[normalised ? 0 : 1] = nullptr;
  if (unopenedImage_[normalised ? 0 : 1]) {
    unopenedImage_[normalised ? 0 : 1] = false;
    // The image could not be found, so its settings have nothing to act on; the line is kept
    // instead of being applied, and the mark is used up.
    KeepGeneral(k.line, k.id);
    return;
  }
  auto* image = dynamic_cast<Ras*>(layer);
  if (image == nullptr) return;
  std::vector<std::string> f;
  const int n = SplitFields(k.line.value, kImageDispMaxFields, f);
  if (n < 1 || n > kImageDispMaxFields) {
    Refuse(k.line, "画像の表示設定の値の数が範囲外");
    return;
  }
  ImageDispSetting s;
  // Position i holds the target of field i + 1. The null keeps the place of field 6, the colour,
  // which is unsigned and is read separately below.
  int* const fields[] = {&s.flags, &s.frame, &s.tone, &s.alpha, &s.colorChange, nullptr, &s.stretchMode, &s.multiply};
  // A short line fills what it has: three fields set flags, frame and tone, and the rest stay at
  // their defaults.
  for (int i = 0; i < n && i < 8; ++i) {
    if (fields[i] != nullptr) *fields[i] = WorkIntField(f, i + 1);
  }
  // Any nonzero value is reduced to the shown flag; other bits from the line are dropped.
  s.flags = s.flags != 0 ? ImageDispSetting::kShown : 0;
  if (n > 5) s.color = static_cast<std::uint32_t>(WorkIntField(f, 6));
  // The lock can be set here but not released: 0 or a missing field leaves the image as it was
  // opened.
  if (n > 8 && WorkIntField(f, 9) != 0) image->LockPosition();
  if (n > kImageDispRangeAfter) {
    s.scaleLimit = WorkIntField(f, 10);
    s.maxDenominator = ReadDouble(f[10]);
    s.minDenominator = ReadDouble(f[11]);
  }
  image->ApplyDispSettings(s);
}

// Must run after the image lines have been read, since it works from the kinds and raw records
// they collected.
void CKivDoc::WorkFileReading::KeepRecordsOfUnopenedImageKinds() {
  for (const int kind : unopenedImageKinds_) {
    const auto raw = imageKindDispRaw_.find(kind);
    const LayerList* list = BackgroundListOf(doc_, kind);
    // With one image of the kind open, WriteImageLines writes the shared record itself, and a kept
    // copy would double it. Without a record there is nothing to keep.
    if (raw == imageKindDispRaw_.end() || (list != nullptr && !list->empty())) continue;
    KeptWorkLine kept;
    kept.step = kStepRasters;
    kept.raw = raw->second;
    keep_.lines.push_back(std::move(kept));
  }
}

// The normalised or placed images opened last, newest first, up to the count, become a group.
void CKivDoc::WorkFileReading::ImageGroupLine(const WorkKeyLine& k) {
  const bool normalised = GetWrkKeyName(k.id) == kNrmGroupKey;
  const int groupKind = normalised ? kDataKindNormalisedImageGroup : kDataKindAlignedImageGroup;
  MakeGroupOfLine(k, groupKind, [this, normalised](int count) {
    std::vector<KivData*> members;
    const LayerList* list = BackgroundListOf(doc_, normalised ? kDataKindNormalisedImages : kDataKindAlignedImages);
    if (list == nullptr) return members;
    for (auto it = list->rbegin(); it != list->rend() && static_cast<int>(members.size()) < count; ++it) {
      // Stops at the first group or grouped image from the end. With images A and B, a group, then
      // C and D, a count of 3 collects D and C and does not reach past the group to B.
      if (layergroups::IsGroupEntry(**it) || (*it)->ParentGroup() != nullptr) break;
      // The list keeps ownership; the group is made from plain pointers to its layers.
      members.push_back(it->get());
    }
    return members;
  });
}
