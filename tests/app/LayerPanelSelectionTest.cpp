// The display-items panel's selections: one tree at a time, and the edit layer chosen by a
// plain click when the environment asks for it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <memory>
#include <string>

#include "app/AppSettings.h"
#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/ui/CLayerDispDlg.h"
#include "app/ui/LayerTreeModel.h"
#include "app/document/UserLayerManager.h"
#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"
#include "draw/KivDraw.h"
#include "layers/DrawSetting.h"
#include "layers/KivData.h"

namespace {

// Draws nothing, because these tests look at selection, visibility flags and the edit layer and
// not at pixels.
class PlainDrawer : public KivDraw {
 public:
  using KivDraw::KivDraw;
  void Draw() override {}
  void RedrawAfterEdit(QWidget*) override {}
};

class PlainLayer : public KivData {
 public:
  // The drawer is given this layer as its subject and is then owned by it.
  explicit PlainLayer(const std::string& name) {
    SetDataKind(5);
    SetGeometryKind(3);
    SetExtent(FRECT{0, 0, 1, 1});
    SetPathName(name);
    SetDrawer(std::make_unique<PlainDrawer>(this));
  }
};

// Three user layers with c as the edit layer, plus one row in the vector tree. Layers are listed
// in reverse, so rows 0, 1 and 2 are c, b and a.
class PanelSelection : public ::testing::Test {
 protected:
  PanelSelection() {
    for (const char* name : {"a.gen", "b.gen", "c.gen"}) {
      doc_.Users().Layers().push_back(std::make_unique<PlainLayer>(name));
    }
    a_ = doc_.Users().Layers()[0].get();
    b_ = doc_.Users().Layers()[1].get();
    c_ = doc_.Users().Layers()[2].get();
    doc_.Users().SetEditLayer(c_);
    // One whole background kind in the vector tree.
    doc_.VectorOrder().push_back(DocOrderEntry{1, nullptr});
    panel_ = std::make_unique<CLayerDispDlg>(doc_);
    // The panel gets a size and is shown before a test runs, since the click helpers take their
    // points from the rows' rectangles on screen.
    panel_->resize(220, 500);
    panel_->show();
    QApplication::processEvents();
  }

  // A left click in the middle of the label of row in tree, with modifiers.
  void Click(QTreeView* tree, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The point lies four pixels inside the right edge of the row's rectangle, at mid height,
    // which keeps it away from the check box at the left.
    const QRect r = tree->visualRect(tree->model()->index(row, 0));
    ClickAt(tree, QPoint(r.right() - 4, r.center().y()), modifiers);
  }
  // A left click on the check box of row.
  void ClickCheckBox(QTreeView* tree, int row) {
    // initFrom fills in just the widget's general state. The row's rectangle and the check
    // indicator feature are added by hand, because the style works out the box's place from them.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualRect(tree->model()->index(row, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
    ClickAt(tree, box.center(), Qt::NoModifier);
  }
  void ClickAt(QTreeView* tree, QPoint p, Qt::KeyboardModifiers modifiers) {
    QWidget* port = tree->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(port->mapToGlobal(p)), Qt::LeftButton,
                      Qt::LeftButton, modifiers);
    QApplication::sendEvent(port, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(port->mapToGlobal(p)),
                        Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(port, &release);
  }
  static int Selected(QTreeView* tree) {
    return static_cast<int>(tree->selectionModel()->selectedRows().size());
  }
  static bool Shown(const KivData* layer) {
    return (layer->GetDrawSettings().layerFlags & DrawSetting::kLayerShown) != 0;
  }
  // Changes one bit in a copy and writes the copy back, so the other settings survive.
  void Hide(KivData* layer) {
    DrawSetting s = layer->GetDrawSettings();
    s.layerFlags &= ~DrawSetting::kLayerShown;
    layer->SetDrawSettings(s);
  }

