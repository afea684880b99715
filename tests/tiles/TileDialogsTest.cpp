// The tile dialogs on the offscreen platform: the scale-range dialogs (limits, order, active
// rows, the copy into the lower cell, presets and Cancel), the single-layer settings dialogs
// (enabling and the checks of OK) and the menu of tile kinds.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileLayers.h"
#include "tiles/ui/CAutoKjmapDlg.h"
#include "tiles/ui/CAutoScaleDlg.h"
#include "tiles/ui/CAutoTileMenuDlg.h"
#include "tiles/ui/CAutoTileOptionDlg.h"

namespace fs = std::filesystem;

namespace {

// Looks a control up by its numeric id, which the dialogs store as the object name in decimal
// text. The result is null when no child of type T carries that name, and most callers dereference
// it directly, so T must match the real widget class.
template <typename T>
T* Control(QWidget& dialog, int id) {
  return dialog.findChild<T*>(QString::number(id));
}

// Stands in for typing into a row's upper cell and leaving it. QLineEdit::setText emits neither
// textEdited nor editingFinished, so both are emitted by hand, in the order a user would cause
// them; without that the dialog's handlers would not run.
void SetUpper(CAutoScaleDlg& d, int zoom, const char* text) {
  QLineEdit* e = d.Upper(zoom);
  e->setText(QString::fromUtf8(text));
  emit e->textEdited(e->text());
  emit e->editingFinished();
}

// --- Scale-range dialogs --------------------------------------------------------------------

TEST(TileScaleDialogs, ActiveRowsFollowTheLayer) {
  struct Case {
    const char* what;
    int gsiIndex;  // -1: a service manager
    int service;
    // Written to the manager before its dialog is built. The fixed layers leave both at 0.
    int minZoom, maxZoom;
    // Expected LowestActive and HighestActive. A user range of 9-16 is kept as it is, while 2-5
    // lies wholly below row 6 and is expected to give 6-18.
    int low, high;
    // Expected state of the row just below low, compared only when low is above
    // kScaleDlgLowestZoom. GSI 4 starts at 13, so row 12 must be disabled; the user range from 9
    // must leave row 8 enabled.
    bool lowRowsEnabled;
  };
  const Case cases[] = {
      {"GSI 1", 1, 0, 0, 0, 6, 18, false},
      {"GSI 3", 3, 0, 0, 0, 6, 15, false},
      {"GSI 4", 4, 0, 0, 0, 13, 18, false},
      {"GSI 7", 7, 0, 0, 0, 15, 17, false},
      {"GSI 10", 10, 0, 0, 0, 15, 18, false},
      {"GSI 11", 11, 0, 0, 0, 18, 18, false},
      {"GSI user 9-16", 20, 0, 9, 16, 9, 16, true},
      {"GSI user 2-5", 20, 0, 2, 5, 6, 18, true},
      {"OpenStreetMap", -1, kTileServiceOsm, 0, 0, 6, 19, false},
      {"1:500,000", -1, kTileServiceOlk500k, 0, 0, 6, 12, false},
      {"local 8-19", -1, kTileServiceLocal, 8, 19, 8, 19, true},
      {"Kanto", -1, kTileServiceKanto, 0, 0, 6, 17, false},
      {"Tokyo", -1, kTileServiceTokyo5000, 0, 0, 6, 18, false},
  };
  for (const Case& c : cases) {
    // The manager is declared before the dialog so that it is destroyed after it, since the dialog
    // was given a reference to it. Moving the unique_ptr into m below changes the owner but not
    // the object's address, so that reference stays valid.
    std::unique_ptr<RasManager> m;
    std::unique_ptr<CAutoScaleDlg> d;
    if (c.gsiIndex >= 0) {
      auto g = std::make_unique<GsimapManager>(c.gsiIndex);
      g->minZoom = c.minZoom;
      g->maxZoom = c.maxZoom;
      d = std::make_unique<CAutoGsiScaleDlg>(*g);
      m = std::move(g);
    } else {
      auto o = std::make_unique<OsmManager>(0, c.service);
      o->minZoom = c.minZoom;
      o->maxZoom = c.maxZoom;
      d = std::make_unique<CAutoOsmScaleDlg>(*o);
      m = std::move(o);
    }
    EXPECT_EQ(d->LowestActive(), c.low) << c.what;
    EXPECT_EQ(d->HighestActive(), c.high) << c.what;
    // The highest active row has no deeper active row to supply its lower cell, so 0 is expected,
    // except for the 1:500,000 service, which ends at 25000.
    EXPECT_EQ(d->Lower(c.high)->text(), c.service == kTileServiceOlk500k ? "25000" : "0") << c.what;
    EXPECT_TRUE(d->Upper(c.high)->isEnabled()) << c.what;
    EXPECT_EQ(d->Upper(c.high)->text().remove(',').toInt(), m->userScaleTable[c.high]) << c.what;
    // When the highest active row is also the top row, as with zoom 19 for OpenStreetMap, there
    // may be no row above it to ask for.
    if (c.high < d->TopZoom()) {
      EXPECT_FALSE(d->Upper(c.high + 1)->isEnabled()) << c.what;
      EXPECT_TRUE(d->Upper(c.high + 1)->text().isEmpty()) << c.what;
    }
    if (c.low > kScaleDlgLowestZoom) {
      EXPECT_EQ(d->Upper(c.low - 1)->isEnabled(), c.lowRowsEnabled) << c.what;
    }
  }
}

TEST(TileScaleDialogs, GsiLayer11ShowsOnlyItsTopRow) {
  GsimapManager m(11);
  CAutoGsiScaleDlg d(m);
  EXPECT_EQ(d.objectName(), "583");
  EXPECT_EQ(d.Lower(18)->objectName(), "1139");
  EXPECT_EQ(d.Lower(17)->objectName(), "1151");
  EXPECT_EQ(d.Upper(18)->objectName(), "1138");
  EXPECT_EQ(d.Lower(18)->text(), "0");
  EXPECT_EQ(d.Upper(18)->text(), "2,500");
  // Inactive rows must be blank rather than "0", which is what the lower cell of the active row
  // shows.
  for (int z = 6; z < 18; ++z) {
    EXPECT_TRUE(d.Upper(z)->text().isEmpty()) << z;
    EXPECT_TRUE(d.Lower(z)->text().isEmpty()) << z;
  }
}

TEST(TileScaleDialogs, LimitsAndOrderAreChecked) {
  platform::ScopedRecordingUi ui;
  OsmManager m(0, kTileServiceOsm);
  const ScaleTable before = m.scaleTable;
  {
    CAutoOsmScaleDlg d(m);
    EXPECT_EQ(d.Note(19)->objectName(), "1171");
    EXPECT_EQ(d.Note(19)->text(), QString::fromUtf8("(     2,500以下で指定)"));
    // One above the limit of 2,500, so the message must name both the zoom and the limit.
    SetUpper(d, 19, "2,501");
    d.accept();
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_EQ(ui.Texts()[0], "ズームレベル 19 は、2,500 以下で指定して下さい。");
    // 0 is the result a QDialog starts with and also the value of QDialog::Rejected, so this shows
    // that accept() did not go through, not that the dialog was cancelled.
    EXPECT_EQ(d.result(), 0) << "the dialog stays";
    EXPECT_EQ(m.scaleTable, before);
    // The limit itself is accepted; a higher value in the higher zoom's row is not.
    SetUpper(d, 19, "2500");
    SetUpper(d, 18, "2500");
    // A row's scale may not be smaller than that of the next deeper zoom. Row 16 with 9000 against
    // row 17 with 9500 breaks this and is reported under 16, while rows 17, 18 and 19 with 9500,
    // 2500 and 2500 are in order.
    SetUpper(d, 16, "9000");
    SetUpper(d, 17, "9500");
    ui.Clear();
    d.accept();
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_EQ(ui.Texts()[0], "縮尺の値の大小が不正です。16: 9000 < 9500");
    // Equal neighbours pass; an empty active cell reads 0 and breaks the order.
    SetUpper(d, 16, "9500");
    SetUpper(d, 6, "");
    ui.Clear();
    d.accept();
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_EQ(ui.Texts()[0], "縮尺の値の大小が不正です。6: 0 < 2500000");
    SetUpper(d, 6, "5000000");
    EXPECT_EQ(d.Upper(6)->text(), "5,000,000") << "rewritten with commas on leaving";
    ui.Clear();
    d.accept();
    EXPECT_TRUE(ui.Texts().empty()) << (ui.Texts().empty() ? "" : ui.Texts()[0]);
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  // Read after the dialog is destroyed, so the values must have reached the manager itself.
  EXPECT_EQ(m.scaleTable[19], 2500);
  EXPECT_EQ(m.scaleTable[17], 9500);
  EXPECT_EQ(m.scaleTable[16], 9500);
  EXPECT_EQ(m.scaleTable[6], 5000000);
  EXPECT_EQ(m.userScaleTable, m.scaleTable) << "stored as both tables";
}

TEST(TileScaleDialogs, EditingCopiesIntoTheLowerCellOfTheNextZoomDown) {
  GsimapManager m(1);
  CAutoGsiScaleDlg d(m);
  // The upper scale of zoom 15 is where zoom 14 begins, so the edit must show up in the lower cell
  // of row 14.
  SetUpper(d, 15, "33333");
  EXPECT_EQ(d.Lower(14)->text(), "33,333");
  EXPECT_EQ(d.Upper(15)->text(), "33,333");
  // A value of 1 or less is not copied.
  SetUpper(d, 15, "1");
  EXPECT_EQ(d.Lower(14)->text(), "33,333");
}

TEST(TileScaleDialogs, PresetsFillTheCellsAndCancelKeepsTheTables) {
  OsmManager m(0, kTileServiceOsm);  // starts with the speed preset
  const ScaleTable before = m.scaleTable;
  CAutoOsmScaleDlg d(m);
  // exec() blocks, so the clicks are queued beforehand and run inside its event loop. The reject()
  // at the end is what lets exec() return; without it the test would hang.
  QTimer::singleShot(0, &d, [&d] {
    Control<QPushButton>(d, CAutoScaleDlg::kQualityButton)->click();
    EXPECT_EQ(d.Upper(14)->text(), "40,000");
    EXPECT_EQ(d.Lower(13)->text(), "40,000");
    EXPECT_EQ(d.Lower(19)->text(), "0");
    d.reject();
  });
  EXPECT_EQ(d.exec(), QDialog::Rejected);
  EXPECT_EQ(m.scaleTable, before);
  EXPECT_EQ(m.userScaleTable, before);
}

TEST(TileScaleDialogs, LocalFoldersHaveTheirOwnLimits) {
  platform::ScopedRecordingUi ui;
  OsmManager m(0, kTileServiceLocal);
  m.minZoom = 6;
  m.maxZoom = 19;
  CAutoOsmScaleDlg d(m);
  EXPECT_EQ(d.windowTitle(), QString::fromUtf8("ローカルのタイル地図"));
  // The number is padded to ten characters, the width of 60,000,000, so 7,500 gets five leading
  // spaces.
  EXPECT_EQ(d.Note(19)->text(), QString::fromUtf8("(     7,500以下で指定)"));
  EXPECT_EQ(d.Note(6)->text(), QString::fromUtf8("(60,000,000以下で指定)"));
  EXPECT_EQ(d.Limit(13), 500000);
  // 7500 is the limit of row 19. Rows 18 and 17 are raised with it because a smaller value in
  // either would break the order; equal neighbours pass.
  for (int z : {19, 18, 17}) SetUpper(d, z, "7500");
  d.accept();
  EXPECT_TRUE(ui.Texts().empty()) << (ui.Texts().empty() ? "" : ui.Texts()[0]);
  EXPECT_EQ(m.scaleTable[19], 7500);
}

// --- Single-layer settings dialogs ----------------------------------------------------------

TEST(TileOptionDialogs, OfflineClearsAndDisablesSave) {
  GsimapLayer layer(1);
  CAutoGsiDlg d("/tmp/x/", layer);
  EXPECT_EQ(d.objectName(), "581");
  EXPECT_EQ(d.windowTitle(), QString::fromUtf8("地理院地図（標準地図）の設定"));
  QCheckBox* save = d.Check(CAutoTileOptionDlg::kSaveCheck);
  QCheckBox* offline = d.Check(CAutoTileOptionDlg::kOfflineCheck);
  EXPECT_FALSE(d.FolderEdit()->isEnabled());
  // click() emits clicked as a user's click does, whereas setChecked() would emit only toggled.
  save->click();
  EXPECT_TRUE(d.FolderEdit()->isEnabled());
  EXPECT_TRUE(d.Check(CAutoTileOptionDlg::kAbsolutePathCheck)->isEnabled());
  // Offline rules out saving but still needs the folder to read tiles from, so the folder field
  // stays enabled while the save box is cleared and disabled.
  offline->click();
  EXPECT_FALSE(save->isChecked());
  EXPECT_FALSE(save->isEnabled());
  EXPECT_TRUE(d.FolderEdit()->isEnabled());
  // With offline off and save still unchecked nothing uses the folder, so its field is disabled
  // again.
  offline->click();
  EXPECT_TRUE(save->isEnabled());
  EXPECT_FALSE(save->isChecked()) << "save stays unchecked";
  EXPECT_FALSE(d.FolderEdit()->isEnabled());
}

TEST(TileOptionDialogs, OkChecksTheFolder) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  GsimapLayer layer(2);
  {
    CAutoGsiDlg d("", layer);
    d.Check(CAutoTileOptionDlg::kZoomLevelCheck)->setChecked(true);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted) << "neither save nor offline: no folder needed";
    EXPECT_TRUE(ui.Texts().empty());
    EXPECT_EQ(layer.showZoomLevel, 1);
    EXPECT_EQ(layer.cacheFolder, "");
  }
  {
    CAutoGsiDlg d("", layer);
    // One dialog goes through three tries of OK: an empty folder, a folder that does not exist,
    // then an existing one. The first two must leave the dialog open and the layer untouched.
    d.Check(CAutoTileOptionDlg::kOfflineCheck)->click();
    d.accept();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"保存先のフォルダーを指定してください。"});
    const std::string missing = (dir.path() / "absent").string();
    d.FolderEdit()->setText(QString::fromStdString(missing));
    ui.Clear();
    d.accept();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"保存先のフォルダーが存在しません。"});
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(layer.offline, 0) << "nothing written before OK passes";
    d.FolderEdit()->setText(QString::fromStdString(dir.path().string()));
    ui.Clear();
    d.accept();
    EXPECT_TRUE(ui.Texts().empty());
    EXPECT_EQ(layer.offline, 1);
    EXPECT_EQ(layer.saveTiles, 0);
    // The path is entered without a trailing slash and stored with one.
    EXPECT_EQ(layer.cacheFolder, dir.path().string() + "/");
  }
}

