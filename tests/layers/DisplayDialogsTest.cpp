// The display settings dialogs of user layers and of background groups, and the property
// dialog of a user layer, on the offscreen platform: controls set as a user sets them, the
// records checked, and the drawn map probed where the scale range decides.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "draw/GenDraw.h"
#include "draw/KivDraw.h"
#include "layers/Gen.h"
#include "layers/ui/CDispDenomiDlg.h"
#include "layers/ui/CDispGenDlg.h"
#include "layers/ui/CDispGenGrpDlg.h"
#include "layers/ui/CGenPropDlg.h"
#include "layers/ui/ScaleCombo.h"
#include "platform/Dc.h"

namespace {

// The dialogs name each control by its number, and findChild also needs the right widget class. A
// missing control is reported with EXPECT because ASSERT cannot be used in a function that returns
// a value.
template <typename T>
T* Control(QWidget& dialog, int id) {
  T* control = dialog.findChild<T*>(QString::number(id));
  EXPECT_NE(control, nullptr) << id;
  return control;
}

// A click as the user makes it: the box toggles and reports the click.
void Click(QCheckBox* check) { check->click(); }

// A choice in a drop-down list as the user makes it.
void Choose(QComboBox* combo, int index) {
  // Qt sends activated for a user's choice but not for setCurrentIndex, so the signal is sent by
  // hand; without it the dialog would not see a choice.
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// Typing into an editable drop-down and leaving it.
void TypeAndLeave(QComboBox* combo, const QString& text) {
  // Setting the text from code does not end the editing, so editingFinished is sent by hand. The
  // list has to be editable, since lineEdit() is null otherwise.
  combo->setEditText(text);
  emit combo->lineEdit()->editingFinished();
}

// A user layer of one kind with the user-layer drawer; kind polygons get a square.
struct Layer {
  explicit Layer(int kind, const std::string& name = "layer.gen") {
    gen.SetGeometryKind(kind);
    gen.SetPathName(name);
    // The drawer is given the address of gen and is handed over to it, so a Layer has to stay
    // where it was made.
    gen.SetDrawer(std::make_unique<GenDraw>(&gen, nullptr, nullptr));
  }
  DrawSetting Settings() const { return gen.GetDrawSettings(); }
  // Reads the settings as a copy, edits it and stores the whole back, so values the edit does not
  // touch are kept. The plain function pointer means a lambda passed here cannot capture anything.
  void Change(void (*edit)(DrawSetting&)) {
    DrawSetting s = gen.GetDrawSettings();
    edit(s);
    gen.SetDrawSettings(s);
  }
  Gen gen;
};

// Records the layer of each repaint in call order, with repeats, so the tests can count them. The
// hook captures this object, which therefore has to outlive the dialog using it.
struct Repaints {
  DispDialogHooks Hooks() {
    DispDialogHooks hooks;
    hooks.repaint = [this](KivData& layer) { layers.push_back(&layer); };
    return hooks;
  }
  std::vector<KivData*> layers;
};

TEST(ScaleCombo, FourteenDenominatorsAndTypedTexts) {
  QComboBox combo;
  FillScaleCombo(&combo);
  ASSERT_EQ(combo.count(), 14);
  EXPECT_EQ(combo.itemText(0), "1");
  EXPECT_EQ(combo.itemText(5), "25,000");
  EXPECT_EQ(combo.itemText(13), "10,000,000");

  // Commas and leading blanks are skipped and decimals are cut, not rounded: 1234.9 gives 1234.
  // Text without a number gives 0, and a value above the largest list entry is accepted.
  struct Case {
    const char* typed;
    double value;
    const char* shown;
  } const cases[] = {
      {"25000", 25000, "25,000"},     {"25,000", 25000, "25,000"},
      {"1234.9", 1234, "1,234"},      {"", 0, "0"},
      {"abc", 0, "0"},                {"  5000", 5000, "5,000"},
      {"100000000", 1e8, "100,000,000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadDenominator(QString::fromUtf8(c.typed)), c.value) << c.typed;
    EXPECT_EQ(FormatDenominator(ReadDenominator(QString::fromUtf8(c.typed))), c.shown) << c.typed;
  }
}

TEST(CDispGenDlg, OpensFromTheLayersSettings) {
  Layer polygons(kKindPolygon, "/data/区域.gen");
  polygons.Change([](DrawSetting& s) {
    // The shape of a polygon layer has two bits, 1 and 2. With bit 1 alone the shape box stays
    // clear, while the label bit ticks the label box.
    s.polygonFlags = 1 | DrawSetting::kLabelBit;  // one part of the shape only
    s.labelRangeOn = 1;
    // The shape range gets a limit but is not switched on, so the limit has to appear in its list
    // while the range box stays clear.
    s.shapeRangeMin = 2500;
  });
  Repaints repaints;
  CDispGenDlg dialog(nullptr, polygons.gen, repaints.Hooks());
  EXPECT_EQ(dialog.objectName(), "751");
  EXPECT_EQ(dialog.windowTitle().toStdString(), polygons.gen.DisplayName());
  EXPECT_TRUE(dialog.windowTitle().startsWith("区域.gen"));
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1021)->isChecked()) << "both parts make a shown shape";
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1022)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(dialog, 1023)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(dialog, 1024)->isChecked());
  // Without joined rows only the attribute record gives label values.
  EXPECT_FALSE(Control<QRadioButton>(dialog, 1301)->isEnabled());
  EXPECT_EQ(Control<QRadioButton>(dialog, 1301)->text(), "結合CSV");
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1302)->isChecked());
  QComboBox* items = Control<QComboBox>(dialog, 1231);
  // The user id comes first and the nine attribute fields follow, so the list position equals the
  // item number.
  ASSERT_EQ(items->count(), 10);
  EXPECT_EQ(items->itemText(0), "UserID");
  EXPECT_EQ(items->itemText(9), "更新日");
  EXPECT_EQ(Control<QComboBox>(dialog, 1232)->currentText(), "2,500");
  // This limit is not one of the fourteen list entries; it shows because the list also holds free
  // text.
  EXPECT_EQ(Control<QComboBox>(dialog, 1233)->currentText(), "100,000,000");
  EXPECT_EQ(Control<QComboBox>(dialog, 1235)->currentText(), "100,000,000");
  EXPECT_EQ(Control<QComboBox>(dialog, 1234)->count(), 14);
  // Opening the dialog must not change the stored source.
  EXPECT_EQ(polygons.Settings().labelDataSource, DrawSetting::kFromAttributes);
  EXPECT_FALSE(Control<QPushButton>(dialog, 1071)->isHidden());
  EXPECT_FALSE(Control<QPushButton>(dialog, 1071)->isEnabled()) << "no text settings dialog given";

  // This dialog gets no hooks either, but for a text layer the button is hidden, not just
  // disabled.
  Layer texts(kKindText);
  CDispGenDlg textDialog(nullptr, texts.gen, {});
  EXPECT_TRUE(Control<QPushButton>(textDialog, 1071)->isHidden());
}

