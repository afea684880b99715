// The Layer menu's snap-layer and read-only layer windows: made by their commands and then
// toggled, their rows read from the document, and what the read-only window's check boxes
// write into the layers (the snap window's rows and modes are tried with snapping itself).
#include <gtest/gtest.h>

#include <QItemSelectionModel>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/document/DocLayerWindows.h"
#include "app/ui/CLayerSetDlg.h"
#include "app/CommandTarget.h"
#include "app/document/UserLayerManager.h"
#include "draw/controls/ui/CComboListCtrl.h"
#include "draw/controls/ui/CheckListBox.h"
#include "layers/Gen.h"
#include "layers/ui/CLayerSnapDlg.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

class LayerWindows : public ::testing::Test {
 protected:
  Gen* Add(const std::string& name, int kind) {
    auto layer = std::make_unique<Gen>();
    layer->SetGeometryKind(kind);
    layer->SetPathName(name);
    layer->SetDataKind(5);
    Gen* raw = layer.get();
    doc_.Users().Layers().push_back(std::move(layer));
    return raw;
  }
  static std::vector<std::string> Names(const CComboListCtrl& list) {
    std::vector<std::string> names;
    for (int r = 0; r < list.rowCount(); ++r) names.push_back(list.GetItemText(r, 0));
    return names;
  }
  // A mode picked in the drop-down, as the list reports it.
  static void PickMode(CComboListCtrl& list, int row, const char* text) {
    list.SetItemText(row, 1, text);
    emit list.CellEdited(row, list.OwnerTag());
  }

  CKivDoc doc_{nullptr};
};

TEST_F(LayerWindows, TheCommandsMakeThenToggleTheirWindows) {
  for (int command : {33024, 33027}) {
    CommandUI empty(command);
    ASSERT_TRUE(doc_.OnUpdateCommand(command, empty));
    EXPECT_FALSE(empty.enabled()) << command << ": no user layer";
  }
  Gen* a = Add("a.gen", kKindLine);
  EXPECT_EQ(doc_.LayerWindows().SnapWindow(), nullptr);
  ASSERT_TRUE(doc_.OnCommand(33024));
  ASSERT_NE(doc_.LayerWindows().SnapWindow(), nullptr);
  EXPECT_TRUE(doc_.LayerWindows().SnapWindow()->isVisible());
  EXPECT_EQ(doc_.LayerWindows().SnapWindow()->objectName(), "303");
  CommandUI ui(33024);
  doc_.OnUpdateCommand(33024, ui);
  EXPECT_TRUE(ui.enabled());
  EXPECT_TRUE(ui.checked());
  doc_.OnCommand(33024);
  EXPECT_FALSE(doc_.LayerWindows().SnapWindow()->isVisible());
  // Hidden, it misses nothing: showing it again lists what came meanwhile.
  a->SetDisplayName("renamed");
  doc_.OnCommand(33024);
  EXPECT_TRUE(doc_.LayerWindows().SnapWindow()->isVisible());
  EXPECT_EQ(Names(*doc_.LayerWindows().SnapWindow()->UserList()), std::vector<std::string>{"renamed"});
  doc_.LayerWindows().SnapWindow()->close();
  EXPECT_FALSE(doc_.LayerWindows().SnapWindow()->isVisible());
  EXPECT_NE(doc_.LayerWindows().SnapWindow(), nullptr) << "closing hides";

  ASSERT_TRUE(doc_.OnCommand(33027));
  ASSERT_NE(doc_.LayerWindows().ReadOnlyWindow(), nullptr);
  EXPECT_TRUE(doc_.LayerWindows().ReadOnlyWindow()->isVisible());
  EXPECT_EQ(doc_.LayerWindows().ReadOnlyWindow()->windowTitle(), "読み取り専用レイヤの設定");
  doc_.OnCommand(33027);
  EXPECT_FALSE(doc_.LayerWindows().ReadOnlyWindow()->isVisible());
}

TEST_F(LayerWindows, ReadOnlyFlagsAndAFileHeldElsewhere) {
  testsupport::TempDir dir;
  const std::filesystem::path file = dir / "held.gen";
  testsupport::WriteFileBytes(file, "1,139.7,35.6\nEND\n");
  Gen* held = Add(file.string(), kKindPoint);
  Gen* free = Add("free.gen", kKindLine);
  CLayerSetDlg window(doc_);
  CheckListBox& list = *window.List();
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.item(0)->text().toStdString(), free->DisplayName());
  EXPECT_EQ(list.GetCheck(0), 0);

  platform::ScopedRecordingUi ui;
  list.SetCheck(0, 1);
  list.SetCheck(1, 1);
  window.OnCheckChanged();
  EXPECT_TRUE(free->IsReadOnly());
  EXPECT_TRUE(held->IsReadOnly());
  EXPECT_TRUE(ui.shown().empty());

  // Another holder of the file refuses the way back; the free layer goes back at once.
  KivData other;
  other.OpenFileHandle(file.string());
  ASSERT_TRUE(other.HoldsFile());
  list.SetCheck(0, 0);
  list.SetCheck(1, 0);
  window.OnCheckChanged();
  EXPECT_FALSE(free->IsReadOnly());
  EXPECT_TRUE(held->IsReadOnly());
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, "他のプログラムによって上書き禁止でファイルが開かれています。");
  EXPECT_EQ(list.GetCheck(1), 1) << "checked again";
  other.CloseFileHandle();
  list.SetCheck(1, 0);
  window.OnCheckChanged();
  EXPECT_FALSE(held->IsReadOnly());
}

}  // namespace
