// The background of one product level: opening GML files as sheets (names already there,
// cancelling, Web Mercator), the union extent, removing sheets and the work-file lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "basemaps/fgd/Kbn.h"
#include "platform/UiServices.h"
#include "tests/basemaps/FgdFixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using fgdfixtures::GmlFeature;

// A GML file of one road edge from (x0, y0) to (x0 + 0.01, y0 + 0.01).
std::string RoadFile(double x0, double y0) {
  GmlFeature f;
  f.element = "RdEdg";
  f.type = "真幅道路";
  f.points = {{x0, y0}, {x0 + 0.01, y0 + 0.01}};
  return fgdfixtures::WriteGml({f});
}

// Creates the folders on the way, so a test can place files in subfolders of its temporary
// directory without preparing them.
std::string Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  testsupport::WriteFileBytes(path, bytes);
  return path.string();
}

// Records what the window is told and cancels at the given call of IsCancelled.
class ScriptedProgress : public KbnOpenProgress {
 public:
  explicit ScriptedProgress(int cancelAt) : cancelAt_(cancelAt) {}
  void Begin(const std::string& title, int range) override {
    title_ = title;
    range_ = range;
  }
  void SetText(const std::string& text) override { texts_.push_back(text); }
  // The count goes up before the comparison, so the first question is number 1 and a cancelAt of 0
  // never cancels. The answer is true for that one call and false again afterwards.
  bool IsCancelled() override { return ++asked_ == cancelAt_; }
  void SetPos(int pos) override { positions_.push_back(pos); }
  void End() override { ended_ = true; }

  int cancelAt_;
  int asked_ = 0;
  std::string title_;
  int range_ = 0;
  std::vector<std::string> texts_;
  std::vector<int> positions_;
  bool ended_ = false;
};

}  // namespace

// Four paths are given and two sheets come out: a repeats itself, and the third path has the same
// file name as a in another folder and in different letter case.
TEST(KbnBackground, SameNamesAreAddedOnce) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  const std::string a = Write(dir / "one" / "FG-GML-a-RdEdg.xml", RoadFile(139.70, 35.60));
  // This road lies far from the others, so the extent checked below would show it if it had been
  // loaded.
  const std::string sameName = Write(dir / "two" / "fg-gml-A-rdedg.xml", RoadFile(140.0, 36.0));
  const std::string b = Write(dir / "one" / "FG-GML-b-RdEdg.xml", RoadFile(139.72, 35.62));
  Kbn kbn(Kbn::kKind2500);
  ScriptedProgress progress(0);
  EXPECT_EQ(kbn.LoadGmlFiles({a, a, sameName, b}, &progress), 2);
  EXPECT_EQ(progress.title_, "基盤地図情報 2500");
  // The range counts the paths given, including those that are skipped.
  EXPECT_EQ(progress.range_, 4);
  // Skipped names move neither the text nor the bar.
  EXPECT_EQ(progress.texts_, (std::vector<std::string>{"ファイル読み込み中   1 / 4", "ファイル読み込み中   4 / 4"}));
  EXPECT_EQ(progress.positions_, (std::vector<int>{1, 4}));
  EXPECT_TRUE(progress.ended_);
  EXPECT_EQ(kbn.LoadGmlFiles({a}), 0) << "already there from an earlier call";
  ASSERT_EQ(kbn.Sheets().size(), 2u);
  EXPECT_DOUBLE_EQ(kbn.Extent().xmin, 139.70);
  // The top comes from b, whose road ends at 35.62 + 0.01; sameName would have raised it to 36.01.
  EXPECT_DOUBLE_EQ(kbn.Extent().ymax, 35.63);
  EXPECT_FALSE(kbn.LacksFeatureType(kKbnRdEdg));
  EXPECT_TRUE(kbn.LacksFeatureType(kKbnWA));
  const auto list = kbn.SheetList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].first, "FG-GML-a-RdEdg");
  EXPECT_EQ(list[1].first, "FG-GML-b-RdEdg");
  EXPECT_TRUE(ui.shown().empty());
}

TEST(KbnBackground, CancelKeepsWhatWasRead) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 5; ++i) {
    paths.push_back(Write(dir / ("s" + std::to_string(i) + ".xml"), RoadFile(139.7 + 0.02 * i, 35.6)));
  }
  Kbn kbn(Kbn::kKindBasic);
  // The third question is answered with yes, after s0 and s1 have been read.
  ScriptedProgress progress(3);
  EXPECT_EQ(kbn.LoadGmlFiles(paths, &progress), 2);
  EXPECT_EQ(kbn.Sheets().size(), 2u);
  EXPECT_TRUE(progress.ended_);
  // The east end belongs to s1, which starts at 139.7 + 0.02; s2 would have moved it to 139.75.
  EXPECT_DOUBLE_EQ(kbn.Extent().xmax, 139.72 + 0.01);
}

