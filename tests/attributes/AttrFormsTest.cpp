// The attribute forms of points, lines, polygons, texts and road lines on the offscreen
// platform: controls set by number, OK, and the object records checked; the forms behind
// the user layer's seam (Cancel, read-only layers, text the layer files cannot hold, a
// Japanese text saved and loaded again); the rules the forms apply, and the road and text
// keyword searches.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "attributes/AttrFormRules.h"
#include "attributes/ui/AttrObjectForms.h"
#include "attributes/ui/CAttrFormDlg.h"
#include "attributes/ui/CAttrFormDlg2.h"
#include "attributes/ui/CAttrFormTxtDlg.h"
#include "attributes/ui/CFindAttrDlg2.h"
#include "attributes/ui/CPolFormDlg.h"
#include "draw/GenDraw.h"
#include "draw/MarkTables.h"
#include "draw/controls/ui/ColorButton.h"
#include "draw/controls/ui/MarkButton.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "platform/UiServices.h"
#include "platform/ui/WindowUtil.h"
#include "tests/layers/LayerFixtures.h"
#include "common/Messages.h"
#include "tests/support/TestSupport.h"

namespace {

// The forms name their controls by number, so the object name "1121" stands for control 1121. The
// lookup also checks the widget type; a wrong number or type is reported here with the number.
template <typename W>
W* Control(const QWidget& dialog, int id) {
  W* w = dialog.findChild<W*>(QString::number(id));
  EXPECT_NE(w, nullptr) << "control " << id;
  return w;
}

// click() does nothing on a disabled button, so a test that presses a locked OK or search button
// sees no effect at all.
void Click(const QWidget& dialog, int id) { Control<QAbstractButton>(dialog, id)->click(); }
// setText replaces the whole content and emits textChanged but not textEdited, so only form logic
// tied to textChanged reacts to this.
void Type(const QWidget& dialog, int id, const char* text) {
  Control<QLineEdit>(dialog, id)->setText(QString::fromUtf8(text));
}
std::string Text(const QWidget& dialog, int id) {
  return Control<QLineEdit>(dialog, id)->text().toStdString();
}

// A layer of one kind with its display name (the forms' captions show it).
void Prepare(Gen& layer, int kind, int layout = kAttributeLayoutStandard) {
  // The kind and layout are set before a form is built on the layer. The display name is the same
  // for each kind, so a caption test on a point layer still expects the line name.
  layer.SetGeometryKind(kind);
  layer.SetDisplayName("道路.gen （線）");
  layer.SetAttributeLayout(layout);
}

// --- The rules ----------------------------------------------------------------------------

TEST(AttrFormRules, RouteNumbersDatesHeightsAndSharedRoutes) {
  // The pairs fit this rule: below 70000 the last digit is dropped (12345 gives 1234, 69999 gives
  // 6999); from 70000 on the last digit is dropped and the last three of the rest are kept (70123
  // gives 7012, then 012, so 12; 123456 gives 12345, then 345). Text without a number gives 0.
  struct Route {
    const char* id;
    int number;
  } const routes[] = {{"12345", 1234}, {"70123", 12}, {"123456", 345}, {"abc", 0}, {"", 0},
                      {"69999", 6999}, {"70000", 0}};
  for (const Route& r : routes) EXPECT_EQ(RouteNumberFromId(r.id), r.number) << r.id;

  // Dash, slash and colon all separate the parts, and a time after the day is ignored. A missing
  // day stays 0 while year and month are kept; text that does not start with a number gives zeros
  // throughout.
  struct Date {
    const char* text;
    FormDate date;
  } const dates[] = {
      {"2020-05-10", {2020, 5, 10}},
      {"2020/5/10 12:30", {2020, 5, 10}},
      {"2020-05-10T12:00", {2020, 5, 10}},
      {"2021/7", {2021, 7, 0}},         // the calendar then keeps its own day
      {"2021:07:04", {2021, 7, 4}},
      {"令和3年", {0, 0, 0}},
  };
  for (const Date& d : dates) {
    const FormDate got = ReadFormDate(d.text);
    EXPECT_EQ(got.year, d.date.year) << d.text;
    EXPECT_EQ(got.month, d.date.month) << d.text;
    EXPECT_EQ(got.day, d.date.day) << d.text;
  }
  // Up to 39 bytes the text is read; from 40 bytes on the date is all zero.
  std::string padded = "2021-07-04 ";
  // Filled to one byte below the limit, so that the single '.' added afterwards crosses it. The
  // date at the front is the same both times; only the length decides.
  padded.resize(kFormDateTextBytes - 1, '.');
  EXPECT_EQ(ReadFormDate(padded).day, 4);
  padded += '.';
  EXPECT_EQ(ReadFormDate(padded).year, 0);
  EXPECT_EQ(ReadFormDate(padded).day, 0);
  EXPECT_EQ(FormatFormDate(2021, 7, 4), "2021-07-04");

  // Metres times 100, rounded to the nearest centimetre: 2.504 is 250.4 and gives 250, 0.005 is
  // 0.5 and gives 1, 0.004 is 0.4 and gives 0. Since 0 means refused, heights that round to
  // nothing, negative ones, and 1e300, which no 32-bit integer holds, all end there.
  struct Height {
    const char* metres;
    std::int32_t centimetres;  // 0: refused
  } const heights[] = {{"2.504", 250}, {"2.506", 251}, {"2.50", 250}, {"0.005", 1},
                       {"0.004", 0},   {"0", 0},       {"-3", 0},     {"abc", 0},
                       {"", 0},        {"1e300", 0}};
  for (const Height& h : heights) EXPECT_EQ(RealSizeFromMetres(h.metres), h.centimetres) << h.metres;
  EXPECT_EQ(MetresText(250), "2.50");

  // Leading digits count and the rest is ignored; without any the id is 0. A number too large for
  // 32 bits stops at the largest value instead of wrapping round.
  EXPECT_EQ(UserIdFromText("42abc"), 42);
  EXPECT_EQ(UserIdFromText("abc"), 0);
  EXPECT_EQ(UserIdFromText("99999999999"), 2147483647);

  // The split has four places, and missing routes are empty. Joining writes all four, so two
  // routes come back with two trailing commas and the text is no longer equal to the one read.
  const auto shared = SplitSharedRoutes("国道1号,国道2号");
  EXPECT_EQ(shared[0], "国道1号");
  EXPECT_EQ(shared[1], "国道2号");
  EXPECT_EQ(shared[2], "");
  EXPECT_EQ(JoinSharedRoutes(shared), "国道1号,国道2号,,");
  // A fifth part is dropped, not appended to the fourth.
  EXPECT_EQ(SplitSharedRoutes("a,b,c,d,e")[3], "d");

  // Edit controls work with LF and the records with CR LF. On the way back an existing CR LF must
  // stay as it is; turning each LF into CR LF blindly would double its CR.
  EXPECT_EQ(LineBreaksForEdit("一\r\n二"), "一\n二");
  EXPECT_EQ(LineBreaksForRecord("一\n二\r\n三"), "一\r\n二\r\n三");

  // The fullwidth tilde and the square metre sign are in CP932 but not in a strict Shift_JIS
  // table, so this fails if the check uses the wrong encoding.
  EXPECT_TRUE(FitsCp932("東京都千代田区～㎡ｶﾅ"));
  EXPECT_FALSE(FitsCp932("𠮷野家"));  // outside CP932
  // One character outside the code page is enough to refuse the whole text.
  EXPECT_FALSE(FitsCp932("café 😀"));
}

// --- The forms, table-driven -------------------------------------------------------------

struct Objects {
  // A case fills and checks the record of its own kind; the other records only exist so that one
  // struct serves every form.
  GenPoint point;
  GenLine line;
  GenPolygon polygon;
  GenText text;
  // Shared by the kinds: each form takes its own object record together with these text fields.
  GENATR attributes;
};

// start fills the records before the form is built, and set runs on the finished form, where it
// may also check how the form opened. modified is the expected answer after OK, and check looks at
// the records after the change has been applied. start, set and check may be empty.
struct FormCase {
  const char* note;
  int kind;
  int layout;
  std::function<void(Objects&)> start;
  std::function<void(QDialog&)> set;
  bool modified;
  std::function<void(const Objects&)> check;
};

// Builds the form of the case's kind, sets the controls, presses OK and applies a change.
bool RunCase(const Gen& layer, const FormCase& c, Objects& o) {
  std::unique_ptr<QDialog> form;
  std::function<bool()> modified;
  std::function<void()> apply;
  // The form classes are reached through their concrete type here, so one generic lambda serves
  // them all. It hands the form to the unique_ptr and keeps the raw pointer in two closures, which
  // are valid only as long as form lives.
  const auto bind = [&](auto* f) {
    form.reset(f);
    modified = [f] { return f->IsModified(); };
    apply = [f] { f->ApplyToObject(); };
  };
  switch (c.kind) {
    case kKindPoint: bind(new CPntFormDlg(layer, o.point, o.attributes)); break;
    case kKindLine:
      // Only lines have a second form; the layout is not looked at for the other kinds.
      if (c.layout == kAttributeLayoutRoad) {
        bind(new CAttrFormDlg2(layer, o.line, o.attributes));
      } else {
        bind(new CArcFormDlg(layer, o.line, o.attributes));
      }
      break;
    case kKindPolygon: bind(new CPolFormDlg(layer, o.polygon, o.attributes)); break;
    default: bind(new CAttrFormTxtDlg(layer, o.text, o.attributes)); break;
  }
  if (c.set) c.set(*form);
  // The form is never shown or run in an event loop. OK is clicked directly, and result() tells
  // whether the form accepted its input.
  Click(*form, 1);
  EXPECT_EQ(form->result(), QDialog::Accepted) << c.note;
  // The form writes to the records only through this call, and only when it reports a change. A
  // form that wrongly reports no change therefore shows up in the case's check as an old value.
  if (modified()) apply();
  return modified();
}

TEST(AttrForms, ModifiedFlagAndWhatOkWrites) {
  platform::ScopedRecordingUi ui;
  // Read from the mark table, so the cases expect whatever colour the table holds for this mark.
  const std::uint32_t vectorColour = GetVectorMarkColor(10001);
  // Has to agree with text250 below in face, height and weight. Otherwise choosing the same font
  // again would be a real change and its case would fail.
  platform::LogFont sameFont;
  sameFont.faceName = "ＭＳ ゴシック";
  sameFont.height = -14;
  sameFont.weight = 400;
  platform::LogFont italicFont = sameFont;
  italicFont.italic = 1;
  // Common start of the text cases: a real size of 250 cm and a complete font. The title is filled
  // because the text form refuses an empty text, and then OK would not be accepted.
  const auto text250 = [](Objects& o) {
    o.text.groundSize = 250;
    o.text.faceName = "ＭＳ ゴシック";
    o.text.pixelHeight = -14;
    o.text.weight = 400;
    o.text.backgroundMode = 2;
    o.attributes.fields[kAttrTitle] = "東京駅";
  };
  const FormCase cases[] = {
      {"a line of style 1005 opens with the arrow and style 5; OK alone changes nothing",
       kKindLine, 0, [](Objects& o) { o.line.lineStyle = 1005; },
       [](QDialog& d) {
         // 1005 is split into 1000 for the arrow and 5 for the style. The style is read from the
         // combo entry's data, since the entry's index need not be the same number.
         EXPECT_TRUE(Control<QCheckBox>(d, 1021)->isChecked());
         EXPECT_EQ(Control<QComboBox>(d, 1281)->currentData().toInt(), 5);
         EXPECT_EQ(Control<QLabel>(d, 1171)->text().toStdString(), "線種");
       },
       false, [](const Objects& o) { EXPECT_EQ(o.line.lineStyle, 1005); }},
      {"unchecking the arrow stores the plain style", kKindLine, 0,
       [](Objects& o) { o.line.lineStyle = 1005; }, [](QDialog& d) { Click(d, 1021); }, true,
       [](const Objects& o) { EXPECT_EQ(o.line.lineStyle, 5); }},
      {"checking the arrow adds 1000", kKindLine, 0, [](Objects& o) { o.line.lineStyle = 5; },
       [](QDialog& d) { Click(d, 1021); }, true,
       [](const Objects& o) { EXPECT_EQ(o.line.lineStyle, 1005); }},
      {"a vector mark brings and locks its colour", kKindPoint, 0,
       [](Objects& o) {
         o.point.symbol = 3;
         o.point.colour = 0x00FF00;
       },
       [vectorColour](QDialog& d) {
         EXPECT_EQ(Control<QLabel>(d, 1171)->text().toStdString(), "記号");
         auto* mark = Control<MarkButton>(d, 1077);
         // Setting the code and sending the signal by hand stands for a choice made in the mark
         // button; the form's reaction to MarkChanged is what locks the colour.
         mark->SetCode(10001);
         emit mark->MarkChanged(10001);
         EXPECT_FALSE(Control<ColorButton>(d, 1071)->isEnabled());
         EXPECT_EQ(Control<ColorButton>(d, 1071)->GetColour(), vectorColour);
       },
       true,
       [vectorColour](const Objects& o) {
         EXPECT_EQ(o.point.symbol, 10001);
         EXPECT_EQ(o.point.colour, vectorColour);
       }},
      {"a bitmap mark after a vector mark unlocks the colour and keeps it", kKindPoint, 0,
       [](Objects& o) { o.point.symbol = 10001; },
       [vectorColour](QDialog& d) {
         // The start sets a vector mark but no colour. That vectorColour is found after the
         // unlocking shows that the form took over the mark's colour when it opened.
         auto* colour = Control<ColorButton>(d, 1071);
         EXPECT_FALSE(colour->isEnabled()) << "locked from the start";
         auto* mark = Control<MarkButton>(d, 1077);
         mark->SetCode(4);
         emit mark->MarkChanged(4);
         EXPECT_TRUE(colour->isEnabled());
         EXPECT_EQ(colour->GetColour(), vectorColour);
       },
       true,
       [vectorColour](const Objects& o) {
         EXPECT_EQ(o.point.symbol, 4);
         EXPECT_EQ(o.point.colour, vectorColour);
       }},
      {"changing only the remarks", kKindPoint, 0,
       [](Objects& o) { o.attributes.fields[kAttrRemarks] = "旧"; },
       [](QDialog& d) { Type(d, 1129, "新しい備考"); }, true,
       [](const Objects& o) { EXPECT_EQ(o.attributes.fields[kAttrRemarks], "新しい備考"); }},
      {"retyping the same remarks", kKindPoint, 0,
       [](Objects& o) { o.attributes.fields[kAttrRemarks] = "備考"; },
       [](QDialog& d) { Type(d, 1129, "備考"); }, false, nullptr},
      {"content keeps its CR LF line breaks", kKindLine, 0,
       [](Objects& o) { o.attributes.fields[kAttrContent] = "一行目\r\n二行目"; },
       [](QDialog& d) {
         // The record holds CR LF but the edit shows LF. The comparison on OK has to allow for
         // that; otherwise opening a text of several lines and pressing OK would count as a
         // change.
         EXPECT_EQ(Control<QPlainTextEdit>(d, 1126)->toPlainText().toStdString(), "一行目\n二行目");
       },
       false, nullptr},
      {"a user id that is no number gives 0", kKindLine, 0, [](Objects& o) { o.line.id = 7; },
       [](QDialog& d) { Type(d, 1121, "abc"); }, true,
       [](const Objects& o) { EXPECT_EQ(o.line.id, 0); }},
      {"a polygon of fill 9 opens on the tenth brush; OK alone changes nothing", kKindPolygon, 0,
       [](Objects& o) {
         // Fill codes and boundary styles count from 0, as the combo entries do, so code 9 is
         // index 9 and thus the tenth entry.
         o.polygon.fillCode = 9;
         o.polygon.boundaryStyle = 2;
       },
       [](QDialog& d) {
         EXPECT_EQ(Control<QComboBox>(d, 1281)->currentIndex(), 9);
         EXPECT_EQ(Control<QComboBox>(d, 1282)->currentIndex(), 2);
       },
       false, nullptr},
      {"a polygon's fill and boundary", kKindPolygon, 0, [](Objects& o) { o.polygon.fillCode = 1; },
       [](QDialog& d) {
         Control<QComboBox>(d, 1281)->setCurrentIndex(11);
         Control<QComboBox>(d, 1282)->setCurrentIndex(0);
       },
       true,
       [](const Objects& o) {
         EXPECT_EQ(o.polygon.fillCode, 11);
         EXPECT_EQ(o.polygon.boundaryStyle, 0);
       }},
      {"a text of 250 cm shows 2.50 m; 2.504 keeps 250", kKindText, 0, text250,
       [](QDialog& d) {
         // A ground size other than 0 opens with the real-size box checked, and 250 cm is shown as
         // 2.50.
         EXPECT_TRUE(Control<QCheckBox>(d, 1021)->isChecked());
         EXPECT_EQ(Text(d, 1122), "2.50");
         // The typed text differs from the one shown, but 2.504 m rounds to the stored 250 cm. The
         // flag compares the stored unit and not the text, so nothing counts as changed.
         Type(d, 1122, "2.504");
       },
       false, nullptr},
      {"2.506 m rounds to 251", kKindText, 0, text250, [](QDialog& d) { Type(d, 1122, "2.506"); },
       true, [](const Objects& o) { EXPECT_EQ(o.text.groundSize, 251); }},
      {"real size off stores 0 whatever the height says", kKindText, 0, text250,
       [](QDialog& d) { Click(d, 1021); }, true,
       [](const Objects& o) { EXPECT_EQ(o.text.groundSize, 0); }},
      {"the radio at the left of the top row: left of and above the anchor", kKindText, 0, text250,
       [](QDialog& d) { Click(d, 1309); }, true,
       [](const Objects& o) {
         // The radios tested here fit 1301 + horizontal + 3 * vertical: 1309 is 2 and 2, 1306 is 2
         // and 1, 1301 is 0 and 0. Horizontal 2 is left of the anchor and vertical 2 above it.
         EXPECT_EQ(o.text.horizontalPlacement, 2);
         EXPECT_EQ(o.text.verticalPlacement, 2);
       }},
      {"the radio at the right of the bottom row: right of and below", kKindText, 0,
       [text250](Objects& o) {
         // Runs the common start first and then sets the placement; in the other order a later
         // addition to text250 could overwrite it.
         text250(o);
         o.text.horizontalPlacement = 2;
         o.text.verticalPlacement = 1;
       },
       [](QDialog& d) {
         EXPECT_TRUE(Control<QRadioButton>(d, 1306)->isChecked());
         Click(d, 1301);
       },
       true,
       [](const Objects& o) {
         EXPECT_EQ(o.text.horizontalPlacement, 0);
         EXPECT_EQ(o.text.verticalPlacement, 0);
       }},
      {"the same font again changes nothing", kKindText, 0, text250,
       [&ui, sameFont](QDialog& d) {
         // The answer has to be scripted before the click, because the click asks for the font at
         // once.
         ui.ScriptFont(sameFont);
         Click(d, 1071);
         EXPECT_EQ(Control<QAbstractButton>(d, 1071)->text().toStdString(), "ＭＳ ゴシック");
       },
       false, nullptr},
      {"the same face in italic", kKindText, 0, text250,
       [&ui, italicFont](QDialog& d) {
         // Only the italic flag differs from the stored font, so a comparison of face, height and
         // weight alone would miss this change.
         ui.ScriptFont(italicFont);
         Click(d, 1071);
       },
       true, [](const Objects& o) { EXPECT_EQ(o.text.italic, 1); }},
      {"transparent background and vertical writing", kKindText, 0, text250,
       [](QDialog& d) {
         // The background starts at 2 through text250, so the 1 expected below comes from this
         // click. Neither click may undo the other's effect.
         Click(d, 1023);
         Click(d, 1022);
       },
       true,
       [](const Objects& o) {
         EXPECT_EQ(o.text.backgroundMode, 1);
         EXPECT_EQ(o.text.vertical, 1);
       }},
      {"road: shared routes are written back as four values", kKindLine, kAttributeLayoutRoad,
       [](Objects& o) {
         o.line.lineStyle = 3;
         // The fraction shows that the length is displayed in whole units. It reads 1234, like the
         // route number taken from id 12345, but the two stand in separate controls.
         o.line.length = 1234.4;
         o.attributes.fields[0] = "12345";
         o.attributes.fields[5] = "国道1号,国道2号";
         // The case touches no control for this field; it has to survive the form's rewriting of
         // the others.
         o.attributes.fields[8] = "残る";
       },
       [](QDialog& d) {
         EXPECT_EQ(Text(d, 1121), "1234");
         EXPECT_EQ(Text(d, 1124), "1234");
         EXPECT_EQ(Text(d, 1127), "国道1号");
         EXPECT_EQ(Text(d, 1128), "国道2号");
         EXPECT_EQ(Text(d, 1129), "");
       },
       true,
       [](const Objects& o) {
         // No control was changed, yet the case expects a change: the two stored routes are joined
         // again as four, and the added commas make the text differ from the stored one.
         EXPECT_EQ(o.attributes.fields[5], "国道1号,国道2号,,");
         EXPECT_EQ(o.attributes.fields[8], "残る");
       }},
      {"road: the route number follows the id as it is typed", kKindLine, kAttributeLayoutRoad,
       [](Objects& o) { o.attributes.fields[5] = "a,b,c,d"; },
       [](QDialog& d) {
         // The route number is worked out while the id is being typed, before OK. The shared
         // routes already hold four values here, so writing them back is no change of its own.
         Type(d, 1134, "70123");
         EXPECT_EQ(Text(d, 1121), "12");
         Type(d, 1122, "国道１号");
         Control<QCheckBox>(d, 1021)->setChecked(true);
       },
       true,
       [](const Objects& o) {
         EXPECT_EQ(o.attributes.fields[0], "70123");
         EXPECT_EQ(o.attributes.fields[1], "国道１号");
         // Style 1 plus 1000 for the arrow, by the same rule as in the ordinary line form.
         EXPECT_EQ(o.line.lineStyle, 1001) << "no style selected: the first entry";
       }},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.note);
    // Each case gets its own layer and records, so no case sees what an earlier one applied.
    Gen layer;
    Prepare(layer, c.kind, c.layout);
    Objects o;
    // Plain starting values for the records; start runs afterwards and may replace them.
    o.point.symbol = 1;
    o.line.lineStyle = 1;
    o.text.backgroundMode = 2;
    if (c.start) c.start(o);
    // Copied after start, so the comparison below is with the state the form opened on.
    const Objects before = o;
    EXPECT_EQ(RunCase(layer, c, o), c.modified);
    if (c.check) c.check(o);
    if (!c.modified) {
      EXPECT_EQ(o.attributes.fields, before.attributes.fields);
    }
  }
  // The font cases script their answers and no other case should ask the user anything. A message
  // or prompt that came up unexpectedly is caught here.
  EXPECT_EQ(ui.unscripted(), 0);
}