TEST(CDispGenDlg, EveryClickIsStoredAndRepaintedAtOnce) {
  Layer lines(kKindLine);
  // Bit 1 is the shape and bit 8 the labels. Bits 2 and 16 are set as well, to show which other
  // bits a click keeps or drops.
  lines.Change([](DrawSetting& s) { s.lineFlags = 1 | 2 | 8 | 16; });
  Repaints repaints;
  CDispGenDlg dialog(nullptr, lines.gen, repaints.Hooks());
  // Repaints made while the dialog opens must not count among those of the clicks.
  repaints.layers.clear();

  Click(Control<QCheckBox>(dialog, 1021));  // shape off
  EXPECT_EQ(lines.Settings().lineFlags, 2 | 8 | 16);
  ASSERT_EQ(repaints.layers.size(), 1u);
  EXPECT_EQ(repaints.layers[0], &lines.gen);
  // From 2 + 8 + 16 only the bits below the label bit stay, which leaves 2.
  Click(Control<QCheckBox>(dialog, 1022));  // labels off: every bit above the label bit goes
  EXPECT_EQ(lines.Settings().lineFlags, 2);
  Click(Control<QCheckBox>(dialog, 1022));
  Click(Control<QCheckBox>(dialog, 1021));
  // Switching the labels on again sets bit 8 alone. Bit 16 was lost when they went off, so the
  // word is 1 + 2 + 8 = 11 and not the 27 it started with.
  EXPECT_EQ(lines.Settings().lineFlags, 1 | 2 | 8);
  Click(Control<QCheckBox>(dialog, 1023));
  Click(Control<QCheckBox>(dialog, 1024));
  EXPECT_EQ(lines.Settings().shapeRangeOn, 1);
  EXPECT_EQ(lines.Settings().labelRangeOn, 1);
  // Six clicks since the list was cleared, one repaint each.
  EXPECT_EQ(repaints.layers.size(), 6u);

  // Polygons switch both parts of their shape.
  Layer polygons(kKindPolygon);
  CDispGenDlg polygonDialog(nullptr, polygons.gen, {});
  // The other bits are masked away, since the click concerns just the two shape bits: both go off
  // together and both come back.
  Click(Control<QCheckBox>(polygonDialog, 1021));
  EXPECT_EQ(polygons.Settings().polygonFlags & 3, 0);
  Click(Control<QCheckBox>(polygonDialog, 1021));
  EXPECT_EQ(polygons.Settings().polygonFlags & 3, 3);
}

