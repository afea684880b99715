/*
 * Checks the display-items panel against three coloured layers by drawing the document's map into
 * an image and reading single pixels. A change made through the panel's model, trees or buttons
 * goes to the layers or their order, and the next probe shows whether the drawing followed. The
 * layers overlap in known places, so one pixel tells which layer is visible or on top. Other tests
 * cover the panel's layout, the keys it passes to the map tool, the question asked on closing and
 * the command that shows it.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>
#include <QKeyEvent>

#include <memory>
#include <string>
#include <vector>

#include "app/document/CKivDoc.h"
#include "app/document/DocLayerWindows.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/CommandTarget.h"
#include "app/ui/LayerTreeModel.h"
#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"
#include "app/document/UserLayerManager.h"
#include "draw/KivDraw.h"
#include "layers/DrawSetting.h"
#include "layers/KivData.h"
#include "platform/Dc.h"
#include "platform/UiServices.h"
#include "tools/ToolModifierKey.h"

namespace {

// A drawer that paints its layer's extent in one colour while the layer is shown, as a
// real drawer honours the shown bit.
class ColourDrawer : public KivDraw {
 public:
  ColourDrawer(KivData* layer, platform::Colour colour) : KivDraw(layer), colour_(colour) {}
  void Draw() override {
    // A hidden layer paints nothing, so a probe finds whatever lies below it, or the white
    // background.
    if ((DisplaySettings().layerFlags & DrawSetting::kLayerShown) == 0) return;
    const RECT r = WorldRectToDrawing(layer_->Extent());
    if (Surface() != nullptr) Surface()->FillRect(r.left, r.top, r.right, r.bottom, colour_);
  }
  void RedrawAfterEdit(QWidget*) override {}

 private:
  platform::Colour colour_;
};

class ColourLayer : public KivData {
 public:
  ColourLayer(const std::string& name, const FRECT& extent, platform::Colour colour) {
    SetDataKind(5);
    SetGeometryKind(3);
    SetExtent(extent);
    SetPathName(name);
    SetDrawer(std::make_unique<ColourDrawer>(this, colour));
  }
};

constexpr platform::Colour kRed = platform::Rgb(255, 0, 0);
constexpr platform::Colour kGreen = platform::Rgb(0, 255, 0);
constexpr platform::Colour kBlue = platform::Rgb(0, 0, 255);
// The same size as the fixture's image, so the whole image is drawn.
constexpr RECT kClient{0, 0, 200, 100};

// Pixels where only a, a and b, only b and only c draw (10 pixels per degree, world (0, 0)
// at pixel (0, 100)).
const QPoint kOnlyA(20, 75);
// World (7.5, 2.5): inside a, which spans x 0 to 10, and b, which spans 5 to 15. The layer drawn
// later decides the colour.
const QPoint kAandB(75, 75);
// World x 13, past a's right edge at 10 and still inside b.
const QPoint kOnlyB(130, 75);
// World (17.5, 7.5), inside c, which touches neither a nor b. Its colour therefore depends on c's
// visibility and not on the order.
const QPoint kOnlyC(175, 25);

class LayerPanel : public ::testing::Test {
 protected:
  // At 10 pixels per degree the image shows x 0 to 20 and y 0 to 10. The layers are added from the
  // bottom up: a, then b over it, then c, which is also the edit layer.
  LayerPanel() : image_(200, 100, QImage::Format_RGB32) {
    a_ = Add("a.gen", FRECT{0, 0, 10, 5}, kRed);
    b_ = Add("b.gen", FRECT{5, 0, 15, 5}, kGreen);
    c_ = Add("c.gen", FRECT{15, 5, 20, 10}, kBlue);
    doc_.Users().SetEditLayer(c_);
    transform_.scaleX = 10.0;
    transform_.scaleY = 10.0;
    // World y points up and pixel y down, so y 0 falls on pixel 100 and y 5 on pixel 50.
    transform_.offsetY = 100.0;
    transform_.scaleDenominator = 1e6;
  }
  KivData* Add(const std::string& name, const FRECT& extent, platform::Colour colour) {
    // The list owns the layer; the pointer returned is for the tests to look at it.
    doc_.Users().Layers().push_back(std::make_unique<ColourLayer>(name, extent, colour));
    return doc_.Users().Layers().back().get();
  }
  // Starts from white and draws the whole map again on each call, so a result never holds paint
  // from an earlier state. The inner block destroys the Dc before the pixel is read.
  QColor Probe(const QPoint& at) {
    image_.fill(Qt::white);
    {
      platform::Dc dc(&image_);
      doc_.Composition().DrawMap(dc, transform_, kClient, kClient);
    }
    return image_.pixelColor(at);
  }
  // Reads the names through the model from the top row down, so the result is the reverse of the
  // drawing order.
  std::vector<std::string> RowNames(const LayerTreeModel& model) const {
    std::vector<std::string> names;
    for (int r = 0; r < model.rowCount(); ++r) {
      names.push_back(model.data(model.index(r, 0), Qt::DisplayRole).toString().toStdString());
    }
    return names;
  }

  CKivDoc doc_{nullptr};
  KivData* a_ = nullptr;
  KivData* b_ = nullptr;
  KivData* c_ = nullptr;
  VcTransform transform_;
  QImage image_;
};

TEST_F(LayerPanel, ListsTheUserLayersTopFirstWithTheEditLayerBold) {
  CLayerDispDlg panel(doc_);
  EXPECT_EQ(panel.objectName(), "302");
  const LayerTreeModel& model = *panel.Model(0);
  EXPECT_EQ(RowNames(model), (std::vector<std::string>{"c.gen", "b.gen", "a.gen"}))
      << "the tail of the list is drawn last and stands on top";
  EXPECT_EQ(panel.UserTree()->model()->rowCount(), 3);
  EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(model.data(model.index(0, 0), Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(model.data(model.index(1, 0), Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(panel.VectorTree()->model()->rowCount(), 0);
  EXPECT_EQ(panel.RasterTree()->model()->rowCount(), 0);

  // A layer that the document adds later appears on the next change notification.
  KivData* d = Add("d.gen", FRECT{}, kRed);
  emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});
  EXPECT_EQ(model.LayerAt(0), d);
  EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(LayerPanel, UncheckingHidesOnlyThatLayer) {
  CLayerDispDlg panel(doc_);
  LayerTreeModel& model = *panel.Model(0);
  EXPECT_EQ(Probe(kOnlyA), QColor(Qt::red));
  EXPECT_EQ(Probe(kAandB), QColor(Qt::green)) << "b lies over a";
  // Kept for comparison after a is hidden, to show that the other layers' pixels do not change.
  const QColor onlyB = Probe(kOnlyB);
  const QColor onlyC = Probe(kOnlyC);
  EXPECT_EQ(onlyC, QColor(Qt::blue));

  // The check box as the tree view sets it.
  ASSERT_TRUE(model.setData(model.index(2, 0), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(a_->GetDrawSettings().layerFlags & DrawSetting::kLayerShown, 0);
  EXPECT_EQ(model.data(model.index(2, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(Probe(kOnlyA), QColor(Qt::white)) << "a is hidden";
  EXPECT_EQ(Probe(kAandB), QColor(Qt::green));
  EXPECT_EQ(Probe(kOnlyB), onlyB);
  EXPECT_EQ(Probe(kOnlyC), onlyC);

  // Hiding b too uncovers nothing of a; checking a again brings it back under b.
  model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
  // Both layers covering this pixel are hidden now. In the next step a returns while b stays
  // hidden, so the pixel turns red and not green.
  EXPECT_EQ(Probe(kAandB), QColor(Qt::white));
  model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(Probe(kAandB), QColor(Qt::red));
  EXPECT_NE(a_->GetDrawSettings().layerFlags & DrawSetting::kLayerShown, 0);
}

TEST_F(LayerPanel, TheTreesBoxesSelectionAndKeys) {
  CLayerDispDlg panel(doc_);
  panel.show();
  // Lets the layout finish, as the box and label positions below are taken from the rows'
  // rectangles.
  QApplication::processEvents();
  CMultiSelTriCheckTreeCtrl* tree = panel.UserTree();
  LayerTreeModel& model = *panel.Model(0);
  // Events go straight to the viewport and are handled before sendEvent returns, so the layer's
  // state can be checked right after a click.
  auto send = [tree](QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)), Qt::LeftButton, held, mods);
    QApplication::sendEvent(tree->viewport(), &e);
  };
  auto click = [&](QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    send(QEvent::MouseButtonPress, at, mods, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at, mods, Qt::NoButton);
  };
  // The box stands in a cell of fixed width at the left of the row, so half that width from the
  // left edge is its middle.
  auto box = [&](int row) {
    const QRect cell = tree->visualRect(model.index(row, 0));
    return QPoint(cell.left() + CTriCheckStateTreeCtrl::kStateImageCell / 2, cell.center().y());
  };
  auto label = [&](int row) { return tree->LabelRect(model.index(row, 0)).center(); };

  // The rows, their boxes and the edit layer's bold label, as the model gives them.
  EXPECT_EQ(tree->ItemHeight(), 18);
  EXPECT_EQ(tree->GetCheckState(model.index(0, 0)), 3);
  EXPECT_NE(tree->GetItemState(model.index(0, 0), CCustomDrawTreeCtrl::kStateBold), 0u);
  EXPECT_EQ(tree->FindItemByData(a_), model.index(2, 0));

  // A click on a box hides that layer only.
  click(box(2));
  EXPECT_EQ(a_->GetDrawSettings().layerFlags & DrawSetting::kLayerShown, 0);
  EXPECT_EQ(Probe(kOnlyA), QColor(Qt::white));
  EXPECT_EQ(Probe(kOnlyB), QColor(Qt::green));
  click(box(2));
  EXPECT_EQ(Probe(kOnlyA), QColor(Qt::red));

  // Ctrl adds a second row; Space switches both off, and on again.
  click(label(0));
  click(label(1), Qt::ControlModifier);
  EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 2);
  QTest::keyClick(tree, Qt::Key_Space);
  EXPECT_EQ(Probe(kOnlyC), QColor(Qt::white));
  EXPECT_EQ(Probe(kOnlyB), QColor(Qt::white));
  EXPECT_EQ(Probe(kOnlyA), QColor(Qt::red));
  QTest::keyClick(tree, Qt::Key_Space);
  // The second Space finds both rows switched off and shows them again; c's blue proves it.
  EXPECT_EQ(Probe(kOnlyC), QColor(Qt::blue));

  // Delete never reaches the tree: every layer stays.
  QTest::keyClick(tree, Qt::Key_Delete);
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(doc_.Users().Layers().size(), 3u);
}

// The layout: the trees share the height by their lists' entry counts (an empty list as
// one), the buttons stand in three rows below 186 pixels, two below 368, else one.
TEST_F(LayerPanel, TheTreesShareTheHeightByTheirEntriesAndTheButtonsFollowTheWidth) {
  CLayerDispDlg panel(doc_);
  // Three user layers, no vector or raster entry: counts 3, 1, 1.
  struct Case {
    int cx, cy;
    // The user, vector and raster trees, in that order from top to bottom.
    QRect trees[3];
    // Object name and top-left corner of each button. The order along the rows differs between
    // widths: "1072" is second in the narrow and wide layouts but starts the second row in the
    // middle one.
    std::vector<std::pair<const char*, QPoint>> buttons;
    const char* note;
  };
  // Expectations worked from the formulas: unit = (cy - hb - 138) / 5, tree heights
  // round(count x unit) + 20; the buttons 58 x 20 at x 3, 64, 125 ... in the rows at
  // cy - 64, cy - 44 and cy - 22.
  const Case cases[] = {
      {150, 500, {QRect(3, 22, 144, 195), QRect(3, 255, 144, 78), QRect(3, 351, 144, 78)},
       {{"1071", {3, 436}}, {"1072", {64, 436}}, {"1074", {3, 456}}, {"1075", {64, 456}},
        {"1077", {3, 478}}, {"1076", {64, 478}}},
       "narrow: hb 70, unit 58.4"},
      {300, 500, {QRect(3, 22, 294, 208), QRect(3, 268, 294, 83), QRect(3, 369, 294, 83)},
       {{"1071", {3, 456}}, {"1074", {64, 456}}, {"1075", {125, 456}},
        {"1072", {3, 478}}, {"1077", {64, 478}}, {"1076", {125, 478}}},
       "middle: hb 48, unit 62.8"},
      {400, 500, {QRect(3, 22, 394, 222), QRect(3, 282, 394, 87), QRect(3, 387, 394, 87)},
       {{"1071", {3, 478}}, {"1072", {64, 478}}, {"1074", {125, 478}}, {"1075", {186, 478}},
        {"1076", {247, 478}}, {"1077", {308, 478}}},
       "wide: hb 26, unit 67.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    panel.resize(c.cx, c.cy);
    // Called directly, because the panel isn't shown here and Qt holds back the resize event of a
    // hidden widget.
    panel.LayoutControls(c.cx, c.cy);
    EXPECT_EQ(panel.UserTree()->geometry(), c.trees[0]);
    EXPECT_EQ(panel.VectorTree()->geometry(), c.trees[1]);
    EXPECT_EQ(panel.RasterTree()->geometry(), c.trees[2]);
    // The headings follow the trees above them. In the narrow case this one stands at 195 + 29 =
    // 224, and the raster heading at 195 + 78 + 64 = 337.
    EXPECT_EQ(panel.findChild<QWidget*>("1172")->geometry(), QRect(5, c.trees[0].height() + 29, c.cx - 10, 16));
    EXPECT_EQ(panel.findChild<QWidget*>("1174")->geometry().top(), c.trees[0].height() + c.trees[1].height() + 64);
    for (const auto& [id, at] : c.buttons) {
      EXPECT_EQ(panel.findChild<QWidget*>(id)->geometry(), QRect(at, QSize(58, 20))) << id;
    }
  }
}

// Shift and Space reach the map tool while the panel has the focus; other keys stay.
TEST_F(LayerPanel, ShiftAndSpaceGoToTheMapTool) {
  std::vector<int> handed;
  toolkeys::SetHandler([&handed](const QKeyEvent& event) {
    // A release is stored as the negative key code, so one list shows both the keys and the order
    // of their events.
    handed.push_back(event.type() == QEvent::KeyPress ? event.key() : -event.key());
    return true;
  });
  {
    // The inner block destroys the panel while the handler is still in place.
    CLayerDispDlg panel(doc_);
    panel.show();
    for (const int key : {int(Qt::Key_Shift), int(Qt::Key_Space), int(Qt::Key_A)}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(panel.UserTree(), &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
      QApplication::sendEvent(panel.UserTree(), &release);
    }
  }
  // The handler refers to the local list handed and is not tied to the fixture, so it must be
  // removed before this test returns.
  toolkeys::SetHandler({});
  // Key_A was sent to the tree just like the others, but must be missing here.
  EXPECT_EQ(handed, (std::vector<int>{Qt::Key_Shift, -Qt::Key_Shift, Qt::Key_Space, -Qt::Key_Space}));
}

TEST_F(LayerPanel, DraggingAndTheOrderButtonsChangeTheDrawingOrder) {
  CLayerDispDlg panel(doc_);
  LayerTreeModel& model = *panel.Model(0);
  EXPECT_EQ(Probe(kAandB), QColor(Qt::green));

  // Drag a (the bottom row) onto the top row, as the view hands the drop to the model.
  std::unique_ptr<QMimeData> drag(model.mimeData({model.index(2, 0)}));
  ASSERT_NE(drag, nullptr);
  // Row 0 with an invalid parent means a drop at the top level, before the first row. The rows c,
  // b, a become a, c, b.
  model.dropMimeData(drag.get(), Qt::MoveAction, 0, 0, QModelIndex());
  EXPECT_EQ(RowNames(model), (std::vector<std::string>{"a.gen", "c.gen", "b.gen"}));
  EXPECT_EQ(doc_.Users().Layers().back().get(), a_) << "the top row is the tail of the list";
  EXPECT_EQ(Probe(kAandB), QColor(Qt::red)) << "a is drawn over b now";
  EXPECT_EQ(Probe(kOnlyC), QColor(Qt::blue));

  // The buttons work on the selected row of the tree last used.
  CMultiSelTriCheckTreeCtrl* tree = panel.UserTree();
  // Selects a, now in the top row. The commands that follow all move a, so the selection has to
  // travel with it from one move to the next.
  tree->selectionModel()->select(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
  panel.OnToBack();
  EXPECT_EQ(RowNames(model), (std::vector<std::string>{"c.gen", "b.gen", "a.gen"}));
  EXPECT_EQ(Probe(kAandB), QColor(Qt::green));
  panel.OnForward();
  // One step up exchanges a with b, its neighbour. That puts a over b again and turns the shared
  // pixel red, although c is still higher.
  EXPECT_EQ(RowNames(model), (std::vector<std::string>{"c.gen", "a.gen", "b.gen"}));
  EXPECT_EQ(Probe(kAandB), QColor(Qt::red));
  panel.OnToFront();
  EXPECT_EQ(RowNames(model), (std::vector<std::string>{"a.gen", "c.gen", "b.gen"}));
  panel.OnForward();  // already on top: nothing moves
  EXPECT_EQ(RowNames(model), (std::vector<std::string>{"a.gen", "c.gen", "b.gen"}));
  panel.OnBackward();
  EXPECT_EQ(RowNames(model), (std::vector<std::string>{"c.gen", "a.gen", "b.gen"}));
  EXPECT_EQ(tree->selectionModel()->selectedRows().front().row(), 1) << "a stays selected";
}

TEST_F(LayerPanel, ClosingAnEditedLayerAsksTheSaveQuestion) {
  platform::ScopedRecordingUi ui;
  CLayerDispDlg panel(doc_);
  LayerTreeModel& model = *panel.Model(0);
  // A count other than zero marks b as changed, which is what makes closing it ask first.
  b_->SetEditCount(1);
  panel.UserTree()->selectionModel()->select(model.index(1, 0), QItemSelectionModel::ClearAndSelect);

  // The answer is scripted before the command, because the question is asked and answered inside
  // OnCloseEntries.
  ui.Script({platform::Answer::Cancel});
  panel.OnCloseEntries();
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_NE(ui.shown()[0].text.find("b.gen は変更されています。"), std::string::npos);
  EXPECT_EQ(model.rowCount(), 3) << "cancel keeps the layer";

  ui.Script({platform::Answer::No});
  // Cancel left b in place and selected, so the same command can be repeated without selecting
  // again. shown() keeps counting, so the second question makes it 2.
  panel.OnCloseEntries();
  EXPECT_EQ(ui.shown().size(), 2u);
  EXPECT_EQ(RowNames(model), (std::vector<std::string>{"c.gen", "a.gen"}));
  // No other layer covers this pixel, so white shows that b is no longer drawn.
  EXPECT_EQ(Probe(kOnlyB), QColor(Qt::white));
}

TEST_F(LayerPanel, TheViewCommandShowsAndHidesThePanelAndClosingHides) {
  // The panel isn't made with the document; the first view command creates it.
  EXPECT_EQ(doc_.LayerWindows().LayerPanel(), nullptr);
  ASSERT_TRUE(doc_.OnCommand(32841));
  ASSERT_NE(doc_.LayerWindows().LayerPanel(), nullptr);
  EXPECT_TRUE(doc_.LayerWindows().LayerPanel()->isVisible());
  CommandUI ui(32841);
  // The same command number also reports its state: checked while the panel is visible.
  ASSERT_TRUE(doc_.OnUpdateCommand(32841, ui));
  EXPECT_TRUE(ui.checked());
  doc_.LayerWindows().LayerPanel()->close();
  EXPECT_FALSE(doc_.LayerWindows().LayerPanel()->isVisible());
  EXPECT_NE(doc_.LayerWindows().LayerPanel(), nullptr) << "closing hides, the panel stays";
  // The command toggles. The panel hidden by close comes back with this call, and the next one
  // hides it again.
  doc_.OnCommand(32841);
  EXPECT_TRUE(doc_.LayerWindows().LayerPanel()->isVisible());
  doc_.OnCommand(32841);
  EXPECT_FALSE(doc_.LayerWindows().LayerPanel()->isVisible());
}

}  // namespace