TEST(AttrForms, RefusalsKeepTheFormOpen) {
  platform::ScopedRecordingUi ui;
  struct Refusal {
    const char* note;
    int kind;
    std::function<void(QDialog&)> set;
    const char* message;
  } const refusals[] = {
      {"empty user id", kKindPoint, [](QDialog& d) { Type(d, 1121, ""); }, "User ID を入力して下さい。"},
      {"empty polygon user id", kKindPolygon, [](QDialog& d) { Type(d, 1121, ""); },
       "User ID を入力して下さい。"},
      {"empty text", kKindText, [](QDialog& d) { Type(d, 1121, ""); }, "注記を入力して下さい。"},
      {"real size below 0.005 m", kKindText,
       [](QDialog& d) {
         // A valid text has to be there first; with an empty one the form would complain about the
         // text before the size was the point at issue.
         Type(d, 1121, "駅");
         Control<QCheckBox>(d, 1021)->setChecked(true);
         // 0.004 m is 0.4 cm and rounds to 0, which is the refused value; 0.005 m would round to 1
         // and pass.
         Type(d, 1122, "0.004");
       },
       "実寸を入力して下さい。"},
      {"real size not a number", kKindText,
       [](QDialog& d) {
         Type(d, 1121, "駅");
         Control<QCheckBox>(d, 1021)->setChecked(true);
         Type(d, 1122, "高い");
       },
       "実寸を入力して下さい。"},
      {"a title CP932 cannot hold", kKindLine, [](QDialog& d) { Type(d, 1122, "𠮷野家"); },
       "「タイトル」に保存できない文字があります。\nシフトJISで表せる文字に直して下さい。"},
      {"a text CP932 cannot hold", kKindText, [](QDialog& d) { Type(d, 1121, "😀"); },
       "「注記」に保存できない文字があります。\nシフトJISで表せる文字に直して下さい。"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.note);
    // Drops the messages of the previous entry, so that the exact comparison below sees this one
    // alone.
    ui.Clear();
    Gen layer;
    Prepare(layer, r.kind);
    Objects o;
    o.text.backgroundMode = 2;
    const Objects before = o;
    std::unique_ptr<QDialog> form;
    // Starts as true so that the expectation of false can only be met by the form's own answer.
    bool modified = true;
    // RunCase cannot be used here, since it expects OK to be accepted. Each branch keeps the
    // concrete type just long enough to ask for IsModified.
    if (r.kind == kKindPoint) {
      auto* f = new CPntFormDlg(layer, o.point, o.attributes);
      form.reset(f);
      r.set(*f);
      Click(*f, 1);
      modified = f->IsModified();
    } else if (r.kind == kKindLine) {
      auto* f = new CArcFormDlg(layer, o.line, o.attributes);
      form.reset(f);
      r.set(*f);
      Click(*f, 1);
      modified = f->IsModified();
    } else if (r.kind == kKindPolygon) {
      auto* f = new CPolFormDlg(layer, o.polygon, o.attributes);
      form.reset(f);
      r.set(*f);
      Click(*f, 1);
      modified = f->IsModified();
    } else {
      auto* f = new CAttrFormTxtDlg(layer, o.text, o.attributes);
      form.reset(f);
      r.set(*f);
      Click(*f, 1);
      modified = f->IsModified();
    }
    // 0 is the result a dialog starts with, and nothing here rejects the form. It therefore means
    // that accept() was never reached.
    EXPECT_EQ(form->result(), 0) << "still open";
    EXPECT_FALSE(modified);
    // Compares the whole list: exactly one message, so a form must stop at the first refusal
    // instead of reporting several.
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{r.message});
    EXPECT_EQ(o.attributes.fields, before.attributes.fields);
  }
}