TEST(CDispGenDlg, LabelItemsAndExpressions) {
  Layer points(kKindPoint);
  points.Change([](DrawSetting& s) { s.SetAttributeExpression("[タイトル]+[備考]"); });
  CDispGenDlg dialog(nullptr, points.gen, {});
  QComboBox* items = Control<QComboBox>(dialog, 1231);
  ASSERT_EQ(items->count(), 11) << "the expression follows the ten items";
  // The first ten positions are stored as they are, so 9 is kept as 9. The expression entry at
  // position 10 is stored as kExpressionSource instead.
  Choose(items, 9);
  EXPECT_EQ(points.Settings().pointLabelSource, 9) << "更新日";
  Choose(items, 10);
  EXPECT_EQ(points.Settings().pointLabelSource, DrawSetting::kExpressionSource);
  EXPECT_EQ(points.Settings().attributeExpression, "[タイトル]+[備考]");
  EXPECT_EQ(points.Settings().lineLabelSource, 0) << "only the layer's kind changes";

  // The expression dialog's text replaces the expression entry and is chosen.
  Repaints repaints;
  DispDialogHooks hooks = repaints.Hooks();
  // Stands in for the expression dialog and returns its text at once, so no window waits for
  // input.
  hooks.labelExpression = [](QWidget*, Gen&) { return std::optional<std::string>("[内容]"); };
  CDispGenDlg again(nullptr, points.gen, hooks);
  QPushButton* build = Control<QPushButton>(again, 1072);
  // Clicking a disabled button does nothing, so the state is checked first.
  ASSERT_TRUE(build->isEnabled());
  build->click();
  QComboBox* list = Control<QComboBox>(again, 1231);
  // Still ten items and one expression: the new text takes the place of the old entry and is not
  // added after it.
  ASSERT_EQ(list->count(), 11);
  EXPECT_EQ(list->currentText(), "[内容]");
  EXPECT_EQ(points.Settings().attributeExpression, "[内容]");
  EXPECT_EQ(points.Settings().pointLabelSource, DrawSetting::kExpressionSource);
}

TEST(CDispGenDlg, TheJoinedTableGivesColumnsAndItsOwnExpression) {
  Layer polygons(kKindPolygon);
  JoinedCsvTable& table = polygons.gen.JoinedCsv();
  // The header decides the list, not the rows: three names and the expression make four entries,
  // although the one row has just two values.
  table.Header() = {"コード", "人口", "面積"};
  auto row = std::make_unique<JoinedCsvRow>();
  row->id = 1;
  row->fields = {"100", "2.5"};
  table.AppendRow(std::move(row));
  table.SortRows();
  polygons.Change([](DrawSetting& s) {
    s.labelDataSource = DrawSetting::kFromJoinedTable;
    s.SetTableExpression("[人口]/[面積]");
    s.polygonLabelSource = DrawSetting::kExpressionSource;
  });
  CDispGenDlg dialog(nullptr, polygons.gen, {});
  ASSERT_TRUE(Control<QRadioButton>(dialog, 1301)->isEnabled());
  EXPECT_TRUE(Control<QRadioButton>(dialog, 1301)->isChecked());
  QComboBox* items = Control<QComboBox>(dialog, 1231);
  ASSERT_EQ(items->count(), 4);
  EXPECT_EQ(items->currentIndex(), 3) << "the expression entry";
  // A column is stored in two values, the source 0 and the column number. Choosing the expression
  // below changes the source and sets the column back to 0.
  Choose(items, 1);
  EXPECT_EQ(polygons.Settings().polygonLabelSource, 0);
  EXPECT_EQ(polygons.Settings().polygonLabelColumn, 1);
  Choose(items, 3);
  EXPECT_EQ(polygons.Settings().polygonLabelSource, DrawSetting::kExpressionSource);
  EXPECT_EQ(polygons.Settings().polygonLabelColumn, 0);
  EXPECT_EQ(polygons.Settings().tableExpression, "[人口]/[面積]");

  // The other source refills the list and is stored at once.
  Control<QRadioButton>(dialog, 1302)->click();
  // Ten and not eleven: the expression set above belongs to the joined table, and the attribute
  // record has none of its own.
  EXPECT_EQ(items->count(), 10);
  EXPECT_EQ(polygons.Settings().labelDataSource, DrawSetting::kFromAttributes);
  Control<QRadioButton>(dialog, 1301)->click();
  EXPECT_EQ(items->count(), 4);
  EXPECT_EQ(polygons.Settings().labelDataSource, DrawSetting::kFromJoinedTable);
}

