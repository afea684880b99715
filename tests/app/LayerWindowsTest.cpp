// The Layer menu's snap-layer and read-only layer windows: made by their commands and then
// toggled, their rows read from the document, and what their check boxes and drop-downs
// write into the layers.
#include <gtest/gtest.h>

#include <QItemSelectionModel>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivDoc.h"
#include "app/CLayerSetDlg.h"
#include "app/CLayerSnapDlg.h"
#include "app/CommandTarget.h"
#include "app/UserLayerManager.h"
#include "draw/controls/ui/CComboListCtrl.h"
#include "draw/controls/ui/CheckListBox.h"
#include "layers/Gen.h"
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
  EXPECT_EQ(doc_.SnapWindow(), nullptr);
  ASSERT_TRUE(doc_.OnCommand(33024));
  ASSERT_NE(doc_.SnapWindow(), nullptr);
  EXPECT_TRUE(doc_.SnapWindow()->isVisible());
  EXPECT_EQ(doc_.SnapWindow()->objectName(), "303");
  CommandUI ui(33024);
  doc_.OnUpdateCommand(33024, ui);
  EXPECT_TRUE(ui.enabled());
  EXPECT_TRUE(ui.checked());
  doc_.OnCommand(33024);
  EXPECT_FALSE(doc_.SnapWindow()->isVisible());
  // Hidden, it misses nothing: showing it again lists what came meanwhile.
  a->SetDisplayName("renamed");
  doc_.OnCommand(33024);
  EXPECT_TRUE(doc_.SnapWindow()->isVisible());
  EXPECT_EQ(Names(*doc_.SnapWindow()->UserList()), std::vector<std::string>{"renamed"});
  doc_.SnapWindow()->close();
  EXPECT_FALSE(doc_.SnapWindow()->isVisible());
  EXPECT_NE(doc_.SnapWindow(), nullptr) << "closing hides";

  ASSERT_TRUE(doc_.OnCommand(33027));
  ASSERT_NE(doc_.ReadOnlyWindow(), nullptr);
  EXPECT_TRUE(doc_.ReadOnlyWindow()->isVisible());
  EXPECT_EQ(doc_.ReadOnlyWindow()->windowTitle(), "読み取り専用レイヤの設定");
  doc_.OnCommand(33027);
  EXPECT_FALSE(doc_.ReadOnlyWindow()->isVisible());
}

TEST_F(LayerWindows, SnapRowsChoicesAndModes) {
  Gen* points = Add("p.gen", kKindPoint);
  Add("t.gen", kKindText);
  Gen* lines = Add("l.gen", kKindLine);
  lines->SetSnapMode(CLayerSnapDlg::kSnapVerticesAndSegments);
  CLayerSnapDlg window(doc_);
  CComboListCtrl& list = *window.UserList();
  ASSERT_EQ(list.rowCount(), 2) << "text layers have no row";
  EXPECT_EQ(list.GetItemText(0, 0), lines->DisplayName()) << "the top of the list first";
  EXPECT_EQ(list.GetItemText(0, 1), "頂点と線分");
  EXPECT_TRUE(list.GetCheck(0));
  EXPECT_EQ(list.GetItemText(1, 1), "頂点");
  EXPECT_FALSE(list.GetCheck(1));
  EXPECT_EQ(window.Choices(0, 1, 1), QStringList{"頂点"}) << "points have no segments";
  EXPECT_EQ(window.Choices(0, 0, 1), (QStringList{"頂点", "頂点と線分"}));
  EXPECT_TRUE(window.Choices(0, 0, 0).isEmpty()) << "only the mode column drops down";
  EXPECT_EQ(window.BackgroundList()->rowCount(), 0);

  // A mode picked on an unchecked row is only text until the row is checked.
  PickMode(list, 1, "頂点");
  EXPECT_EQ(points->SnapModeBits(), 0);
  list.SetCheck(1, true);
  EXPECT_EQ(points->SnapModeBits(), CLayerSnapDlg::kSnapVertices);
  PickMode(list, 0, "頂点");
  EXPECT_EQ(lines->SnapModeBits(), CLayerSnapDlg::kSnapVertices);
  PickMode(list, 0, "頂点と線分");
  EXPECT_EQ(lines->SnapModeBits(), CLayerSnapDlg::kSnapVerticesAndSegments);
  list.SetCheck(0, false);
  EXPECT_EQ(lines->SnapModeBits(), CLayerSnapDlg::kSnapOff);
}

TEST_F(LayerWindows, ACheckGoesToEverySelectedRowWithItsOwnMode) {
  Gen* a = Add("a.gen", kKindLine);
  Gen* b = Add("b.gen", kKindPolygon);
  Gen* c = Add("c.gen", kKindPoint);
  Gen* d = Add("d.gen", kKindLine);
  CLayerSnapDlg window(doc_);
  CComboListCtrl& list = *window.UserList();
  ASSERT_EQ(list.rowCount(), 4);  // d, c, b, a
  PickMode(list, 2, "頂点と線分");  // b's text, the row still unchecked
  QItemSelectionModel* selection = list.selectionModel();
  for (int row : {0, 1, 2}) {
    selection->select(list.model()->index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  list.SetCheck(1, true);
  EXPECT_EQ(c->SnapModeBits(), CLayerSnapDlg::kSnapVertices);
  EXPECT_EQ(d->SnapModeBits(), CLayerSnapDlg::kSnapVertices);
  EXPECT_EQ(b->SnapModeBits(), CLayerSnapDlg::kSnapVerticesAndSegments);
  EXPECT_TRUE(list.GetCheck(0));
  EXPECT_TRUE(list.GetCheck(2));
  EXPECT_EQ(a->SnapModeBits(), CLayerSnapDlg::kSnapOff) << "not selected";
  EXPECT_FALSE(list.GetCheck(3));
  list.SetCheck(0, false);
  for (Gen* layer : {b, c, d}) EXPECT_EQ(layer->SnapModeBits(), 0) << layer->PathName();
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
