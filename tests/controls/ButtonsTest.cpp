/*
 * Checks the colour button and the mark button, from the painted pixels to the dialogs they open.
 * The faces are drawn into images and single pixels are compared. For the dialogs the answer is
 * prepared first, by a scripted colour or by a function run on the modal window, and then the
 * button is clicked or gets Enter. A changed value must show in the button and be reported once by
 * its signal, and a cancelled dialog must do neither.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include <string>
#include <vector>

#include "draw/MarkManager.h"
#include "draw/controls/ButtonFaces.h"
#include "draw/controls/ui/CMarkCategoryDlg.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/MarkButton.h"
#include "platform/UiServices.h"
#include "tests/controls/ControlTestHost.h"

namespace {

using controltest::PixelAt;
using controltest::Render;
using platform::Rgb;

// Sends the key directly to the widget and returns when it has been handled. A key press that the
// widget does not accept moves on to its parent, where a QDialog may act on Enter; the tests rely
// on that to see who took the key.
void PressEnter(QWidget* widget) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

TEST(ColorButton, FaceShowsTheColourAtItsOpacity) {
  struct Case {
    platform::Colour colour;
    int opacity;
    // Expected after blending over white: black at 128 leaves 255 - 128 = 127 in each channel.
    int red, green, blue;  // the middle pixel
    const char* note;
  } const cases[] = {
      {Rgb(10, 120, 230), 255, 10, 120, 230, "opaque: the flat colour"},
      {Rgb(0, 0, 0), 128, 127, 127, 127, "black at 128 over white is mid-grey"},
      {Rgb(255, 0, 0), 0, 255, 255, 255, "fully transparent: white"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    QImage image(30, 20, QImage::Format_RGB32);
    {
      // The inner block ends the drawing context before the pixels are read.
      platform::Dc dc(&image);
      DrawColorButtonFace(dc, RECT{0, 0, 30, 20}, c.colour, c.opacity, false);
    }
    const platform::Colour mid = PixelAt(image, 15, 10);
    // Blending may round either way, so a difference of 2 is accepted.
    EXPECT_NEAR(platform::RedOf(mid), c.red, 2);
    EXPECT_NEAR(platform::GreenOf(mid), c.green, 2);
    EXPECT_NEAR(platform::BlueOf(mid), c.blue, 2);
    EXPECT_EQ(PixelAt(image, 15, 0), kButtonEdgeLight);
    // The right and bottom of the rectangle lie outside it, so in 30 by 20 pixels the edge is at
    // column 29 and row 19.
    EXPECT_EQ(PixelAt(image, 15, 19), kButtonEdgeShadow);
    EXPECT_EQ(PixelAt(image, 29, 10), kButtonEdgeShadow);
  }
  // Pressed, the edge sinks: shadow at the top and left, light at the bottom and right.
  QImage image(30, 20, QImage::Format_RGB32);
  {
    platform::Dc dc(&image);
    DrawColorButtonFace(dc, RECT{0, 0, 30, 20}, Rgb(1, 2, 3), 255, true);
  }
  EXPECT_EQ(PixelAt(image, 15, 0), kButtonEdgeShadow);
  EXPECT_EQ(PixelAt(image, 0, 10), kButtonEdgeShadow);
  EXPECT_EQ(PixelAt(image, 15, 19), kButtonEdgeLight);
}

TEST(ColorButton, ClickOpensTheColourDialog) {
  controltest::ScopedHost host;
  platform::ScopedRecordingUi ui;
  QDialog owner;
  // The owner deletes the button as its child, so there is no delete here.
  auto* button = new ColorButton(&owner);
  // The signal reports this name as a number, 1051, which tells a receiver which button changed.
  button->setObjectName("1051");
  button->resize(40, 20);
  button->SetColour(Rgb(1, 2, 3));
  button->SetOpacity(200);
  EXPECT_EQ(button->GetColour(), Rgb(1, 2, 3));
  EXPECT_EQ(button->GetOpacity(), 200);
  std::vector<std::pair<platform::Colour, int>> changed;
  QObject::connect(button, &ColorButton::ColourChanged,
                   [&](platform::Colour c, int id) { changed.emplace_back(c, id); });

  // The answer must be set before the click, because the dialog is opened and answered during it.
  ui.ScriptColour(Rgb(200, 100, 50));
  button->click();
  ASSERT_EQ(ui.colourDialogs().size(), 1u);
  // The dialog starts with the colour the button had at that time.
  EXPECT_EQ(ui.colourDialogs()[0].initial, Rgb(1, 2, 3));
  EXPECT_FALSE(ui.colourDialogs()[0].extended);
  EXPECT_EQ(button->GetColour(), Rgb(200, 100, 50));
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].first, Rgb(200, 100, 50));
  EXPECT_EQ(changed[0].second, 1051);
  EXPECT_EQ(button->GetOpacity(), 200) << "the dialog does not touch the opacity";

  // Cancel: nothing changes and nothing is reported.
  host.extendedColour = true;
  ui.ScriptColour(std::nullopt);
  button->click();
  EXPECT_TRUE(ui.colourDialogs()[1].extended) << "the environment option chooses the form";
  EXPECT_EQ(button->GetColour(), Rgb(200, 100, 50));
  // Still the one report from the first click.
  EXPECT_EQ(changed.size(), 1u);

  // Enter on the focused button opens the dialog and does not close the owner.
  owner.show();
  button->setFocus();
  ui.ScriptColour(Rgb(9, 9, 9));
  PressEnter(button);
  EXPECT_EQ(ui.colourDialogs().size(), 3u);
  EXPECT_EQ(button->GetColour(), Rgb(9, 9, 9));
  EXPECT_TRUE(owner.isVisible());
  // Neither accepted nor otherwise finished: a QDialog starts with 0, and Enter did not reach it.
  EXPECT_EQ(owner.result(), 0);
  // No dialog was opened without a prepared answer.
  EXPECT_EQ(ui.unscripted(), 0);
}

// Until a colour is set, the button is opaque and has the colour of the palette's button role.
TEST(ColorButton, StartsAsTheButtonFace) {
  ColorButton button;
  EXPECT_EQ(button.GetOpacity(), 255);
  const QColor face = button.palette().color(QPalette::Button);
  EXPECT_EQ(button.GetColour(), Rgb(face.red(), face.green(), face.blue()));
}

TEST(MarkButton, CodeTextsAndFace) {
  // Codes below 10 get a leading zero, longer ones are written as they are.
  struct Case {
    int code;
    const char* text;
  } const cases[] = {{5, "05"}, {12, "12"}, {999, "999"}, {2001, "2001"}, {10101, "10101"}};
  for (const Case& c : cases) EXPECT_EQ(MarkCodeText(c.code), c.text) << c.code;

  controltest::ScopedHost host;
  MarkButton button;
  EXPECT_EQ(button.GetCode(), 1);
  button.SetCode(5);
  EXPECT_EQ(button.GetCode(), 5);
  button.resize(80, 24);
  const QImage image = Render(&button);
  EXPECT_EQ(PixelAt(image, 40, 0), kButtonEdgeLight);
  EXPECT_EQ(PixelAt(image, 40, 23), kButtonEdgeShadow);
  EXPECT_EQ(PixelAt(image, 2, 2), kMarkButtonFace);
  // The mark's picture stands in its 17-pixel cell at (4, 3); the code right of it.
  bool mark = false;
  // Covers columns 4 to 20 and rows 3 to 19. One pixel that differs from the face is enough, so
  // the test does not depend on the exact picture.
  for (int y = 3; y < 20; ++y) {
    for (int x = 4; x < 21; ++x) mark = mark || PixelAt(image, x, y) != kMarkButtonFace;
  }
  EXPECT_TRUE(mark);
  bool text = false;
  // Starts at column 26, beyond the mark's cell, so pixels of the picture cannot pass for text.
  for (int y = 2; y < 22; ++y) {
    for (int x = 26; x < 60; ++x) text = text || PixelAt(image, x, y) != kMarkButtonFace;
  }
  EXPECT_TRUE(text);
}

TEST(MarkButton, EnterRunsTheSelectorAndReportsTheChoice) {
  controltest::ScopedHost host;
  platform::ScopedRecordingUi ui;
  QDialog owner;
  auto* button = new MarkButton(&owner);
  button->SetCode(12);
  std::vector<int> changed;
  QObject::connect(button, &MarkButton::MarkChanged, [&](int code) { changed.push_back(code); });
  owner.show();
  button->setFocus();

  // The selector opens on the button's code; the mark below it is chosen.
  int openedOn = -1;
  // Must be set up before the key is sent, since PressEnter returns only after the modal selector
  // has closed.
  controltest::WhenModal([&](QWidget* modal) {
    auto* selector = qobject_cast<CMarkCategoryDlg*>(modal);
    ASSERT_NE(selector, nullptr);
    auto* list = selector->findChild<QListWidget*>("1011");
    openedOn = list->currentRow();
    // Rows count from 0 and these codes from 1: code 12 is row 11, and the next row stands for
    // code 13.
    list->setCurrentRow(list->currentRow() + 1);
    selector->accept();
  });
  PressEnter(button);
  EXPECT_EQ(openedOn, 11);
  EXPECT_EQ(button->GetCode(), 13);
  EXPECT_EQ(changed, std::vector<int>{13});
  EXPECT_TRUE(owner.isVisible()) << "Enter went to the button, not to the dialog";

  // Cancel in the selector keeps the code.
  controltest::WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  button->click();
  EXPECT_EQ(button->GetCode(), 13);
  EXPECT_EQ(changed.size(), 1u);
}

}  // namespace
