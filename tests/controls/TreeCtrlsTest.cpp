#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "draw/controls/ui/CMultiSelTriCheckTreeCtrl.h"
#include "draw/controls/ui/TreeDrawing.h"
#include "tests/controls/ControlTestHost.h"

namespace {

using controltest::PixelAt;
using controltest::Render;

constexpr unsigned kSel = CCustomDrawTreeCtrl::kStateSelected;
constexpr unsigned kFocus = CCustomDrawTreeCtrl::kStateFocused;

// Records what a tree tells its owner panel.
struct Panel : TreeOwnerPanel {
  void OnTreeCheckChanged(CTriCheckStateTreeCtrl&, const QModelIndex& item) override {
    checks.push_back(item.data().toString().toStdString());
  }
  void OnTreeClick(CTriCheckStateTreeCtrl&, unsigned flags) override { clicks.push_back(flags); }
  void ShowTreeContextMenu(CTriCheckStateTreeCtrl&) override { ++menus; }
  std::vector<std::string> checks;
  std::vector<unsigned> clicks;
  int menus = 0;
};

// A tree refusing every check change of one item.
class GuardedTree : public CMultiSelTriCheckTreeCtrl {
 public:
  bool CanChangeCheck(const QModelIndex& item, int) const override {
    return item.data().toString() != refused;
  }
  QString refused;
};

QStandardItem* Item(const char* text, int value, Qt::CheckState check) {
  auto* item = new QStandardItem(QString::fromUtf8(text));
  item->setData(QVariant::fromValue<quintptr>(static_cast<quintptr>(value)),
                CCustomDrawTreeCtrl::kItemDataRole);
  item->setCheckState(check);
  item->setEditable(false);
  return item;
}

// The tree of every test, all unchecked and expanded:
//   G1 (data 1)          G2 (data 4)     L3 (data 7)
//     a (2)                c (5)         L4 (8)
//       deep (3)           d (6)         L5 (9)
//     b (10)
struct TreeWindow {
  TreeWindow() {
    QStandardItem* g1 = Item("G1", 1, Qt::Unchecked);
    QStandardItem* a = Item("a", 2, Qt::Unchecked);
    a->appendRow(Item("deep", 3, Qt::Unchecked));
    g1->appendRow(a);
    g1->appendRow(Item("b", 10, Qt::Unchecked));
    QStandardItem* g2 = Item("G2", 4, Qt::Unchecked);
    g2->appendRow(Item("c", 5, Qt::Unchecked));
    g2->appendRow(Item("d", 6, Qt::Unchecked));
    model.appendRow(g1);
    model.appendRow(g2);
    model.appendRow(Item("L3", 7, Qt::Unchecked));
    model.appendRow(Item("L4", 8, Qt::Unchecked));
    model.appendRow(Item("L5", 9, Qt::Unchecked));
    tree = new GuardedTree;
    tree->setParent(&window);
    tree->setModel(&model);
    tree->SetItemHeight(18);
    tree->expandAll();
    tree->SetOwnerPanel(&panel);
    tree->SetNotifyHandler([this](CCustomDrawTreeCtrl&, const TreeNotify& n) {
      const QModelIndex item = n.itemNew.isValid() ? n.itemNew : n.itemOld;
      const std::string name = item.data().toString().toStdString();
      if (n.code == TreeNotify::kSelChanging && name == veto) return 1;
      notes.push_back(std::to_string(n.code) + " " + name);
      return 0;
    });
    tree->setGeometry(0, 0, 220, 400);
    window.resize(220, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    tree->setFocus();
  }

  QModelIndex Find(const char* text) const {
    const auto found = model.match(model.index(0, 0), Qt::DisplayRole, QString::fromUtf8(text), 1,
                                   Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.front();
  }
  int Check(const char* text) const { return tree->GetCheckState(Find(text)); }
  std::string Checks() const {
    std::string s;
    for (const char* name : kNames) s += static_cast<char>('0' + Check(name));
    return s;
  }
  std::string Selected() const {
    std::string s;
    for (const QModelIndex& item : tree->GetSelectedItems()) {
      if (!s.empty()) s += ",";
      s += item.data().toString().toStdString();
    }
    return s;
  }
  QPoint Label(const char* text) const { return tree->LabelRect(Find(text)).center(); }
  QPoint Box(const char* text) const {
    const QRect cell = tree->visualRect(Find(text));
    return QPoint(cell.left() + CTriCheckStateTreeCtrl::kStateImageCell / 2, cell.center().y());
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods,
             Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)), button, held, mods);
    QApplication::sendEvent(tree->viewport(), &e);
  }
  void Click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier,
             Qt::MouseButton button = Qt::LeftButton) {
    Mouse(QEvent::MouseButtonPress, at, button, mods, button);
    Mouse(QEvent::MouseButtonRelease, at, button, mods, Qt::NoButton);
  }
  void DoubleClick(QPoint at) {
    Click(at);
    Mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::NoModifier, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier, Qt::NoButton);
  }
  void Drag(QPoint from, const std::vector<QPoint>& through, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, mods, Qt::LeftButton);
    for (QPoint p : through) Mouse(QEvent::MouseMove, p, Qt::NoButton, mods, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, through.back(), Qt::LeftButton, mods, Qt::NoButton);
  }

  static constexpr const char* kNames[] = {"G1", "a", "deep", "b", "G2", "c", "d", "L3", "L4", "L5"};
  QStandardItemModel model;
  GuardedTree* tree = nullptr;
  Panel panel;
  std::string veto;
  std::vector<std::string> notes;
  QWidget window;  // goes first, before what its children report to
};