TEST(AttrForms, ReadOnlyLayersOnlyShowTheirData) {
  for (int kind : {kKindPoint, kKindLine, kKindPolygon, kKindText}) {
    for (int layout : {kAttributeLayoutStandard, kAttributeLayoutRoad}) {
      // The road layout has a form of its own for lines only, so the other kinds run once, with
      // the standard layout.
      if (layout == kAttributeLayoutRoad && kind != kKindLine) continue;
      SCOPED_TRACE(kind * 10 + layout);
      Gen layer;
      Prepare(layer, kind, layout);
      // Set before the form is built, because the locked OK button is expected from the moment it
      // opens.
      layer.SetReadOnly(true);
      Objects o;
      o.attributes.fields[kAttrTitle] = "見るだけ";
      std::unique_ptr<QDialog> form;
      if (kind == kKindPoint) form = std::make_unique<CPntFormDlg>(layer, o.point, o.attributes);
      if (kind == kKindLine && layout == kAttributeLayoutRoad) {
        form = std::make_unique<CAttrFormDlg2>(layer, o.line, o.attributes);
      } else if (kind == kKindLine) {
        form = std::make_unique<CArcFormDlg>(layer, o.line, o.attributes);
      }
      if (kind == kKindPolygon) form = std::make_unique<CPolFormDlg>(layer, o.polygon, o.attributes);
      if (kind == kKindText) form = std::make_unique<CAttrFormTxtDlg>(layer, o.text, o.attributes);
      EXPECT_FALSE(Control<QAbstractButton>(*form, 1)->isEnabled());
      // The same record field appears in a different control per form: the text itself in 1121,
      // the road form's id in 1134, and the title in 1122 elsewhere.
      const int firstText = kind == kKindText ? 1121 : (layout == kAttributeLayoutRoad ? 1134 : 1122);
      EXPECT_EQ(Text(*form, firstText), "見るだけ") << "the data are shown";
    }
  }
}

