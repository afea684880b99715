// The object edits of the user layer: each edit's undo group (name, record kinds, indexes),
// undo and redo giving the layer back field for field, the ids of new and copied objects,
// the form seam (cancel takes everything back), and the measures after scale and rotate
// against GeographicLib's tools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/DateTime.h"
#include "layers/Gen.h"
#include "layers/GenUndo.h"
#include "layers/ObjectForms.h"
#include "tests/layers/LayerFixtures.h"
#include "tests/support/TestSupport.h"

using namespace layerfixtures;

namespace {

// 2026-12-16 10:00 Japan time.
constexpr TimeValue kNow = 1797382800;

// A scripted form: answers with confirm, changes what change does, counts its calls.
class ScriptedForms : public ObjectForms {
 public:
  // The object registers itself as the form provider for its lifetime and the destructor clears
  // that again. A test must therefore declare it before the first edit that opens a form, and have
  // only one at a time.
  ScriptedForms() { SetObjectForms(this); }
  ~ScriptedForms() override { SetObjectForms(nullptr); }
  bool Run(const Gen& /*layer*/, ObjectFormEdit& edit) override {
    ++calls;
    // The copy is taken before change runs, so seen holds what the layer offered to the form, not
    // what the form made of it.
    seen = edit;
    if (change) change(edit);
    return confirm;
  }
  // A fixed clock makes the registration date of new objects predictable.
  TimeValue Now() const override { return kNow; }

