// The tile layer lists and their item dialogs on the offscreen platform: the checks of the
// item dialogs, what they write into a slot, the change marks the lists leave for the
// command, close mode, and saving and loading tile settings files.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileLayers.h"
#include "tiles/TileSettingsFile.h"
#include "tiles/ui/CAutoKjmapDlg.h"
#include "tiles/ui/CAutoTileListDlg.h"

namespace fs = std::filesystem;

namespace {

// The document's slots of one list kind.
struct TemplateSlots {
  // The dialogs work on raw pointers into these slots, so the struct has to outlive every dialog
  // given them. The layers sit on the heap, which keeps the pointers good when the vector grows.
  TemplateSlots() {
    for (int i = 0; i < 20; ++i) layers.push_back(std::make_unique<OsmLayer>(i, kTileServiceTemplate));
    for (auto& l : layers) pointers.push_back(l.get());
  }
  std::vector<std::unique_ptr<OsmLayer>> layers;
  std::vector<OsmLayer*> pointers;
};

struct GsiSlots {
  GsiSlots() {
    // Indices 12 to 39 make 28 slots, the maximum named in the full-list message. Position 0 in
    // the list is therefore layerIndex 12.
    for (int i = 12; i < 40; ++i) layers.push_back(std::make_unique<GsimapLayer>(i));
    for (auto& l : layers) pointers.push_back(l.get());
  }
  std::vector<std::unique_ptr<GsimapLayer>> layers;
  std::vector<GsimapLayer*> pointers;
};

// Fills an item dialog: name, second text, format index, zoom levels (as texts, "" for none).
struct ItemInput {
  std::string name = "地図";
  std::string second = "http://127.0.0.1:9/t";
  int format = 0;
  // Zoom levels, not combo indices. A negative number stands for no choice, and so does -1 for the
  // format.
  int low = 2;
  int high = 16;
};

void Fill(CAutoTileItemDlg& d, const ItemInput& in) {
  d.Edit(CAutoTileItemDlg::kNameEdit)->setText(QString::fromStdString(in.name));
  d.Edit(CAutoTileItemDlg::kSecondEdit)->setText(QString::fromStdString(in.second));
  d.Combo(CAutoTileItemDlg::kFormatCombo)->setCurrentIndex(in.format);
  // The zoom combos begin at the lowest level offered, so the index is the level minus that. Level
  // 2 is index 2 in a list from 0 and index 1 in the GSI list from 1.
  d.Combo(CAutoTileItemDlg::kLowZoomCombo)->setCurrentIndex(in.low < 0 ? -1 : in.low - d.LowestOffered());
  d.Combo(CAutoTileItemDlg::kHighZoomCombo)->setCurrentIndex(in.high < 0 ? -1 : in.high - d.LowestOffered());
}

// An item runner that fills and accepts; the number of item dialogs run is counted.
struct Runner {
  ItemInput input;
  int runs = 0;
  std::function<bool(CAutoTileItemDlg&)> Fn() {
    // The function holds a pointer to the Runner, so the Runner must outlive the dialog using it.
    // In return, changes to input between two calls take effect in the next item dialog.
    return [this](CAutoTileItemDlg& d) {
      ++runs;
      Fill(d, input);
      d.accept();
      // accept() may refuse the input and leave the dialog open, so the result is read back
      // instead of assumed.
      return d.result() == QDialog::Accepted;
    };
  }
};

TEST(TileItemDialogs, ChecksOfOkInOrder) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  struct Case {
    const char* what;
    ItemInput input;
    const char* message;  // null: accepted
  };
  const std::string forty(40, 'a');
  // Each refused row breaks one rule only. The name limit is 40 with a double-byte character
  // counted as two: 38 + 2 = 40 passes, 39 + 2 = 41 does not. Counted in UTF-8 the character would
  // take three bytes and the first of these would fail too. Equal zoom limits are allowed.
  const Case cases[] = {
      {"empty name", {"", "http://h/t", 0, 2, 16}, "レイヤ名を入力して下さい。"},
      {"40 bytes", {forty, "http://h/t", 0, 2, 16}, nullptr},
      {"41 bytes", {forty + "b", "http://h/t", 0, 2, 16}, "レイヤ名は半角40文字以下で指定して下さい。"},
      {"double-byte counts two", {std::string(38, 'a') + "地", "http://h/t", 0, 2, 16}, nullptr},
      {"double-byte over", {std::string(39, 'a') + "地", "http://h/t", 0, 2, 16},
       "レイヤ名は半角40文字以下で指定して下さい。"},
      {"no URL", {"n", "", 0, 2, 16}, "URLを入力して下さい。"},
      {"no format", {"n", "http://h/t", -1, 2, 16}, "ファイル拡張子を選択して下さい。"},
      {"no lowest zoom", {"n", "http://h/t", 0, -1, 16}, "ズームレベルは、0～19で指定して下さい。"},
      {"5 to 5", {"n", "http://h/t", 0, 5, 5}, nullptr},
      {"6 to 5", {"n", "http://h/t", 0, 6, 5}, "ズームレベルの大小が逆です。"},
  };
  for (const Case& c : cases) {
    // A new slot for each row, so shown staying 0 proves that a refused dialog wrote nothing.
    OsmLayer slot(0, kTileServiceTemplate);
    CAutoEtcItemDlg d("", slot);
    EXPECT_EQ(d.objectName(), "591");
    Fill(d, c.input);
    ui.Clear();
    d.accept();
    if (c.message == nullptr) {
      EXPECT_TRUE(ui.Texts().empty()) << c.what;
      EXPECT_EQ(d.result(), QDialog::Accepted) << c.what;
      EXPECT_EQ(slot.shown, 1) << c.what;
    } else {
      // Exactly one message: the first failing check ends the attempt.
      EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.message}) << c.what;
      EXPECT_NE(d.result(), QDialog::Accepted) << c.what;
      EXPECT_EQ(slot.shown, 0) << c.what << ": the slot is untouched";
    }
  }
  // The folder checks of the URL kinds.
  {
    OsmLayer slot(0, kTileServiceTemplate);
    CAutoEtcItemDlg d("", slot);
    // The default input passes the other checks, so only the folder can be at fault.
    Fill(d, {});
    // click() also emits clicked, which setChecked() would not, so it works for handlers tied to
    // either signal.
    d.Check(1022)->click();
    EXPECT_FALSE(d.Check(1021)->isEnabled()) << "offline disables save";
    ui.Clear();
    d.accept();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"保存先のフォルダーを指定してください。"});
    // This folder is never created, which moves the failure on from "no folder given" to "folder
    // does not exist".
    d.Edit(CAutoTileItemDlg::kFolderEdit)->setText(QString::fromStdString((dir.path() / "none").string()));
    ui.Clear();
    d.accept();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"保存先のフォルダーが存在しません。"});
    EXPECT_EQ(slot.shown, 0);
  }
  // The other GSI maps offer 1 to 18, and a layer id that could leave its folder is refused.
  {
    GsimapLayer slot(20);
    CAutoGsiItemDlg d("", slot);
    EXPECT_EQ(d.LowestOffered(), 1);
    EXPECT_EQ(d.HighestOffered(), 18);
    // An id that steps up is reported with the same message as an empty one.
    Fill(d, {"g", "../x", 0, 2, 16});
    ui.Clear();
    d.accept();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"URLを入力して下さい。"});
    // The id is put right below, leaving the missing highest zoom as the only fault. The range in
    // the message follows the dialog's own 1 to 18.
    d.Combo(CAutoTileItemDlg::kHighZoomCombo)->setCurrentIndex(-1);
    d.Edit(CAutoTileItemDlg::kSecondEdit)->setText("std");
    ui.Clear();
    d.accept();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"ズームレベルは、1～18で指定して下さい。"});
  }
}