TEST(TileOptionDialogs, ServiceDialogsWriteTheirSubKind) {
  OsmLayer olk(0, kTileServiceOlk500k);
  {
    CAutoVeldra50Dlg d("", olk);
    // Check() gives null for a box that this dialog does not have.
    EXPECT_EQ(d.Check(CAutoTileOptionDlg::kNoDataCheck), nullptr);
    // The radio ids run on from kFirstTypeRadio, so an offset of 2 must be stored as subKind 2.
    // Setting the property by name avoids depending on the button's class.
    Control<QWidget>(d, CAutoVeldra50Dlg::kFirstTypeRadio + 2)->setProperty("checked", true);
    d.accept();
  }
  EXPECT_EQ(olk.subKind, 2);
  OsmLayer kanto(0, kTileServiceKanto);
  CAutoOsmDlg2 d2("", kanto);
  EXPECT_EQ(d2.windowTitle(), QString::fromUtf8("関東平野迅速測図（明治前期）の設定"));
  platform::ScopedRecordingUi ui;
  // Queues the folder chooser's answer, which has to be in place before the browse button is
  // clicked.
  ui.ScriptFolder(std::string("/data/kanto"));
  d2.Check(CAutoTileOptionDlg::kOfflineCheck)->click();
  Control<QPushButton>(d2, CAutoTileOptionDlg::kBrowseButton)->click();
  ASSERT_EQ(ui.folderDialogs().size(), 1u);
  EXPECT_EQ(ui.folderDialogs()[0].title, "関東平野迅速測図（明治前期） 画像を保存するフォルダーの選択");
  EXPECT_EQ(d2.FolderEdit()->text(), "/data/kanto/");
}