  bool confirm = true;
  std::function<void(ObjectFormEdit&)> change;
  int calls = 0;
  ObjectFormEdit seen;
};

using UndoEntry = std::pair<int, int>;  // kind, index

// Every record on a stack holding one group, oldest first.
std::vector<UndoEntry> Records(const KivUndo& stack) {
  // The range runs from offset 0 to the end of the used space, so with two groups on the stack
  // their records would come back as one list. Callers check that GroupCount is 1 where that
  // matters.
  std::vector<std::int32_t> offsets;
  stack.GetGroupRecords(0, stack.Used(), offsets);
  std::vector<UndoEntry> out;
  for (std::int32_t o : offsets) out.emplace_back(stack.HeaderAt(o).kind, stack.HeaderAt(o).index);
  return out;
}

// Compares live objects only. It is used after undoing an edit that created something, where the
// full picture need not match the one from before.
std::string LiveImage(const Gen& g) {
  std::string image;
  g.BuildBinary(image, nullptr, false);
  return image;
}

// The picture with every live state made normal (undo brings records back normal).
std::string NormalPicture(Gen& g) {
  // This changes the layer itself: the selection is gone afterwards, so it must come after the
  // edit that needs it.
  g.ResetStates();
  return Picture(g);
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
// calling test goes on. The rectangles, indexes and counts that Replay reports are not examined.
void Replay(Gen& g, bool redo) {
  std::vector<FRECT> rects;
  std::vector<int> restored, removed;
  int objects = 0, rows = 0;
  ASSERT_TRUE((redo ? g.Redo() : g.Undo()).Replay(rects, restored, removed, objects, rows));
}

// The offsets put longitude 139 at device x 0 and latitude 36.5 at device y 0, with y growing
// downwards. At 1000 pixels per degree, the point 139.5, 35.5 lies at 500, 1000.
void SetPixelsPerDegree(Gen& g, double pixels) { g.SetScaleOffset(pixels, pixels, -139.0 * pixels, 36.5 * pixels); }

}  // namespace

// One table over the edits: the group, its records in order, and the layer given back by
// undo (field for field where nothing was created, the live objects where something was)
// and by redo (field for field against the edited layer).
TEST(GenEdit, EachEditIsOneGroupThatUndoAndRedoReplay) {
  ScriptedForms forms;
  struct Case {
    const char* note;
    Gen* (*make)(Gen&);
    std::function<void(Gen&)> edit;
    const char* group;
    // The expected records as kind and index, oldest first. As the cases show, 0 to 3 are the
    // line, polygon, point and text as they were, and 5 their attributes; 9 to 12 and 14 are the
    // same things as they are afterwards. Deleting writes only the first sort, adding only the
    // second, and moving writes both.
    std::vector<UndoEntry> records;
    bool creates;
  } const cases[] = {
      {"add a point", MakePointLayer, [](Gen& g) { EXPECT_EQ(g.AddPoint({139.1, 35.1}, nullptr), 4); },
       "点の追加", {{11, 4}, {14, 4}}, true},
      {"add a line", MakeLineLayer,
       [](Gen& g) {
         const FPOINT v[] = {{139.0, 35.0}, {139.2, 35.3}};
         EXPECT_EQ(g.AddLine(2, v), 3);
       },
       "線の追加", {{9, 3}, {14, 3}}, true},
      {"add a polygon: polygon, attributes, boundary line", MakePolygonLayer,
       [](Gen& g) {
         const std::vector<FPOINT> ring = Box(139.6, 35.6, 139.8, 35.8);
         EXPECT_EQ(g.AddPolygon(static_cast<int>(ring.size()), ring.data()), 3);
       },
       "面の追加", {{10, 3}, {14, 3}, {9, 4}}, true},
      {"add a text", MakeTextLayer, [](Gen& g) { EXPECT_EQ(g.AddText({139.3, 35.3}), 3); },
       "注記の追加", {{12, 3}, {14, 3}}, true},
      {"delete points 1 and 3", MakePointLayer,
       [](Gen& g) {
         // Selecting two objects shows the order inside a group: each point is followed by its own
         // attributes before the next point comes.
         g.SelectObject(kKindPoint, 1);
         g.SelectObject(kKindPoint, 3);
         g.DeleteSelected(true);
       },
       "点の削除", {{2, 1}, {5, 1}, {2, 3}, {5, 3}}, false},
      {"delete a line", MakeLineLayer,
       [](Gen& g) {
         g.SelectObject(kKindLine, 2);
         g.DeleteSelected(true);
       },
       "線の削除", {{0, 2}, {5, 2}}, false},
      {"delete the polygon with a hole: polygon, its two lines, attributes", MakePolygonLayer,
       [](Gen& g) {
         g.SelectObject(kKindPolygon, 1);
         g.DeleteSelected(true);
       },
       "面の削除", {{1, 1}, {0, 1}, {0, 2}, {5, 1}}, false},
      {"delete a text", MakeTextLayer,
       [](Gen& g) {
         g.SelectObject(kKindText, 2);
         g.DeleteSelected(true);
       },
       "注記の削除", {{3, 2}, {5, 2}}, false},
      {"duplicate a point", MakePointLayer,
       [](Gen& g) {
         g.SelectObject(kKindPoint, 2);
         g.DuplicateSelected(0.01, 0.02);
       },
       "点のコピー", {{11, 4}, {14, 4}}, true},
      {"duplicate the polygon with a hole: its new lines first", MakePolygonLayer,
       [](Gen& g) {
         g.SelectObject(kKindPolygon, 1);
         g.DuplicateSelected(1.0, 0.0);
       },
       "面のコピー", {{9, 4}, {9, 5}, {10, 3}, {14, 3}}, true},
      {"move a line", MakeLineLayer,
       [](Gen& g) {
         g.SelectObject(kKindLine, 1);
         g.MoveSelected(0.5, -0.25);
       },
       "線の移動", {{0, 1}, {9, 1}}, false},
      {"move a polygon: polygon, each line, polygon marker", MakePolygonLayer,
       [](Gen& g) {
         // The old polygon opens the group and the new one closes it, with old and new of each
         // boundary line in between. Attributes do not change in a move, so kinds 5 and 14 are
         // absent.
         g.SelectObject(kKindPolygon, 1);
         g.MoveSelected(0.5, 0.5);
       },
       "面の移動", {{1, 1}, {0, 1}, {9, 1}, {0, 2}, {9, 2}, {10, 1}}, false},
      {"move a text", MakeTextLayer,
       [](Gen& g) {
         g.SelectObject(kKindText, 1);
         g.MoveSelected(0.5, 0.5);
       },
       "注記の移動", {{3, 1}, {12, 1}}, false},
      {"scale points", MakePointLayer,
       [](Gen& g) {
         SetPixelsPerDegree(g, 1000);
         g.SelectObject(kKindPoint, 1);
         g.SelectObject(kKindPoint, 2);
         g.ScaleSelected({139.5, 35.5}, 2.0, 0.5);
       },
       "点の拡大・縮小", {{2, 1}, {11, 1}, {2, 2}, {11, 2}}, false},
      {"rotate a polygon", MakePolygonLayer,
       [](Gen& g) {
         SetPixelsPerDegree(g, 1000);
         g.SelectObject(kKindPolygon, 2);
         g.RotateSelected({140.5, 35.5}, 0.3);
       },
       "面の回転", {{1, 2}, {0, 3}, {9, 3}, {10, 2}}, false},
      {"rotate a text", MakeTextLayer,
       [](Gen& g) {
         SetPixelsPerDegree(g, 1000);
         g.SelectObject(kKindText, 1);
         g.RotateSelected({139.0, 35.0}, 0.5);
       },
       "注記の回転", {{3, 1}, {12, 1}}, false},
      {"change a point's attributes", MakePointLayer,
       [](Gen& g) { EXPECT_TRUE(g.ChangePointAttributes(2)); },
       "点の属性情報の変更", {{2, 2}, {5, 2}, {11, 2}, {14, 2}}, false},
      {"change a polygon's attributes", MakePolygonLayer,
       [](Gen& g) { EXPECT_TRUE(g.ChangePolygonAttributes(1)); },
       "面の属性情報の変更", {{1, 1}, {5, 1}, {10, 1}, {14, 1}}, false},
      {"change a text's attributes", MakeTextLayer,
       [](Gen& g) { EXPECT_TRUE(g.ChangeTextAttributes(2)); },
       "注記の属性情報の変更", {{3, 2}, {5, 2}, {12, 2}, {14, 2}}, false},
      {"a point's image file", MakePointLayer,
       [](Gen& g) { EXPECT_TRUE(g.SetPointImageFile(3, "/photos/a.jpg")); },
       "点の属性情報の変更", {{5, 3}, {14, 3}}, false},
  };
  // The forms change something of every kind, so that undo has something to give back.
  forms.change = [](ObjectFormEdit& e) {
    e.point.colour = 0x00ABCDEF;
    e.line.lineStyle = 7;
    e.polygon.fillCode = 5;
    e.text.weight = 900;
    e.attributes.fields[kAttrRemarks] = "備考";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Gen g;
    c.make(g);
    const std::string before = Picture(g);
    const std::string beforeImage = LiveImage(g);
    c.edit(g);
    ASSERT_EQ(g.Undo().GroupCount(), 1);
    EXPECT_EQ(g.Undo().GetLastGroupName().value_or(""), c.group);
    EXPECT_EQ(Records(g.Undo()), c.records);
    // Taken only after the group was examined, and with states reset: a duplicate, for instance,
    // is left selected by the edit but comes back normal from redo, so the raw picture would not
    // match.
    const std::string after = NormalPicture(g);
    // Without this an edit that changed nothing could pass the undo and redo checks below.
    EXPECT_NE(after, before);

    Replay(g, false);
    EXPECT_EQ(g.Undo().GroupCount(), 0);
    // Undoing an addition is held only to the live objects. Other edits worked on existing
    // records, which must come back field for field.
    if (c.creates) {
      EXPECT_EQ(LiveImage(g), beforeImage);
    } else {
      EXPECT_EQ(Picture(g), before);
    }
    Replay(g, true);
    EXPECT_EQ(Picture(g), after);
  }
}

TEST(GenEdit, NewObjectsTakeTheNextIdCountingDeletedOnesAndTexts0) {
  ScriptedForms forms;
  Gen g;
  MakePointLayer(g);  // ids 101, 102, 103
  // The point with the highest id is deleted first, so an id search that skipped deleted records
  // would hand out 103 again. The deleted record also keeps its place, hence index 4 for the new
  // one.
  g.SelectObject(kKindPoint, 3);
  g.DeleteSelected(true);
  const std::string image = "/photos/p.jpg";
  const int added = g.AddPoint({139.2, 35.2}, &image);
  ASSERT_EQ(added, 4);
  EXPECT_EQ(g.Point(added).id, 104) << "the deleted 103 is not reused";
  // The form already sees the new id, so it is assigned before the form runs and not after it is
  // confirmed.
  EXPECT_EQ(forms.seen.point.id, 104);
  EXPECT_TRUE(forms.seen.added);
  const GENATR* record = g.GetAttributes(added);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->fields[kAttrRegistrationDate], "2026-12-16");
  EXPECT_EQ(record->fields[kAttrImageFile], image);