TEST(TileItemDialogs, OkWritesTheSlot) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  // Passed without a closing slash; the slot must end up with one.
  const std::string cache = (dir.path() / "cache").string();
  fs::create_directories(cache);
  OsmLayer slot(4, kTileServiceTemplate);
  CAutoEtcItemDlg d(cache, slot);
  // The slot has no folder yet, so the edit is filled with the last folder handed to the dialog.
  EXPECT_EQ(d.Edit(CAutoTileItemDlg::kFolderEdit)->text().toStdString(), cache);
  EXPECT_EQ(d.Combo(CAutoTileItemDlg::kFormatCombo)->currentIndex(), -1) << "no format yet";
  Fill(d, {"手元の地図", "http://127.0.0.1:9/t", 1, 3, 15});
  // In this dialog 1021 is the save switch and 1023 the zoom level display, as the slot's fields
  // show after OK.
  d.Check(1021)->click();
  d.Check(1023)->click();
  d.accept();
  ASSERT_EQ(d.result(), QDialog::Accepted) << testing::PrintToString(ui.Texts());
  EXPECT_EQ(slot.shown, 1);
  EXPECT_EQ(slot.saveTiles, 1);
  EXPECT_EQ(slot.showZoomLevel, 1);
  EXPECT_EQ(slot.cacheFolder, cache + "/");
  EXPECT_EQ(slot.Osm().name, "手元の地図");
  EXPECT_EQ(slot.Osm().urlBase, "http://127.0.0.1:9/t");
  EXPECT_EQ(slot.Osm().imageFormat, kImageFormatJpeg);
  EXPECT_EQ(slot.Osm().minZoom, 3);
  EXPECT_EQ(slot.Osm().maxZoom, 15);
  // Opened again, the dialog shows what the slot holds.
  CAutoEtcItemDlg again("", slot);
  // The second dialog was given an empty last folder and no input, so what it shows can only come
  // from the slot.
  EXPECT_EQ(again.Edit(CAutoTileItemDlg::kNameEdit)->text(), QString::fromUtf8("手元の地図"));
  EXPECT_EQ(again.Combo(CAutoTileItemDlg::kFormatCombo)->currentText(), "jpg");
  EXPECT_EQ(again.Combo(CAutoTileItemDlg::kLowZoomCombo)->currentText(), "3");
  EXPECT_EQ(again.Combo(CAutoTileItemDlg::kHighZoomCombo)->currentText(), "15");

  // A local folder: the folder is the tile folder, and the layer is always offline.
  OsmLayer local(0, kTileServiceLocal);
  // Cleared first, so that the 1 found after OK must have been written by the dialog.
  local.offline = 0;
  CAutoIntraItemDlg l("", local);
  EXPECT_EQ(l.objectName(), "592");
  // There is no separate folder edit here: the second edit, which holds the URL in the other
  // dialogs, takes the tile folder.
  EXPECT_EQ(l.Edit(CAutoTileItemDlg::kFolderEdit), nullptr);
  EXPECT_EQ(l.Check(1023), nullptr) << "only zoom level and No Data";
  ui.Clear();
  Fill(l, {"z", "", 0, 0, 19});
  l.accept();
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"画像フォルダを指定してください"});
  // The same dialog is filled again after a refusal, so a failed OK must leave it usable.
  Fill(l, {"z", cache, 0, 0, 19});
  // 1022 is the No Data switch in this dialog, while in the URL dialogs the same number is the
  // offline switch.
  l.Check(1022)->setChecked(false);
  l.accept();
  ASSERT_EQ(l.result(), QDialog::Accepted);
  EXPECT_EQ(local.cacheFolder, cache + "/");
  EXPECT_EQ(local.offline, 1);
  EXPECT_EQ(local.showNoData, 0);
  EXPECT_EQ(local.Osm().minZoom, 0);
  EXPECT_EQ(local.Osm().imageFormat, kImageFormatPng);
}