// --- Historical map dialog ------------------------------------------------------------------

struct KjmapSlots {
  // Owns the layers, while pointers holds plain pointers to the same objects for the dialog. Each
  // layer has its own heap allocation, so growth of the vector does not move it.
  std::vector<std::unique_ptr<KjmapLayer>> layers;
  std::array<KjmapLayer*, kKjmapMaxPeriods> pointers{};
  KjmapSlots() {
    for (int i = 0; i < kKjmapMaxPeriods; ++i) {
      layers.push_back(std::make_unique<KjmapLayer>(i));
      pointers[static_cast<std::size_t>(i)] = layers.back().get();
    }
  }
};

TEST(TileKjmapDialog, FirstOpeningNeedsAPeriodOnceAnAreaIsPicked) {
  platform::ScopedRecordingUi ui;
  KjmapSlots s;
  {
    CAutoKjmapDlg d(s.pointers);
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted) << "no area: nothing changes";
    for (int m : d.Marks()) EXPECT_EQ(m, kTileSlotUnchanged);
  }
  CAutoKjmapDlg d(s.pointers);
  Control<QAbstractButton>(d, CAutoKjmapDlg::kFirstAreaRadio + 3)->click();
  EXPECT_EQ(d.ChosenArea(), 3);
  EXPECT_EQ(d.Period(0)->text(), QString::fromUtf8("1901-1913年"));
  // The dialog is never shown, so isVisible() would be false for every child; isHidden() tells
  // whether the period itself was hidden.
  EXPECT_FALSE(d.Period(3)->isHidden());
  EXPECT_TRUE(d.Period(4)->isHidden()) << "the area has four periods";
  d.accept();
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{CAutoKjmapDlg::kNoPeriodMessage});
  d.Period(1)->setChecked(true);
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // Only period 1 was ticked. Slot 0 is marked closed although it was not shown before, because
  // the area changed.
  EXPECT_EQ(d.Marks()[1], kTileSlotOpened);
  EXPECT_EQ(d.Marks()[0], kTileSlotClosed) << "a new area marks every slot";
  EXPECT_EQ(s.layers[1]->shown, 1);
  EXPECT_EQ(s.layers[1]->area, 3);
}