TEST(AttrForms, UserIdFieldFollowsThematicDisplayAndTheCaptionNamesTheLayer) {
  Gen layer;
  Prepare(layer, kKindPoint);
  Objects o;
  o.point.id = 17;
  {
    // This form lives in its own block and is gone before the draw settings change. The test
    // covers the state at opening, not a form that is already open.
    CPntFormDlg form(layer, o.point, o.attributes);
    EXPECT_TRUE(Control<QLineEdit>(form, 1121)->isEnabled());
    EXPECT_EQ(Text(form, 1121), "17");
    EXPECT_EQ(form.windowTitle().toStdString(), "属性情報の確認・変更  道路.gen （線）");
  }
  layer.SetDrawer(std::make_unique<GenDraw>(&layer, nullptr, nullptr));
  DrawSetting settings = layer.GetDrawSettings();
  settings.thematicFlags = DrawSetting::kClassesShown;
  // An assertion, because with the setting refused the enabled field below would say nothing about
  // thematic display.
  ASSERT_TRUE(layer.SetDrawSettings(settings));
  CPntFormDlg point(layer, o.point, o.attributes);
  EXPECT_FALSE(Control<QLineEdit>(point, 1121)->isEnabled());
  CPolFormDlg polygon(layer, o.polygon, o.attributes);
  EXPECT_FALSE(Control<QLineEdit>(polygon, 1121)->isEnabled());
}

