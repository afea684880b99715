/*
 * Exercises the clipboard block functions and the window helpers against a live Qt application.
 * The clipboard test is one sequence in which each check depends on the block stored earlier, so
 * its steps cannot be reordered freely. The window test takes a single widget from creation
 * through showing, minimising, opacity and input method to its destruction.
 */
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/ui/WindowUtil.h"

namespace {

TEST(Clipboard, BlocksRoundTripUnderTheirOwnFormat) {
  using namespace platform;
  const std::vector<std::uint8_t> block = {0, 1, 2, 0xFF, 0, 42};
  ASSERT_TRUE(PutClipboardBytes("GEN_POINT", block.size(), block.data()));
  std::vector<std::uint8_t> got;
  EXPECT_EQ(GetClipboardBytes("GEN_POINT", got), block.size());
  EXPECT_EQ(got, block);

  // The 9 is a marker: it shows that a failed read neither clears nor resizes the caller's vector.
  std::vector<std::uint8_t> untouched = {9};
  EXPECT_EQ(GetClipboardBytes("GEN_LINE", untouched), 0u) << "a format that is not there";
  EXPECT_EQ(untouched, std::vector<std::uint8_t>{9}) << "out block left alone";

  // These rejected writes run while GEN_POINT is still stored, so the read after them can prove
  // that a refusal does not empty the clipboard.
  EXPECT_FALSE(PutClipboardBytes("GEN_LINE", 0, block.data())) << "size 0";
  EXPECT_FALSE(PutClipboardBytes("GEN_LINE", 3, nullptr)) << "no data";
  EXPECT_FALSE(PutClipboardBytes("", 3, block.data())) << "no format";
  EXPECT_FALSE(PutClipboardBytes("GEN LINE/x", 3, block.data())) << "not a format name";
  EXPECT_EQ(GetClipboardBytes("GEN_POINT", got), block.size()) << "failures leave the clipboard";

  const std::vector<std::uint8_t> other = {7, 7};
  ASSERT_TRUE(PutClipboardBytes("SHP_POLYGON", other.size(), other.data()));
  EXPECT_EQ(GetClipboardBytes("GEN_POINT", got), 0u) << "a new block replaces the old";
  EXPECT_EQ(GetClipboardBytes("SHP_POLYGON", got), 2u);
  EXPECT_EQ(ClipboardMimeType("GENEX_1"), "application/x-vandrelok-GENEX_1");
}

TEST(WindowUtil, VisibilityOpacityInputMethodAndDestruction) {
  using namespace platform;
  // Allocated with new because DestroyModelessWindow ends its life below; a widget on the stack
  // would be destroyed twice.
  QWidget* window = new QWidget;
  window->setGeometry(100, 100, 200, 150);
  EXPECT_FALSE(IsWindowDisplayed(window)) << "not shown yet";
  // The point is the centre of the window's own frame, so a false result comes from the window
  // being hidden, not from the position.
  EXPECT_FALSE(IsPointInWindow(window, window->frameGeometry().center()));
  window->show();
  EXPECT_TRUE(IsWindowDisplayed(window));
  EXPECT_TRUE(IsPointInWindow(window, window->frameGeometry().center()));
  EXPECT_FALSE(IsPointInWindow(window, window->frameGeometry().bottomRight() + QPoint(5, 5)));
  window->showMinimized();
  EXPECT_FALSE(IsWindowDisplayed(window));
  window->showNormal();
  EXPECT_FALSE(IsWindowDisplayed(nullptr));

  SetWindowAlpha(window, 128);
  EXPECT_NEAR(window->windowOpacity(), 128 / 255.0, 0.01);
  // Alpha runs from 0 to 255, and 300 is held at the top, giving opacity 1.0 rather than 300 /
  // 255.
  SetWindowAlpha(window, 300);
  EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);

  SetImeOpen(window, true);
  EXPECT_TRUE(IsImeOpen(window));
  SetImeOpen(window, false);
  EXPECT_FALSE(IsImeOpen(window));

  // QPointer turns null when its widget is destroyed, which tells real deletion apart from the
  // helper merely clearing the caller's pointer.
  QPointer<QWidget> watch(window);
  DestroyModelessWindow(window);
  EXPECT_EQ(window, nullptr);
  EXPECT_TRUE(watch.isNull()) << "the window object is gone";
  DestroyModelessWindow(window);  // nothing for a null pointer
}

}  // namespace
