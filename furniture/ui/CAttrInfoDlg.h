// CAttrInfoDlg: the information window of one user-layer object, a leader window of kind 0
// (template 427). It shows the object's title in its caption, its keyword, and its contents
// text or the photo its image-file attribute names, in one of five display formats
// (furniture/InfoWindowRules.h), with a button that opens the object's link file.
//
// Unlike the other floating windows it draws a frame and caption of its own (a sizing
// frame of kFrame pixels and, in formats 1, 2 and 4, a caption band of kCaptionHeight
// pixels with the title; format 1 adds the maximise and close boxes) and holds real
// controls: the keyword field 1121, the buttons 1072 and 1071 and the two statics 1171
// (photo or contents) and 1172 (contents below the photo). The frame sizes it; everything
// else drags it; a double click maximises or restores it, and while maximised it shows its
// text in the enlarged style. A right click anywhere opens its menu, or, while the map's
// attribute tool is active, the object's attribute form.
//
// The window copies the document's two text styles when it is made; its text settings
// change its own style and hand it back to the document for windows opened later.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>

#include <string>

#include "common/FontInfo.h"
#include "furniture/ui/CLeadDlg.h"
#include "raster/Ras.h"

class QKeyEvent;
class QLineEdit;
class QPushButton;
class InfoStatic;

// What an information window needs of the document and the map view besides its leader
// line.
class InfoWindowHost {
 public:
  virtual ~InfoWindowHost() = default;
  // The document's normal or enlarged information-window style.
  virtual FontInfo InfoStyle(bool enlarged) const = 0;
  // Stores style as the document's enlarged or normal style; true when it changed.
  virtual bool SetInfoWindowStyle(const FontInfo& style, bool enlarged) = 0;
  // The active map view's client area on the screen (empty without a view).
  virtual QRect ViewClientOnScreen() const = 0;
  // The map's attribute tool (the click tool asking for attribute forms) is current.
  virtual bool IsAttributeToolActive() const = 0;
  // The object's attribute form, and what follows a change (repaint, data windows, title).
  virtual void EditObjectAttributes(const ObjectRef& target) = 0;
  // Shift, Space and the input-method key belong to the map's current tool.
  virtual void ForwardToolKey(QKeyEvent& event) = 0;
};

class CAttrInfoDlg : public CLeadDlg {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 427;
  // Controls.
  static constexpr int kKeywordField = 1121;
  static constexpr int kContentsButton = 1072;
  static constexpr int kLinkButton = 1071;
  static constexpr int kBodyStatic = 1171;
  static constexpr int kContentsStatic = 1172;
  // The window menu.
  static constexpr int kFirstFormatCommand = 32931;  // 32931-32935: formats 1 to 5
  static constexpr int kToggleLeaderCommand = 32936;
  static constexpr int kCloseCommand = 32937;
  static constexpr int kTextSettingsCommand = 32938;
  // The window's own frame and caption.
  static constexpr int kFrame = 3;
  static constexpr int kCaptionHeight = 20;
  static constexpr int kCaptionBox = 16;
  static constexpr const char* kKeywordPlaceholder = "キーワード";
  static constexpr const char* kContentsText = "内容";
  static constexpr const char* kPhotoText = "写真";

  CAttrInfoDlg();
  ~CAttrInfoDlg() override;

  // Prepares the window before it is created: the styles copied from host, the photo
  // loaded, the contents taken, the format (4 and 5 falling back without a photo and
  // contents) and the size index kept. The window is placed when it is created, by the
  // target's placement flag.
  void Init(const ObjectRef& target, LeaderView* view, InfoWindowHost* host, int format, int sizeIndex);

  int Format() const { return format_; }
  int PreviousFormat() const { return previousFormat_; }
  int SizeIndex() const { return sizeIndex_; }
  bool PhotoShown() const { return photoShown_; }
  bool HasPhoto() const { return !photoImage_.isNull(); }
  const QImage& PhotoImage() const { return photoImage_; }
  const std::string& ContentsText() const { return contentsText_; }
  bool IsMaximised() const { return isMaximised_; }
  const FontInfo& CurrentStyle() const { return *currentStyle_; }
  const FontInfo& NormalStyle() const { return normalStyle_; }
  const FontInfo& EnlargedStyle() const { return enlargedStyle_; }

  // The window's commands: the buttons 1072 and 1071 and the menu items 32931-32938.
  void OnCommand(int id);
  // The format change of the menu items 32931-32935 (nothing when n is the format).
  void SetFormat(int n);
  // Button 1072: the body switches between photo and contents.
  void TogglePhoto();
  // Button 1071: the link file opened through the desktop's opener.
  void OpenLinkFile();
  // The text style of the text settings: applied to the current style and handed to the
  // document; ResetStyle applies the information windows' default style.
  void ApplyStyle(const FontInfo& style);
  void ResetStyle();
  // Maximised over the screen's available area with the enlarged style, or restored.
  void SetMaximised(bool on);

  // The keyword field, the buttons and the statics (for tests and the layout).
  QLineEdit* KeywordField() const { return keyword_; }
  QPushButton* ContentsButton() const { return contentsButton_; }
  QPushButton* LinkButton() const { return linkButton_; }
  QWidget* BodyStatic() const;
  QWidget* ContentsStatic() const;
  // The body and contents statics' rectangles inside the window.
  QRect ClientArea() const;

  void Layout() override;
  TrackingLimits Limits() const override;
  void DrawScaled(platform::Dc& dc, const RECT& page, double magnification, int dpi) override;

 protected:
  void FillWindowMenu(QMenu& menu) override;
  int DefaultHit(const QPoint& screenPoint) const override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ApplyFormat();
  void LayoutControls();
  void MakeFonts();
  void ApplyAlignment();
  void UpdateContentsButton();
  void ShowMenuAt(const QPoint& global);
  QRect CaptionRect() const;
  QRect CaptionBoxRect(int fromRight) const;

  InfoWindowHost* host_ = nullptr;
  std::string contentsText_;
  Ras photo_;
  QImage photoImage_;
  QFont normalFont_;
  QFont enlargedFont_;
  bool isMaximised_ = false;
  QRect restoreGeometry_;
  int previousFormat_ = 1;
  int format_ = 1;
  int sizeIndex_ = 1;
  bool photoShown_ = false;
  FontInfo normalStyle_;
  FontInfo enlargedStyle_;
  FontInfo* currentStyle_ = &normalStyle_;

  QLineEdit* keyword_ = nullptr;
  QPushButton* contentsButton_ = nullptr;
  QPushButton* linkButton_ = nullptr;
  InfoStatic* body_ = nullptr;
  InfoStatic* contents_ = nullptr;
};