TEST(AttrForms, EscapeNeverClosesAndEnterActsOnlyWhereItMay) {
  Gen layer;
  Prepare(layer, kKindLine);
  Objects o;
  CArcFormDlg form(layer, o.line, o.attributes);
  // Has to be shown: the test recognises a closed form by isVisible(), which is false for a form
  // never shown.
  form.show();
  const auto press = [&](QWidget* target, int key) {
    // Sent straight to the widget. A key press the widget does not accept travels up to its
    // parents, which is how a plain QDialog closes on Esc and presses its default button on Enter.
    // The form has to stop both.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
  };
  auto* title = Control<QLineEdit>(form, 1122);
  title->setFocus();
  press(title, Qt::Key_Escape);
  EXPECT_TRUE(form.isVisible()) << "Esc is swallowed";
  press(title, Qt::Key_Return);
  EXPECT_TRUE(form.isVisible()) << "Enter in the title does nothing";
  auto* content = Control<QPlainTextEdit>(form, 1126);
  content->setFocus();
  content->setPlainText("一");
  // setPlainText leaves the cursor at the start, where Enter would put the line break before the
  // character instead of after it.
  content->moveCursor(QTextCursor::End);
  press(content, Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(content->toPlainText().toStdString(), "一\n") << "Enter in the content makes a line";
  auto* ok = Control<QPushButton>(form, 1);
  ok->setFocus();
  press(ok, Qt::Key_Return);
  EXPECT_FALSE(form.isVisible()) << "Enter on OK closes";
  EXPECT_EQ(form.result(), QDialog::Accepted);

  CAttrFormTxtDlg text(layer, o.text, o.attributes);
  text.show();
  auto* textEdit = Control<QLineEdit>(text, 1121);
  // Needed for the Enter check: with an empty text, OK would be refused and the form would stay
  // open even if Enter had wrongly pressed it.
  textEdit->setText("駅");
  textEdit->setFocus();
  press(textEdit, Qt::Key_Return);
  press(textEdit, Qt::Key_Escape);
  EXPECT_TRUE(text.isVisible());
}

TEST(AttrForms, TheUserIdFieldOfPointsAndLinesClosesTheInputMethodWhileFocused) {
  Gen layer;
  Prepare(layer, kKindLine);
  Objects o;
  // The focus events are sent directly, so the test depends neither on a shown window nor on which
  // widget really holds the focus.
  const auto focus = [](QWidget* w, QEvent::Type type) {
    QFocusEvent event(type, Qt::TabFocusReason);
    QApplication::sendEvent(w, &event);
  };
  CArcFormDlg line(layer, o.line, o.attributes);
  auto* id = Control<QLineEdit>(line, 1121);
  // The input method has to be open to begin with; otherwise neither the closing nor the return to
  // the earlier state could be seen.
  ASSERT_TRUE(platform::IsImeOpen(id));
  focus(id, QEvent::FocusIn);
  EXPECT_FALSE(platform::IsImeOpen(id));
  focus(id, QEvent::FocusOut);
  EXPECT_TRUE(platform::IsImeOpen(id)) << "the remembered state comes back";
  CPolFormDlg polygon(layer, o.polygon, o.attributes);
  auto* polygonId = Control<QLineEdit>(polygon, 1121);
  focus(polygonId, QEvent::FocusIn);
  EXPECT_TRUE(platform::IsImeOpen(polygonId)) << "the polygon form leaves it alone";
}

// The date entry: the calendar opens on the field's date and writes the chosen day back.
TEST(AttrForms, CalendarDateEntryAndFileChoice) {
  platform::ScopedRecordingUi ui;
  Gen layer;
  Prepare(layer, kKindPolygon);
  Objects o;
  o.attributes.fields[kAttrRegistrationDate] = "2021-07-04";
  o.attributes.fields[kAttrUpdateDate] = "2021/7";
  o.attributes.fields[kAttrImageFile] = "/data/photos/a.jpg";
  CPolFormDlg form(layer, o.polygon, o.attributes);
  QDate seen;
  // Has to be called before the click that opens the calendar, because that click returns only
  // when the calendar closes. The zero timer fires inside the calendar's own event loop, notes the
  // date it opened on, makes the choice and ends it.
  const auto answerCalendar = [&seen](bool accept, QDate pick) {
    // accept and pick are copied, since this function has returned by the time the timer fires;
    // seen belongs to the test and outlives it.
    QTimer::singleShot(0, [&seen, accept, pick] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      EXPECT_EQ(modal->objectName().toStdString(), "503");
      auto* calendar = modal->findChild<QCalendarWidget*>("1001");
      seen = calendar->selectedDate();
      // An invalid date means that nothing is picked, so OK confirms the day the calendar opened
      // on.
      if (pick.isValid()) calendar->setSelectedDate(pick);
      modal->findChild<QAbstractButton*>(accept ? "1" : "2")->click();
    });
  };
  answerCalendar(true, QDate());
  Click(form, 1072);
  EXPECT_EQ(seen, QDate(2021, 7, 4));
  EXPECT_EQ(Text(form, 1123), "2021-07-04");
  // The field holds "2021/7", which has a month but no day. The calendar cannot open on that, but
  // the picked day replaces the text in full form.
  answerCalendar(true, QDate(2022, 2, 28));
  Click(form, 1073);
  EXPECT_NE(seen, QDate(2021, 7, 0)) << "an invalid day leaves the calendar on its own";
  EXPECT_EQ(Text(form, 1130), "2022-02-28");
  answerCalendar(false, QDate(2023, 1, 1));
  Click(form, 1073);
  EXPECT_EQ(Text(form, 1130), "2022-02-28") << "Cancel keeps the text";

  // The first choice answers with a file and the second with an empty list, which stands for
  // Cancel. Each answer is scripted just before its own click.
  ui.ScriptFiles({"/data/photos/b.png"});
  Click(form, 1074);
  ui.ScriptFiles({});
  Click(form, 1075);
  // Has to hold before the entries are read by index below.
  ASSERT_EQ(ui.openDialogs().size(), 2u);
  EXPECT_EQ(ui.openDialogs()[0].title, "画像ファイルの選択");
  // The folder comes from the path already in the field, /data/photos/a.jpg, without its file
  // name.
  EXPECT_EQ(ui.openDialogs()[0].folder, "/data/photos/");
  EXPECT_EQ(ui.openDialogs()[0].filter,
            "画像ファイル(*.bmp, *.jpg, *.png, *.tif)|*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff||");
  EXPECT_FALSE(ui.openDialogs()[0].multiSelect);
  EXPECT_EQ(ui.openDialogs()[1].title, "リンクファイルの選択");
  EXPECT_EQ(ui.openDialogs()[1].filter, "すべてのﾌｧｲﾙ (*.*)|*.*||");
  EXPECT_EQ(Text(form, 1127), "/data/photos/b.png");
  EXPECT_EQ(Text(form, 1128), "") << "a cancelled choice keeps the text";
}

