/*
 * Builds the pictures of each style list once, in its constructor, and copies them into combo
 * boxes on Fill. Picture, value and combo item share one position, so the order of the Add calls
 * fixes the order of the items.
 */
#include "draw/controls/ui/ComboBoxImageList.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>

#include <string>

#include "draw/controls/ControlHost.h"
#include "draw/controls/StyleLists.h"

namespace {

std::vector<int> Positions(int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(i);
  return values;
}

}  // namespace

ComboBoxImageList::~ComboBoxImageList() = default;

void ComboBoxImageList::FillItems(QComboBox* combo, const std::vector<int>& values,
                                  bool brushNumbers) const {
  if (combo == nullptr) return;
  // Clearing and refilling moves the combo's current index and can fire its signals, so the wanted
  // item has to be selected after Fill.
  combo->clear();
  combo->setIconSize(size_);
  // Stops at the shorter of the two lists, so neither is read past its end.
  for (std::size_t i = 0; i < values.size() && i < images_.size(); ++i) {
    const int position = static_cast<int>(i);
    const std::string text = brushNumbers ? BrushItemText(position, Count())
                                          : StyleItemText(values[i]);
    combo->addItem(QIcon(QPixmap::fromImage(images_[i])), QString::fromStdString(text), values[i]);
  }
}

ComboLine::ComboLine() : ComboLine(kLineStylesAll) {}

ComboLine::ComboLine(int count) : ComboBoxImageList(QSize(kLinePictureWidth, kLinePictureHeight)) {
  for (int i = 0; i < count && i < kLineStylesAll; ++i) {
    // Each line list is a prefix of the same code table. Fill and FindCode rely on this when they
    // pass Count() as the limit: a code at position 12 is found with 25 styles but gives -1 with
    // 10.
    Add(LineStylePicture(kLineStyleCodes[static_cast<std::size_t>(i)]));
  }
}

void ComboLine::Fill(QComboBox* combo) const {
  std::vector<int> codes(kLineStyleCodes.begin(), kLineStyleCodes.begin() + Count());
  FillItems(combo, codes, false);
}

int ComboLine::FindCode(int code) const { return FindLineStyleCode(code, Count()); }

ComboLineExt::ComboLineExt() : ComboLine(kLineStylesExt) {}

ComboLineStd::ComboLineStd() : ComboLine(kLineStylesStd) {}

ComboLinePol::ComboLinePol() : ComboBoxImageList(QSize(kLinePictureWidth, kLinePictureHeight)) {
  for (int i = 0; i < kBorderStyleCount; ++i) Add(BorderStylePicture(i));
}

void ComboLinePol::Fill(QComboBox* combo) const { FillItems(combo, Positions(Count()), false); }

ComboBrush::ComboBrush() : ComboBoxImageList(QSize(kBrushPictureWidth, kBrushPictureHeight)) {
  // The patterns are read during construction; Fill reuses these images, so later pattern changes
  // do not reach an existing list.
  for (int i = 0; i < kBrushStyleCount; ++i) Add(BrushStylePicture(i, ControlPatterns()));
}

void ComboBrush::Fill(QComboBox* combo) const { FillItems(combo, Positions(Count()), true); }

// Uses the base constructor that takes a size, since the default one would put the border pictures
// ahead of the marks.
ComboBendMark::ComboBendMark() : ComboLinePol(QSize(kMarkPictureSide, kMarkPictureSide)) {
  for (int i = 0; i < kVertexMarkStyleCount; ++i) Add(VertexMarkPicture(i));
}

ComboNodeMark::ComboNodeMark() : ComboLinePol(QSize(kMarkPictureSide, kMarkPictureSide)) {
  for (int i = 0; i < kVertexMarkStyleCount; ++i) Add(VertexMarkPicture(i));
}
