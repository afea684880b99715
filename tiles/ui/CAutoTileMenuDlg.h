// The menu of tile kinds (dialog 571, "タイル地図（Webメルカトル）"): one left-aligned push button
// per kind, ending the dialog with OK and the kind chosen; the close box ends it without a
// kind. The close menu enables only the kinds that have an open layer.
#pragma once

#include <QDialog>

#include <array>

class QPushButton;

inline constexpr int kTileKindCount = 21;
// A kind's button is control kFirstTileKindButton + kind.
inline constexpr int kFirstTileKindButton = 1071;

class CAutoTileMenuDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 571;
  // The button texts by kind, each beginning with an ideographic space.
  static const std::array<const char*, kTileKindCount> kButtonTexts;

  int ChosenKind() const { return kind_; }
  // Stores id - 1071 as the chosen kind and ends with OK; other ids do nothing.
  void OnKindButton(int id);
  QPushButton* Button(int kind) const { return buttons_[static_cast<std::size_t>(kind)]; }

 protected:
  explicit CAutoTileMenuDlg(QWidget* parent);

 private:
  int kind_ = -1;
  std::array<QPushButton*, kTileKindCount> buttons_{};
};

class CAutoTileMenuOpenDlg : public CAutoTileMenuDlg {
  Q_OBJECT

 public:
  explicit CAutoTileMenuOpenDlg(QWidget* parent = nullptr) : CAutoTileMenuDlg(parent) {}
};

class CAutoTileMenuCloseDlg : public CAutoTileMenuDlg {
  Q_OBJECT

 public:
  // openFlags[k]: kind k has an open layer; the buttons of the others are disabled.
  CAutoTileMenuCloseDlg(const std::array<bool, kTileKindCount>& openFlags, QWidget* parent = nullptr);
};