// --- Behind the user layer's seam -----------------------------------------------------------

// Installs the real forms; each run sets the controls, then presses OK or Cancel.
class DrivenForms {
 public:
  DrivenForms() {
    // Registers a pointer to the member forms_, which the layers then reach through the seam. The
    // destructor takes it back, so that no layer can call forms that no longer exist.
    SetObjectForms(&forms_);
    forms_.SetBeforeRun([this](QDialog& dialog) {
      // The hook runs before the form's event loop does, so the work is put off with a zero timer
      // until the loop is running. With the dialog as context, the call is dropped if the dialog
      // goes away first.
      QTimer::singleShot(0, &dialog, [this, &dialog] {
        if (set) set(dialog);
        Click(dialog, cancel ? 2 : 1);
        // Still visible after the button means that the form refused its input. It has to be
        // rejected here, or the modal loop would never end and the test would hang.
        if (dialog.isVisible()) {
          stuck = true;
          dialog.reject();
        }
      });
    });
  }
  ~DrivenForms() { SetObjectForms(nullptr); }
  // Replaced between runs; when it is empty the form gets only the button press.
  std::function<void(QDialog&)> set;
  bool cancel = false;
  // Stays true once a form had to be closed by force, as no run resets it. Checked at the end, it
  // covers all runs so far.
  bool stuck = false;

