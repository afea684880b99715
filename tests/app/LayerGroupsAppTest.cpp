// Groups made the way a user makes them in the running program: layers switched in the
// display-items panel by their check boxes, the group made through the Layer menu's two
// dialogs, and the map drawn afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/document/DocLayerWindows.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/CMainFrame.h"
#include "app/document/DocLayerWindows.h"
#include "app/ui/LayerTreeModel.h"
#include "app/document/UserLayerManager.h"
#include "common/MercatorDisplay.h"
#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"
#include "layers/DrawSetting.h"
#include "layers/Gen.h"
#include "layers/LayerGroups.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/controls/ControlTestHost.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;

constexpr int kShowLayerPanelCommand = 32841;
constexpr int kLayerGroupCommand = 33026;

class GroupsApp : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Settings::Instance().FilePath();
    Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    mercator_ = MercatorDisplayFlag();
    Settings::Instance().SetInt("Config", "projMerca", 0);
    platform::SetUiServices(&ui_);
    app_ = std::make_unique<CKivApp>();
    ASSERT_TRUE(app_->InitInstance());
    doc_ = app_->Document();
  }
  void TearDown() override {
    app_.reset();
    platform::SetUiServices(nullptr);
    Settings::UseFile(previous_);
    SetMercatorDisplayFlag(mercator_);
  }

  std::string LineFile(const std::string& name) {
    const fs::path path = dir_.path() / name;
    Gen layer;
    layerfixtures::MakeLineLayer(layer);
    EXPECT_EQ(layer.Save(path.string()), kResultSuccess);
    return path.string();
  }

  static bool Shown(const KivData& layer) {
    return (layer.GetDrawSettings().layerFlags & DrawSetting::kLayerShown) != 0;
  }

  // A left click on the check box of item in tree, as the mouse gives it.
  static void ClickCheckBox(CMultiSelTriCheckTreeCtrl& tree, const QModelIndex& item) {
    const QRect cell = tree.visualRect(item);
    const QPoint at(cell.left() + CTriCheckStateTreeCtrl::kStateImageCell / 2, cell.center().y());
    QWidget* port = tree.viewport();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(at), QPointF(port->mapToGlobal(at)), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(port, &event);
    }
    QApplication::processEvents();
  }

  // The Layer menu's group command: the user-layer kind, every candidate added, the name
  // typed, OK.
  void MakeUserGroup(const std::string& name) {
    controltest::WhenModal([name](QWidget* menu) {
      controltest::WhenModal([name](QWidget* dialog) {
        dialog->findChild<QComboBox*>("1231")->setEditText(QString::fromStdString(name));
        dialog->findChild<QPushButton*>("1072")->click();
        dialog->findChild<QPushButton*>("1")->click();
      });
      menu->findChild<QPushButton*>("1071")->click();
    });
    ASSERT_TRUE(app_->Frame()->Router().Execute(kLayerGroupCommand));
    QApplication::processEvents();
  }

  testsupport::TempDir dir_;
  fs::path previous_;
  bool mercator_ = false;
  platform::RecordingUiServices ui_;
  std::unique_ptr<CKivApp> app_;
  CKivDoc* doc_ = nullptr;
};

// Layers hidden by their check boxes, the edit layer among them, then grouped through the
// Layer menu with the panel open, stay hidden, in the panel and after the work file is
// opened again.
TEST_F(GroupsApp, ALayerHiddenInThePanelStaysHiddenWhenTheGroupDialogMakesItsGroup) {
  ASSERT_TRUE(doc_->Users().OpenUserLayers({LineFile("a.gen"), LineFile("b.gen"), LineFile("c.gen")}));
  KivData* a = doc_->Users().Layers()[0].get();
  KivData* b = doc_->Users().Layers()[1].get();
  KivData* c = doc_->Users().Layers()[2].get();
  ASSERT_EQ(doc_->Users().EditLayer(), c);
  ASSERT_TRUE(app_->Frame()->Router().Execute(kShowLayerPanelCommand));
  CLayerDispDlg* panel = doc_->LayerWindows().LayerPanel();
  ASSERT_NE(panel, nullptr);
  QApplication::processEvents();
  CMultiSelTriCheckTreeCtrl& tree = *panel->UserTree();
  LayerTreeModel& model = *panel->Model(0);
  ClickCheckBox(tree, model.IndexOf(a));
  ClickCheckBox(tree, model.IndexOf(c));
  ASSERT_FALSE(Shown(*a)) << "the click hid the layer";
  ASSERT_FALSE(Shown(*c));
  ASSERT_TRUE(Shown(*b));

  MakeUserGroup("G");
  ASSERT_EQ(doc_->Users().Layers().size(), 4u);
  KivData* group = doc_->Users().Layers().back().get();
  ASSERT_TRUE(layergroups::IsGroupEntry(*group));
  EXPECT_EQ(group->Members().size(), 3u);
  EXPECT_FALSE(Shown(*a));
  EXPECT_TRUE(Shown(*b));
  EXPECT_FALSE(Shown(*c));
  EXPECT_EQ(doc_->Users().EditLayer(), c);
  EXPECT_EQ(model.data(model.IndexOf(a), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(model.data(model.IndexOf(c), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(model.data(model.IndexOf(group), Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);

  // The work file brings the group back with the layers still hidden.
  const std::string work = (dir_.path() / "w.wrk").string();
  ASSERT_EQ(doc_->WriteWorkFile(work), kResultSuccess);
  doc_->OpenWorkFile(work);
  QApplication::processEvents();
  ASSERT_EQ(doc_->Users().Layers().size(), 4u);
  KivData* reopened = doc_->Users().Layers().back().get();
  ASSERT_TRUE(layergroups::IsGroupEntry(*reopened));
  const std::vector<KivData*> members = layergroups::ListedMembers(*reopened);
  ASSERT_EQ(members.size(), 3u);
  const bool shown[3] = {false, true, false};  // c, b, a as they were listed
  for (std::size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(Shown(*members[i]), shown[i]) << members[i]->DisplayName();
    EXPECT_EQ(panel->Model(0)->data(panel->Model(0)->IndexOf(members[i]), Qt::CheckStateRole).toInt(),
              shown[i] ? Qt::Checked : Qt::Unchecked)
        << members[i]->DisplayName();
  }
}

}  // namespace