TEST(TileListDialogs, MarksTellTheCommandWhatHappened) {
  platform::ScopedRecordingUi ui;
  TemplateSlots s;
  Runner run;
  // Marks are indexed by position in the pointer list, not by table row. The two agree only while
  // the open slots have no gap before them.
  CAutoEtcDlg d("/last/", s.pointers, CAutoTileListDlg::kOpenMode);
  d.runItem = run.Fn();
  EXPECT_EQ(d.objectName(), "590");
  EXPECT_EQ(d.windowTitle(), QString::fromUtf8("その他のタイル地図"));
  // Nothing is selected in an empty list, so there is nothing to delete.
  EXPECT_FALSE(d.Button(CAutoTileListDlg::kDeleteButton)->isEnabled());
  // Each add takes the first free slot: 0 now, 1 for the next.
  d.OnAdd();
  run.input.name = "二枚目";
  d.OnAdd();
  ASSERT_EQ(d.List()->rowCount(), 2);
  EXPECT_EQ(d.List()->item(1, 0)->text(), QString::fromUtf8("二枚目"));
  // The column shows the full pattern: the base entered in the dialog, then zoom, column and row,
  // then the extension of format 0.
  EXPECT_EQ(d.List()->item(0, 1)->text(), "http://127.0.0.1:9/t/{z}/{x}/{y}.png");
  EXPECT_EQ(d.List()->item(0, 2)->text(), QString::fromUtf8("2 ～ 16"));
  EXPECT_EQ(d.Marks()[0], kTileSlotOpened);
  EXPECT_EQ(d.Marks()[1], kTileSlotOpened);
  // Added and then changed stays opened; added and then removed ends closed.
  d.SelectRows({0});
  run.input.name = "変えた";
  // The mark must not drop from opened to changed: the slot was closed when the list came up, so
  // for the command it is still a new layer.
  d.OnChange();
  EXPECT_EQ(d.Marks()[0], kTileSlotOpened);
  EXPECT_EQ(d.List()->item(0, 0)->text(), QString::fromUtf8("変えた"));
  EXPECT_EQ(d.List()->selectionModel()->selectedRows().size(), 1) << "the row stays selected";
  d.SelectRows({1});
  d.OnDelete();
  EXPECT_EQ(d.Marks()[1], kTileSlotClosed);
  // Deleting closes the slot at once and not when the list is left, which is why the next add can
  // use it again.
  EXPECT_EQ(s.layers[1]->shown, 0);
  EXPECT_EQ(d.List()->rowCount(), 1);
  // Removed and refilled ends opened.
  d.OnAdd();
  EXPECT_EQ(d.Marks()[1], kTileSlotOpened);
  // A slot open before the list: changing marks it changed.
  s.layers[5]->shown = 1;
  // A new list starts with fresh marks, so slots 0 and 1, opened through the first list, now count
  // as open from the start.
  CAutoEtcDlg second("/last/", s.pointers, CAutoTileListDlg::kOpenMode);
  second.runItem = run.Fn();
  ASSERT_EQ(second.RowSlots(), (std::vector<int>{0, 1, 5}));
  // Row 2 is slot 5, because the rows skip the closed slots 2 to 4. The change has to be marked at
  // 5.
  second.OnDoubleClick(2);
  EXPECT_EQ(second.Marks()[5], kTileSlotChanged);
  EXPECT_EQ(second.Marks()[0], kTileSlotUnchanged);
  // The item dialog starts with the list's last folder.
  Runner peek;
  // Returning false stands for a cancelled item dialog, which must leave the mark as it was.
  second.runItem = [&](CAutoTileItemDlg& item) {
    EXPECT_EQ(item.Edit(CAutoTileItemDlg::kFolderEdit)->text(), "/last/");
    return false;
  };
  second.OnDoubleClick(0);
  EXPECT_EQ(second.Marks()[0], kTileSlotUnchanged) << "cancelled";
}