 private:
  AttrObjectForms forms_;
};

TEST(AttrObjectForms, CancelAndUnchangedOkLeaveTheObjectAndTheStacks) {
  platform::ScopedRecordingUi ui;
  DrivenForms forms;
  Gen layer;
  layerfixtures::MakeLineLayer(layer);
  layer.SetDisplayName("線.gen （線）");
  // A text picture of the layer, so that one comparison covers more than the field that was typed
  // into.
  const std::string before = layerfixtures::Picture(layer);
  forms.set = [](QDialog& d) { Type(d, 1122, "変えたが取り消す"); };
  forms.cancel = true;
  EXPECT_FALSE(layer.ChangeObjectAttributes(kKindLine, 1));
  forms.cancel = false;
  forms.set = nullptr;
  EXPECT_FALSE(layer.ChangeObjectAttributes(kKindLine, 2)) << "OK without a change";
  EXPECT_EQ(layerfixtures::Picture(layer), before);
  // Neither Cancel nor an unchanged OK may leave an undo group behind, or the user's next undo
  // would appear to do nothing.
  EXPECT_EQ(layer.Undo().GroupCount(), 0);
  EXPECT_EQ(layer.Redo().GroupCount(), 0);

  forms.set = [](QDialog& d) { Type(d, 1122, "変えた"); };
  // The counterpart to the runs above: a real change reaches the record of object 2 and adds
  // exactly one undo group.
  EXPECT_TRUE(layer.ChangeObjectAttributes(kKindLine, 2));
  EXPECT_EQ(layer.Attributes()[2].fields[kAttrTitle], "変えた");
  EXPECT_EQ(layer.Undo().GroupCount(), 1);
  EXPECT_FALSE(forms.stuck);
}

TEST(AttrObjectForms, AReadOnlyLayerIsNeverChanged) {
  platform::ScopedRecordingUi ui;
  DrivenForms forms;
  for (int kind : {kKindPoint, kKindText}) {
    Gen layer;
    if (kind == kKindPoint) layerfixtures::MakePointLayer(layer);
    if (kind == kKindText) layerfixtures::MakeTextLayer(layer);
    layer.SetReadOnly(true);
    // Taken after the layer was made read-only, so the flag itself cannot appear as a difference.
    const std::string before = layerfixtures::Picture(layer);
    // accept() bypasses the disabled OK, so the form ends as accepted with changed text. The layer
    // therefore has to refuse the change itself; the locked button is not enough. The click that
    // follows hits a disabled button and does nothing.
    forms.set = [kind](QDialog& d) {
      Type(d, kind == kKindText ? 1121 : 1122, "変えたい");
      // Even a form pressed through its disabled OK changes nothing.
      static_cast<QDialog&>(d).accept();
    };
    EXPECT_FALSE(layer.ChangeObjectAttributes(kind, 1));
    EXPECT_EQ(layerfixtures::Picture(layer), before);
    EXPECT_EQ(layer.Undo().GroupCount(), 0);
  }
}

TEST(AttrObjectForms, JapaneseTextsRoundTripThroughTheLayerFilesInCp932) {
  platform::ScopedRecordingUi ui;
  testsupport::TempDir dir;
  DrivenForms forms;
  Gen layer;
  layerfixtures::MakePointLayer(layer);
  layer.SetDisplayName("点.gen （点）");
  // Chosen for characters that are easily lost between encodings: fullwidth digits and minus
  // signs, the fullwidth tilde and the square metre sign.
  const char* const title = "東京都千代田区丸の内１－９－１ ～㎡";
  const char* const content = "改札\n北口";
  forms.set = [&](QDialog& d) {
    Type(d, 1122, title);
    Control<QPlainTextEdit>(d, 1126)->setPlainText(QString::fromUtf8(content));
  };
  ASSERT_TRUE(layer.ChangeObjectAttributes(kKindPoint, 1));
  const std::string path = (dir / "points.vlt").string();
  ASSERT_EQ(layer.SaveBinary(path), kResultSuccess);
  // Loaded into a second layer, so the comparison shows what the file holds and not what the first
  // layer still has in memory.
  Gen loaded;
  ASSERT_EQ(loaded.LoadBinaryFile(path), kResultSuccess);
  EXPECT_EQ(loaded.Attributes()[1].fields[kAttrTitle], title);
  // The LF typed into the edit became CR LF in the record, and it stays so through saving and
  // loading.
  EXPECT_EQ(loaded.Attributes()[1].fields[kAttrContent], "改札\r\n北口");

  // Python reads the attribute CSV as CP932 and finds the same text.
  const std::string csv = (dir / "points.csv").string();
  ASSERT_EQ(layer.WriteAttributeCsv(csv, kCsvNoCoordinates, false), 1);
  // newline='' lets the csv module handle line breaks inside quoted cells itself. The script
  // writes the first cell containing the search word without a final line break, so the output can
  // be compared exactly. With no such cell, next() raises and the exit code is not 0.
  const std::string script =
      "import csv,sys\n"
      "rows=list(csv.reader(open(sys.argv[1],encoding='cp932',newline='')))\n"
      "sys.stdout.write(next(c for r in rows for c in r if '丸の内' in c))\n";
  const testsupport::CommandResult python = testsupport::RunPython(script, {csv});
  ASSERT_EQ(python.exitCode, 0);
  const std::string out = python.out;
  EXPECT_EQ(out, title);

  // A text CP932 cannot hold is refused, the record stays as it was.
  forms.set = [](QDialog& d) { Type(d, 1122, "𠮷野家"); };
  EXPECT_FALSE(layer.ChangeObjectAttributes(kKindPoint, 1));
  EXPECT_EQ(layer.Attributes()[1].fields[kAttrTitle], title);
  EXPECT_TRUE(forms.stuck) << "the form stayed open until it was cancelled";
  // Counts the messages of the whole test: one for the refused text, and so none for the change
  // that went through.
  EXPECT_EQ(ui.Texts().size(), 1u);
}

