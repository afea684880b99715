// The toolkit's standard buttons speak Japanese once its translations are installed.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/QtUiServices.h"

namespace {

TEST(ToolkitTranslations, StandardButtonsReadJapanese) {
  // Must come before the message box is built, since its buttons take their texts when they are
  // created.
  ASSERT_TRUE(platform::InstallToolkitTranslations()) << "qt6-translations-l10n is installed";
  EXPECT_TRUE(platform::InstallToolkitTranslations()) << "a second call changes nothing";
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // Only the start is compared, because the translated text can carry a mnemonic such as "(&Y)"
  // after the word.
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")));
  EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
  EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("キャンセル")));
}

}  // namespace