TEST(CDispGenDlg, TypedDenominatorsAreWholeAndCommaSeparated) {
  Layer lines(kKindLine);
  Repaints repaints;
  CDispGenDlg dialog(nullptr, lines.gen, repaints.Hooks());
  QComboBox* shapeMin = Control<QComboBox>(dialog, 1232);
  // Leaving the box does two things: the number is stored and the text in the box is rewritten
  // with commas.
  TypeAndLeave(shapeMin, "25000");
  EXPECT_EQ(shapeMin->currentText(), "25,000");
  EXPECT_EQ(lines.Settings().shapeRangeMin, 25000.0);
  TypeAndLeave(Control<QComboBox>(dialog, 1233), "1,000,000.7");
  EXPECT_EQ(lines.Settings().shapeRangeMax, 1000000.0);
  // An emptied box does not keep the former limit; it becomes 0, in the settings and on screen.
  TypeAndLeave(Control<QComboBox>(dialog, 1234), "");
  EXPECT_EQ(lines.Settings().labelRangeMin, 0.0);
  EXPECT_EQ(Control<QComboBox>(dialog, 1234)->currentText(), "0");
  // No order between the two is enforced.
  QComboBox* labelMax = Control<QComboBox>(dialog, 1235);
  // A choice from the list is stored without the box being left. Entry 0 is the denominator 1.
  Choose(labelMax, 0);
  EXPECT_EQ(lines.Settings().labelRangeMax, 1.0);
  EXPECT_EQ(labelMax->currentText(), "1");
}

// Paints a filled square of world (10, 10)-(30, 30) at a denominator; true when its middle
// was drawn.
bool SquareDrawnAt(Layer& layer, double denominator) {
  QImage image(40, 40, QImage::Format_RGB32);
  // On a white ground, another colour in the middle pixel proves that the square was painted.
  image.fill(Qt::white);
  VcTransform t;
  t.scaleX = 1.0;
  t.scaleY = 1.0;
  // World y runs upwards and image rows downwards, so y 20 falls on row 40 - 20 = 20, the middle
  // of the square.
  t.offsetY = 40;
  // The denominator is separate from the drawing scale: the square keeps its place and size in
  // each call, and only the scale range can make it vanish.
  t.scaleDenominator = denominator;
  {
    // The inner block ends the drawing context before the image is read.
    platform::Dc dc(&image);
    const RECT client{0, 0, 40, 40};
    auto* drawer = dynamic_cast<KivDraw*>(layer.gen.Drawer());
    PrepareDrawer(*drawer, &dc, t, client, client);
    drawer->Draw();
    // The drawer belongs to the layer and outlives dc, so it must not keep a pointer to it.
    drawer->SetSurface(nullptr);
  }
  return image.pixel(20, 20) != qRgb(255, 255, 255);
}

