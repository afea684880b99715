// CTitleDlg: a map title over the map view, and CTitleCreateDlg, its editor ("タイトル").
//
// The title shows lines of text in its font and colours, optionally inside a thin frame
// line that is part of its picture (the window itself has no border). Its corners make it
// smaller keeping its proportions, never larger than the natural size of its text; a fixed
// title can be neither dragged nor sized. The editor works on the window itself, so every
// change shows at once; "タイトル変更" puts everything back when the editor is cancelled.
#pragma once

#include <QDialog>

#include <string>

#include "common/FontInfo.h"
#include "furniture/MapTitle.h"
#include "furniture/ui/CFloatingWnd.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class ColorButton;
class FurnitureRegistry;

class CTitleDlg : public CFloatingWnd {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 471;
  static constexpr int kChangeCommand = 32952;
  static constexpr int kFixCommand = 32953;
  static constexpr int kHideCommand = 32954;
  static constexpr int kCloseCommand = 32955;
  // The first layout moves the window this far below the main window's client origin.
  static constexpr int kFirstOffset = 50;

  // furniture: the document's side (default style, list window); may be null in tests.
  CTitleDlg(FurnitureRegistry* furniture, const FontInfo& style);

  const std::string& Text() const { return content_.text; }
  const FontInfo& Style() const { return content_.style; }
  bool HasFrame() const { return content_.hasFrame; }
  bool IsFixed() const { return isFixed_; }
  const TitleContent& Content() const { return content_; }

  // Each replaces its value when it differs and lays the title out again.
  void SetText(const std::string& text);
  void SetFrame(bool on);
  void SetStyle(const FontInfo& style);
  // "位置固定": toggles the fixed position.
  void SetFixed();
  void SetFixed(bool fixed) { isFixed_ = fixed; }

  // Measures the lines, keeps the left edge, moves the top down by offset, takes the
  // natural size and renders the picture.
  void Relayout(int offset);
  // Takes a stored window rectangle (screen coordinates) as a resize by the user would:
  // the size keeps the picture's proportion, never beyond the natural size.
  void PlaceAt(const QRect& rect);
  void Layout() override { Relayout(kFirstOffset); }
  bool IsPositionFixed() const override { return isFixed_; }
  // The proportion is kept by the window's own fit after the resize (the picture's
  // proportion less the 2-pixel border allowance), not by the frame's.
  bool KeepsAspect() const override { return false; }

  // The title for printing and image output in rect at dpi.
  void DrawScaled(platform::Dc& dc, const RECT& rect, int dpi) const;

  // "タイトル変更": the editor over the title; Cancel puts style, text and frame back.
  void OnChangeTitle();
  // The window menu's commands by number (32952-32955).
  void RunCommand(int command);

 protected:
  void FillWindowMenu(QMenu& menu) override;
  void UserResized(int handle) override;

 private:
  FurnitureRegistry* furniture_;
  TitleContent content_;
  bool isFixed_ = false;
};

class CTitleCreateDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 476;
  static constexpr int kTextEdit = 1121;
  static constexpr int kFontButton = 1071;
  static constexpr int kTextColour = 1072;
  static constexpr int kBackColour = 1073;
  static constexpr int kFrameCheck = 1021;

  CTitleCreateDlg(CTitleDlg* title, FurnitureRegistry* furniture, QWidget* parent = nullptr);

  // "フォント": the font chooser over a copy of the style.
  void OnFont();
  void accept() override;

 private:
  // The edit's text with the system's CR LF line breaks.
  std::string EditText() const;
  void TakeColours();

  CTitleDlg* title_;
  FurnitureRegistry* furniture_;
  QPlainTextEdit* edit_ = nullptr;
  QPushButton* font_ = nullptr;
  ColorButton* textColour_ = nullptr;
  ColorButton* backColour_ = nullptr;
  QCheckBox* frame_ = nullptr;
};

// Creates a title with the default style through the editor: on OK the window is shown and
// appended to the titles; on Cancel it is gone. The title, or nullptr.
CTitleDlg* CreateTitle(FurnitureRegistry& furniture, QWidget* mainWindow);
