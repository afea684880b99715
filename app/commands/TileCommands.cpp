/*
 * Opens and closes web map tile layers from two menus of tile kinds, and serves their scale tables
 * and names. The menu's own numbers are first turned into data kinds, by the two tables below or
 * by adding an offset. Opening and closing then keep three things in step: the layer's state, the
 * display switch in the document's settings, and the kinds registered with the tile manager.
 * Redraw comes after the layers have been changed, once for a whole batch of slots. The layers
 * belong to the tile manager, which TileLayers fetches from the document for each operation.
 */
#include "app/commands/TileCommands.h"

#include <QApplication>

#include <array>
#include <vector>

#include "app/document/DocCommandHost.h"
#include "app/document/DocManagerTable.h"
#include "tiles/TileLayerManager.h"
#include "common/DataKinds.h"
#include "furniture/DocDisplaySetting.h"
#include "tiles/ui/CAutoKjmapDlg.h"
#include "tiles/ui/CAutoScaleDlg.h"
#include "tiles/ui/CAutoTileListDlg.h"
#include "tiles/ui/CAutoTileMenuDlg.h"
#include "tiles/ui/CAutoTileOptionDlg.h"

namespace {

// The menu's kinds that stand for one GSI layer each (0-11) and the single services.
constexpr int kLastFixedGsiKind = 11;
// These numbers also index the array of open kinds in OnCloseTileMap, so each must stay below
// kTileKindCount.
constexpr int kOtherGsiKind = 12;
constexpr int kPhotoPeriodKind = 13;
constexpr int kMap500kKind = 14;
constexpr int kOsmKind = 15;
constexpr int kKjmapKind = 16;
constexpr int kLocalKind = 17;
constexpr int kTemplateKind = 18;
constexpr int kKantoKind = 19;
constexpr int kTokyoKind = 20;

// The data kind and last-folder key of the menu's single-service kinds.
struct ServiceKind {
  int menuKind;
  int dataKind;
  DocCommandHost::LastFolder folder;
};
// Searched by menu kind when opening or closing, and by data kind in TileKindLastFolder. A service
// added here gets the CAutoOsmDlg2 dialog in OnOpenTileMap unless it is given a branch of its own
// there.
constexpr ServiceKind kServiceKinds[] = {
    {kMap500kKind, kDataKindMap500k, DocCommandHost::kFolderVeldra50},
    {kOsmKind, kDataKindOsm, DocCommandHost::kFolderOsm},
    {kKantoKind, kDataKindJinsoku, DocCommandHost::kFolderJinsoku},
    {kTokyoKind, kDataKindTokyo5000, DocCommandHost::kFolderTokyoMj},
};

const ServiceKind* FindServiceKind(int menuKind) {
  for (const ServiceKind& s : kServiceKinds) {
    if (s.menuKind == menuKind) return &s;
  }
  return nullptr;
}

constexpr int kOpenTileMapCommand = 33108;
constexpr int kCloseTileMapCommand = 33109;

// The last condition spans the tile folder and the other tile families in one range. It relies on
// the two lying next to each other, in that order: any data kind placed between them would be
// accepted as well.
bool IsServiceScaleKind(int k) {
  return k == kDataKindMap500k || k == kDataKindOsm || k == kDataKindJinsoku ||
         k == kDataKindTokyo5000 ||
         (k >= kDataKindFirstTileFolder && k < kDataKindFirstOtherTile + kOtherTileSlots);
}

// The list kinds: their slots as the lists take them, the first data kind and the family's
// last folder.
struct ListKind {
  int menuKind;
  // Data kind of the list's first entry; entry n of the marks belongs to firstDataKind + n.
  int firstDataKind;
  DocCommandHost::LastFolder folder;
};
// The GSI row starts kGsiFixedLayers further on, because the fixed GSI layers have menu entries of
// their own and do not appear in the list.
constexpr ListKind kListKinds[] = {
    {kOtherGsiKind, kDataKindFirstGsiTile + kGsiFixedLayers, DocCommandHost::kFolderGsimap},
    {kLocalKind, kDataKindFirstTileFolder, DocCommandHost::kFolderIntraTile},
    {kTemplateKind, kDataKindFirstOtherTile, DocCommandHost::kFolderAutoEtc},
};

const ListKind* FindListKind(int menuKind) {
  for (const ListKind& l : kListKinds) {
    if (l.menuKind == menuKind) return &l;
  }
  return nullptr;
}

}  // namespace

