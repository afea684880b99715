// Placing a map image by hand in the real view: the commands of the menu "画像位置合せ",
// the mouse tools driven with mouse events, undo and redo on the image's own stacks, and
// saving the position file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/CKivApp.h"
#include "app/document/CKivDoc.h"
#include "app/view/CKivView.h"
#include "app/CMainFrame.h"
#include "app/CommandTarget.h"
#include "app/document/RasterOpeners.h"
#include "common/DataKinds.h"
#include "common/MercatorDisplay.h"
#include "layers/BackgroundListManager.h"
#include "platform/Settings.h"
#include "raster/ImgMap.h"
#include "tests/app/StartedAppTest.h"
#include "tests/support/TestSupport.h"
#include "tools/ImageAlignTools.h"
#include "tools/ToolTable.h"

namespace {

using platform::Settings;
using Corners = std::array<FPOINT, 4>;

class ImageAlignToolsTest : public StartedAppTest {
 protected:
  CKivView& Start() {
    StartedAppTest::Start();
    return *view_;
  }
  // A 60 x 40 image opened as an image to place: it lies in the middle of the view.
  ImgMap* OpenImage(const char* name, QRgb colour) {
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(colour);
    const std::string path = (dir_ / name).string();
    EXPECT_TRUE(picture.save(QString::fromStdString(path)));
    CKivDoc* doc = app_->Document();
    EXPECT_TRUE(doc->ManagerOfKind(kDataKindAlignedImages)->OpenFiles({path}, kDataKindAlignedImages, OpenPlacedImageFile));
    LayerList* images = BackgroundListOf(*doc, kDataKindAlignedImages);
    return images == nullptr || images->empty() ? nullptr : dynamic_cast<ImgMap*>(images->back().get());
  }
  void Drag(QPoint a, QPoint b, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton, modifiers);
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, modifiers);
    for (int step = 1; step <= 4; ++step) {
      Mouse(QEvent::MouseMove, a + (b - a) * step / 4, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    Mouse(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  void Click(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
    Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
  }
  QPoint ClientOf(const FPOINT& w) const {
    double x = 0.0;
    double y = 0.0;
    view_->Track()->WorldToDeviceF(w, x, y);
    return {static_cast<int>(std::lround(x)) - view_->horizontalScrollBar()->value(),
            static_cast<int>(std::lround(y)) - view_->verticalScrollBar()->value()};
  }
  QPoint Middle(const ImgMap& image) const {
    const Corners& c = image.Corners();
    return ClientOf(FPOINT{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
  }
  bool Enabled(int id) { return app_->Frame()->Router().Update(id).enabled(); }
  void Undo() { ASSERT_TRUE(app_->Frame()->Router().Execute(33046)); }
  void Redo() { ASSERT_TRUE(app_->Frame()->Router().Execute(33047)); }
};

void ExpectSame(const Corners& got, const Corners& want, const char* note) {
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i].x, want[i].x) << note << ", corner " << i;
    EXPECT_EQ(got[i].y, want[i].y) << note << ", corner " << i;
  }
}

}  // namespace

TEST_F(ImageAlignToolsTest, CommandsComeAliveWithAnImageToAlign) {
  CKivView& view = Start();
  for (int id : {33041, 33042, 33043, 33044, 33046, 33047}) EXPECT_FALSE(Enabled(id)) << id;
  ImgMap* image = OpenImage("scan.png", qRgb(200, 30, 30));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->DataKind(), kDataKindAlignedImages);
  for (int id : {33041, 33042, 33043}) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(33044)) << "a fitted image is not saved yet";
  EXPECT_FALSE(Enabled(33046)) << "no current image yet";
  image->LockPosition();
  for (int id : {33041, 33042, 33043}) EXPECT_FALSE(Enabled(id)) << "locked: " << id;
  image->UnlockPosition();

  ASSERT_TRUE(app_->Frame()->Router().Execute(33041));
  EXPECT_EQ(view.Track()->ToolIndex(), tool::kImageMove);
  ASSERT_TRUE(app_->Frame()->Router().Execute(33041));
  EXPECT_EQ(view.Track()->ToolIndex(), tool::kProf) << "the command again ends the tool";
  ASSERT_TRUE(app_->Frame()->Router().Execute(33042));
  EXPECT_EQ(view.Track()->ToolIndex(), tool::kImageSel);
  EXPECT_EQ(view.PendingOperation(), kImageOpRotate);
}