  // The order matters: doc_ takes the address of app_, and the panel refers to doc_, so they are
  // destroyed in reverse.
  CKivApp app_;
  CKivDoc doc_{&app_};
  KivData* a_ = nullptr;
  KivData* b_ = nullptr;
  KivData* c_ = nullptr;
  std::unique_ptr<CLayerDispDlg> panel_;
};

TEST_F(PanelSelection, ASelectionInOneTreeClearsTheOthers) {
  QTreeView* users = panel_->UserTree();
  QTreeView* vectors = panel_->VectorTree();
  ASSERT_EQ(vectors->model()->rowCount(), 1);
  Click(users, 1);
  EXPECT_EQ(Selected(users), 1);
  Click(vectors, 0);
  EXPECT_EQ(Selected(vectors), 1);
  EXPECT_EQ(Selected(users), 0) << "the user tree let go of its row";
  EXPECT_FALSE(panel_->findChild<QWidget*>("1071")->isEnabled())
      << "the buttons act on the vector tree's row now";
  Click(users, 2);
  EXPECT_EQ(Selected(vectors), 0);
  EXPECT_TRUE(panel_->findChild<QWidget*>("1071")->isEnabled());
  EXPECT_EQ(doc_.Users().EditLayer(), c_) << "without the setting the edit layer stays";
}

TEST_F(PanelSelection, WithSetCurLayerAPlainClickChoosesTheEditLayer) {
  app_.Settings().Env().setCurLayer = 1;
  QTreeView* users = panel_->UserTree();
  const LayerTreeModel& model = *panel_->Model(0);
  Hide(b_);
  // Hide changed the layer directly and not through the model, so the panel is told by the
  // document's signal.
  emit doc_.DocumentChanged(CKivDoc::kChangeLayers, FRECT{});

  // The cases build on one another: each starts from the selection and edit layer the one before
  // it left. After the two Ctrl clicks that let c and b go, a alone is selected, so its box hides
  // a and leaves b visible. When checkBox is set, modifiers is not used.
  struct Case {
    const char* note;
    int row;  // rows: c, b, a from the top
    Qt::KeyboardModifiers modifiers;
    bool checkBox;
    const KivData* editAfter;
  } const cases[] = {
      {"a plain click on b makes the hidden b the edit layer", 1, Qt::NoModifier, false, b_},
      {"Ctrl keeps the edit layer", 2, Qt::ControlModifier, false, b_},
      {"Shift keeps the edit layer", 0, Qt::ShiftModifier, false, b_},
      // The box of a selected row switches the whole selection: c and b leave it first.
      {"Ctrl on the selected c lets it go", 0, Qt::ControlModifier, false, b_},
      {"Ctrl on the selected b lets it go", 1, Qt::ControlModifier, false, b_},
      {"a click on a's check box hides a and keeps the edit layer", 2, Qt::NoModifier, true, b_},
      {"a plain click on the selected a makes the hidden a the edit layer", 2, Qt::NoModifier,
       false, a_},
  };
  for (const Case& c : cases) {
    if (c.checkBox) {
      ClickCheckBox(users, c.row);
      EXPECT_FALSE(Shown(model.LayerAt(c.row))) << c.note;
    } else {
      Click(users, c.row, c.modifiers);
    }
    EXPECT_EQ(doc_.Users().EditLayer(), c.editAfter) << c.note;
    // The row is looked up by layer, not taken from the case, because the clicked row often isn't
    // the edit layer's. Whatever was clicked, the edit layer must be bold and checked.
    const int editRow = model.RowOf(c.editAfter);
    EXPECT_TRUE(model.data(model.index(editRow, 0), Qt::FontRole).value<QFont>().bold()) << c.note;
    EXPECT_EQ(model.data(model.index(editRow, 0), Qt::CheckStateRole).toInt(), Qt::Checked) << c.note;
  }
  EXPECT_TRUE(Shown(b_)) << "choosing b showed it";
  EXPECT_TRUE(Shown(a_)) << "choosing a showed it again";
}

}  // namespace