// Tries the single services, then all GSI slots, fixed ones included, then the folder and template
// slots. The ranges are half open, so first + count already belongs to no slot of that family.
std::optional<DocCommandHost::LastFolder> TileKindLastFolder(int dataKind) {
  for (const ServiceKind& s : kServiceKinds) {
    if (s.dataKind == dataKind) return s.folder;
  }
  if (dataKind >= kDataKindFirstGsiTile && dataKind < kDataKindFirstGsiTile + kGsiTileSlots) {
    return DocCommandHost::kFolderGsimap;
  }
  for (const ListKind& l : kListKinds) {
    if (l.menuKind == kOtherGsiKind) continue;  // the GSI slots above
    // Only the local folders and the templates get here, so whatever is not the one is the other.
    const int count = l.menuKind == kLocalKind ? kTileFolderSlots : kOtherTileSlots;
    if (dataKind >= l.firstDataKind && dataKind < l.firstDataKind + count) return l.folder;
  }
  return std::nullopt;
}

namespace {

// Runs the list dialog of a list kind in mode over its slots; the marks it left, one per slot.
std::vector<int> RunTileList(TileLayerManager& tiles, const ListKind& kind,
                             const std::string& lastFolder, int mode) {
  QWidget* parent = QApplication::activeWindow();
  if (kind.menuKind == kOtherGsiKind) {
    std::vector<GsimapLayer*> slotList;
    // The order of the slots decides what the marks mean: mark 0 is slot kGsiFixedLayers, mark 1
    // the one after it. The callers rebuild the data kind from that position.
    for (int n = kGsiFixedLayers; n < kGsiTileSlots; ++n) slotList.push_back(&tiles.Gsi(n));
    CAutoGsiEtcDlg list(lastFolder, slotList, mode, parent);
    // The result of exec is not looked at, here or for the other two lists; the callers learn what
    // happened from the marks alone.
    list.exec();
    return list.Marks();
  }
  std::vector<OsmLayer*> slotList;
  if (kind.menuKind == kLocalKind) {
    for (int n = 0; n < kTileFolderSlots; ++n) slotList.push_back(&tiles.LocalFolder(n));
    CAutoIntraDlg list(lastFolder, slotList, mode, parent);
    list.exec();
    return list.Marks();
  }
  for (int n = 0; n < kOtherTileSlots; ++n) slotList.push_back(&tiles.Template(n));
  CAutoEtcDlg list(lastFolder, slotList, mode, parent);
  list.exec();
  return list.Marks();
}

}  // namespace

TileCommands::TileCommands(DocCommandHost& doc) : doc_(doc) {
  MapCommand(kOpenTileMapCommand, [this] { OnOpenTileMap(); });
  MapCommand(kCloseTileMapCommand, [this] { OnCloseTileMap(); });
}

// One manager serves all tile kinds, and kDataKindOsm is merely the kind used to ask for it. The
// cast is unchecked, so the document must have a TileLayerManager registered under that kind.
TileLayerManager& TileCommands::TileLayers() const {
  return *static_cast<TileLayerManager*>(doc_.ManagerOfKind(kDataKindOsm));
}

// The image has to be stale before the notification goes out, or a repaint caused by it could show
// the old tiles.
void TileCommands::Redraw() {
  doc_.SetRasterImageStale();
  doc_.Notify(DocCommandHost::kChangeLayers, FRECT{});
}

void TileCommands::SetKindShown(int dataKind, bool shown) {
  // This is a copy, and the switch found below points into it, so the change takes effect only
  // through SetDisplaySetting. Kinds without a switch, and switches already in the wanted
  // position, end the call without touching the document.
  DocDisplaySetting setting = doc_.DisplaySetting();
  bool* sw = setting.ShownSwitch(dataKind);
  if (sw == nullptr || *sw == shown) return;
  *sw = shown;
  doc_.SetDisplaySetting(setting, false);
}

