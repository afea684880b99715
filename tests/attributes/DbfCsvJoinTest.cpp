// A CSV file joined to a shapefile-backed layer's dBase table and released again: the file as
// the join dialog reads it, the checks of OK, the keys matched by the key field's kind, and the
// release dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <memory>
#include <string>
#include <vector>

#include "attributes/DbfCsvJoin.h"
#include "attributes/ui/CDbfJoinCsvDlg.h"
#include "layers/GenEx.h"
#include "platform/TextCodec.h"
#include "platform/UiServices.h"
#include "tests/support/TestSupport.h"

namespace {

// The span points into the string's own storage and copies nothing, so the string has to outlive
// it. The test below keeps its bytes in a named local for that reason.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Each case is written in UTF-8, turned into CP932 and parsed from memory; "/t.csv" serves as the
// name shown in the messages. The proposed length is the widest of the column's header and cells
// in CP932 bytes: in the first case "code" (4) beats "A1 " (3), and "大阪府" (3 characters of 2
// bytes) gives 6.
TEST(DbfCsvJoin, TheFileAsTheDialogReadsIt) {
  platform::ScopedRecordingUi ui;
  struct Case {
    std::string csv;
    bool read;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lengths;  // of the proposed fields
    std::vector<std::string> warnings;
    const char* note;
  };
  const std::string long300(300, 'x');
  const Case cases[] = {
      {"code,name\r\nA1 ,東京\r\n\r\n \r\nB2,大阪府,extra\r\nC3\r\n", true, {"code", "name"},
       {{"A1 ", "東京"}, {"B2", "大阪府"}, {"C3", ""}}, {4, 6}, {},
       "blank records skipped, surplus cells dropped, missing ones empty; widths in CP932 bytes"},
      {"12,x\r\n13,y\r\n", true, {"12", "x"}, {{"12", "x"}, {"13", "y"}}, {2, 1}, {},
       "a first cell that is a number: the names are values, and that record is data too"},
      {"k,v\r\n1,\"" + long300 + "\"\r\n", true, {"k", "v"}, {{"1", long300}}, {1, 254}, {},
       "a 300-byte column is proposed with length 254"},
      {"k,\"a\r\nb\"\r\n1,2\r\n", true, {"k", "a\r\nb"}, {{"1", "2"}}, {1, 4}, {},
       "a record goes on while its quotes are open"},
      {"k,,v\r\n1,2,3\r\n", true, {"k", "", "v"}, {{"1", "2", "3"}}, {1, 1, 1},
       {"CSVファイル /t.csv の\n2 列目のフィールド名が空白です。\n"}, "an empty name is reported, reading goes on"},
      {"", false, {}, {}, {}, {"データがありません。\n"}, "no record"},
      {"only\r\n1\r\n", false, {}, {}, {},
       {"CSVファイル /t.csv の形式が正しくありません。\n\n先頭レコード（行）のフィールド（列）の数は２つ以上必要です。"},
       "one field in the first record"},
  };
  for (const Case& c : cases) {
    // Messages gather over the whole test, so they are cleared here and the comparison below sees
    // those of this case alone.
    ui.Clear();
    CsvJoinSource source;
    const std::string bytes = platform::Cp932FromUtf8(c.csv);
    EXPECT_EQ(ParseCsvForJoin(Bytes(bytes), "/t.csv", source), c.read) << c.note;
    EXPECT_EQ(ui.Texts(), c.warnings) << c.note;
    // A refused file promises nothing about the contents of source, so header, rows and proposed
    // fields are compared after a successful read.
    if (!c.read) continue;
    EXPECT_EQ(source.header, c.header) << c.note;
    EXPECT_EQ(source.rows, c.rows) << c.note;
    std::vector<int> lengths;
    for (const DbaseField& f : source.proposed) {
      lengths.push_back(f.length);
      // Text is proposed whatever the cells look like; the columns holding 1, 12 or 13 are no
      // exception.
      EXPECT_EQ(f.kind, kDbaseText) << c.note;
    }
    EXPECT_EQ(lengths, c.lengths) << c.note;
  }
  // Names are cut to ten bytes between characters.
  EXPECT_EQ(ProposedJoinField("市区町村名称コード", 5).Name(), "市区町村名");
}

// The key test comes before the field count: the first two calls tick six fields, which would make
// 256, and still get the message about the key.
TEST(DbfCsvJoin, ChecksOfOk) {
  std::vector<DbaseField> fields;
  // 250 fields of 2 bytes leave room for five more below the limit of 255 and use 500 bytes of the
  // record.
  for (int i = 0; i < 250; ++i) fields.push_back(DbaseField::Make("F" + std::to_string(i), 'C', 2, 0));
  Dbase table;
  // A mapping of -1 in each place means that no field takes its values from an earlier one.
  ASSERT_TRUE(table.RestructureFields(fields, std::vector<int>(fields.size(), -1)));
  const std::vector<DbaseField> proposed(6, DbaseField::Make("P", 'C', 10, 0));
  // The flags run parallel to the proposed fields. In five the last flag is off, so the sixth
  // proposal is passed in but must not be counted.
  std::vector<bool> six(6, true), five(6, true), none(6, false);
  five[5] = false;
  EXPECT_EQ(CheckCsvJoin(table, -1, 0, six, proposed).value_or(""), "結合するキーを選択して下さい。");
  EXPECT_EQ(CheckCsvJoin(table, 0, -1, six, proposed).value_or(""), "結合するキーを選択して下さい。");
  EXPECT_EQ(CheckCsvJoin(table, 0, 0, none, proposed).value_or(""), "結合するフィールドを選択して下さい。");
  EXPECT_EQ(CheckCsvJoin(table, 0, 0, six, proposed).value_or(""),
            "結合後のフィールド数が 256 になります。\n255 以下となるようにして下さい。");
  // 250 + 5 = 255 fields, the largest number allowed.
  EXPECT_FALSE(CheckCsvJoin(table, 0, 0, five, proposed).has_value());
  // 250 * 2 + 5 * 700 = 4,000 bytes.
  const std::vector<DbaseField> wide(6, DbaseField::Make("W", 'C', 254, 0));
  std::vector<DbaseField> widths = wide;
  // The length is set straight on the descriptors to reach the record limit with few fields. The
  // unticked sixth would bring the sum to 4,700, so the 4000 in the message shows that it is left
  // out, as is the deletion flag byte that dBase puts before each record.
  for (DbaseField& f : widths) f.length = 700;
  EXPECT_EQ(CheckCsvJoin(table, 0, 0, five, widths).value_or(""),
            "レコード長が 4000 になります。\n4,000未満となるようにして下さい。");
  // 500 + 699 + 4 * 700 = 3,999, the longest record that passes.
  widths[0].length = 699;
  EXPECT_FALSE(CheckCsvJoin(table, 0, 0, five, widths).has_value());
}

// A point layer of four records: an integer key NUM and a text key CODE.
std::unique_ptr<GenEx> KeyedLayer() {
  auto layer = std::make_unique<GenEx>();
  layer->SetGeometryKind(kKindPoint);
  const std::vector<DbaseField> fields = {DbaseField::Make("NUM", 'N', 4, 0), DbaseField::Make("CODE", 'C', 4, 0)};
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in a
  // function that returns one.
  EXPECT_TRUE(layer->Table().RestructureFields(fields, std::vector<int>(fields.size(), -1)));
  // The records have to exist before SetText can fill them. Records count from 1 and fields from
  // 0, hence nums[r - 1] beside record r below.
  layer->Table().AppendBlankRecords(4);
  const char* nums[] = {"12", "13", "14", "15"};
  const char* codes[] = {"A1", "B2", "C3", "D4"};
  for (int r = 1; r <= 4; ++r) {
    GenPoint p;
    p.id = r;
    p.x = 139.0 + 0.01 * r;
    p.y = 35.0;
    layer->AppendPoint(p);
    layer->Table().SetText(r, 0, nums[r - 1]);
    layer->Table().SetText(r, 1, codes[r - 1]);
  }
  // One entry more than there are points, so that indices 1 to 4 all exist beside the records of
  // the same number.
  layer->Attributes().assign(5, GENATR());
  return layer;
}

// Two files are joined one after the other, by the integer key and then by the text key, and the
// first is released again. Later steps rely on the field positions left by earlier ones.
TEST(CDbfJoinCsvDlg, JoinsByTheKeyFieldsRulesAndTheReleaseTakesTheFieldsAway) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  // key: "012" and "12abc" both equal 12 as integers: the first row wins; "A1 " is no "A1".
  const std::string a = (dir.path() / "a.csv").string();
  testsupport::WriteFileBytes(a, platform::Cp932FromUtf8("key,code,人口\r\n012,A1 ,100\r\n12abc,B2,200\r\n,C3,300\r\n"
                                                         "13,D4,400\r\n"));
  std::unique_ptr<GenEx> layer = KeyedLayer();
  {
    CDbfJoinCsvDlg dialog(*layer, dir.path().string());
    // Controls are found by their number as object name; 1072 is the dialog's OK button here.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("1072")->isEnabled()) << "no file yet";
    // The answer to the file dialog has to be queued before OnBrowse asks for it.
    ui.ScriptOpenFile(platform::OpenFileChoice{a, 0});
    dialog.OnBrowse();
    ASSERT_EQ(ui.openDialogs().size(), 1u);
    EXPECT_EQ(ui.openDialogs()[0].title, "CSVファイルの選択");
    EXPECT_EQ(ui.openDialogs()[0].filter, "CSVファイル(*.csv, *.txt)|*.csv;*.txt||");
    EXPECT_TRUE(dialog.findChild<QPushButton*>("1072")->isEnabled());
    // One list row for each CSV column, the later key column included, all ticked at first.
    ASSERT_EQ(dialog.List()->rowCount(), 3);
    EXPECT_EQ(dialog.CheckStates(), (std::vector<bool>{true, true, true}));
    dialog.accept();
    EXPECT_EQ(ui.Texts().back(), "結合するキーを選択して下さい。");
    // Integer key field NUM against column key; only 人口 joined.
    dialog.SetCsvKeyColumn(0);
    dialog.SetDbfKeyField(0);
    // With both keys now set, clearing the ticks makes the next OK stop at the test for chosen
    // fields.
    dialog.SetAllChecks(false);
    dialog.accept();
    EXPECT_EQ(ui.Texts().back(), "結合するフィールドを選択して下さい。");
    dialog.List()->item(2, 0)->setCheckState(Qt::Checked);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  ASSERT_EQ(layer->Table().FieldCount(), 3);
  EXPECT_EQ(layer->Table().GetField(2)->Name(), "人口");
  // The field remembers the file it came from; the release at the end finds its fields by this
  // path.
  EXPECT_EQ(layer->Table().GetField(2)->sourcePath, a);
  // NUM 12 takes 100 from "012", 13 takes 400, while 14 and 15 find no row. The row with the empty
  // key (300) reaches no record.
  const char* expected[] = {"100", "400", "", ""};
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(layer->Table().GetText(r, 2).value_or("?"), expected[r - 1]) << r;

  // A second file joined by the text key CODE.
  const std::string b = (dir.path() / "b.csv").string();
  testsupport::WriteFileBytes(b, platform::Cp932FromUtf8("code,人口\r\nA1 ,1\r\nB2,2\r\n"));
  {
    CDbfJoinCsvDlg dialog(*layer, dir.path().string());
    ASSERT_TRUE(dialog.ReadFile(b));
    dialog.SetCsvKeyColumn(0);
    dialog.SetDbfKeyField(1);
    // The key column is unticked and 人口 stays ticked, so one field is added, under a name the
    // table already has.
    dialog.List()->item(0, 0)->setCheckState(Qt::Unchecked);
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
  }
  ASSERT_EQ(layer->Table().FieldCount(), 4);
  EXPECT_EQ(layer->Table().GetText(1, 3).value_or("?"), "") << "\"A1 \" does not match A1";
  EXPECT_EQ(layer->Table().GetText(2, 3).value_or("?"), "2");

  // The release dialog lists both files; releasing the first keeps the second's field of the
  // same name.
  std::vector<std::string> sources;
  layer->Table().GetJoinedSources(sources);
  CDbfRelCsvDlg release(sources);
  ASSERT_EQ(release.List()->count(), 2);
  EXPECT_FALSE(release.findChild<QPushButton*>("1071")->isEnabled());
  release.List()->item(0)->setSelected(true);
  EXPECT_TRUE(release.findChild<QPushButton*>("1071")->isEnabled());
  // The dialog was given paths and no table, so it can do no more than record the choice;
  // RemoveJoinedFields below does the removal.
  release.OnRelease();
  ASSERT_EQ(release.Chosen(), (std::vector<std::string>{a}));
  ASSERT_TRUE(layer->Table().RemoveJoinedFields(release.Chosen()[0]));
  ASSERT_EQ(layer->Table().FieldCount(), 3);
  // With the field of the first file gone, the one from the second moves from index 3 to 2.
  EXPECT_EQ(layer->Table().GetField(2)->sourcePath, b);
  EXPECT_EQ(layer->Table().GetText(2, 2).value_or("?"), "2");
  CDbfRelCsvDlg all({a, b});
  // Releasing all needs no selected row and gives the paths in the order they were handed in.
  all.OnReleaseAll();
  EXPECT_EQ(all.Chosen(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(all.size(), QSize(400, 200));
}

}  // namespace
