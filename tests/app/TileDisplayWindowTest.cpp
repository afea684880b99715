// The display window of a tile kind (766), opened from the display-items panel's raster tree
// by "詳細": its controls change the layer's record at once, its switching radios put the
// speed or quality table in use, "ユーザー設定" reaches the layer's scale-range dialog, and
// switching the kind off in the panel closes the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSlider>
#include <QTreeView>

#include <filesystem>
#include <memory>

#include "app/document/CKivDoc.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/ui/LayerTreeModel.h"
#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"
#include "app/commands/TileCommands.h"
#include "common/DataKinds.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestSupport.h"
#include "tiles/TileGrid.h"
#include "tiles/TileLayerManager.h"
#include "tiles/ui/CDispImgDlg2.h"

namespace {

using testsupport::OnDialog;

constexpr int kStandard = kDataKindFirstGsiTile + 1;

class TileDisplayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = platform::Settings::Instance().FilePath();
    platform::Settings::UseFile(dir_.path() / "VandrelokDesk.ini");
    doc_ = std::make_unique<CKivDoc>(nullptr);
    GsimapLayer& layer = doc_->TileLayers().Gsi(1);
    layer.shown = 1;
    layer.ApplySettings();
    doc_->TileLayers().AddKind(kStandard);
    layer.Manager().UseScalePreset(kScalePresetSpeed);
    panel_ = std::make_unique<CLayerDispDlg>(*doc_);
  }
  void TearDown() override {
    panel_.reset();
    doc_.reset();
    platform::Settings::UseFile(previous_);
  }
  GsimapLayer& Layer() { return doc_->TileLayers().Gsi(1); }
  QAbstractButton* Button(int id) { return panel_->TileWindow()->findChild<QAbstractButton*>(QString::number(id)); }
  void OpenWindow() {
    const int row = panel_->Model(2)->RowOfKind(kStandard);
    ASSERT_GE(row, 0);
    panel_->RasterTree()->selectionModel()->select(panel_->Model(2)->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(panel_->findChild<QWidget*>("1071")->isEnabled()) << "詳細 takes the tile kind";
    panel_->OnDetails();
    ASSERT_NE(panel_->TileWindow(), nullptr);
  }

  testsupport::TempDir dir_;
  std::filesystem::path previous_;
  std::unique_ptr<CKivDoc> doc_;
  std::unique_ptr<CLayerDispDlg> panel_;
};