TEST(TileKjmapDialog, SameAreaMarksOnlyChangedPeriods) {
  KjmapSlots s;
  for (auto& l : s.layers) l->area = 0;
  s.layers[2]->shown = 1;
  s.layers[4]->shown = 1;
  CAutoKjmapDlg d(s.pointers);
  EXPECT_TRUE(d.Period(2)->isChecked());
  EXPECT_TRUE(d.Period(4)->isChecked());
  d.Period(4)->setChecked(false);
  d.Period(5)->setChecked(true);
  d.accept();
  // Period 2 stays ticked and keeps 0, period 4 was unticked and closes, period 5 was ticked and
  // opens.
  const std::array<int, kKjmapMaxPeriods> expected = {0, 0, 0, 0, kTileSlotClosed, kTileSlotOpened, 0, 0, 0, 0};
  EXPECT_EQ(d.Marks(), expected);
  // Clicking the chosen area again unchecks every period.
  CAutoKjmapDlg again(s.pointers);
  Control<QAbstractButton>(again, CAutoKjmapDlg::kFirstAreaRadio)->click();
  for (int i = 0; i < kKjmapMaxPeriods; ++i) EXPECT_FALSE(again.Period(i)->isChecked()) << i;
}

// --- The menu of tile kinds -----------------------------------------------------------------

