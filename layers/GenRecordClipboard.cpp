// The attribute record of one object on the clipboard ("GEN_ATR"), copied from one list row
// and pasted onto others.
#include <cstring>
#include <vector>

#include "common/Messages.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/Clipboard.h"
#include "platform/TextCodec.h"

namespace {

constexpr const char* kRecordFormat = "GEN_ATR";
constexpr const char* kPasteGroup = "属性情報の変更";
constexpr const char* kCopyFailed = "クリップボードへのコピーに失敗しました。";
constexpr const char* kReadFailed = "クリップボードのデータ取得に失敗しました。";
// Kind, user id and four style values, each a little-endian 32-bit integer.
constexpr std::size_t kRecordHeaderSize = 24;

// The detour through unsigned keeps the shifts well defined for negative values; 258 goes out as
// the bytes 02 01 00 00.
void PutInt(std::vector<std::uint8_t>& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(u >> (8 * b)));
}

// Nothing is checked here, so the caller must make sure that four bytes exist from at onwards. The
// paste does so by refusing blocks shorter than the header.
std::int32_t GetInt(const std::vector<std::uint8_t>& in, std::size_t at) {
  std::uint32_t u = 0;
  for (int b = 0; b < 4; ++b) u |= static_cast<std::uint32_t>(in[at + static_cast<std::size_t>(b)]) << (8 * b);
  return static_cast<std::int32_t>(u);
}

}  // namespace

// Kind, id and styles come from the list row, the texts from the attribute record of the row's
// object. Without such a record nothing is put on the clipboard.
bool Gen::CopyRecordToClipboard(const AttrListRow& row) const {
  const GENATR* record = GetAttributes(row.objectIndex);
  if (record == nullptr) return false;
  std::vector<std::uint8_t> block;
  PutInt(block, GeometryKind());
  PutInt(block, row.userId);
  PutInt(block, row.style1);
  PutInt(block, row.style2);
  PutInt(block, row.style3);
  PutInt(block, row.style4);
  for (const std::string& field : record->fields) {
    // Each field ends in a zero byte, an empty one too, which keeps the texts apart when the paste
    // reads them back.
    const std::string bytes = platform::Cp932FromUtf8(field);
    block.insert(block.end(), bytes.begin(), bytes.end());
    block.push_back(0);
  }
  if (!platform::PutClipboardBytes(kRecordFormat, block.size(), block.data())) {
    ShowWarning("%s", kCopyFailed);
    return false;
  }
  return true;
}

bool Gen::PasteRecordFromClipboard(const std::vector<AttrListRow>& rows) {
  // The length test comes before Deserialize because subspan may not start beyond the end of the
  // block.
  std::vector<std::uint8_t> block;
  GENATR pasted;
  // The texts must all be there with their terminators; a shorter block is no record.
  if (platform::GetClipboardBytes(kRecordFormat, block) < kRecordHeaderSize ||
      pasted.Deserialize(std::span<const std::uint8_t>(block).subspan(kRecordHeaderSize)) == 0) {
    ShowWarning("%s", kReadFailed);
    return false;
  }
  const std::int32_t kind = GetInt(block, 0);
  // Offset 4, the user id, is passed over: the targets keep their own ids.
  const std::int32_t style[4] = {GetInt(block, 8), GetInt(block, 12), GetInt(block, 16), GetInt(block, 20)};
  // A style slot changes its meaning with the kind: style[1] is a symbol for points but a line
  // style for lines. Styles are therefore taken over only between equal kinds, the texts in either
  // case.
  const bool sameKind = kind == GeometryKind();
  GenUndo& undo = Undo();
  undo.BeginGroup(kPasteGroup, true);
  int changed = 0;
  for (const AttrListRow& row : rows) {
    const int i = row.objectIndex;
    GENATR* record = GetAttributes(i);
    if (i < 0 || record == nullptr || GetObjectState(i) == kStateDeleted) continue;
    // The snapshot has to be taken before the fields are overwritten. Where it fails, the object
    // is left as it was and does not count as changed.
    if (!undo.SnapshotAttributes(i)) continue;
    record->fields = pasted.fields;
    undo.AddMarker(kUndoAttributeCreated, i);
    if (sameKind) {
      switch (GeometryKind()) {
        case kKindPoint:
          // If this second snapshot fails, the object keeps its old style although its texts are
          // already replaced.
          if (undo.SnapshotPoint(i)) {
            points_[i].colour = static_cast<std::uint32_t>(style[0]);
            points_[i].symbol = style[1];
            undo.AddMarker(kUndoPointCreated, i);
          }
          break;
        case kKindLine:
          if (undo.SnapshotLine(i)) {
            lines_[i].colour = static_cast<std::uint32_t>(style[0]);
            lines_[i].lineStyle = style[1];
            undo.AddMarker(kUndoLineCreated, i);
          }
          break;
        case kKindPolygon:
          if (undo.SnapshotPolygon(i)) {
            polygons_[i].fillColour = static_cast<std::uint32_t>(style[0]);
            polygons_[i].fillCode = style[1];
            polygons_[i].boundaryColour = static_cast<std::uint32_t>(style[2]);
            polygons_[i].boundaryStyle = style[3];
            undo.AddMarker(kUndoPolygonCreated, i);
          }
          break;
        default: break;  // texts take the texts only
      }
    }
    if (AreClassesShown()) ReclassifyObject(i, GetObjectId(i));
    ++changed;
  }
  // The group was opened before it was known whether a row would take the record, so an unused one
  // is removed again.
  if (changed == 0) {
    undo.DropEmptyGroup();
    return false;
  }
  AddEdits(1);
  RefreshDataWindows(nullptr);
  return true;
}