TEST(CDispGenDlg, TheScaleRangeHidesTheLayerOutsideIt) {
  Layer polygons(kKindPolygon);
  GenLine ring;
  // The ring is closed by repeating its first point at the end.
  ring.points = {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
  ring.extent = {10, 10, 30, 30};
  polygons.gen.AppendLine(std::move(ring));
  GenPolygon polygon;
  // Lines are numbered from 1. The polygon holds just the number, so its extent and region have to
  // be made from the line below before it can be drawn.
  polygon.lines = {1};
  polygon.fillCode = 0;  // solid
  polygon.fillColour = 0x0000FF;
  const int index = polygons.gen.AppendPolygon(std::move(polygon));
  polygons.gen.UpdatePolygonExtent(index);
  polygons.gen.MakeRegion(index);
  polygons.gen.CalcExtent();
  // Shows that the square is visible without a range; otherwise a missing square later would prove
  // nothing.
  ASSERT_TRUE(SquareDrawnAt(polygons, 200000));

  CDispGenDlg dialog(nullptr, polygons.gen, {});
  TypeAndLeave(Control<QComboBox>(dialog, 1232), "10000");
  TypeAndLeave(Control<QComboBox>(dialog, 1233), "50,000");
  EXPECT_TRUE(SquareDrawnAt(polygons, 200000)) << "the range is not switched on yet";
  Click(Control<QCheckBox>(dialog, 1023));
  struct Case {
    double denominator;
    bool drawn;
  } const cases[] = {{200000, false}, {50000, true}, {25000, true}, {10000, true}, {9999, false}};
  // Both limits belong to the range: 10000 and 50000 are drawn, 9999 and 200000 are not.
  for (const Case& c : cases) EXPECT_EQ(SquareDrawnAt(polygons, c.denominator), c.drawn) << c.denominator;
  // The limits stay stored, but with the switch off they no longer hide the layer.
  Click(Control<QCheckBox>(dialog, 1023));
  EXPECT_TRUE(SquareDrawnAt(polygons, 200000));
}

// A text settings dialog scripted as a user drives it: a new colour, then the default
// style, then Cancel, which hands back the style it started from.
struct ScriptedTextDialog {
  void operator()(QWidget*, const FontInfo& start, const DispDialogHooks::TextStyleEdit& edit) {
    FontInfo red = start;
    red.textColor = 0x0000FF;
    edit.change(red);
    // The style is read back after each step, because a change applies while the dialog is still
    // open.
    afterChange = edit.current();
    edit.reset();
    afterReset = edit.current();
    // Cancel has no call of its own: it is one more change, back to the style at the start.
    edit.change(start);
  }
  FontInfo afterChange;
  FontInfo afterReset;
};

TEST(CDispGenDlg, TheTextSettingsDialogChangesTheLabelStyle) {
  Layer points(kKindPoint);
  FontInfo custom = points.gen.GetLabelTextStyle();
  // Height and placement differ from the defaults, so the reset can be told from a reset that did
  // nothing.
  custom.font.height = -20;
  custom.horzPlace = 2;
  points.gen.SetLabelTextStyle(custom);
  // Copying a hook copies what it captures. The shared pointer makes the copies write to the one
  // script that the test reads afterwards.
  auto script = std::make_shared<ScriptedTextDialog>();
  Repaints repaints;
  DispDialogHooks hooks = repaints.Hooks();
  hooks.textStyle = [script](QWidget* parent, const FontInfo& start,
                             const DispDialogHooks::TextStyleEdit& edit) {
    (*script)(parent, start, edit);
  };
  CDispGenDlg dialog(nullptr, points.gen, hooks);
  repaints.layers.clear();
  QPushButton* button = Control<QPushButton>(dialog, 1071);
  ASSERT_TRUE(button->isEnabled());
  button->click();
  EXPECT_EQ(script->afterChange.textColor, 0x0000FFu);
  // The script changed just the colour, so the height must still be that of the custom style.
  EXPECT_EQ(script->afterChange.font.height, -20);
  // The default: the text style defaults completed by the drawer's label font.
  EXPECT_EQ(script->afterReset.font.height, -13);
  EXPECT_EQ(script->afterReset.font.faceName, "ＭＳ Ｐゴシック");
  EXPECT_EQ(script->afterReset.horzPlace, 0);
  EXPECT_EQ(script->afterReset.vertPlace, 1) << "point labels sit beside their point";
  EXPECT_EQ(points.gen.GetLabelTextStyle(), custom) << "cancel hands back the starting style";
  // One repaint each for the change, the reset and the return to the starting style.
  EXPECT_EQ(repaints.layers.size(), 3u);
}

TEST(CDispGenGrpDlg, MixedSettingsStayEachLayersOwnUntilClicked) {
  Layer labelled(kKindPoint, "a.gen");
  labelled.Change([](DrawSetting& s) { s.pointFlags = 1 | 8; });
  Layer plain(kKindPolygon, "b.gen");
  plain.Change([](DrawSetting& s) { s.polygonFlags = 1; });  // one part counts as shown here
  Layer texts(kKindText, "c.gen");
  // With its shape bit off, this layer would make the shape box undetermined if it were counted.
  texts.Change([](DrawSetting& s) { s.textFlags = 0; });
  Repaints repaints;
  CDispGenGrpDlg dialog(nullptr, {&labelled.gen, &plain.gen, &texts.gen}, std::string("グループ1"),
                        repaints.Hooks());
  EXPECT_EQ(dialog.objectName(), "753");
  EXPECT_EQ(dialog.windowTitle(), "グループ1");
  QCheckBox* shape = Control<QCheckBox>(dialog, 1021);
  QCheckBox* label = Control<QCheckBox>(dialog, 1022);
  EXPECT_EQ(shape->checkState(), Qt::Checked) << "text layers do not count";
  // One layer has its label bit set and another has not, so the box shows neither state.
  EXPECT_EQ(label->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(Control<QCheckBox>(dialog, 1023)->checkState(), Qt::Unchecked);

  // Clears just the shape bits: 1 + 8 becomes 8 in the point layer and 1 becomes 0 in the polygon
  // layer.
  Click(shape);  // off in every layer; labels stay as each layer has them
  EXPECT_EQ(labelled.Settings().pointFlags, 8);
  EXPECT_EQ(plain.Settings().polygonFlags, 0);
  EXPECT_EQ(texts.Settings().textFlags, 0) << "text layers keep their word";
  EXPECT_EQ(label->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(repaints.layers.size(), 2u) << "each changed layer repaints by itself";

  Click(label);  // undetermined becomes on, and a plain box from now on
  EXPECT_EQ(label->checkState(), Qt::Checked);
  // With three states left on, a click on the cleared box would lead back to undetermined.
  EXPECT_FALSE(label->isTristate());
  // The bit was already set here, so switching the labels on changes the polygon layer alone of
  // these two.
  EXPECT_EQ(labelled.Settings().pointFlags, 8);
  EXPECT_EQ(plain.Settings().polygonFlags, 8);
  Click(label);
  EXPECT_EQ(label->checkState(), Qt::Unchecked);
  // The label range, unlike the shape switch, also goes to the text layer.
  Click(Control<QCheckBox>(dialog, 1024));
  for (Layer* layer : {&labelled, &plain, &texts}) {
    EXPECT_EQ(layer->Settings().labelRangeOn, 1) << layer->gen.PathName();
  }
  EXPECT_EQ(labelled.Settings().pointFlags, 0);
}

TEST(CDispGenGrpDlg, TheTextStyleGoesToEveryLayer) {
  Layer a(kKindLine, "a.gen");
  Layer b(kKindPolygon, "b.gen");
  FontInfo changed;
  DispDialogHooks hooks;
  hooks.textStyle = [&changed](QWidget*, const FontInfo& start,
                               const DispDialogHooks::TextStyleEdit& edit) {
    changed = start;
    changed.backColor = 0x00FFFF;
    // A single change has to reach both layers, and whole styles are compared below, so each layer
    // ends with every value of it and not just the new background.
    edit.change(changed);
  };
  // Without a group name the title falls back to a general one.
  CDispGenGrpDlg dialog(nullptr, {&a.gen, &b.gen}, std::nullopt, hooks);
  EXPECT_EQ(dialog.windowTitle(), "ユーザレイヤ");
  Control<QPushButton>(dialog, 1071)->click();
  EXPECT_EQ(a.gen.GetLabelTextStyle(), changed);
  EXPECT_EQ(b.gen.GetLabelTextStyle(), changed);
}

TEST(CDispDenomiDlg, MembersThatDifferLeaveTheSwitchUndetermined) {
  Layer head(kKindLine, "head.gen");
  head.Change([](DrawSetting& s) {
    s.shapeRangeOn = 1;
    s.shapeRangeMin = 5000;
    s.shapeRangeMax = 250000;
  });
  Layer tail(kKindLine, "tail.gen");
  // The range is left off here and on in the head layer, so the members differ both in the switch
  // and in the lower limit.
  tail.Change([](DrawSetting& s) { s.shapeRangeMin = 777; });
  const std::vector<KivData*> members{&head.gen, &tail.gen};
  {
    CDispDenomiDlg dialog(nullptr, members, "道路");
    EXPECT_EQ(dialog.objectName(), "768");
    EXPECT_EQ(dialog.windowTitle(), "道路");
    EXPECT_EQ(Control<QCheckBox>(dialog, 1021)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Control<QComboBox>(dialog, 1231)->currentText(), "5,000") << "the head member's";
    EXPECT_EQ(Control<QComboBox>(dialog, 1232)->currentText(), "250,000");
    EXPECT_EQ(Control<QComboBox>(dialog, 1231)->count(), 14);
    // Accepted untouched, the undetermined box means "leave each member as it is". The limits
    // shown are the head's and must not reach the tail, which keeps 777.
    dialog.accept();
    EXPECT_EQ(dialog.RangeState(), CDispDenomiDlg::kRangeAsEach);
    EXPECT_TRUE(CDispDenomiDlg::ApplyToMembers(members, dialog.RangeState(), dialog.MinDenominator(),
                                               dialog.MaxDenominator())
                    .empty());
    EXPECT_EQ(tail.Settings().shapeRangeOn, 0);
    EXPECT_EQ(tail.Settings().shapeRangeMin, 777.0);
  }
  {
    // The first dialog changed nothing, so this one opens undetermined again and the box has to be
    // ticked explicitly.
    CDispDenomiDlg dialog(nullptr, members, "道路");
    Control<QCheckBox>(dialog, 1021)->setCheckState(Qt::Checked);
    // The box is not left before accept(), so the text has to be read on accepting. 2500.9 is cut
    // to 2500.
    Control<QComboBox>(dialog, 1231)->setEditText("2500.9");
    Control<QComboBox>(dialog, 1232)->setEditText("1,000,000");
    dialog.accept();
    EXPECT_EQ(dialog.RangeState(), CDispDenomiDlg::kRangeOn);
    EXPECT_EQ(dialog.MinDenominator(), 2500);
    EXPECT_EQ(dialog.MaxDenominator(), 1000000);
    const auto changed = CDispDenomiDlg::ApplyToMembers(members, dialog.RangeState(),
                                                        dialog.MinDenominator(),
                                                        dialog.MaxDenominator());
    // The result lists the members that changed; above it was empty, here it holds both.
    EXPECT_EQ(changed.size(), 2u);
    for (Layer* layer : {&head, &tail}) {
      EXPECT_EQ(layer->Settings().shapeRangeOn, 1);
      EXPECT_EQ(layer->Settings().shapeRangeMin, 2500.0);
      EXPECT_EQ(layer->Settings().shapeRangeMax, 1000000.0);
    }
  }
  {
    CDispDenomiDlg dialog(nullptr, members, "道路");
    EXPECT_EQ(Control<QCheckBox>(dialog, 1021)->checkState(), Qt::Checked);
    // The members agree now, so the box has two states and a click cannot bring back the
    // undetermined one.
    EXPECT_FALSE(Control<QCheckBox>(dialog, 1021)->isTristate());
    Control<QCheckBox>(dialog, 1021)->setChecked(false);
    dialog.accept();
    EXPECT_EQ(dialog.RangeState(), CDispDenomiDlg::kRangeOff);
    // The zeros passed as limits are not stored when the range is switched off.
    CDispDenomiDlg::ApplyToMembers(members, dialog.RangeState(), 0, 0);
    EXPECT_EQ(head.Settings().shapeRangeOn, 0);
    EXPECT_EQ(head.Settings().shapeRangeMin, 2500.0) << "switching off keeps the range";
  }
  // Without members there is no head layer to take limits from, so both boxes show 0.
  CDispDenomiDlg empty(nullptr, {}, "空");
  EXPECT_EQ(Control<QComboBox>(empty, 1231)->currentText(), "0");
  EXPECT_EQ(Control<QComboBox>(empty, 1232)->currentText(), "0");
}

TEST(CGenPropDlg, ShowsFileExtentAndCounts) {
  Layer polygons(kKindPolygon, "/data/区域.gen");
  // Two polygons made of three boundary lines, and one further point.
  for (int i = 0; i < 3; ++i) {
    GenLine ring;
    // The rings begin at 139.5, 139.75 and 140.0, each 0.25 wide, so the layer reaches to 140.25.
    // Quarters are exact in binary, which allows the exact comparison below.
    const double x = 139.5 + i * 0.25;
    ring.points = {{x, 35.25}, {x + 0.25, 35.25}, {x + 0.25, 35.5}, {x, 35.25}};
    ring.extent = {x, 35.25, x + 0.25, 35.5};
    polygons.gen.AppendLine(std::move(ring));
  }
  GenPolygon first;
  // Line numbers from 1: the first polygon uses two of the three lines and the second the third.
  first.lines = {1, 2};
  polygons.gen.AppendPolygon(std::move(first));
  GenPolygon second;
  second.lines = {3};
  polygons.gen.AppendPolygon(std::move(second));
  polygons.gen.CalcExtent();
  ASSERT_EQ(polygons.gen.Extent().xmax, 140.25);

  CGenPropDlg dialog(nullptr, polygons.gen);
  EXPECT_EQ(dialog.objectName(), "361");
  EXPECT_EQ(dialog.windowTitle(), "ユーザレイヤのプロパティ");
  EXPECT_EQ(Control<QLineEdit>(dialog, 1121)->text(), "/data/区域.gen");
  // The upper right corner, latitude first: 35.5 degrees is 35:30 and 140.25 degrees is 140:15.
  // The next box holds the lower left corner.
  EXPECT_EQ(Control<QLineEdit>(dialog, 1122)->text(), "N 35:30:00.000  E 140:15:00.000");
  EXPECT_EQ(Control<QLineEdit>(dialog, 1123)->text(), "N 35:15:00.000  E 139:30:00.000");
  EXPECT_EQ(Control<QLineEdit>(dialog, 1124)->text(), "0");
  EXPECT_EQ(Control<QLineEdit>(dialog, 1125)->text(), "0") << "lines of polygons are boundaries";
  // Two polygons, although three boundary lines were added.
  EXPECT_EQ(Control<QLineEdit>(dialog, 1126)->text(), "2");
  EXPECT_EQ(Control<QLineEdit>(dialog, 1127)->text(), "0");

  Layer lines(kKindLine);
  GenLine line;
  line.points = {{139.0, 35.0}, {139.5, 35.5}};
  line.extent = {139.0, 35.0, 139.5, 35.5};
  lines.gen.AppendLine(std::move(line));
  lines.gen.CalcExtent();
  CGenPropDlg lineDialog(nullptr, lines.gen);
  // The same kind of object counts as a line when the layer holds lines.
  EXPECT_EQ(Control<QLineEdit>(lineDialog, 1125)->text(), "1");
}

TEST(CGenPropDlg, AWebMercatorLayerShowsItsCornersInDegrees) {
  Layer points(kKindPoint);
  GenPoint p;
  p.x = 139.75;
  p.y = 35.5;
  points.gen.AppendPoint(p);
  GenPoint q;
  q.x = 140.0;
  q.y = 36.0;
  points.gen.AppendPoint(q);
  points.gen.CalcExtent();
  CGenPropDlg geographic(nullptr, points.gen);
  // The text for the layer in degrees serves as the expected one for the Mercator layer below.
  const QString topRight = Control<QLineEdit>(geographic, 1122)->text();
  EXPECT_EQ(topRight, "N 36:00:00.000  E 140:00:00.000");

  // The same layer in Web Mercator metres (spherical, radius 6378137 m).
  ASSERT_TRUE(points.gen.SetCoordinateKind(3));
  const double r = 6378137.0;
  const double pi = 3.14159265358979323846;
  // The spherical formula y = r ln tan(pi/4 + lat/2); lat * pi / 360 is half the latitude in
  // radians.
  auto mercY = [&](double lat) { return r * std::log(std::tan(pi / 4 + lat * pi / 360)); };
  // The points keep their values in degrees and just the extent is given in metres, so the corners
  // shown must come from the extent. Its order is left, bottom, right, top.
  points.gen.SetExtent({r * 139.75 * pi / 180, mercY(35.5), r * 140.0 * pi / 180, mercY(36.0)});
  CGenPropDlg mercator(nullptr, points.gen);
  // The text has thousandths of a second, so the way back from metres to degrees must be at least
  // that exact.
  EXPECT_EQ(Control<QLineEdit>(mercator, 1122)->text(), topRight);
  EXPECT_EQ(Control<QLineEdit>(mercator, 1123)->text(), "N 35:30:00.000  E 139:45:00.000");
  EXPECT_EQ(Control<QLineEdit>(mercator, 1124)->text(), "2");
}

}  // namespace
