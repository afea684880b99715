#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <functional>
#include <QStringList>

#include "platform/ui/QtUiServices.h"

namespace {

// The toolkit reads a filter entry as "description (pattern pattern ...)", its patterns
// separated by blanks inside the last parentheses.
TEST(FileDialogFilter, SystemFiltersBecomeToolkitEntries) {
  struct Case {
    const char* filter;
    QStringList expected;
    const char* note;
  } const cases[] = {
      {"AutoCAD DXFファイル (*.dxf)|*.dxf||", {"AutoCAD DXFファイル (*.dxf) (*.dxf *.DXF)"},
       "one entry"},
      {"GPXファイル (*.gpx, *.tour)|*.gpx;*.tour||",
       {"GPXファイル (*.gpx, *.tour) (*.gpx *.GPX *.tour *.TOUR)"},
       "patterns separated by semicolons"},
      {"GeoJSONファイル (*.geojson)|*.geojson|JSONファイル (*.json)|*.json||",
       {"GeoJSONファイル (*.geojson) (*.geojson *.GEOJSON)", "JSONファイル (*.json) (*.json *.JSON)"},
       "two entries"},
      {"Everything|*||", {"Everything (*)"}, "a pattern without letters comes once"},
      {"", {}, "no filter"},
      {"Dangling description", {}, "a description without patterns is no entry"},
      {"A|*.a", {"A (*.a *.A)"}, "a filter without its closing bars"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::QtNameFilters(c.filter), c.expected) << c.note;
  }
}

}  // namespace

namespace {

// The dialog hides the patterns and reports the selected entry without them: the chosen
// entry must still be found, or a save writes the first format under any name.
TEST(FileDialogFilter, TheSelectedEntryIsFoundWithItsPatternsHidden) {
  const QStringList filters = platform::QtNameFilters(
      "Generate形式 (*.gen)|*.gen|Vandrelokバイナリデータ (*.vlt)|*.vlt||");
  for (const bool hideDetails : {true, false}) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::HideNameFilterDetails, hideDetails);
    dialog.setNameFilters(filters);
    for (int index : {1, 0}) {
      dialog.selectNameFilter(filters[index]);
      EXPECT_EQ(platform::NameFilterIndex(filters, dialog.selectedNameFilter()), index)
          << "details hidden: " << hideDetails;
    }
  }
  EXPECT_EQ(platform::NameFilterIndex(filters, "Generate形式"), -1);
  EXPECT_EQ(platform::NameFilterIndex(filters, "Generate形式 (*.gen)"), 0);
  EXPECT_EQ(platform::NameFilterIndex(filters, ""), -1);
}

}  // namespace

namespace {

// A save dialog opens on the entry it is asked for, and a name typed without extension
// takes that entry's.
TEST(FileDialogFilter, ASaveDialogStartsOnTheRequestedEntry) {
  platform::QtUiServices ui;
  platform::SaveFileRequest request;
  request.filter = "BMPファイル(*.bmp)|*.bmp|JPEGファイル(*.jpg)|*.jpg|PNGファイル(*.png)|*.png||";
  request.defaultExtension = "bmp";
  request.filterIndex = 2;
  int seenIndex = -1;
  QString seenSuffix;
  // Looks for the dialog until it shows, then closes it.
  std::function<void()> inspect = [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QTimer::singleShot(20, inspect);
      return;
    }
    seenIndex = platform::NameFilterIndex(platform::QtNameFilters(request.filter), dialog->selectedNameFilter());
    seenSuffix = dialog->defaultSuffix();
    dialog->reject();
  };
  QTimer::singleShot(0, inspect);
  EXPECT_FALSE(ui.ChooseFileToSave(request).has_value());
  EXPECT_EQ(seenIndex, 2);
  EXPECT_EQ(seenSuffix, "png");
}

}  // namespace