// The move tool: a corner, an edge with and without the constraint, the inside; each drag is
// one undo group, and undoing them all gives the first corners back bit for bit.
TEST_F(ImageAlignToolsTest, MoveToolDragsCornersEdgesAndTheWholeImage) {
  CKivView& view = Start();
  ImgMap* image = OpenImage("scan.png", qRgb(200, 30, 30));
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(app_->Frame()->Router().Execute(33041));
  const Corners first = image->Corners();
  const int editsAtStart = image->EditCount();

  // Corner 2 (upper right) to a new place.
  const QPoint ur = ClientOf(image->Corners()[2]);
  Drag(ur, ur + QPoint(40, -25));
  EXPECT_EQ(image->Corners()[2], WorldAt(ur + QPoint(40, -25)));
  EXPECT_EQ(image->Corners()[0], first[0]);
  EXPECT_EQ(view.ImageAlign().CurrentImage(), image) << "the image it changed becomes current";
  const Corners afterCorner = image->Corners();

  // The left edge with Ctrl moves only across.
  const QPoint left = (ClientOf(image->Corners()[0]) + ClientOf(image->Corners()[1])) / 2;
  Drag(left, left + QPoint(-30, 20), Qt::ControlModifier);
  EXPECT_EQ(image->Corners()[0].y, afterCorner[0].y) << "the constraint keeps y";
  EXPECT_EQ(image->Corners()[1].y, afterCorner[1].y);
  EXPECT_LT(image->Corners()[0].x, afterCorner[0].x);
  const Corners afterEdge = image->Corners();

  // The inside moves all four.
  const QPoint inside = Middle(*image);
  Drag(inside, inside + QPoint(15, 10));
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(image->Corners()[i].x - afterEdge[i].x, WorldAt(inside + QPoint(15, 10)).x - WorldAt(inside).x, 1e-12);
  }
  EXPECT_EQ(image->EditCount(), editsAtStart + 3);
  EXPECT_EQ(image->GetUndoCount(), 3);

  Undo();
  ExpectSame(image->Corners(), afterEdge, "undo of the move");
  Undo();
  ExpectSame(image->Corners(), afterCorner, "undo of the edge");
  Undo();
  ExpectSame(image->Corners(), first, "undo of the corner");
  EXPECT_EQ(image->EditCount(), editsAtStart);
  EXPECT_FALSE(Enabled(33046));
  EXPECT_TRUE(Enabled(33047));
  Redo();
  ExpectSame(image->Corners(), afterCorner, "redo of the corner");
}

// Of two overlapping images the topmost (opened last) is taken; a locked one is passed over.
TEST_F(ImageAlignToolsTest, TheTopmostUnlockedImageIsHit) {
  Start();
  ImgMap* below = OpenImage("below.png", qRgb(30, 30, 200));
  ImgMap* above = OpenImage("above.png", qRgb(30, 200, 30));
  ASSERT_NE(below, nullptr);
  ASSERT_NE(above, nullptr);
  ASSERT_TRUE(app_->Frame()->Router().Execute(33041));
  const QPoint inside = Middle(*above);
  const Corners belowFirst = below->Corners();
  Drag(inside, inside + QPoint(10, 0));
  ExpectSame(below->Corners(), belowFirst, "the lower image stays");
  EXPECT_EQ(above->GetUndoCount(), 1);
  above->LockPosition();
  Drag(inside + QPoint(10, 0), inside + QPoint(20, 0));
  EXPECT_EQ(below->GetUndoCount(), 1) << "the locked image is passed over";
}