  Gen empty;
  empty.SetGeometryKind(kKindLine);
  const FPOINT v[] = {{139.0, 35.0}, {139.1, 35.0}};
  ASSERT_EQ(empty.AddLine(2, v), 1);
  EXPECT_EQ(empty.Line(1).id, 1);
  EXPECT_EQ(empty.Attributes().size(), 2u) << "placeholder 0 and record 1";
  // A tenth of a degree of longitude at latitude 35 is a little over 9.1 km, so the length is
  // measured in metres as soon as the line is added.
  EXPECT_GT(empty.Line(1).length, 9000.0);

  Gen texts;
  MakeTextLayer(texts);
  const int text = texts.AddText({139.4, 35.4});
  ASSERT_EQ(text, 3);
  EXPECT_EQ(texts.Text(text).id, 0);
  EXPECT_EQ(texts.Text(text).x, 139.4);
  EXPECT_EQ(texts.GetAttributes(text)->fields[kAttrRegistrationDate], "") << "texts keep no date";
}

TEST(GenEdit, TooFewVerticesAndCancelledFormsLeaveNoTrace) {
  ScriptedForms forms;
  Gen lines;
  MakeLineLayer(lines);
  Gen polygons;
  MakePolygonLayer(polygons);
  const FPOINT v[] = {{139.0, 35.0}, {139.1, 35.0}, {139.1, 35.1}};
  // The count passed decides, not the array, which holds three vertices: a line needs two and a
  // polygon three.
  EXPECT_EQ(lines.AddLine(1, v), 0);
  EXPECT_EQ(polygons.AddPolygon(2, v), 0);
  EXPECT_EQ(forms.calls, 0) << "refused before any form";

  // From here the vertex counts are sufficient, so the additions get as far as the form and it is
  // the cancelling that must undo them.
  forms.confirm = false;
  Gen points;
  MakePointLayer(points);
  struct Case {
    const char* note;
    Gen* layer;
    std::function<int()> add;
  } const cases[] = {
      {"point", &points, [&] { return points.AddPoint({139.0, 35.0}, nullptr); }},
      {"line", &lines, [&] { return lines.AddLine(2, v); }},
      {"polygon", &polygons, [&] { return polygons.AddPolygon(3, v); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const std::string before = Picture(*c.layer);
    // The attribute records are counted as well as pictured: a placeholder left behind by a
    // cancelled addition would put later attributes out of step with their objects.
    const std::size_t records = c.layer->Attributes().size();
    EXPECT_EQ(c.add(), 0);
    EXPECT_EQ(Picture(*c.layer), before);
    EXPECT_EQ(c.layer->Attributes().size(), records);
    EXPECT_EQ(c.layer->Undo().GroupCount(), 0);
  }
  EXPECT_FALSE(points.ChangePointAttributes(1));
  EXPECT_EQ(points.Undo().GroupCount(), 0);

  // Nothing selected, and a text layer scaled: no group at all.
  points.MoveSelected(1.0, 1.0);
  points.DeleteSelected(true);
  points.DuplicateSelected(1.0, 1.0);
  EXPECT_EQ(points.Undo().GroupCount(), 0);
  Gen texts;
  MakeTextLayer(texts);
  SetPixelsPerDegree(texts, 1000);
  // The text layer has a selection and a transform, so the kind of the layer is the only reason
  // left for scaling to do nothing. The picture is taken after selecting, because it has to match
  // without resetting states.
  texts.SelectAll();
  const std::string before = Picture(texts);
  texts.ScaleSelected({139.5, 35.5}, 2.0, 2.0);
  EXPECT_EQ(Picture(texts), before);
  EXPECT_EQ(texts.Undo().GroupCount(), 0);
}

TEST(GenEdit, AFormConfirmedWritesStylesAndTextsButNeverGeometry) {
  ScriptedForms forms;
  forms.change = [](ObjectFormEdit& e) {
    e.polygon.id = 77;
    e.polygon.boundaryColour = 0x0000FF;
    e.polygon.labelX = 0.0;  // not a form's to change
    e.attributes.fields[kAttrTitle] = "池";
  };
  Gen g;
  MakePolygonLayer(g);
  // A copy, not a reference, because the edit below writes to this very record.
  const GenPolygon old = g.Polygon(2);
  const std::uint32_t lineColour = g.Line(3).colour;
  ASSERT_TRUE(g.ChangePolygonAttributes(2));
  EXPECT_EQ(g.Polygon(2).id, 77);
  EXPECT_EQ(g.Polygon(2).boundaryColour, 0x0000FFu);
  EXPECT_EQ(g.Polygon(2).labelX, old.labelX);
  EXPECT_EQ(g.Line(3).colour, lineColour) << "boundary lines keep their own style";
  EXPECT_EQ(g.GetAttributes(2)->fields[kAttrTitle], "池");
}

TEST(GenEdit, CopiesKeepIdsAndTakeTheSelection) {
  ScriptedForms forms;
  Gen g;
  MakePolygonLayer(g);
  // The areas are computed before copying, so that the comparison of the copy's area further down
  // has a real value on the original's side.
  g.UpdateMeasures(false);
  g.SelectObject(kKindPolygon, 1);
  g.DuplicateSelected(2.0, 0.0);
  ASSERT_EQ(g.PolygonRecordCount(), 3);
  EXPECT_EQ(g.Polygon(3).id, g.Polygon(1).id);
  EXPECT_EQ(g.Polygon(3).state, kStateSelected);
  EXPECT_EQ(g.Polygon(1).state, kStateNormal);
  EXPECT_EQ(g.Polygon(3).lines, (std::vector<std::int32_t>{4, 5})) << "new boundary lines";
  EXPECT_EQ(g.Polygon(1).lines, (std::vector<std::int32_t>{1, 2})) << "the original keeps its own";
  EXPECT_EQ(g.Line(4).points[0].x, g.Line(1).points[0].x + 2.0);
  EXPECT_EQ(g.Polygon(3).labelX, g.Polygon(1).labelX + 2.0);
  // The copy lies two degrees further east, where the area comes out slightly different in the
  // projection used for measuring, so one percent is allowed instead of equality.
  EXPECT_NEAR(g.Polygon(3).area, g.Polygon(1).area, g.Polygon(1).area * 1e-2);
  EXPECT_EQ(g.GetAttributes(3)->fields, g.GetAttributes(1)->fields);

  Gen target;
  MakePolygonLayer(target);
  const std::string named = "選択データを別レイヤに移動";
  // The copy made above is still selected and would otherwise travel along with polygon 2.
  g.ResetStates();
  g.SelectObject(kKindPolygon, 2);
  target.CopySelectedFrom(g, &named);
  ASSERT_EQ(target.PolygonRecordCount(), 3);
  EXPECT_EQ(target.Polygon(3).id, 32);
  EXPECT_EQ(target.Polygon(3).state, kStateSelected) << "copied whole, state included";
  EXPECT_EQ(target.Polygon(3).lines, (std::vector<std::int32_t>{4}));
  EXPECT_EQ(target.Line(4).points, g.Line(3).points);
  EXPECT_EQ(target.Undo().GetLastGroupName().value_or(""), named);
  EXPECT_EQ(Records(target.Undo()), (std::vector<UndoEntry>{{9, 4}, {10, 3}, {14, 3}}));

  Gen quiet;
  MakePolygonLayer(quiet);
  // The null name switches off recording only; the polygon is still copied.
  quiet.CopySelectedFrom(g, nullptr);
  EXPECT_EQ(quiet.PolygonRecordCount(), 3);
  EXPECT_EQ(quiet.Undo().GroupCount(), 0) << "without a name nothing is recorded";

  Gen points;
  MakePointLayer(points);
  points.CopySelectedFrom(g, nullptr);
  EXPECT_EQ(points.PointRecordCount(), 3) << "another kind copies nothing";
}

TEST(GenEdit, DeleteWithoutItsOwnGroupWritesIntoTheCallersGroup) {
  Gen g;
  MakeLineLayer(g);
  // The caller opens the group and DeleteSelected(false) adds its records to it. With true, as in
  // the table of edits, the deletion would have a group under its own name.
  g.Undo().BeginGroup("属性別にレイヤ振り分け", true);
  g.SelectObject(kKindLine, 1);
  g.DeleteSelected(false);
  ASSERT_EQ(g.Undo().GroupCount(), 1);
  EXPECT_EQ(g.Undo().GetLastGroupName().value_or(""), "属性別にレイヤ振り分け");
  EXPECT_EQ(Records(g.Undo()), (std::vector<UndoEntry>{{0, 1}, {5, 1}}));
  EXPECT_EQ(g.Line(1).state, kStateDeleted);
  // The deleted line keeps its index but gives up its vertices, so the undo record is what can
  // bring them back.
  EXPECT_TRUE(g.Line(1).points.empty());
  EXPECT_EQ(g.Attributes()[1].state, kStateDeleted);
}

// A positive angle turns clockwise on the screen (device y grows downwards); texts only turn.
TEST(GenEdit, RotationTurnsClockwiseOnScreenAndTextsOnlyTurn) {
  Gen g;
  MakePointLayer(g);
  SetPixelsPerDegree(g, 1000);
  g.SelectObject(kKindPoint, 1);
  const FPOINT centre{139.5, 35.5};
  const GenPoint p = g.Point(1);  // 139.75, 35.375: right of and below the centre
  // The point is 0.25 right of the centre and 0.125 below it. A quarter turn clockwise takes it to
  // 139.5 - 0.125 = 139.375 and 35.5 - 0.25 = 35.25, so it ends below and to the left.
  g.RotateSelected(centre, std::numbers::pi / 2);
  // Right of the centre turns clockwise to below it on screen, and below it to the left.
  EXPECT_NEAR(g.Point(1).x, centre.x - (centre.y - p.y), 1e-9);
  EXPECT_NEAR(g.Point(1).y, centre.y - (p.x - centre.x), 1e-9);

  Gen texts;
  MakeTextLayer(texts);
  SetPixelsPerDegree(texts, 1000);
  texts.SelectAll();
  const struct {
    double radians;
    // For example, 0.5 radians is 28.648 degrees or 286.48 tenths, giving 286; -0.001 is -0.573
    // tenths, giving -1; 0.0008 is 0.458 tenths, giving 0.
    int turn;  // tenths of a degree, rounded half away from zero
  } cases[] = {{0.5, 286}, {-0.5, -286}, {-0.001, -1}, {0.0008, 0}};
  for (const auto& c : cases) {
    // The turns add up on the same layer, so the angle is read afresh before each one. A clockwise
    // turn lowers the stored angle, hence the minus below.
    const int angle = texts.Text(1).angle;
    texts.RotateSelected({139.0, 35.0}, c.radians);
    EXPECT_EQ(texts.Text(1).angle, angle - c.turn);
    EXPECT_EQ(texts.Text(1).x, 139.75);
    EXPECT_EQ(texts.Text(1).y, 35.625);
  }
}

namespace {

std::string Fixed(double v) {
  // Twelve decimals keep the tools' input far finer than the tolerances used; std::to_string would
  // stop at six, about a decimetre on the ground. A longitude such as -139.123456789012 takes 17
  // characters, well within the buffer.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.12f", v);
  return buffer;
}

// The numbers of each line of a tool's output.
std::vector<std::vector<double>> NumberLines(const std::string& text) {
  // Reading a line stops at its first word that is not a number, and lines that start without one
  // are dropped. An index into the result therefore counts numeric lines, not lines of output.
  std::vector<std::vector<double>> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<double> numbers;
    double v = 0.0;
    while (words >> v) numbers.push_back(v);
    if (!numbers.empty()) lines.push_back(numbers);
  }
  return lines;
}

// GRS80 as the program measures.
const std::vector<std::string> kEllipsoid{"-e", "6378137", "1/298.257222101"};

// Each segment is one inverse problem: latitude and longitude of both ends go in, and the two
// azimuths and the distance in metres come out, so the distance is at index 2. A failed run
// returns -1, which the callers' check for a positive reference catches.
double GeodSolveLength(const std::vector<FPOINT>& line) {
  std::string input;
  for (std::size_t i = 1; i < line.size(); ++i) {
    input += Fixed(line[i - 1].y) + " " + Fixed(line[i - 1].x) + " " + Fixed(line[i].y) + " " +
             Fixed(line[i].x) + "\n";
  }
  std::vector<std::string> argv{"GeodSolve", "-i", "-p", "6"};
  argv.insert(argv.end(), kEllipsoid.begin(), kEllipsoid.end());
  testsupport::CommandResult r = testsupport::Run(argv, input);
  double total = 0.0;
  for (const auto& numbers : NumberLines(r.out)) total += numbers.at(2);
  return r.exitCode == 0 ? total : -1.0;
}

double PlanimeterArea(const std::vector<FPOINT>& ring) {
  std::string input;
  for (const FPOINT& p : ring) input += Fixed(p.y) + " " + Fixed(p.x) + "\n";
  std::vector<std::string> argv{"Planimeter", "-p", "3"};
  argv.insert(argv.end(), kEllipsoid.begin(), kEllipsoid.end());
  testsupport::CommandResult r = testsupport::Run(argv, input);
  const auto lines = NumberLines(r.out);
  // Planimeter prints the number of points, the perimeter and the area. The sign of the area
  // depends on the direction of the ring, and holes may run the other way, so the absolute value
  // is taken.
  return r.exitCode == 0 && !lines.empty() ? std::fabs(lines[0].at(2)) : -1.0;
}

}  // namespace

// The stored measures follow the new geometry: lengths against GeodSolve (the program's
// geodesic lengths agree within a few millimetres per kilometre), areas against Planimeter
// (the program's UTM areas within 0.25 %, the zone's scale error).
TEST(GenEdit, MeasuresAfterScaleAndRotateAgreeWithGeographicLib) {
  if (!testsupport::HaveTool("GeodSolve") || !testsupport::HaveTool("Planimeter")) {
    GTEST_SKIP() << "GeographicLib tools missing";
  }
  const struct {
    const char* note;
    bool rotate;
    double a, b;  // factors x, y or the angle
  } cases[] = {
      {"scale 2 by 0.5", false, 2.0, 0.5},
      {"scale 3 by 3", false, 3.0, 3.0},
      {"rotate 30 degrees", true, std::numbers::pi / 6, 0.0},
      {"rotate -100 degrees", true, -100 * std::numbers::pi / 180, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    Gen lines;
    MakeLineLayer(lines);
    Gen polygons;
    MakePolygonLayer(polygons);
    // Both layers get the same transform about the same centre, which belongs to neither layer in
    // particular, so positions change along with shapes.
    for (Gen* g : {&lines, &polygons}) {
      SetPixelsPerDegree(*g, 800);
      g->SelectAll();
      if (c.rotate) {
        g->RotateSelected({139.6, 35.4}, c.a);
      } else {
        g->ScaleSelected({139.6, 35.4}, c.a, c.b);
      }
    }
    for (int i = 1; i <= lines.LineRecordCount(); ++i) {
      const double reference = GeodSolveLength(lines.Line(i).points);
      ASSERT_GT(reference, 0.0);
      // The tolerance is 2 mm per kilometre plus 5 cm: a line of 10 km may differ by 7 cm.
      EXPECT_NEAR(lines.Line(i).length, reference, reference * 2e-6 + 0.05) << "line " << i;
    }
    const double ring = PlanimeterArea(polygons.Line(3).points);
    ASSERT_GT(ring, 0.0);
    EXPECT_NEAR(polygons.Polygon(2).area, ring, ring * 2.5e-3);
    const double outer = PlanimeterArea(polygons.Line(1).points);
    const double hole = PlanimeterArea(polygons.Line(2).points);
    // The hole is subtracted from the reference, but the tolerance follows the outer ring, because
    // the error of the measured area grows with the whole ring and not with what is left of it.
    EXPECT_NEAR(polygons.Polygon(1).area, outer - hole, outer * 2.5e-3) << "outer ring less its hole";
    double perimeter = 0.0;
    // The perimeter includes the edge of the hole, so both boundary lines are added up.
    for (int line : {1, 2}) perimeter += GeodSolveLength(polygons.Line(line).points);
    EXPECT_NEAR(polygons.Polygon(1).perimeter, perimeter, perimeter * 2e-6 + 0.05);
  }
}

TEST(GenEdit, ScaleInDeviceSpaceKeepsTheShapeOnScreen) {
  Gen g;
  MakeLineLayer(g);
  // Unequal pixels per degree, as a geographic display at 35 degrees has.
  g.SetScaleOffset(1000.0, 1220.0, -139000.0, 36.5 * 1220.0);
  g.SelectObject(kKindLine, 2);
  const GenLine before = g.Line(2);
  // The first vertex is the centre and must stay where it is. The second must move to twice its
  // distance in longitude and in latitude alike, although a degree has more pixels vertically than
  // horizontally.
  g.ScaleSelected(before.points[0], 2.0, 2.0);
  EXPECT_NEAR(g.Line(2).points[0].x, before.points[0].x, 1e-12);
  EXPECT_NEAR(g.Line(2).points[1].x - before.points[0].x, 2 * (before.points[1].x - before.points[0].x), 1e-9);
  EXPECT_NEAR(g.Line(2).points[1].y - before.points[0].y, 2 * (before.points[1].y - before.points[0].y), 1e-9);

  // Everything is selected here but SetScaleOffset was not called, so the missing transform alone
  // has to stop both edits before they open a group.
  Gen unset;
  MakeLineLayer(unset);
  unset.SelectAll();
  unset.ScaleSelected({139.0, 35.0}, 2.0, 2.0);
  unset.RotateSelected({139.0, 35.0}, 1.0);
  EXPECT_EQ(unset.Undo().GroupCount(), 0) << "no transform, nothing to work in";
}