TEST(CTriCheckStateTreeCtrl, BoxesFollowTheTree) {
  TreeWindow w;
  w.tree->SetMultiSelection(false);
  // The tree took the focus and, having no caret, made its first item the caret.
  EXPECT_EQ(w.Selected(), "G1");
  w.tree->SelectCaret(w.Find("L4"));
  // Checking a parent checks every descendant.
  w.Click(w.Box("G1"));
  EXPECT_EQ(w.Checks(), "3333111111");
  EXPECT_EQ(w.panel.checks, (std::vector<std::string>{"G1"})) << "the owner hears the item once";
  EXPECT_EQ(w.Selected(), "L4") << "a press on a box selects nothing";
  // Unchecking the only child of a unchecks a; G1, whose children now differ, becomes partly
  // checked.
  w.Click(w.Box("deep"));
  EXPECT_EQ(w.Checks(), "2113111111");
  // Checking it again restores checked all the way up.
  w.Click(w.Box("deep"));
  EXPECT_EQ(w.Checks(), "3333111111");
  // Toggling a partly checked item alone unchecks it.
  w.Click(w.Box("b"));
  EXPECT_EQ(w.Check("G1"), 2);
  w.tree->SelectCaret(w.Find("G1"));
  QTest::keyClick(w.tree, Qt::Key_Space);
  EXPECT_EQ(w.Checks(), "1111111111");
}

TEST(CTriCheckStateTreeCtrl, ARefusedChangeStillTellsTheOwner) {
  TreeWindow w;
  w.tree->SetMultiSelection(false);
  w.tree->refused = "a";
  EXPECT_FALSE(w.tree->SetCheckState(w.Find("a"), 3));
  EXPECT_EQ(w.Checks(), "1111111111");
  EXPECT_EQ(w.panel.checks, (std::vector<std::string>{"a"}));
  // Checking the parent passes over the refused child but reaches its child.
  EXPECT_TRUE(w.tree->SetCheck(w.Find("G1"), true));
  EXPECT_EQ(w.Checks(), "3133111111");
  // SetItemStateEx sets the picture without telling the owner.
  w.tree->refused.clear();
  EXPECT_TRUE(w.tree->SetItemStateEx(w.Find("c"), 3u << 12, CCustomDrawTreeCtrl::kStateImageMask, true));
  EXPECT_EQ(w.Check("G2"), 2);
  EXPECT_EQ(w.panel.checks.size(), 2u);
}

