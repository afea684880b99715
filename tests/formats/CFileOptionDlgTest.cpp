// The coordinate option dialogs: each member shows the values it holds with its control
// numbers, writes them back only on OK, and the per-file rule keeps answers only from OK.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <functional>
#include <memory>

#include "formats/ui/CFileOptionDlg.h"

namespace {

// One row of the table: make builds a dialog over the caller's FileOptions, so the loop can watch
// that struct while it drives the dialog.
struct Member {
  const char* name;
  std::function<std::unique_ptr<CFileOptionDlg>(FileOptions&)> make;
  const char* number;
  const char* title;
  std::vector<const char*> controls;  // present
  // These must not exist in the dialog at all, which differs from a control that exists but is
  // hidden, such as 1022 for the last file.
  std::vector<const char*> absent;
};

}  // namespace

TEST(CFileOptionDlg, EachMemberHoldsItsValuesAndWritesThemOnlyOnOk) {
  const std::vector<Member> members = {
      {"Bl", [](FileOptions& o) { return std::make_unique<CFileBlDlg>("a.shp", o, false); }, "311", "a.shp",
       {"1301", "1302", "1021"}, {"1231", "1303", "1022"}},
      {"BlCsv", [](FileOptions& o) { return std::make_unique<CFileBlCsvDlg>("a.csv", o, false); }, "312", "a.csv",
       {"1301", "1303", "1304", "1021"}, {"1231", "1305"}},
      {"XyCsv", [](FileOptions& o) { return std::make_unique<CFileXyCsvDlg>("b.csv", o, false); }, "313", "b.csv",
       {"1301", "1303", "1231", "1021", "1022"}, {"1305"}},
      {"XyDm", [](FileOptions& o) { return std::make_unique<CFileXyDmDlg>(o); }, "314", "DM（デジタルマッピング）",
       {"1301", "1231", "1021"}, {"1303", "1022"}},
      {"XyDxf", [](FileOptions& o) { return std::make_unique<CFileXyDxfDlg>(o); }, "315", "DXFファイル",
       {"1301", "1303", "1304", "1305", "1231", "1021"}, {"1022"}},
      {"XyShp", [](FileOptions& o) { return std::make_unique<CFileXyShpDlg>("c.shp", o, false); }, "316", "c.shp",
       {"1301", "1231", "1021", "1022"}, {"1303"}},
  };
  for (const Member& m : members) {
    SCOPED_TRACE(m.name);
    FileOptions options;
    // A zone other than 0 makes the two outcomes differ: 9 must survive a cancel, and an empty
    // selection must turn it into 0.
    options.zone = 9;
    auto dlg = m.make(options);
    EXPECT_EQ(dlg->objectName(), m.number);
    EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8(m.title));
    for (const char* id : m.controls) EXPECT_NE(dlg->findChild<QWidget*>(id), nullptr) << id;
    for (const char* id : m.absent) EXPECT_EQ(dlg->findChild<QWidget*>(id), nullptr) << id;
    // Bl and BlCsv have no zone list, so the zone checks are skipped for them.
    if (auto* zones = dlg->findChild<QComboBox*>("1231")) {
      EXPECT_EQ(zones->count(), 19);
      EXPECT_EQ(zones->currentText(), "9") << "the given zone is selected";
      zones->setCurrentIndex(-1);
    }
    // The result is used without a null check, so each of the six dialogs must have 1302, although
    // only the Bl row lists it.
    dlg->findChild<QRadioButton*>("1302")->setChecked(true);
    // Cancel comes before OK on the same dialog. The edits stay in the controls, so the accept
    // below proves that they were there to write and that reject held them back.
    dlg->reject();
    EXPECT_EQ(options.datum, 0) << "cancel writes nothing back";
    EXPECT_EQ(options.zone, 9);
    dlg->accept();
    EXPECT_EQ(options.datum, 1);
    if (dlg->findChild<QComboBox*>("1231") != nullptr) {
      EXPECT_EQ(options.zone, 0) << "no line: zone 0";
    }
  }
}

TEST(CFileOptionDlg, GeometryUnitAndFlagsComeBack) {
  FileOptions options;
  CFileXyDxfDlg dxf(options);
  dxf.findChild<QRadioButton*>("1305")->setChecked(true);
  dxf.findChild<QCheckBox*>("1021")->setChecked(true);
  dxf.accept();
  EXPECT_EQ(options.unit, 2);
  EXPECT_TRUE(options.zoneFromFileName);

  // Built over the options the DXF dialog has just written, so 1021 starts ticked from
  // zoneFromFileName. The last argument, true, hides 1022.
  CFileXyCsvDlg csv("p.csv", options, true);
  // The dialog is not shown in this test, so isVisible would be false for any control; isHidden
  // tells whether this one was hidden explicitly.
  EXPECT_TRUE(csv.findChild<QCheckBox*>("1022")->isHidden()) << "hidden for the last file";
  EXPECT_TRUE(csv.findChild<QCheckBox*>("1021")->isChecked());
  csv.findChild<QRadioButton*>("1304")->setChecked(true);
  csv.accept();
  EXPECT_EQ(options.geometry, 1);
}

TEST(CFileOptionDlg, PerFileRule) {
  FileOptions answers;
  int shown = 0;
  // A cancel with the apply box ticked keeps nothing and skips the file.
  EXPECT_FALSE(AskFileOptions(answers, false, [&](FileOptions& a, bool hide) {
    // The callback stands in for the dialog and counts its calls. It changes its argument before
    // refusing, so the checks after it prove that refused values do not reach answers.
    ++shown;
    EXPECT_FALSE(hide);
    a.applyToFollowing = true;
    a.datum = 1;
    return false;
  }));
  EXPECT_FALSE(answers.applyToFollowing);
  EXPECT_EQ(answers.datum, 0);
  EXPECT_TRUE(AskFileOptions(answers, true, [&](FileOptions& a, bool hide) {
    ++shown;
    EXPECT_TRUE(hide) << "the last file";
    a.applyToFollowing = true;
    a.datum = 1;
    return true;
  }));
  // This callback would count itself and refuse. A true result with shown still at 2 means it was
  // not called, because the accepted answers carry applyToFollowing.
  EXPECT_TRUE(AskFileOptions(answers, false, [&](FileOptions&, bool) { return ++shown, false; }));
  EXPECT_EQ(shown, 2) << "kept answers are used without asking";
  EXPECT_EQ(answers.datum, 1);
}
