// The display settings and property dialogs the display-items panel opens for user layers:
// which dialog a selection opens, and that what the dialog changes reaches the layer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "layers/BackgroundListManager.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/ui/LayerTreeModel.h"
#include "app/document/UserLayerManager.h"
#include "draw/GenDraw.h"
#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"
#include "draw/controls/ui/ColorButton.h"
#include "common/DataKinds.h"
#include "layers/shp/Shp.h"
#include "layers/dxf/Dxf.h"
#include "draw/DxfDraw.h"
#include "layers/Gen.h"
#include "layers/ui/CImgPropDlg.h"
#include "platform/UiServices.h"
#include "raster/ImgNrm.h"

namespace {

// Fixture with two user layers and the panel over them. The modal runner stands in for the user:
// it notes the object name and title of a dialog, lets step_ act on it and returns, so the code
// that opened the dialog carries on without waiting. A test sets step_, starts a command and reads
// opened_.
class PanelDialogs : public ::testing::Test {
 protected:
  PanelDialogs() {
    a_ = Add("a.gen", kKindPoint);
    b_ = Add("b.gen", kKindLine);
    panel_ = std::make_unique<CLayerDispDlg>(doc_);
    panel_->SetModalRunner([this](QDialog& dialog) {
      opened_.push_back(dialog.objectName().toStdString());
      titles_.push_back(dialog.windowTitle().toStdString());
      if (step_) step_(dialog);
    });
  }
  // The layer is set up completely before it goes into the document's list. The raw pointer is
  // taken before the move, because ownership passes to the list with it.
  Gen* Add(const std::string& name, int kind) {
    auto layer = std::make_unique<Gen>();
    layer->SetGeometryKind(kind);
    layer->SetPathName(name);
    layer->SetDataKind(5);
    layer->SetDrawer(std::make_unique<GenDraw>(layer.get(), nullptr, nullptr));
    Gen* raw = layer.get();
    doc_.Users().Layers().push_back(std::move(layer));
    return raw;
  }
  // The old selection is cleared first, then the rows are added one by one with plain Select, so
  // they pile up. Row 0 is b and row 1 is a, the reverse of the order in which they were added.
  void Select(std::vector<int> rows) {
    QItemSelectionModel* selection = panel_->UserTree()->selectionModel();
    selection->clearSelection();
    for (int row : rows) {
      selection->select(panel_->Model(0)->index(row, 0), QItemSelectionModel::Select);
    }
  }
  // Gives null when no button has that object name, so the first test asserts the pointer before
  // using it.
  QPushButton* Button(const char* id) { return panel_->findChild<QPushButton*>(id); }
  // A double click on a row's label of the user tree, as the mouse gives it.
  void DoubleClick(int row) {
    // The tree must be shown and its events handled first, so that the label rectangle comes from
    // a finished layout.
    panel_->show();
    QApplication::processEvents();
    CMultiSelTriCheckTreeCtrl* tree = panel_->UserTree();
    const QPoint at = tree->LabelRect(panel_->Model(0)->index(row, 0)).center();
    // sendEvent delivers at once, so a dialog opened by the event has already run when send
    // returns. held is the button state after the event: left for a press, none for a release.
    auto send = [tree, at](QEvent::Type type, Qt::MouseButtons held) {
      QMouseEvent e(type, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)), Qt::LeftButton,
                    held, Qt::NoModifier);
      QApplication::sendEvent(tree->viewport(), &e);
    };
    // This is the order in which Qt reports a double click: the second press arrives as
    // MouseButtonDblClick. The first press has selected the row by then.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
  }

  // Declared before panel_, so the panel is destroyed first, while the document it refers to still
  // exists.
  CKivDoc doc_{nullptr};
  Gen* a_ = nullptr;
  Gen* b_ = nullptr;
  std::unique_ptr<CLayerDispDlg> panel_;
  std::vector<std::string> opened_;
  std::vector<std::string> titles_;
  // When empty, the runner records the dialog and leaves it untouched.
  std::function<void(QDialog&)> step_;
};