TEST(CTriCheckStateTreeCtrl, DeletingRecomputesTheParent) {
  TreeWindow w;
  w.tree->SetMultiSelection(false);
  // G2: c checked, d unchecked: partly checked. Deleting d leaves c alone: checked.
  w.tree->SetCheck(w.Find("c"), true);
  ASSERT_EQ(w.Check("G2"), 2);
  w.tree->SelectCaret(w.Find("d"));
  QTest::keyClick(w.tree, Qt::Key_Delete);
  EXPECT_FALSE(w.Find("d").isValid());
  EXPECT_EQ(w.Check("G2"), 3);
  // Deleting the last child keeps the parent (pruning off) ...
  EXPECT_TRUE(w.tree->DeleteItemUpdate(w.Find("c")));
  EXPECT_TRUE(w.Find("G2").isValid());
  EXPECT_EQ(w.model.rowCount(w.Find("G2")), 0);
  // ... and with pruning the emptied parents go too.
  w.tree->SetPruneEmptyParents(true);
  EXPECT_TRUE(w.tree->DeleteItemUpdate(w.Find("deep")));
  EXPECT_TRUE(w.Find("a").isValid() == false);
  EXPECT_TRUE(w.Find("G1").isValid()) << "G1 still holds b";
}

TEST(CCustomDrawTreeCtrl, FindItemByDataSearchesTwoLevels) {
  TreeWindow w;
  struct Case {
    int data;
    const char* found;  // nullptr: not found
  };
  const Case cases[] = {{1, "G1"}, {2, "a"}, {10, "b"}, {5, "c"}, {9, "L5"},
                        {3, nullptr} /* a grandchild */, {99, nullptr}};
  for (const Case& c : cases) {
    const QModelIndex item = w.tree->FindItemByData(reinterpret_cast<const void*>(static_cast<quintptr>(c.data)));
    if (c.found == nullptr) {
      EXPECT_FALSE(item.isValid()) << c.data;
    } else {
      EXPECT_EQ(item.data().toString().toStdString(), c.found) << c.data;
    }
  }
}

TEST(CCustomDrawTreeCtrl, HitTestAndPictures) {
  TreeWindow w;
  unsigned flags = 0;
  EXPECT_EQ(w.tree->HitTest(w.Box("a"), &flags), w.Find("a"));
  EXPECT_EQ(flags, CCustomDrawTreeCtrl::kHitOnItemStateIcon);
  w.tree->HitTest(w.Label("a"), &flags);
  EXPECT_EQ(flags, CCustomDrawTreeCtrl::kHitOnItemLabel);
  w.tree->HitTest(QPoint(w.tree->viewport()->width() - 3, w.Label("a").y()), &flags);
  EXPECT_EQ(flags, CCustomDrawTreeCtrl::kHitOnItemRight);
  const QRect cell = w.tree->visualRect(w.Find("a"));
  w.tree->HitTest(QPoint(cell.left() - w.tree->indentation() / 2, cell.center().y()), &flags);
  EXPECT_EQ(flags, CCustomDrawTreeCtrl::kHitOnItemButton) << "a has a child";
  w.tree->HitTest(QPoint(5, w.tree->viewport()->height() - 3), &flags);
  EXPECT_EQ(flags, CCustomDrawTreeCtrl::kHitNowhere);

  // The check pictures: a tick in checked boxes, a green square in partly checked ones.
  w.tree->SetCheck(w.Find("c"), true);
  QApplication::processEvents();
  const QImage image = Render(w.tree->viewport());
  auto anyPixel = [&image](QRect area, platform::Colour colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (PixelAt(image, x, y) == colour) return true;
      }
    }
    return false;
  };
  auto box = [&w](const char* name) {
    const QPoint c = w.Box(name);
    return QRect(c.x() - 6, c.y() - 6, 13, 13);
  };
  const platform::Colour tick = platform::Rgb(33, 161, 33);
  const platform::Colour partly = platform::Rgb(115, 193, 114);
  EXPECT_TRUE(anyPixel(box("c"), tick));
  EXPECT_TRUE(anyPixel(box("G2"), partly));
  EXPECT_FALSE(anyPixel(box("d"), tick));
  EXPECT_FALSE(anyPixel(box("d"), partly));
}