TEST_F(TileDisplayWindow, ChangesApplyAtOnce) {
  platform::ScopedRecordingUi ui;
  OpenWindow();
  CDispImgDlg2& window = *panel_->TileWindow();
  EXPECT_EQ(window.objectName(), "766");
  // The kind stays selected through the panel's refills.
  emit doc_->DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
  EXPECT_EQ(panel_->RasterTree()->selectionModel()->selectedRows().size(), 1);
  EXPECT_TRUE(panel_->findChild<QWidget*>("1071")->isEnabled());
  EXPECT_EQ(window.windowTitle().toStdString(), Layer().Gsi().name);
  EXPECT_TRUE(Button(CDispImgDlg2::kSpeedPreset)->isChecked());

  struct Case {
    const char* note;
    std::function<void()> act;
    std::function<bool(const ImageDispSetting&)> holds;
  } const cases[] = {
      {"the slider's right end is opacity 20", [&] { window.findChild<QSlider*>("1005")->setValue(235); },
       [](const ImageDispSetting& s) { return s.alpha == 20; }},
      {"lighter", [&] { Button(CDispImgDlg2::kFirstTone + 1)->click(); },
       [](const ImageDispSetting& s) { return s.tone == 1; }},
      {"multiply", [&] { Button(CDispImgDlg2::kMultiply)->click(); },
       [](const ImageDispSetting& s) { return s.multiply == 1; }},
      {"scale range on", [&] { Button(CDispImgDlg2::kScaleRange)->click(); },
       [](const ImageDispSetting& s) { return s.scaleLimit == 1; }},
      {"a typed smallest scale, read with commas", [&] {
         auto* box = window.findChild<QComboBox*>("1231");
         box->setEditText("1,200,000");
         window.OnScaleEdited(box, true);
       },
       [&](const ImageDispSetting& s) {
         return s.maxDenominator == 1200000.0 &&
                window.findChild<QComboBox*>("1231")->currentText() == "1,200,000";
       }},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_TRUE(c.holds(Layer().display)) << c.note;
    EXPECT_TRUE(doc_->Composition().IsRasterImageStale()) << c.note;
  }

  // The quality table goes with smoothed drawing.
  Button(CDispImgDlg2::kFast)->click();
  EXPECT_EQ(Layer().display.stretchMode, kStretchModeFast);
  Button(CDispImgDlg2::kQualityPreset)->click();
  EXPECT_EQ(Layer().Manager().GetScalePreset(), kScalePresetQuality);
  EXPECT_EQ(Layer().display.stretchMode, kStretchModeQuality);
  EXPECT_TRUE(Button(CDispImgDlg2::kQuality)->isChecked());
  EXPECT_EQ(Layer().display.alpha, 20) << "the other fields stay";
  EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(TileDisplayWindow, UserSettingReachesTheScaleRangeDialogAndUncheckingCloses) {
  OpenWindow();
  const ScaleTable before = Layer().Manager().scaleTable;
  // The GSI dialog opens on the layer's table; its Cancel keeps it.
  bool shown = false;
  OnDialog("583", [&shown](QWidget* dialog) {
    shown = true;
    static_cast<QDialog*>(dialog)->reject();
  });
  Button(CDispImgDlg2::kUserPreset)->click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(Layer().Manager().scaleTable, before);
  EXPECT_TRUE(Button(CDispImgDlg2::kSpeedPreset)->isChecked()) << "the switching shows the table kept";

  // Switching the kind off in the panel closes its window.
  LayerTreeModel& rasters = *panel_->Model(2);
  ASSERT_TRUE(rasters.setData(rasters.index(rasters.RowOfKind(kStandard), 0), Qt::Unchecked,
                              Qt::CheckStateRole));
  EXPECT_EQ(panel_->TileWindow(), nullptr);
}

// The scale-range command picks the dialog by kind: the GSI dialog for the GSI kinds, the
// services' dialog for the service and folder kinds, none for the others; OK stores the
// table and redraws the rasters, Cancel changes nothing.
TEST_F(TileDisplayWindow, ScaleRangeCommandOpensTheDialogOfTheKind) {
  doc_->TileLayers().Service(kDataKindOsm).shown = 1;
  doc_->TileLayers().AddKind(kDataKindOsm);
  struct Case {
    const char* note;
    int kind;
    const char* dialog;  // nullptr: no dialog opens
    bool accept;
  } const cases[] = {
      {"GSI, OK", kStandard, "583", true},
      {"GSI, Cancel", kStandard, "583", false},
      {"OpenStreetMap, OK", kDataKindOsm, "586", true},
      {"OpenStreetMap, Cancel", kDataKindOsm, "586", false},
      {"a historical map has no scale table", kDataKindFirstHistorical, nullptr, false},
  };
  for (const Case& c : cases) {
    doc_->SetRasterImageStale(false);
    std::string opened;
    if (c.dialog != nullptr) {
      OnDialog(c.dialog, [&opened, &c](QWidget* dialog) {
        opened = dialog->objectName().toStdString();
        if (c.accept) {
          static_cast<QDialog*>(dialog)->accept();
        } else {
          static_cast<QDialog*>(dialog)->reject();
        }
      });
    }
    doc_->Tiles().EditTileScaleRange(c.kind);
    EXPECT_EQ(opened, c.dialog == nullptr ? "" : c.dialog) << c.note;
    EXPECT_EQ(doc_->Composition().IsRasterImageStale(), c.accept) << c.note;
  }
}

}  // namespace