TEST_F(PanelDialogs, DetailsOpensTheDialogOfOneLayerOrOfSeveral) {
  ASSERT_NE(Button("1071"), nullptr);
  EXPECT_FALSE(Button("1071")->isEnabled()) << "nothing selected";
  EXPECT_FALSE(Button("1072")->isEnabled());

  Select({1});  // a, the lower row
  EXPECT_TRUE(Button("1071")->isEnabled());
  EXPECT_TRUE(Button("1072")->isEnabled());
  // The user switches the shape off in the dialog; the layer takes it at once.
  step_ = [](QDialog& dialog) { dialog.findChild<QCheckBox*>("1021")->click(); };
  Button("1071")->click();
  ASSERT_EQ(opened_, (std::vector<std::string>{"751"}));
  EXPECT_EQ(titles_.back(), a_->DisplayName());
  // The shape bit is read from pointFlags for a, which holds points, and from lineFlags for b,
  // which holds lines. b was not selected and so must keep its bit.
  EXPECT_EQ(a_->GetDrawSettings().pointFlags & DrawSetting::kShapeBit, 0);
  EXPECT_NE(b_->GetDrawSettings().lineFlags & DrawSetting::kShapeBit, 0);
  EXPECT_TRUE(doc_.Composition().IsLayerImageStale());

  Select({0, 1});
  EXPECT_FALSE(Button("1072")->isEnabled()) << "properties need one layer";
  step_ = [](QDialog& dialog) { dialog.findChild<QCheckBox*>("1023")->click(); };
  // With two rows selected the same command opens "753" in place of "751", and one click in it
  // sets the range flag of both layers.
  panel_->OnDetails();
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1], "753");
  EXPECT_EQ(a_->GetDrawSettings().shapeRangeOn, 1);
  EXPECT_EQ(b_->GetDrawSettings().shapeRangeOn, 1);

  // A double click on a row, whose first click selected it alone, opens that row's
  // settings; with several rows selected the click after a double click opens nothing.
  step_ = nullptr;
  Select({0, 1});
  panel_->OnTreeClick(*panel_->UserTree(), CCustomDrawTreeCtrl::kHitOnItemLabel);
  EXPECT_EQ(opened_.size(), 2u);
  // Both rows are still selected here. The first press of the double click narrows the selection
  // to row 0, so the dialog is "751" for b alone and not "753" for the pair.
  DoubleClick(0);
  ASSERT_EQ(opened_.size(), 3u);
  EXPECT_EQ(opened_[2], "751");
  EXPECT_EQ(titles_[2], b_->DisplayName());
}

TEST_F(PanelDialogs, TheTextSettingsButtonChangesTheLabelColourOfTheLayers) {
  platform::ScopedRecordingUi ui;
  const FontInfo startA = a_->GetLabelTextStyle();
  const FontInfo startB = b_->GetLabelTextStyle();
  bool cancel = false;
  // In the display settings the user presses "文字設定" and picks a red text colour.
  step_ = [&](QDialog& dialog) {
    // The runner is entered twice, one call inside the other: pressing "1071" in the display
    // settings opens "432", which comes back to this same step. The name check tells the two
    // apart. cancel is captured by reference, so changing it later switches the button that is
    // pressed here.
    if (dialog.objectName() == "432") {
      dialog.findChild<ColorButton*>("1072")->click();
      dialog.findChild<QPushButton*>(cancel ? "2" : "1")->click();
      return;
    }
    dialog.findChild<QPushButton*>("1071")->click();
  };
  Select({1});
  ui.ScriptColour(0x0000FF);
  // Cleared beforehand, so the stale flag found below must come from this change.
  doc_.SetLayerImageStale(false);
  panel_->OnDetails();
  ASSERT_EQ(opened_, (std::vector<std::string>{"751", "432"}));
  EXPECT_EQ(a_->GetLabelTextStyle().textColor, 0x0000FFu);
  EXPECT_TRUE(doc_.Composition().IsLayerImageStale()) << "the map previews the new colour";
  EXPECT_EQ(b_->GetLabelTextStyle(), startB);

  // Both layers: the change reaches each; Cancel hands each its own starting style back.
  Select({0, 1});
  ui.ScriptColour(0x00FF00);
  panel_->OnDetails();
  ASSERT_EQ(opened_.size(), 4u);
  EXPECT_EQ(opened_[2], "753");
  EXPECT_EQ(opened_[3], "432");
  EXPECT_EQ(a_->GetLabelTextStyle().textColor, 0x00FF00u);
  EXPECT_EQ(b_->GetLabelTextStyle().textColor, 0x00FF00u);
  cancel = true;
  // Row 0 is b, which is green (0x00FF00) from the round before. Blue is picked and then
  // cancelled, so b must return to green, the style at this opening, and not to startB.
  Select({0});
  ui.ScriptColour(0xFF0000);
  panel_->OnDetails();
  EXPECT_EQ(b_->GetLabelTextStyle().textColor, 0x00FF00u) << "cancel restores the opening style";
  EXPECT_NE(startA, a_->GetLabelTextStyle());
}

TEST_F(PanelDialogs, PropertiesShowTheSelectedLayer) {
  GenLine line;
  line.points = {{139.0, 35.0}, {139.5, 35.5}};
  line.extent = {139.0, 35.0, 139.5, 35.5};
  // The line carries its own extent, and CalcExtent then brings the layer's extent up to date with
  // it.
  b_->AppendLine(std::move(line));
  b_->CalcExtent();
  Select({0});
  std::string lines;
  step_ = [&lines](QDialog& dialog) {
    lines = dialog.findChild<QLineEdit*>("1125")->text().toStdString();
  };
  Button("1072")->click();
  ASSERT_EQ(opened_, (std::vector<std::string>{"361"}));
  // One line was appended to b, so the field reads "1".
  EXPECT_EQ(lines, "1");
}