TEST(CMultiSelTriCheckTreeCtrl, ClickRules) {
  struct Step {
    const char* item;
    Qt::KeyboardModifiers mods;
  };
  struct Case {
    const char* note;
    std::vector<Step> clicks;
    const char* selected;
    const char* caret;
  };
  const Case cases[] = {
      {"a click selects one item", {{"c", Qt::NoModifier}}, "c", "c"},
      {"a second click elsewhere moves the selection", {{"c", Qt::NoModifier}, {"L4", Qt::NoModifier}},
       "L4", "L4"},
      {"Ctrl+click adds and keeps the rest",
       {{"a", Qt::NoModifier}, {"c", Qt::ControlModifier}, {"L4", Qt::ControlModifier}}, "a,c,L4", "L4"},
      {"Ctrl+click on a selected item deselects it alone",
       {{"a", Qt::NoModifier}, {"c", Qt::ControlModifier}, {"a", Qt::ControlModifier}}, "c", "a"},
      {"Shift+click selects from the anchor and deselects the rest",
       {{"L5", Qt::NoModifier}, {"b", Qt::NoModifier}, {"G2", Qt::ShiftModifier}}, "b,G2", "G2"},
      {"Shift+click upwards", {{"L4", Qt::NoModifier}, {"c", Qt::ShiftModifier}}, "c,d,L3,L4", "c"},
      {"Ctrl+Shift+click adds the range and keeps the rest",
       {{"a", Qt::NoModifier}, {"L3", Qt::ControlModifier}, {"L5", Qt::ShiftModifier | Qt::ControlModifier}},
       "a,L3,L4,L5", "L5"},
  };
  for (const Case& c : cases) {
    TreeWindow w;
    for (const Step& s : c.clicks) w.Click(w.Label(s.item), s.mods);
    EXPECT_EQ(w.Selected(), c.selected) << c.note;
    EXPECT_EQ(w.tree->currentIndex().data().toString().toStdString(), c.caret) << c.note;
  }
}

TEST(CMultiSelTriCheckTreeCtrl, NotificationsAndTheVeto) {
  TreeWindow w;
  w.Click(w.Label("a"));
  w.notes.clear();
  w.Click(w.Label("L3"), Qt::ControlModifier);
  // The caret moved (a stays selected) and L3 was selected, each announced before and after.
  EXPECT_EQ(w.Selected(), "a,L3");
  std::vector<std::string> l3;
  for (const std::string& n : w.notes) {
    if (n.find("L3") != std::string::npos) l3.push_back(n);
  }
  EXPECT_GE(l3.size(), 2u);
  // A non-zero answer keeps the item as it was.
  w.veto = "L4";
  EXPECT_FALSE(w.tree->SetItemState(w.Find("L4"), kSel, kSel));
  EXPECT_EQ(w.Selected(), "a,L3");
  w.Click(w.Label("L4"), Qt::ControlModifier);
  EXPECT_EQ(w.Selected(), "a,L3") << "the refused item stays unselected";
  w.veto.clear();
  EXPECT_TRUE(w.tree->SetItemState(w.Find("L4"), kSel, kSel));
  EXPECT_EQ(w.Selected(), "a,L3,L4");
  // Focusing never selects, and the old caret keeps its selection.
  EXPECT_TRUE(w.tree->SetItemState(w.Find("d"), kFocus, kFocus));
  EXPECT_EQ(w.tree->currentIndex(), w.Find("d"));
  EXPECT_EQ(w.Selected(), "a,L3,L4");
  EXPECT_EQ(w.tree->GetItemState(w.Find("d"), kFocus | kSel), kFocus);
  EXPECT_EQ(w.tree->GetSelectedCount(), 3);
  EXPECT_EQ(w.tree->GetFirstSelectedItem(), w.Find("a"));
  // Clearing announces nothing.
  w.notes.clear();
  w.tree->ClearSelection();
  EXPECT_EQ(w.Selected(), "");
  EXPECT_TRUE(w.notes.empty());
}