TEST(TileListDialogs, FullListsAndCloseMode) {
  platform::ScopedRecordingUi ui;
  TemplateSlots s;
  for (auto& l : s.layers) l->shown = 1;
  CAutoEtcDlg full("", s.pointers, CAutoTileListDlg::kOpenMode);
  EXPECT_FALSE(full.Button(CAutoTileListDlg::kAddButton)->isEnabled());
  EXPECT_FALSE(full.Button(CAutoTileListDlg::kLoadButton)->isEnabled());
  int runs = 0;
  // The counter is raised before the comparison, so the runner accepts on every call, and any call
  // shows up in runs.
  full.runItem = [&](CAutoTileItemDlg&) { return ++runs > 0; };
  // Called directly, past the disabled button, so OnAdd itself has to cope with a list that has no
  // free slot.
  full.OnAdd();
  EXPECT_EQ(runs, 0) << "no free slot: nothing to add";

  CAutoEtcDlg close("", s.pointers, CAutoTileListDlg::kCloseMode);
  close.runItem = [&](CAutoTileItemDlg&) { return ++runs > 0; };
  // Close mode turns the add button into the close button, so OnAdd removes the selected rows in
  // this mode.
  EXPECT_EQ(close.Button(CAutoTileListDlg::kAddButton)->text(), QString::fromUtf8("閉じる"));
  // The loop relies on the ids from delete to save being consecutive. isHidden() is the right
  // question because the dialog is never shown: isVisible() would be false for every button.
  for (int id = CAutoTileListDlg::kDeleteButton; id <= CAutoTileListDlg::kSaveButton; ++id) {
    EXPECT_TRUE(close.Button(id)->isHidden()) << id;
  }
  EXPECT_FALSE(close.Button(CAutoTileListDlg::kAddButton)->isEnabled());
  // All 20 slots are open, so rows 3 and 7 are slots 3 and 7. Selecting them is what enables the
  // button.
  close.SelectRows({3, 7});
  EXPECT_TRUE(close.Button(CAutoTileListDlg::kAddButton)->isEnabled());
  close.OnDoubleClick(0);
  EXPECT_EQ(runs, 0) << "close mode only removes";
  close.OnAdd();
  EXPECT_EQ(close.Marks()[3], kTileSlotClosed);
  EXPECT_EQ(close.Marks()[7], kTileSlotClosed);
  EXPECT_EQ(close.Marks()[4], kTileSlotUnchanged);
  // 20 rows less the two removed.
  EXPECT_EQ(close.List()->rowCount(), 18);

  std::vector<std::unique_ptr<OsmLayer>> local;
  std::vector<OsmLayer*> localPointers;
  for (int i = 0; i < 20; ++i) {
    local.push_back(std::make_unique<OsmLayer>(0, kTileServiceLocal));
    localPointers.push_back(local.back().get());
  }
  CAutoIntraDlg intra("", localPointers, CAutoTileListDlg::kOpenMode);
  EXPECT_EQ(intra.windowTitle(), QString::fromUtf8("ローカルのタイル地図"));
  // Local folders have no settings file, so the load and save buttons are hidden even in open
  // mode.
  EXPECT_TRUE(intra.Button(CAutoTileListDlg::kLoadButton)->isHidden());
  EXPECT_TRUE(intra.Button(CAutoTileListDlg::kSaveButton)->isHidden());
  EXPECT_EQ(intra.List()->horizontalHeaderItem(1)->text(), QString::fromUtf8("フォルダ"));
}