// Each group of menu kinds has its own branch, which returns when done. Cancelling a settings
// dialog leaves before the folder, the display switch or the registered kinds are changed.
void TileCommands::OnOpenTileMap() {
  CAutoTileMenuOpenDlg menu(QApplication::activeWindow());
  if (menu.exec() != QDialog::Accepted) return;
  const int kind = menu.ChosenKind();
  TileLayerManager& tiles = TileLayers();
  // Common ending for the kinds that open a single layer. The historical and list branches do not
  // use it, since it redraws each time and they may open several slots at once.
  auto opened = [&](TileLayer& layer, int dataKind) {
    layer.shown = 1;
    SetKindShown(dataKind, true);
    tiles.AddKind(dataKind);
    layer.ApplySettings();
    Redraw();
  };
  // For these kinds the menu number is the GSI slot itself: choice 3 edits Gsi(3) and opens data
  // kind kDataKindFirstGsiTile + 3.
  if (kind >= 0 && kind <= kLastFixedGsiKind) {
    GsimapLayer& layer = tiles.Gsi(kind);
    CAutoGsiDlg dialog(doc_.GetLastFolder(DocCommandHost::kFolderGsimap), layer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return;
    // The dialog was given the layer itself, so the folder is read back from the layer after OK.
    doc_.SetLastFolder(DocCommandHost::kFolderGsimap, layer.cacheFolder);
    opened(layer, kDataKindFirstGsiTile + kind);
    return;
  }
  if (const ServiceKind* s = FindServiceKind(kind)) {
    OsmLayer& layer = tiles.Service(s->dataKind);
    const std::string& last = doc_.GetLastFolder(s->folder);
    bool ok = false;
    if (kind == kOsmKind) {
      CAutoOsmDlg dialog(last, layer, QApplication::activeWindow());
      ok = dialog.exec() == QDialog::Accepted;
    } else if (kind == kMap500kKind) {
      CAutoVeldra50Dlg dialog(last, layer, QApplication::activeWindow());
      ok = dialog.exec() == QDialog::Accepted;
    } else {
      // Serves the two remaining services, kKantoKind and kTokyoKind.
      CAutoOsmDlg2 dialog(last, layer, QApplication::activeWindow());
      ok = dialog.exec() == QDialog::Accepted;
    }
    if (!ok) return;
    doc_.SetLastFolder(s->folder, layer.cacheFolder);
    opened(layer, s->dataKind);
    if (kind == kOsmKind) layer.Manager().UseScalePreset(kScalePresetSpeed);
    return;
  }
  if (kind == kKjmapKind) {
    // Sized by kKjmapMaxPeriods but filled only for kHistoricalSlots; the braces leave any further
    // entries null.
    std::array<KjmapLayer*, kKjmapMaxPeriods> periodSlots{};
    for (int n = 0; n < kHistoricalSlots; ++n) periodSlots[static_cast<std::size_t>(n)] = &tiles.Kjmap(n);
    CAutoKjmapDlg dialog(periodSlots, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return;
    bool marked = false;
    for (int n = 0; n < kHistoricalSlots; ++n) {
      // The dialog handles all periods at once and leaves one mark for each: closed and opened
      // slots are updated here, unchanged ones are left alone.
      const int mark = dialog.Marks()[static_cast<std::size_t>(n)];
      const int dataKind = kDataKindFirstHistorical + n;
      if (mark == kTileSlotClosed) {
        tiles.Kjmap(n).Reset();
        SetKindShown(dataKind, false);
        tiles.RemoveKind(dataKind);
      } else if (mark == kTileSlotOpened) {
        SetKindShown(dataKind, true);
        tiles.Kjmap(n).ApplySettings();
        tiles.AddKind(dataKind);
      }
      // A single changed slot is enough for the one redraw after the loop.
      marked = marked || mark != kTileSlotUnchanged;
    }
    if (marked) {
      Redraw();
    }
    return;
  }
  if (const ListKind* list = FindListKind(kind)) {
    const std::vector<int> marks =
        RunTileList(tiles, *list, doc_.GetLastFolder(list->folder), CAutoTileListDlg::kOpenMode);
    bool marked = false;
    for (std::size_t n = 0; n < marks.size(); ++n) {
      const int dataKind = list->firstDataKind + static_cast<int>(n);
      TileLayer* layer = tiles.LayerOfKind(dataKind);
      // Unchanged slots are skipped before marked is set, so a list closed without changes causes
      // no redraw.
      if (layer == nullptr || marks[n] == kTileSlotUnchanged) continue;
      marked = true;
      if (marks[n] == kTileSlotClosed) {
        layer->Reset();
        SetKindShown(dataKind, false);
        tiles.RemoveKind(dataKind);
        continue;
      }
      // Only a newly opened slot gets its display switch turned on and the quality preset. A slot
      // with another mark still has its settings applied below, but keeps the switch as the user
      // left it.
      if (marks[n] == kTileSlotOpened) {
        SetKindShown(dataKind, true);
        // When several slots are opened at once the last one decides: with slots 2 and 5 opened,
        // the folder of slot 5 is remembered.
        doc_.SetLastFolder(list->folder, static_cast<OptionTileLayer*>(layer)->cacheFolder);
        layer->Manager().UseScalePreset(kScalePresetQuality);
      }
      tiles.AddKind(dataKind);
      layer->ApplySettings();
    }
    if (marked) {
      Redraw();
    }
    return;
  }
  if (kind == kPhotoPeriodKind) {
    // Does not go through opened, because this layer has its tiles cleared where the others call
    // ApplySettings.
    VecTileLayer& layer = tiles.VecTiles();
    CAutoVecDlg dialog(doc_.GetLastFolder(DocCommandHost::kFolderGsimap), layer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return;
    doc_.SetLastFolder(DocCommandHost::kFolderGsimap, layer.cacheFolder);
    layer.shown = 1;
    SetKindShown(kDataKindPhotoPeriodTiles, true);
    tiles.AddKind(kDataKindPhotoPeriodTiles);
    // The tiles are fetched again with the new options.
    layer.ClearTiles();
    Redraw();
  }
}

void TileCommands::OnCloseTileMap() {
  TileLayerManager& tiles = TileLayers();
  // One flag for each menu kind, all false at first. Kinds with several slots fold them into one
  // flag with |=, so entry 12 is set as soon as one GSI slot from kGsiFixedLayers on is shown.
  std::array<bool, kTileKindCount> open{};
  for (int k = 0; k <= kLastFixedGsiKind; ++k) open[static_cast<std::size_t>(k)] = tiles.Gsi(k).shown == 1;
  for (int n = kGsiFixedLayers; n < kGsiTileSlots; ++n) open[kOtherGsiKind] |= tiles.Gsi(n).shown == 1;
  for (const ServiceKind& s : kServiceKinds) {
    open[static_cast<std::size_t>(s.menuKind)] = tiles.Service(s.dataKind).shown != 0;
  }
  for (int n = 0; n < kHistoricalSlots; ++n) open[kKjmapKind] |= tiles.Kjmap(n).shown == 1;
  open[kPhotoPeriodKind] = tiles.VecTiles().shown != 0;
  for (int n = 0; n < kTileFolderSlots; ++n) open[kLocalKind] |= tiles.LocalFolder(n).shown == 1;
  for (int n = 0; n < kOtherTileSlots; ++n) open[kTemplateKind] |= tiles.Template(n).shown == 1;

  CAutoTileMenuCloseDlg menu(open, QApplication::activeWindow());
  if (menu.exec() != QDialog::Accepted) return;
  const int kind = menu.ChosenKind();
  // Undoes what opening set up, but does not redraw: the loops below may call it several times,
  // and the one Redraw at the end covers them all.
  auto close = [&](TileLayer& layer, int dataKind) {
    layer.Reset();
    SetKindShown(dataKind, false);
    tiles.RemoveKind(dataKind);
  };
  if (kind >= 0 && kind <= kLastFixedGsiKind) {
    close(tiles.Gsi(kind), kDataKindFirstGsiTile + kind);
  } else if (kind == kPhotoPeriodKind) {
    tiles.VecTiles().Reset();
    SetKindShown(kDataKindPhotoPeriodTiles, false);
    tiles.RemoveKind(kDataKindPhotoPeriodTiles);
  } else if (const ServiceKind* s = FindServiceKind(kind)) {
    close(tiles.Service(s->dataKind), s->dataKind);
  } else if (kind == kKjmapKind) {
    // Every open period closes at once.
    bool any = false;
    for (int n = 0; n < kHistoricalSlots; ++n) {
      // Periods that are not shown are passed over, so their switch and registration stay
      // untouched.
      if (tiles.Kjmap(n).shown != 1) continue;
      close(tiles.Kjmap(n), kDataKindFirstHistorical + n);
      any = true;
    }
    // Nothing was closed, so the redraw at the end is skipped.
    if (!any) return;
  } else if (const ListKind* list = FindListKind(kind)) {
    const std::vector<int> marks =
        RunTileList(tiles, *list, doc_.GetLastFolder(list->folder), CAutoTileListDlg::kCloseMode);
    bool any = false;
    for (std::size_t n = 0; n < marks.size(); ++n) {
      // In close mode other marks have no effect.
      if (marks[n] != kTileSlotClosed) continue;
      const int dataKind = list->firstDataKind + static_cast<int>(n);
      if (TileLayer* layer = tiles.LayerOfKind(dataKind)) close(*layer, dataKind);
      any = true;
    }
    if (!any) return;
  } else {
    return;
  }
  // Shared by all branches that closed something; an unknown kind has already returned above.
  Redraw();
}

void TileCommands::EditTileScaleRange(int dataKind) {
  TileLayer* layer = TileLayers().LayerOfKind(dataKind);
  if (layer == nullptr) return;
  // Stays false for kinds without a scale dialog, so they end in the same return as a cancelled
  // dialog.
  bool ok = false;
  if (DocCommandHost::IsGsiTileKind(dataKind)) {
    // The cast to GsimapLayer relies on IsGsiTileKind having accepted the data kind just before.
    CAutoGsiScaleDlg dialog(static_cast<GsimapLayer&>(*layer).Gsi(), QApplication::activeWindow());
    ok = dialog.exec() == QDialog::Accepted;
  } else if (IsServiceScaleKind(dataKind)) {
    CAutoOsmScaleDlg dialog(layer->Manager(), QApplication::activeWindow());
    ok = dialog.exec() == QDialog::Accepted;
  }
  if (!ok) return;
  Redraw();
}

int TileCommands::GetTileScalePreset(int dataKind) const {
  // Historical maps always report the quality preset, without looking at their layer. The test
  // comes first because neither kind check below is meant for them and they would otherwise report
  // speed.
  if (dataKind >= kDataKindFirstHistorical && dataKind < kDataKindFirstHistorical + kHistoricalSlots) {
    return kScalePresetQuality;
  }
  if (!DocCommandHost::IsGsiTileKind(dataKind) && !IsServiceScaleKind(dataKind)) return kScalePresetSpeed;
  const TileLayer* layer = TileLayers().LayerOfKind(dataKind);
  return layer == nullptr ? kScalePresetSpeed : layer->Manager().GetScalePreset();
}

void TileCommands::SetTileScalePreset(int dataKind, int preset) {
  // The user preset stands for the layer's own table, so it must not be replaced by one from
  // MakeScaleTable.
  if (preset == kScalePresetUser) return;
  if (DocCommandHost::IsGsiTileKind(dataKind) || IsServiceScaleKind(dataKind)) {
    if (TileLayer* layer = TileLayers().LayerOfKind(dataKind)) {
      layer->Manager().SetScaleTable(MakeScaleTable(preset), false);
    }
  }
  Redraw();
}

namespace {

// Gives an empty string both for a data kind outside the family and for a slot without a layer.
// With a count of 3 the kinds first to first + 2 are accepted.
std::string TileLayerName(TileLayerManager& tiles, int dataKind, int first, int count) {
  if (dataKind < first || dataKind >= first + count) return {};
  const TileLayer* layer = tiles.LayerOfKind(dataKind);
  return layer == nullptr ? std::string{} : layer->Manager().name;
}

}  // namespace

// Covers the fixed GSI layers as well as the listed ones, since the range runs over all
// kGsiTileSlots.
std::string TileCommands::GetGsimapLayerName(int dataKind) const {
  return TileLayerName(TileLayers(), dataKind, kDataKindFirstGsiTile, kGsiTileSlots);
}

std::string TileCommands::GetLocalTileLayerName(int dataKind) const {
  return TileLayerName(TileLayers(), dataKind, kDataKindFirstTileFolder, kTileFolderSlots);
}

std::string TileCommands::GetUserTileLayerName(int dataKind) const {
  return TileLayerName(TileLayers(), dataKind, kDataKindFirstOtherTile, kOtherTileSlots);
}

std::string TileCommands::GetKjmapLayerName(int dataKind) const {
  return TileLayerName(TileLayers(), dataKind, kDataKindFirstHistorical, kHistoricalSlots);
}