TEST(CMultiSelTriCheckTreeCtrl, ChecksOfASelection) {
  TreeWindow w;
  // A press on the box of an unselected item toggles only it and, at the release, deselects
  // every other item without selecting it.
  w.Click(w.Label("L3"));
  w.Click(w.Label("L4"), Qt::ControlModifier);
  w.Click(w.Box("L5"));
  EXPECT_EQ(w.Check("L5"), 3);
  EXPECT_EQ(w.Check("L3"), 1);
  EXPECT_FALSE(w.tree->BandActive());
  EXPECT_EQ(w.Selected(), "");

  // Toggling a partly checked item as part of a selection checks the whole selection.
  w.tree->SetCheck(w.Find("c"), true);
  ASSERT_EQ(w.Check("G2"), 2);
  w.tree->SetItemState(w.Find("G2"), kSel, kSel);
  w.tree->SetItemState(w.Find("L3"), kSel, kSel);
  w.Click(w.Box("G2"));
  EXPECT_EQ(w.Check("G2"), 3);
  EXPECT_EQ(w.Check("d"), 3);
  EXPECT_EQ(w.Check("L3"), 3);

  // Space with one checked and one unchecked selected item unchecks both.
  w.tree->ClearSelection();
  w.tree->SetItemState(w.Find("L3"), kSel, kSel);
  w.tree->SetItemState(w.Find("L4"), kSel, kSel);
  ASSERT_EQ(w.Check("L4"), 1);
  QTest::keyClick(w.tree, Qt::Key_Space);
  EXPECT_EQ(w.Check("L3"), 1);
  EXPECT_EQ(w.Check("L4"), 1);
  QTest::keyClick(w.tree, Qt::Key_Space);
  EXPECT_EQ(w.Check("L3"), 3);
  EXPECT_EQ(w.Check("L4"), 3);
}

TEST(CMultiSelTriCheckTreeCtrl, TheBand) {
  TreeWindow w;
  const int below = w.tree->visualRect(w.Find("L5")).bottom() + 20;
  // A click without movement on empty space changes no selection.
  w.Click(w.Label("c"));
  w.Click(QPoint(100, below));
  EXPECT_EQ(w.Selected(), "c");
  // A drag from there beyond the drag distance deselects everything first, then selects what
  // the band covers.
  const int x = w.Label("L4").x();
  w.Drag(QPoint(x, below), {QPoint(x, below - 1), QPoint(x + 10, w.Label("L4").y())});
  EXPECT_EQ(w.Selected(), "L4,L5");
  EXPECT_FALSE(w.tree->BandActive());
  // Shift keeps what was selected and adds the band's items.
  w.Drag(QPoint(x, below), {QPoint(x + 10, w.Label("L3").y())}, Qt::ShiftModifier);
  EXPECT_EQ(w.Selected(), "L3,L4,L5");
  // Ctrl toggles the covered items.
  w.Drag(QPoint(x, below), {QPoint(x + 10, w.Label("L4").y())}, Qt::ControlModifier);
  EXPECT_EQ(w.Selected(), "L3");
}

TEST(CMultiSelTriCheckTreeCtrl, EscapeEndsTheBandAndClearsTheSelection) {
  TreeWindow w;
  w.Click(w.Label("a"));
  const QPoint from(w.Label("L4").x() + 40, w.tree->visualRect(w.Find("L5")).bottom() + 20);
  w.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::NoModifier, Qt::LeftButton);
  w.Mouse(QEvent::MouseMove, w.Label("L5"), Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
  ASSERT_TRUE(w.tree->BandMoved());
  EXPECT_EQ(w.Selected(), "L5");
  // The band shows translucent over the items.
  QApplication::processEvents();
  const QImage image = Render(w.tree->viewport());
  const QRect band = w.tree->BandRect();
  EXPECT_EQ(PixelAt(image, band.left(), band.center().y()), w.tree->BandFrameColour());
  QTest::keyClick(w.tree, Qt::Key_Escape);
  EXPECT_FALSE(w.tree->BandActive());
  EXPECT_EQ(w.Selected(), "");
  w.Mouse(QEvent::MouseButtonRelease, w.Label("L5"), Qt::LeftButton, Qt::NoModifier, Qt::NoButton);
}