TEST(TileListDialogs, SavedSettingsLoadIntoFreeSlots) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  const std::string path = (dir.path() / "gsi.txt").string();
  GsiSlots a;
  Runner run;
  CAutoGsiEtcDlg d("", a.pointers, CAutoTileListDlg::kOpenMode);
  EXPECT_EQ(d.List()->horizontalHeaderItem(0)->text(), QString::fromUtf8("レイヤ名"));
  d.runItem = run.Fn();
  for (const char* id : {"std", "pale", "ort"}) {
    run.input = {std::string("層") + id, id, 0, 2, 16};
    d.OnAdd();
  }
  EXPECT_NE(d.List()->item(1, 1)->text().toStdString().find("/xyz/pale/{z}/{x}/{y}.png"), std::string::npos);
  // The middle row is left out, so the file must follow the selection and not simply the first
  // rows.
  d.SelectRows({0, 2});
  // The answer has to be queued before OnSave, which asks for the file name while it runs.
  ui.ScriptSaveFile(platform::SaveFileChoice{path, 0});
  d.OnSave();
  ASSERT_EQ(ui.saveDialogs().size(), 1u);
  EXPECT_EQ(ui.saveDialogs()[0].title, "地理院タイル設定ファイルの保存");
  EXPECT_EQ(ui.saveDialogs()[0].defaultExtension, "txt");
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"2 個のタイル設定を保存しました。"});
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The key stands at the very first byte, so nothing such as a byte order mark may come before
  // it.
  EXPECT_EQ(text.str().rfind("gsimap=", 0), 0u);
  int lines = 0;
  // Each comparison adds 1 or 0, so this counts line ends. The last line needs one as well for the
  // count to be 2.
  for (char c : text.str()) lines += c == '\n';
  EXPECT_EQ(lines, 2) << "exactly the selected rows";

  // Loaded into a list with 27 slots in use: one fits, then the full-list warning.
  GsiSlots b;
  // Starts at 1, leaving position 0 as the only free slot.
  for (std::size_t i = 1; i < b.layers.size(); ++i) b.layers[i]->shown = 1;
  CAutoGsiEtcDlg e("", b.pointers, CAutoTileListDlg::kOpenMode);
  ui.Clear();
  ui.ScriptOpenFile(platform::OpenFileChoice{path, 0});
  e.OnLoad();
  // The file has two lines and one slot is free, so the first line is stored and the message
  // reports 1 added beside the maximum of 28.
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                            "「その他の地理院地図」に設定できる数は最大28です。\n 1個の設定を追加しました。"});
  EXPECT_EQ(e.Marks()[0], kTileSlotOpened);
  EXPECT_EQ(b.layers[0]->Gsi().layerId, "std");
  EXPECT_EQ(b.layers[0]->layerIndex, 12) << "the slot keeps its index";
  EXPECT_FALSE(e.Button(CAutoTileListDlg::kLoadButton)->isEnabled());

  // Into an empty list every line finds a slot, without a message.
  GsiSlots c;
  CAutoGsiEtcDlg f("", c.pointers, CAutoTileListDlg::kOpenMode);
  ui.Clear();
  ui.ScriptOpenFile(platform::OpenFileChoice{path, 0});
  f.OnLoad();
  EXPECT_TRUE(ui.Texts().empty());
  EXPECT_EQ(f.List()->rowCount(), 2);
  // "ort" was saved from position 2 but lands in position 1: lines fill the free slots in file
  // order, whatever slot they came from.
  EXPECT_EQ(c.layers[1]->Gsi().layerId, "ort");
  EXPECT_EQ(c.layers[1]->Gsi().name, "層ort");
}

