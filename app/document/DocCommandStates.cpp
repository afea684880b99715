#include "app/document/DocCommandStates.h"

#include <optional>

#include "app/document/CKivDoc.h"
#include "app/CommandTarget.h"
#include "app/commands/ExchangeCommands.h"
#include "app/document/UserLayerManager.h"
#include "common/DataKinds.h"
#include "layers/Gen.h"
#include "layers/GenEx.h"
#include "layers/KivUndo.h"
#include "platform/TextCodec.h"
#include "thematic/RankSetting.h"

namespace {

constexpr const char* kUndoPlain = "元に戻す(&U)";
constexpr const char* kRedoPlain = "やり直し(&R)";
constexpr const char* kUndoAccelerator = "\tCtrl+Z";
constexpr const char* kRedoAccelerator = "\tCtrl+Y";
// The blank between the item's text and the group name: the full-width space.
constexpr const char* kNameSeparator = "　";

bool HasUserLayers(const CKivDoc& doc) {
  return !doc.Users().Layers().empty() && doc.Users().EditLayer() != nullptr;
}

bool IsWritable(const CKivDoc& doc) {
  return HasUserLayers(doc) && !doc.Users().IsEditLayerReadOnly();
}

bool CanUndo(const CKivDoc& doc) {
  return HasUserLayers(doc) && doc.Users().EditLayer()->GetUndoCount() > 0;
}

bool CanRedo(const CKivDoc& doc) {
  return HasUserLayers(doc) && doc.Users().EditLayer()->GetRedoCount() > 0;
}

bool CanJoinCsv(const CKivDoc& doc) { return HasUserLayers(doc) && doc.Users().CanJoinCsv(); }

// The edit layer is shapefile-backed and may be changed.
bool CanEditDbf(const CKivDoc& doc) {
  return IsWritable(doc) && doc.Users().EditLayer()->DataKind() == kDataKindGenEx;
}

bool HasJoinedDbfFields(const CKivDoc& doc) {
  if (!doc.Users().IsEditLayerDbf()) return false;
  const auto* layer = dynamic_cast<const GenEx*>(doc.Users().EditLayer());
  return layer != nullptr && layer->Table().HasJoinedFields();
}

// A table joined (or a dBase table) whose values may go into the standard attributes.
bool CanTransferToAttributes(const CKivDoc& doc) {
  return IsWritable(doc) && !doc.Users().IsEditLayerCsvEmpty() && doc.Users().EditLayer()->AttributeLayout() == 0;
}

bool CanWriteDbfCsv(const CKivDoc& doc) {
  return doc.Users().IsEditLayerDbf() && doc.Users().EditLayerHasSelection();
}

bool HasJoinedRows(const CKivDoc& doc) { return !doc.Users().IsEditLayerCsvEmpty(); }

bool CanSaveJoinedRows(const CKivDoc& doc) { return HasJoinedRows(doc) && !doc.Users().IsEditLayerReadOnly(); }

bool CanSaveSelectedJoinedRows(const CKivDoc& doc) {
  return CanSaveJoinedRows(doc) && doc.Users().EditLayerHasSelection();
}

bool EditLayerHasSelection(const CKivDoc& doc) { return doc.Users().EditLayerHasSelection(); }

bool HasVectorBackground(const CKivDoc& doc) { return !doc.IsVectorBackgroundClosed(); }
bool CanMoveSelection(const CKivDoc& doc) {
  const KivData* edit = doc.Users().EditLayer();
  return EditLayerHasSelection(doc) && edit != nullptr && edit->AttributeLayout() == 0;
}

bool CanDivideLayer(const CKivDoc& doc) { return HasUserLayers(doc) && doc.Users().CanDivideEditLayer(); }

bool CanPasteObjects(const CKivDoc& doc) { return doc.Users().CanPasteObjects(); }
bool HasOpenTileMap(const CKivDoc& doc) { return !doc.IsTileMapClosed(); }
bool HasElevation(const CKivDoc& doc) { return !doc.IsElevationClosed(); }
// An image of a kind the raster close menu offers.
bool HasRasterImage(const CKivDoc& doc) {
  for (int kind : {kDataKindGsiTileImages, kDataKindMapViewerImages, kDataKindReliefImages, kDataKindKmlOverlays,
                   kDataKindNormalisedImages, kDataKindAlignedImages}) {
    if (doc.Closer().IsBackgroundKindOpen(kind)) return true;
  }
  return false;
}
// A fundamental-data background or one of the ten mesh kinds (not GeoTIFF or ASTER).
bool HasSavableBackground(const CKivDoc& doc) {
  for (int kind : {kDataKindKbnBasic, kDataKindKbn2500, kDataKindKbn25000}) {
    if (doc.Closer().IsBackgroundKindOpen(kind)) return true;
  }
  for (int kind = kDataKindFirstElevation; kind <= kDataKindFirstElevation + 9; ++kind) {
    if (doc.Closer().IsBackgroundKindOpen(kind)) return true;
  }
  return false;
}
bool IsRankShown(const CKivDoc& doc) { return doc.IsEditLayerRankShown(); }
// The edit layer can be classified: the standard attribute layout and not a text layer.
bool CanClassify(const CKivDoc& doc) {
  if (!HasUserLayers(doc)) return false;
  const KivData* edit = doc.Users().EditLayer();
  return edit->AttributeLayout() == kAttributeLayoutStandard && edit->GeometryKind() != kKindText;
}
bool IsGraphShown(const CKivDoc& doc) { return doc.Users().IsEditLayerGraphShown(); }
bool IsRankShownBy(const CKivDoc& doc, std::int32_t method) {
  return IsRankShown(doc) && doc.Users().EditLayer()->GetRankSetting()->type == method;
}
bool IsRankShownByRanges(const CKivDoc& doc) { return IsRankShownBy(doc, RankSetting::kByValueRanges); }
bool IsRankShownByValues(const CKivDoc& doc) { return IsRankShownBy(doc, RankSetting::kByUniqueValues); }

constexpr DocCommandState kRows[] = {
    {57602, HasUserLayers, nullptr, DocCommandState::kFixedText},  // close the edit layer
    {57603, IsWritable, nullptr, DocCommandState::kFixedText},     // save
    {57604, IsWritable, nullptr, DocCommandState::kFixedText},     // save as
    {57643, CanUndo, nullptr, DocCommandState::kUndoText},
    {57644, CanRedo, nullptr, DocCommandState::kRedoText},
    {32861, CanJoinCsv, nullptr, DocCommandState::kFixedText},  // join a CSV table
    {32862, HasJoinedRows, nullptr, DocCommandState::kFixedText},  // release it
    {32867, CanSaveSelectedJoinedRows, nullptr, DocCommandState::kFixedText},
    {32868, CanSaveJoinedRows, nullptr, DocCommandState::kFixedText},
    {32948, EditLayerHasSelection, nullptr, DocCommandState::kFixedText},  // selected attributes
    {33102, HasVectorBackground, nullptr, DocCommandState::kFixedText},  // close a vector map
    {32775, CanExportEditLayer, nullptr, DocCommandState::kFixedText},  // export the edit layer
    {33021, EditLayerHasSelection, nullptr, DocCommandState::kFixedText},  // copy to a new layer
    {57634, EditLayerHasSelection, nullptr, DocCommandState::kFixedText},  // copy objects
    {57637, CanPasteObjects, nullptr, DocCommandState::kFixedText},        // paste objects
    {33023, CanMoveSelection, nullptr, DocCommandState::kFixedText},       // move to another layer
    {33022, CanDivideLayer, nullptr, DocCommandState::kFixedText},         // divide by attribute
    {33109, HasOpenTileMap, nullptr, DocCommandState::kFixedText},  // close a tile map
    {33106, HasElevation, nullptr, DocCommandState::kFixedText},  // close elevation meshes
    {33104, HasRasterImage, nullptr, DocCommandState::kFixedText},  // close raster maps
    {33107, HasSavableBackground, nullptr, DocCommandState::kFixedText},  // save a background as
    {32873, CanEditDbf, nullptr, DocCommandState::kFixedText},  // numeric field calculation
    {32874, CanEditDbf, nullptr, DocCommandState::kFixedText},  // string field calculation
    {32878, CanEditDbf, nullptr, DocCommandState::kFixedText},  // field definitions
    {32866, CanTransferToAttributes, nullptr, DocCommandState::kFixedText},  // joined CSV to attributes
    {32876, CanTransferToAttributes, nullptr, DocCommandState::kFixedText},  // dBase to attributes
    {32877, CanEditDbf, nullptr, DocCommandState::kFixedText},  // attributes to dBase
    {32880, CanEditDbf, nullptr, DocCommandState::kFixedText},  // join a CSV file to the table
    {32881, HasJoinedDbfFields, nullptr, DocCommandState::kFixedText},  // release it
    {32891, CanClassify, IsGraphShown, DocCommandState::kFixedText},  // graphs on
    {32892, IsGraphShown, nullptr, DocCommandState::kFixedText},      // graphs off
    {32893, CanClassify, IsRankShownByRanges, DocCommandState::kFixedText},  // class ranges
    {32894, CanClassify, IsRankShownByValues, DocCommandState::kFixedText},  // unique values
    {32895, IsRankShown, nullptr, DocCommandState::kFixedText},              // classes off
    {32896, IsRankShown, nullptr, DocCommandState::kFixedText},  // class styles to attributes
    {32879, CanWriteDbfCsv, nullptr, DocCommandState::kFixedText},  // selected records to CSV
};

std::string ItemText(const KivUndo* stack, const char* plain, const char* accelerator) {
  std::optional<std::string> name;
  if (stack != nullptr && stack->GroupCount() > 0) name = stack->GetLastGroupName();
  if (!name.has_value() || name->empty()) return std::string(plain) + accelerator;
  const std::string head = std::string(plain) + kNameSeparator;
  const std::size_t fixed = platform::Cp932Length(head) + platform::Cp932Length(accelerator);
  const std::size_t room = kMenuTextBytes - 1 > fixed ? kMenuTextBytes - 1 - fixed : 0;
  return head + platform::CutToCp932Bytes(*name, room) + accelerator;
}

}  // namespace

std::span<const DocCommandState> DocCommandStates() { return kRows; }

const DocCommandState* FindDocCommandState(int id) {
  for (const DocCommandState& row : kRows) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

void ApplyDocCommandState(const DocCommandState& row, const CKivDoc& doc, CommandUI& ui) {
  ui.Enable(row.enabled == nullptr || row.enabled(doc));
  if (row.checked != nullptr) ui.SetCheck(row.checked(doc) ? 1 : 0);
  switch (row.text) {
    case DocCommandState::kFixedText: break;
    case DocCommandState::kUndoText: ui.SetText(UndoItemText(doc)); break;
    case DocCommandState::kRedoText: ui.SetText(RedoItemText(doc)); break;
  }
}

std::string UndoItemText(const CKivDoc& doc) {
  const KivUndo* stack = HasUserLayers(doc) ? doc.Users().EditLayer()->UndoStack() : nullptr;
  return ItemText(stack, kUndoPlain, kUndoAccelerator);
}

std::string RedoItemText(const CKivDoc& doc) {
  const KivUndo* stack = HasUserLayers(doc) ? doc.Users().EditLayer()->RedoStack() : nullptr;
  return ItemText(stack, kRedoPlain, kRedoAccelerator);
}