// The first file has unclosed elements and the second does not exist. Neither stops the call,
// which goes on to the good file and counts only that one.
TEST(KbnBackground, FailedFilesAreSkippedAndWebMercatorConverts) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  const std::string bad = Write(dir / "bad.xml", "<Dataset><RdEdg>");
  const std::string good = Write(dir / "good.xml", RoadFile(139.70, 35.60));
  Kbn kbn(Kbn::kKind25000);
  kbn.SetWebMercator(true);
  EXPECT_EQ(kbn.LoadGmlFiles({bad, (dir / "missing.xml").string(), good}), 1);
  EXPECT_EQ(ui.shown().size(), 2u) << "each failed file reported once by its load";
  // 139.70 degrees east lies 15.55 million metres east in Web Mercator.
  EXPECT_NEAR(kbn.Extent().xmin, 139.70 * 20037508.342789244 / 180.0, 0.01);
  // Latitude 35.60 lies about 4.245 million metres north in Web Mercator, so this fails if y were
  // left in degrees.
  EXPECT_GT(kbn.Extent().ymin, 4.2e6);
}

TEST(KbnBackground, RemovingSheetsShrinksTheExtent) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  Kbn kbn(Kbn::kKindBasic);
  ASSERT_EQ(kbn.LoadGmlFiles({Write(dir / "a.xml", RoadFile(139.0, 35.0)),
                              Write(dir / "b.xml", RoadFile(140.0, 36.0)),
                              Write(dir / "c.xml", RoadFile(141.0, 37.0))}),
            3);
  Kbn other(Kbn::kKindBasic);
  std::vector<FRECT> areas;
  // The null entry adds no area. The areas come in the reverse of the given order, so the sheet at
  // 139 stands before the one at 141.
  kbn.RemoveSheets({kbn.Sheets()[2].get(), nullptr, kbn.Sheets()[0].get()}, areas);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_DOUBLE_EQ(areas[0].xmin, 139.0) << "from the last given to the first";
  EXPECT_DOUBLE_EQ(areas[1].xmin, 141.0);
  ASSERT_EQ(kbn.Sheets().size(), 1u);
  // Only b is left, so the west edge moves from 139 to 140.
  EXPECT_DOUBLE_EQ(kbn.Extent().xmin, 140.0);
  KbnDispSetting kept;
  kept.ShowAllNames();
  kbn.SetDispSetting(kept);
  // Emptied so that the size checked next counts just the sheet that RemoveAll takes out.
  areas.clear();
  kbn.RemoveAll(&areas);
  EXPECT_EQ(areas.size(), 1u);
  EXPECT_TRUE(kbn.IsEmpty());
  EXPECT_EQ(kbn.Extent(), FRECT{});
  EXPECT_EQ(kbn.DispSetting(), kept) << "the settings survive emptying";
}

// The output is split at the settings key, and the file lines before it and the settings line
// after it are checked separately.
TEST(KbnBackground, WorkLinesNameEveryFileThenTheSettings) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  Kbn kbn(Kbn::kKind2500);
  ASSERT_EQ(kbn.LoadGmlFiles({Write(dir / "data" / "a.xml", RoadFile(139.0, 35.0)),
                              Write(dir / "data" / "b.xml", RoadFile(140.0, 36.0)),
                              Write(dir / "c.xml", RoadFile(141.0, 37.0))}),
            3);
  std::string out;
  kbn.WriteWorkLines(out, (dir / "work.vlw").string());
  const std::string disp = out.substr(out.find("Kbn2500Disp4="));
  EXPECT_EQ(out.substr(0, out.size() - disp.size()),
            "Kbn2500File=data/a.xml\nKbn2500File=data/b.xml\nKbn2500File=c.xml\n");
  // The settings of kbn were never changed here, so a default object must print the same line.
  std::string own;
  KbnDispSetting().PrintWorkLine(own, "Kbn2500Disp4");
  EXPECT_EQ(disp, own);
  std::string none;
  // A background of kind 4 writes no line at all, not even its settings.
  Kbn(4).WriteWorkLines(none, (dir / "work.vlw").string());
  EXPECT_TRUE(none.empty());
  EXPECT_STREQ(Kbn::DispKey(Kbn::kKindBasic), "KbnDisp");
  EXPECT_STREQ(Kbn::FileKey(Kbn::kKind25000), "Kbn25000File");
}