TEST_F(PanelDialogs, PropertiesOfAShapefileAndOfAMapImage) {
  LayerList& shapes = *BackgroundListOf(doc_, kDataKindShpBackgroundGeographic);
  auto shp = std::make_unique<Shp>();
  shp->SetDataKind(kDataKindShpBackgroundGeographic);
  shp->SetPathName("roads.shp");
  shp->Contents().shapeType = kShpPolyLine;
  shp->SetGeometryKind(kKindLine);
  shapes.push_back(std::move(shp));
  // The vector tree needs an entry in the drawing order besides the layer in its list. The pointer
  // is taken from the list, since shp is empty after the move.
  doc_.VectorOrder().push_back({0, shapes.back().get()});
  LayerList& images = *BackgroundListOf(doc_, kDataKindNormalisedImages);
  auto image = std::make_unique<ImgNrm>();
  image->SetDataKind(kDataKindNormalisedImages);
  image->SetPathName("sheet.png");
  // The corners run from bottom left to top left, top right and bottom right, so the top edge
  // starts at 35.1.
  image->SetCorners({{{140, 35}, {140, 35.1}, {140.2, 35.1}, {140.2, 35}}});
  ImgNrm* img = image.get();
  images.push_back(std::move(image));
  // The panel was built by the fixture before these layers existed, so it has to be refreshed
  // before its rows are counted.
  panel_->Refresh();
  ASSERT_EQ(panel_->Model(1)->rowCount(), 1);
  ASSERT_EQ(panel_->Model(2)->rowCount(), 1);

  panel_->VectorTree()->selectionModel()->select(panel_->Model(1)->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect);
  ASSERT_TRUE(Button("1072")->isEnabled());
  std::string type;
  step_ = [&type](QDialog& dialog) { type = dialog.findChild<QLineEdit*>("1127")->text().toStdString(); };
  Button("1072")->click();
  ASSERT_EQ(opened_, (std::vector<std::string>{"363"}));
  EXPECT_EQ(type, "PolyLine [3]");

  // The image's top-left corner moves north; OK moves the image and redraws the rasters.
  panel_->RasterTree()->selectionModel()->select(panel_->Model(2)->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect);
  ASSERT_TRUE(Button("1072")->isEnabled());
  step_ = [](QDialog& dialog) {
    // The cast to a reference throws if another kind of dialog was opened, so the step cannot go
    // on with the wrong one.
    auto& properties = dynamic_cast<CImgPropDlg&>(dialog);
    properties.MoveCorner(CImgPropDlg::kTopLeft, {140.0, 35.2});
    properties.accept();
  };
  doc_.SetRasterImageStale(false);
  Button("1072")->click();
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1], "362");
  // Raising the top-left corner from 35.1 to 35.2 makes it the highest point, so the extent's ymax
  // must follow.
  EXPECT_DOUBLE_EQ(img->Extent().ymax, 35.2);
  EXPECT_TRUE(doc_.Composition().IsRasterImageStale());
}

TEST_F(PanelDialogs, DetailsAndPropertiesOfADxfBackground) {
  LayerList& drawings = *BackgroundListOf(doc_, kDataKindDxfBackground);
  auto dxf = std::make_unique<Dxf>();
  // A small DXF text of group codes and values: one LINE on layer a, with its end point given by
  // codes 11 and 21.
  const std::string bytes = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\na\n 11\n1\n 21\n1\n  0\nENDSEC\n";
  ASSERT_EQ(dxf->LoadBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "sheet.dxf"),
            kResultSuccess);
  dxf->SetDataKind(kDataKindDxfBackground);
  dxf->SetDrawer(std::make_unique<DxfDraw>(dxf.get()));
  // Kept for the checks below, as the list takes over ownership in the next statement.
  Dxf* raw = dxf.get();
  drawings.push_back(std::move(dxf));
  doc_.VectorOrder().push_back({0, raw});
  panel_->Refresh();
  ASSERT_EQ(panel_->Model(1)->rowCount(), 1);
  panel_->VectorTree()->selectionModel()->select(panel_->Model(1)->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect);
  ASSERT_TRUE(Button("1071")->isEnabled());
  ASSERT_TRUE(Button("1072")->isEnabled());
  // The display dialog applies the hidden texts at once; there is no OK to press.
  step_ = [](QDialog& dialog) { dialog.findChild<QCheckBox*>("1022")->click(); };
  Button("1071")->click();
  ASSERT_EQ(opened_, (std::vector<std::string>{"761"}));
  EXPECT_EQ(titles_.back(), "sheet.dxf");
  EXPECT_EQ(raw->GetDrawSettings().textFlags, 2) << "texts hidden, their own size kept";
  EXPECT_TRUE(doc_.Composition().IsLayerImageStale());
  // Declared outside the step, so the text read from the dialog is still there once the runner has
  // returned.
  std::string lines;
  step_ = [&lines](QDialog& dialog) { lines = dialog.findChild<QLineEdit*>("1126")->text().toStdString(); };
  Button("1072")->click();
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1], "364");
  EXPECT_EQ(lines, "1");
}

}  // namespace