TEST(TileMenuDialogs, KindButtonsAndTheCloseMenusFlags) {
  CAutoTileMenuOpenDlg open;
  EXPECT_EQ(open.objectName(), "571");
  EXPECT_EQ(open.windowTitle(), QString::fromUtf8("タイル地図（Webメルカトル）"));
  // Kind buttons are numbered from 1071, so 1086 is kind 15, the value ChosenKind() must return
  // below.
  auto* osm = Control<QPushButton>(open, 1086);
  ASSERT_NE(osm, nullptr);
  EXPECT_EQ(osm->text(), QString::fromUtf8("　OpenStreetMap"));
  QTimer::singleShot(0, osm, &QPushButton::click);
  EXPECT_EQ(open.exec(), QDialog::Accepted);
  EXPECT_EQ(open.ChosenKind(), 15);

  CAutoTileMenuOpenDlg closed;
  QTimer::singleShot(0, &closed, &QDialog::reject);
  EXPECT_EQ(closed.exec(), QDialog::Rejected);
  EXPECT_EQ(closed.ChosenKind(), -1) << "the close box chooses nothing";

  std::array<bool, kTileKindCount> flags{};
  // The flags are indexed by kind, and a button is enabled only where its flag is set. Kinds 1 and
  // 16 therefore enable buttons 1072 and 1087 alone.
  flags[1] = flags[16] = true;
  CAutoTileMenuCloseDlg close(flags);
  for (int k = 0; k < kTileKindCount; ++k) {
    EXPECT_EQ(Control<QPushButton>(close, 1071 + k)->isEnabled(), k == 1 || k == 16) << k;
  }
}

}  // namespace
