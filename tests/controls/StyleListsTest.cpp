/*
 * Tests the line, border, brush and mark style lists at three levels: the lookup of a code's
 * position, the rows that Fill writes into a combo box, and the pixels of the pictures. Small
 * helpers turn a box or an image into vectors and counts, so that one comparison covers a whole
 * list. The tests that fill or draw create a ScopedHost before anything else. Lists of different
 * classes share one loop through base class pointers.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "draw/controls/StyleLists.h"
#include "draw/controls/ui/ComboBoxImageList.h"
#include "tests/controls/ControlTestHost.h"

namespace {

using controltest::AlphaAt;
using controltest::PixelAt;

// Collects the texts from top to bottom, so comparing the result also checks the order of the
// rows.
std::vector<std::string> Texts(const QComboBox& combo) {
  std::vector<std::string> texts;
  for (int i = 0; i < combo.count(); ++i) texts.push_back(combo.itemText(i).toStdString());
  return texts;
}

// Reads the number under each row's default data role. toInt gives 0 when there is no number, so a
// row without one looks like a row with the value 0.
std::vector<int> Values(const QComboBox& combo) {
  std::vector<int> values;
  for (int i = 0; i < combo.count(); ++i) values.push_back(combo.itemData(i).toInt());
  return values;
}

// Counts pixels whose alpha is not 0; the comparison adds 1 or 0. Colour plays no part, and a
// faint pixel counts as much as an opaque one.
int InkedPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += AlphaAt(image, x, y) != 0;
  }
  return n;
}

TEST(StyleLists, FindCodeAmongTheOfferedStyles) {
  ComboLine all;
  ComboLineExt ext;
  ComboLineStd std10;
  struct Case {
    // A base class pointer, so that one table covers the full list and the shorter ones. Code 62
    // is at position 25 in the full list but gives -1 in ext, whose last position is 24.
    const ComboLine* list;
    int code;
    int position;
    const char* note;
  } const cases[] = {
      {&all, 11, -1, "11 is not offered"},
      {&all, 84, 34, "the last style"},
      {&all, 1, 0, "the first style"},
      {&all, 62, 25, "the first special line"},
      {&ext, 62, -1, "special lines are beyond the first 25"},
      {&ext, 55, 24, "the last of the 25"},
      {&std10, 10, 9, "the last of the 10"},
      {&std10, 12, -1, "12 is the eleventh style"},
      {&all, 1001, -1, "codes above 1000 are not list entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(c.list->FindCode(c.code), c.position);
  }
}

TEST(StyleLists, FillGivesPicturesNumbersAndValues) {
  controltest::ScopedHost host;
  // The same box takes all the lists in turn, so rows left by an earlier Fill would spoil the next
  // comparison.
  QComboBox combo;

  ComboLine lines;
  lines.Fill(&combo);
  ASSERT_EQ(combo.count(), 35);
  EXPECT_EQ(Values(combo), std::vector<int>(kLineStyleCodes.begin(), kLineStyleCodes.end()));
  EXPECT_EQ(combo.itemText(0).toStdString(), "01");
  EXPECT_EQ(combo.itemText(34).toStdString(), "84");
  EXPECT_EQ(combo.iconSize(), QSize(64, 16));
  EXPECT_FALSE(combo.itemIcon(0).isNull());

  ComboLineExt ext;
  ext.Fill(&combo);
  EXPECT_EQ(combo.count(), 25) << "filling empties the box first";
  ComboLineStd std10;
  std10.Fill(&combo);
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas into
  // further macro arguments.
  EXPECT_EQ(Values(combo), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  ComboBrush brushes;
  brushes.Fill(&combo);
  EXPECT_EQ(Texts(combo), (std::vector<std::string>{"00", "01", "02", "03", "04", "05", "06", "07",
                                                    "08", "09", "10", "11"}));
  EXPECT_EQ(Values(combo), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(combo.iconSize(), QSize(40, 20));

  const std::vector<int> positions = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<std::string> numbers = {"00", "01", "02", "03", "04", "05", "06", "07", "08"};
  ComboLinePol borders;
  ComboBendMark vertices;
  ComboNodeMark ends;
  const std::vector<const ComboLinePol*> positionLists = {&borders, &vertices, &ends};
  for (const ComboLinePol* list : positionLists) {
    list->Fill(&combo);
    EXPECT_EQ(Values(combo), positions);
    EXPECT_EQ(Texts(combo), numbers);
  }
  EXPECT_EQ(combo.iconSize(), QSize(17, 17));
  EXPECT_EQ(BrushItemText(7, 9), "7") << "short brush lists number without a leading zero";
}

TEST(StyleLists, EveryStyleHasItsOwnPicture) {
  controltest::ScopedHost host;
  ComboLine lines;
  ComboLinePol borders;
  ComboBrush brushes;
  ComboBendMark marks;
  struct List {
    const ComboBoxImageList* list;
    int firstWithInk;  // pictures before it may be empty ("no border")
    // The number of different pictures expected. It is below the list's count where entries share
    // one: 12 brushes, two of them alike, give 11.
    int distinct;
    const char* name;
  } const lists[] = {
      {&lines, 0, 35, "line styles"},
      {&borders, 1, 9, "borders"},
      {&brushes, 0, 11, "brushes: 7 and 8 share the no-fill picture"},
      {&marks, 0, 9, "vertex marks"},
  };
  for (const List& l : lists) {
    SCOPED_TRACE(l.name);
    std::set<std::vector<QRgb>> distinct;
    for (int i = 0; i < l.list->Count(); ++i) {
      const QImage image = l.list->Image(i).convertToFormat(QImage::Format_ARGB32);
      EXPECT_EQ(image.size(), l.list->ImageSize());
      if (i >= l.firstWithInk) {
        EXPECT_GT(InkedPixels(image), 0) << "picture " << i;
      }
      std::vector<QRgb> pixels;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) pixels.push_back(image.pixel(x, y));
      }
      // The pixels, row by row, are the key. An equal picture leaves the set unchanged, so its
      // final size is the number of different pictures.
      distinct.insert(pixels);
    }
    EXPECT_EQ(static_cast<int>(distinct.size()), l.distinct);
  }
  EXPECT_EQ(InkedPixels(borders.Image(0)), 0) << "border 0 is no border";
}

TEST(StyleLists, PicturesShowTheirStyles) {
  controltest::ScopedHost host;
  // Line 1: a one-pixel line across the middle row.
  const QImage thin = LineStylePicture(1).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(AlphaAt(thin, 32, 8), 255);
  EXPECT_EQ(PixelAt(thin, 32, 8), kStylePictureInk);
  EXPECT_EQ(AlphaAt(thin, 32, 6), 0);
  // Line 6: six pixels wide around the middle.
  const QImage wide = LineStylePicture(6).convertToFormat(QImage::Format_ARGB32);
  // Six full rows that include both 6 and 10 are either 5 to 10 or 6 to 11, so row 2 has to stay
  // clear.
  EXPECT_EQ(AlphaAt(wide, 32, 6), 255);
  EXPECT_EQ(AlphaAt(wide, 32, 10), 255);
  EXPECT_EQ(AlphaAt(wide, 32, 2), 0);
  // Line 62: the dark casing above and below the line.
  const QImage cased = LineStylePicture(62).convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(PixelAt(cased, 32, 6), 0x404040u);
  EXPECT_EQ(PixelAt(cased, 32, 8), kStylePictureInk);
  // Brush 0 is solid inside its frame; brushes 7 and 8 leave the inside empty.
  const QImage solid = BrushStylePicture(0, &controltest::TestHost::SharedPatterns());
  // Brush pictures are 40 by 20, which puts (20, 10) at the centre, away from the frame.
  EXPECT_EQ(AlphaAt(solid.convertToFormat(QImage::Format_ARGB32), 20, 10), 255);
  for (int code : {7, 8}) {
    const QImage none = BrushStylePicture(code, nullptr).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(AlphaAt(none, 20, 10), 0) << code;
    EXPECT_EQ(AlphaAt(none, 0, 10), 255) << "the frame of " << code;
  }
  // Vertex mark 1 is a square around the centre, hollow.
  const QImage square = VertexMarkPicture(1).convertToFormat(QImage::Format_ARGB32);
  // The point (5, 5) is three pixels left of and above the centre (8, 8), on the outline of the
  // square.
  EXPECT_EQ(AlphaAt(square, 5, 5), 255);
  EXPECT_EQ(AlphaAt(square, 8, 8), 0);
}

}  // namespace