// Rotation: the command's pick sets the centre, a drag turns clockwise on the screen about
// it, undo restores; a plain click moves the centre and opens no group.
TEST_F(ImageAlignToolsTest, RotateToolTurnsAboutThePickedCentre) {
  CKivView& view = Start();
  ImgMap* image = OpenImage("scan.png", qRgb(200, 30, 30));
  ASSERT_NE(image, nullptr);
  const Corners first = image->Corners();
  ASSERT_TRUE(app_->Frame()->Router().Execute(33042));
  const QPoint centre = Middle(*image);
  Click(centre);
  EXPECT_EQ(view.Track()->ToolIndex(), tool::kImageRot);
  EXPECT_EQ(view.ImageAlign().CurrentImage(), image);
  EXPECT_EQ(image->Centre(), WorldAt(centre));

  // From straight right of the centre to straight below it: a quarter turn clockwise.
  Drag(centre + QPoint(100, 0), centre + QPoint(0, 100));
  const QPoint ll = ClientOf(image->Corners()[0]);
  const QPoint lr = ClientOf(image->Corners()[3]);
  EXPECT_NEAR(lr.x() - ll.x(), 0, 1) << "the bottom edge now runs down the screen";
  EXPECT_GT(lr.y() - ll.y(), 0);
  EXPECT_EQ(image->GetUndoCount(), 1);
  Undo();
  ExpectSame(image->Corners(), first, "undo of the rotation");

  // A click without moving sets the centre and changes nothing else.
  Click(centre + QPoint(30, 5));
  EXPECT_EQ(image->Centre(), WorldAt(centre + QPoint(30, 5)));
  ExpectSame(image->Corners(), first, "a click");
  EXPECT_EQ(image->GetUndoCount(), 0);
  // A press near the centre drags the centre, not the image.
  Drag(centre + QPoint(32, 6), centre + QPoint(-20, -20));
  ExpectSame(image->Corners(), first, "a centre drag");
  EXPECT_EQ(image->Centre(), WorldAt(centre + QPoint(-20, -20)));
}

// Scaling with the width fixed changes only the y extent; the aspect dialog comes first.
TEST_F(ImageAlignToolsTest, ScaleToolWithWidthFixed) {
  CKivView& view = Start();
  ImgMap* image = OpenImage("scan.png", qRgb(200, 30, 30));
  ASSERT_NE(image, nullptr);
  const Corners first = image->Corners();
  ASSERT_TRUE(app_->Frame()->Router().Execute(33043));
  QTimer::singleShot(50, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "404");
    dialog->findChild<QAbstractButton*>("1302")->click();
    dialog->findChild<QAbstractButton*>("1")->click();
  });
  const QPoint centre = Middle(*image);
  Click(centre);
  ASSERT_EQ(view.Track()->ToolIndex(), tool::kImageZoom);
  Drag(centre + QPoint(0, 40), centre + QPoint(25, 80));
  EXPECT_EQ(image->Extent().xmin, std::min(first[0].x, first[1].x));
  EXPECT_EQ(image->Extent().xmax, std::max(first[2].x, first[3].x));
  EXPECT_NEAR((image->Extent().ymax - image->Extent().ymin) / (first[1].y - first[0].y), 2.0, 0.05);
  Undo();
  ExpectSame(image->Corners(), first, "undo of the scaling");
}

// Save writes the position file and the counter goes back to 0.
TEST_F(ImageAlignToolsTest, SaveWritesThePositionFile) {
  Start();
  ImgMap* image = OpenImage("scan.png", qRgb(200, 30, 30));
  ASSERT_NE(image, nullptr);
  ASSERT_TRUE(Enabled(33044));
  ASSERT_TRUE(app_->Frame()->Router().Execute(33044));
  EXPECT_EQ(image->EditCount(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "scan.imw"));
  EXPECT_FALSE(Enabled(33044));
}
