// The style lists of the style pickers. A style list is not a window: it owns the pictures
// of its styles and fills a combo box that the dialog owns with one item per style, each
// with its picture, a number and a value (Qt::UserRole):
//
//   ComboLine      35 line styles        "%02d" of the code   the line-style code
//   ComboLineExt   the first 25          as ComboLine
//   ComboLineStd   the first 10          as ComboLine
//   ComboLinePol   9 borders, codes 0-8  "%02d" of the position   the position
//   ComboBrush     12 brushes, codes 0-11 "%02d" (fewer than 10 styles: "%d")  the position
//   ComboBendMark  9 vertex marks 0-8    "%02d" of the position   the position
//   ComboNodeMark  9 end-point marks 0-8 "%02d" of the position   the position
//
// For every list but the line lists the value is the code; dialogs select the item at the
// code's position (ComboLine::FindCode for line styles) and read the value of the selected
// item back.
#pragma once

#include <QImage>
#include <QSize>

#include <vector>

class QComboBox;

class ComboBoxImageList {
 public:
  virtual ~ComboBoxImageList();
  ComboBoxImageList(const ComboBoxImageList&) = delete;
  ComboBoxImageList& operator=(const ComboBoxImageList&) = delete;

  int Count() const { return static_cast<int>(images_.size()); }
  const QImage& Image(int position) const { return images_[static_cast<std::size_t>(position)]; }
  QSize ImageSize() const { return size_; }

 protected:
  explicit ComboBoxImageList(QSize size) : size_(size) {}
  void Add(QImage image) { images_.push_back(std::move(image)); }
  // Empties combo, gives it the pictures' size and adds one item per style with its text
  // and value.
  void FillItems(QComboBox* combo, const std::vector<int>& values, bool brushNumbers) const;

 private:
  QSize size_;
  std::vector<QImage> images_;
};

class ComboLine : public ComboBoxImageList {
 public:
  ComboLine();
  void Fill(QComboBox* combo) const;
  // Position of a line-style code among this list's styles, -1 when it is not offered.
  int FindCode(int code) const;

 protected:
  explicit ComboLine(int count);
};

class ComboLineExt : public ComboLine {
 public:
  ComboLineExt();
};

class ComboLineStd : public ComboLine {
 public:
  ComboLineStd();
};

// The border list; its Fill also serves the two mark lists, whose values are positions too.
class ComboLinePol : public ComboBoxImageList {
 public:
  ComboLinePol();
  void Fill(QComboBox* combo) const;

 protected:
  explicit ComboLinePol(QSize size) : ComboBoxImageList(size) {}
};

class ComboBrush : public ComboBoxImageList {
 public:
  ComboBrush();
  void Fill(QComboBox* combo) const;
};

class ComboBendMark : public ComboLinePol {
 public:
  ComboBendMark();
};

class ComboNodeMark : public ComboLinePol {
 public:
  ComboNodeMark();
};
