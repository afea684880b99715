/*
 * Checks the texts and kinds of the message boxes shown to the user. Each test installs a
 * ScopedRecordingUi first, calls a message function, and then reads the recorded boxes in the
 * order they were shown. The cases cover file errors, formatted warnings, long texts, the system
 * error text and debug output.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "common/Messages.h"
#include "platform/UiServices.h"

namespace {

using platform::RecordingUiServices;
using platform::ScopedRecordingUi;

// Codes without a text of their own, here 13, 0, 19 and -5, share one general message.
TEST(Messages, FileErrorTextsUnderThePath) {
  struct Case {
    ResultCode code;
    const char* text;  // the text shown under the path; nullptr: nothing is shown
  } const cases[] = {
      {kResultSuccess, nullptr},
      {kResultReported, nullptr},
      {kResultCannotOpen, "を開くことができません。"},
      {kResultReadFailed, "の読み込みに失敗しました。"},
      {kResultWriteFailed, "の書き込みに失敗しました。"},
      {kResultBadFormat, "サポートしていない形式です。"},
      {kResultBadExtension, "サポートしていない拡張子です。"},
      {kResultNoMemory, "メモリの確保に失敗しました。"},
      {kResultNoData, "データがありません。"},
      {kResultNoExif, "Exif情報がありません。"},
      {kResultNoGps, "GPS情報がありません。"},
      {kResultNoLatLon, "緯度経度情報がありません。"},
      {13, "データがないか形式が正しくありません。"},
      {0, "データがないか形式が正しくありません。"},
      {19, "データがないか形式が正しくありません。"},
      {-5, "データがないか形式が正しくありません。"},
  };
  for (const Case& c : cases) {
    // A new recorder for each case keeps boxes of earlier codes out of the count.
    ScopedRecordingUi ui;
    ShowFileError(c.code, "/data/地図.gen");
    if (c.text == nullptr) {
      EXPECT_TRUE(ui.shown().empty()) << c.code;
      continue;
    }
    ASSERT_EQ(ui.shown().size(), 1u) << c.code;
    EXPECT_EQ(ui.shown()[0].kind, RecordingUiServices::Kind::Warning);
    EXPECT_EQ(ui.shown()[0].text, std::string("/data/地図.gen\n\n") + c.text + "\n") << c.code;
  }
}

TEST(Messages, WarningBoxes) {
  ScopedRecordingUi ui;
  EXPECT_EQ(ShowWarning("100%% 完了"), 1);  // a format without arguments, percent doubled
  EXPECT_EQ(ShowWarningNoActivate("行 %d: %s", 12, "不正"), 1);
  EXPECT_EQ(ShowMemoryError(8000), 1);
  ASSERT_EQ(ui.shown().size(), 3u);
  EXPECT_EQ(ui.shown()[0].text, "100% 完了");
  EXPECT_EQ(ui.shown()[0].kind, RecordingUiServices::Kind::Warning);
  EXPECT_EQ(ui.shown()[1].text, "行 12: 不正");
  EXPECT_EQ(ui.shown()[1].kind, RecordingUiServices::Kind::WarningNoActivate);
  EXPECT_EQ(ui.shown()[2].text,
            "メモリの確保に失敗しました。8000\n\n今すぐプログラムを終了して下さい。");
  EXPECT_EQ(ui.shown()[2].kind, RecordingUiServices::Kind::Warning);
}

// The limit counts CP932 bytes, while the recorded text is UTF-8 with three bytes per 表. After the
// letters 423 bytes remain; 211 characters take 422, and the last byte stays unused because half a
// character must not be shown.
TEST(Messages, LongTextsAreCutToTheBufferBetweenCharacters) {
  ScopedRecordingUi ui;
  std::string longText(600, 'a');
  for (int i = 0; i < 300; ++i) longText += "表";  // 600 CP932 bytes more
  ShowWarning("%s", longText.c_str());
  ASSERT_EQ(ui.shown().size(), 1u);
  const std::string& shown = ui.shown()[0].text;
  // 1,023 bytes of CP932 leave room for 211 double-byte characters after the 600 letters.
  EXPECT_EQ(shown.size(), 600u + 211u * 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "表");
}

TEST(Messages, LastErrorMessageAddsTheSystemText) {
  ScopedRecordingUi ui;
  // Set directly before the call, since the message takes its second line from errno and other
  // library calls in between could change it.
  errno = ENOENT;
  ShowLastErrorMessage("Error HttpOpen.");
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].text, std::string("Error HttpOpen.\n") + std::strerror(ENOENT));
  EXPECT_EQ(ui.shown()[0].kind, RecordingUiServices::Kind::WarningNoActivate);
}

TEST(Messages, DebugPrintReachesNoUser) {
  ScopedRecordingUi ui;
  DebugPrint("read %d, %d, %s\n", 1, 2, "x");
  EXPECT_TRUE(ui.shown().empty());
}

}  // namespace