TEST(TileListDialogs, HostileSettingsFilesChangeNothing) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  TemplateSlots s;
  OsmLayer good(0, kTileServiceTemplate);
  good.shown = 0;  // a line saved from a closed layer still opens its slot
  good.Osm().name = "ok";
  good.Osm().urlBase = "http://127.0.0.1:9/ok";
  OsmLayer evil(0, kTileServiceTemplate);
  evil.shown = 1;
  evil.saveTiles = 1;
  // The ".." parts make the whole line unacceptable, although the layer's other fields are in
  // order.
  evil.cacheFolder = "/home/user/../../etc/";
  evil.Osm().name = "evil";
  const std::string path = (dir.path() / "t.txt").string();
  {
    std::ofstream out(path, std::ios::binary);
    // Four lines: one with a folder stepping up, one too short, and two good ones, the first under
    // a capitalised key. Only the good ones may take slots, and the skipped lines must not use any
    // up.
    out << evil.WriteTemplateLine("rastile", "") << "\r\n"
        << "rastile=1,2,3\r\n"
        << good.WriteTemplateLine("Rastile", "") << "\r\n"
        << good.WriteTemplateLine("rastile", "") << "\r\n";
  }
  CAutoEtcDlg d("", s.pointers, CAutoTileListDlg::kOpenMode);
  ui.ScriptOpenFile(platform::OpenFileChoice{path, 0});
  d.OnLoad();
  // Skipped lines are passed over without a message, unlike a file that cannot be read as a whole.
  EXPECT_TRUE(ui.Texts().empty());
  ASSERT_EQ(d.List()->rowCount(), 2) << "the folder stepping up and the short line are skipped";
  EXPECT_EQ(s.layers[0]->Osm().name, "ok");
  EXPECT_EQ(s.layers[1]->Osm().name, "ok");
  // The line was written by a layer with index 0, but the slot it is loaded into keeps its own 1.
  EXPECT_EQ(s.layers[1]->subKind, 1);
  EXPECT_EQ(d.Marks()[2], kTileSlotUnchanged);

  // A file that is not text, and one that is missing, are reported by their codes.
  const std::string binary = (dir.path() / "b.txt").string();
  {
    std::ofstream out(binary, std::ios::binary);
    // The length is given because a plain literal would end at the first NUL: 8 characters of key
    // and "=" plus two NUL bytes make 10.
    out << std::string("rastile=\0\0", 10);
  }
  for (const std::string& p : {binary, (dir.path() / "none.txt").string()}) {
    ui.Clear();
    ui.ScriptOpenFile(platform::OpenFileChoice{p, 0});
    d.OnLoad();
    ASSERT_EQ(ui.Texts().size(), 1u) << p;
    // The message has to name the file, so the user can tell which one failed.
    EXPECT_NE(ui.Texts()[0].find(p), std::string::npos) << ui.Texts()[0];
  }
  // Still the two rows from the first load: a failed load neither adds rows nor clears the list.
  EXPECT_EQ(d.List()->rowCount(), 2);
}

}  // namespace
