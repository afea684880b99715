// KivListBox: the owner-drawn list of the link menus. Each item is a line of text, 18 pixels
// high, drawn single-line with an ellipsis when it does not fit; a selected item is tinted
// with the highlight colour and framed in it.
#pragma once

#include <QListWidget>

#include <string>

class KivListBox : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kItemHeight = 18;
  static constexpr int kTextInset = 2;
  static constexpr int kFontPixels = 13;

  explicit KivListBox(QWidget* parent = nullptr);

  // Appends an item; returns its index.
  int AddString(const std::string& text);
};