TEST(CMultiSelTriCheckTreeCtrl, ABandBelowTheWindowScrollsAndKeepsItsStart) {
  TreeWindow w;
  // Make the tree short enough to scroll.
  w.tree->setGeometry(0, 0, 220, 18 * 4 + 4);
  QApplication::processEvents();
  QScrollBar* bar = w.tree->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  const QPoint start = w.Label("G1");
  w.Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::NoModifier, Qt::LeftButton);
  const QPoint outside(start.x(), w.tree->viewport()->height() + 5);
  w.Mouse(QEvent::MouseMove, outside, Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
  EXPECT_EQ(bar->value(), 1) << "one line";
  w.Mouse(QEvent::MouseMove, outside, Qt::NoButton, Qt::NoModifier, Qt::LeftButton);
  EXPECT_EQ(bar->value(), 2);
  // The band's fixed corner moved up with its item.
  EXPECT_EQ(w.tree->BandRect().top(), start.y() - 2 * 18);
  w.Mouse(QEvent::MouseButtonRelease, outside, Qt::LeftButton, Qt::NoModifier, Qt::NoButton);
  // The band ran from G1, scrolled out of view, down to the bottom row; narrow as it is, it
  // covers only the boxes of the top-level items it crosses.
  EXPECT_EQ(w.Selected(), "G1,G2");
}

TEST(CMultiSelTriCheckTreeCtrl, KeysWithShiftAndCtrl) {
  TreeWindow w;
  w.Click(w.Label("L3"));
  QTest::keyClick(w.tree, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(w.tree, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(w.Selected(), "L3,L4,L5");
  QTest::keyClick(w.tree, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(w.Selected(), "L3,L4");
  // Ctrl moves the caret only.
  QTest::keyClick(w.tree, Qt::Key_Up, Qt::ControlModifier);
  QTest::keyClick(w.tree, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(w.tree->currentIndex(), w.Find("d"));
  EXPECT_EQ(w.Selected(), "L3,L4");
  // A plain key clears the selection and the anchor; the caret's new item is selected.
  QTest::keyClick(w.tree, Qt::Key_Down);
  EXPECT_EQ(w.Selected(), "L3");
  EXPECT_EQ(w.tree->currentIndex(), w.Find("L3"));
}

TEST(CMultiSelTriCheckTreeCtrl, DoubleClickAndRightClickReachTheOwner) {
  TreeWindow w;
  w.DoubleClick(w.Label("L3"));
  ASSERT_EQ(w.panel.clicks.size(), 1u);
  EXPECT_EQ(w.panel.clicks[0], CCustomDrawTreeCtrl::kHitOnItemLabel);
  EXPECT_EQ(w.Selected(), "L3");
  // A double click on a parent's label closes it.
  w.DoubleClick(w.Label("G2"));
  EXPECT_FALSE(w.tree->isExpanded(w.Find("G2")));
  w.Click(w.Label("L4"), Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(w.panel.menus, 1);
  EXPECT_EQ(w.Selected(), "G2") << "a right click selects nothing";
}

TEST(TreeDrawing, GradientKindsAndTheSelectionColour) {
  QImage image(40, 20, QImage::Format_RGB32);
  for (int kind = 0; kind <= treedraw::kLastGradientKind; ++kind) {
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_TRUE(treedraw::DrawGradient(painter, image.rect(), platform::Rgb(0, 0, 0),
                                       platform::Rgb(255, 255, 255), kind, 255))
        << kind;
  }
  QPainter painter(&image);
  EXPECT_FALSE(treedraw::DrawGradient(painter, image.rect(), 0, 0, 17, 255));
  EXPECT_TRUE(treedraw::DrawGradient(painter, image.rect(), 0, 0, 0, 0)) << "alpha 0 draws nothing";
  painter.end();
  // Kind 0: the first colour at the top, the second at the bottom.
  image.fill(Qt::white);
  QPainter p2(&image);
  treedraw::DrawGradient(p2, image.rect(), platform::Rgb(0, 0, 0), platform::Rgb(255, 255, 255), 0, 255);
  p2.end();
  EXPECT_LT(qRed(image.pixel(20, 0)), 20);
  EXPECT_GT(qRed(image.pixel(20, 19)), 235);
  // The band's fill lifts each channel of the highlight 60 % towards white.
  const platform::Colour h = treedraw::HighlightColour();
  const platform::Colour f = treedraw::GetSelectionFillColor();
  EXPECT_EQ(platform::RedOf(f), platform::RedOf(h) + (255 - platform::RedOf(h)) * 60 / 100);
  EXPECT_EQ(platform::BlueOf(f), platform::BlueOf(h) + (255 - platform::BlueOf(h)) * 60 / 100);
}

}  // namespace