// --- The keyword searches of road and text layers -----------------------------------------

TEST(FindAttrDlg2, TargetsOptionsAndTheCondition) {
  platform::ScopedRecordingUi ui;
  std::vector<SearchCondition> seen;
  int answer = 2;
  CFindAttrDlg2 dialog([&](const SearchCondition& c) {
    seen.push_back(c);
    return answer;
  });
  EXPECT_EQ(dialog.windowTitle().toStdString(), "文字列検索");
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1032)->isChecked()) << "路線番号ID to start with";
  auto* matchCase = Control<QCheckBox>(dialog, 1021);
  auto* whole = Control<QCheckBox>(dialog, 1022);
  EXPECT_FALSE(matchCase->isEnabled());
  EXPECT_TRUE(whole->isEnabled());
  // User ID locks both options, while 路線番号ID locks only the letter-case one. With several targets
  // checked the strictest applies, and unchecking one gives back only what no other target still
  // locks.
  Click(dialog, 1031);  // User ID
  EXPECT_FALSE(matchCase->isEnabled());
  EXPECT_FALSE(whole->isEnabled());
  Click(dialog, 1031);
  EXPECT_TRUE(whole->isEnabled());
  EXPECT_FALSE(matchCase->isEnabled()) << "路線番号ID is still checked";
  Click(dialog, 1032);
  EXPECT_TRUE(matchCase->isEnabled());

  // At this point both 1031 and 1032 are unchecked, so the search stops at the missing target,
  // before it looks at the empty text.
  Click(dialog, 1071);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"検索対象を選択して下さい。"});
  Click(dialog, 1033);
  Click(dialog, 1037);
  Click(dialog, 1071);
  // The earlier message is still in the list, so only the newest is compared.
  EXPECT_EQ(ui.Texts().back(), "検索する文字列を入力して下さい。");
  EXPECT_TRUE(seen.empty());

  auto* text = Control<QComboBox>(dialog, 1231);
  text->setCurrentText("国道");
  matchCase->setChecked(true);
  Click(dialog, 1024);
  Click(dialog, 1071);
  ASSERT_EQ(seen.size(), 1u);
  // Each target sets the bit at its distance from 1031: 1033 gives bit 2 and 1037 bit 6, so the
  // value is 4 + 64 = 68.
  EXPECT_EQ(seen[0].target, (1 << 2) | (1 << 6));
  EXPECT_EQ(seen[0].matchCase, 1);
  EXPECT_EQ(seen[0].matchMode, kKeywordContains);
  EXPECT_EQ(seen[0].narrow, 1);
  EXPECT_EQ(seen[0].allLayers, 0);
  EXPECT_EQ(seen[0].layout, 1);
  EXPECT_EQ(seen[0].text, "国道");
  // The search reported 2 hits, so its text joins the history.
  EXPECT_EQ(dialog.History(), QStringList{"国道"});

  // A text that an entry begins with (letter case ignored) does not join; nothing found
  // does not either.
  text->setCurrentText("国");
  // This search still reports 2 hits, so only the existing entry 国道, which begins with 国, keeps
  // the text out. The next search is the opposite: a new text, but with 0 hits.
  Click(dialog, 1071);
  answer = 0;
  text->setCurrentText("県道");
  Click(dialog, 1071);
  EXPECT_EQ(dialog.History(), QStringList{"国道"});

  // Enter in the text's edit field searches.
  answer = 1;
  text->setCurrentText("市道");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Sent to the line edit inside the combo box, since that is the widget that gets the keys while
  // the user types.
  QApplication::sendEvent(text->lineEdit(), &enter);
  EXPECT_EQ(seen.back().text, "市道");
  EXPECT_EQ(dialog.History(), (QStringList{"国道", "市道"}));
  // The window goes 16 to the left of the pointer and 16 below it.
  EXPECT_EQ(CFindKeywordBase::PlaceBesidePointer(QPoint(100, 200)), QPoint(84, 216));
}

TEST(FindAttrTxtDlg, FollowsTheEditLayerAndBuildsTheCondition) {
  platform::ScopedRecordingUi ui;
  std::vector<SearchCondition> seen;
  CFindAttrTxtDlg dialog([&](const SearchCondition& c) {
    seen.push_back(c);
    return 1;
  });
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1302)->isChecked());
  Gen points;
  Prepare(points, kKindPoint);
  points.SetDisplayName("駅.gen （点）");
  // The dialog serves text layers only, so a point layer as the edit layer locks the input, the
  // search button and all options, while the caption still names the layer.
  dialog.RefreshForEditLayer(&points);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "注記検索  駅.gen （点）");
  for (int id : {1231, 1071, 1301, 1302, 1303, 1021, 1022, 1023}) {
    EXPECT_FALSE(Control<QWidget>(dialog, id)->isEnabled()) << id;
  }
  Gen texts;
  Prepare(texts, kKindText);
  texts.SetDisplayName("注記.gen （注記）");
  dialog.RefreshForEditLayer(&texts);
  for (int id : {1231, 1071, 1301, 1302, 1303, 1021, 1022, 1023}) {
    EXPECT_TRUE(Control<QWidget>(dialog, id)->isEnabled()) << id;
  }
  dialog.RefreshForEditLayer(nullptr);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "注記検索");

  // A click has no effect on a disabled button, so the message below also shows that the controls
  // stayed enabled after the call without a layer.
  Click(dialog, 1071);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"検索する注記を入力して下さい。"});
  Control<QComboBox>(dialog, 1231)->setCurrentText("駅");
  Click(dialog, 1303);
  Click(dialog, 1022);
  Click(dialog, 1071);
  ASSERT_EQ(seen.size(), 1u);
  // 1303 is the third radio and gives mode 2, in place of the 1302 that was checked at the start.
  // The click on 1022 shows up in allLayers and leaves matchCase at 0.
  EXPECT_EQ(seen[0].matchMode, 2);
  EXPECT_EQ(seen[0].allLayers, 1);
  EXPECT_EQ(seen[0].matchCase, 0);
  EXPECT_EQ(seen[0].text, "駅");
  EXPECT_EQ(dialog.History(), QStringList{"駅"});
}

}  // namespace
