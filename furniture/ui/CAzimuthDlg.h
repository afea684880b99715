// CAzimuthDlg: the north arrow window over the map view, and CAzimuthCreateDlg, its settings
// dialog ("方位記号").
//
// The window shows one of the four marks, recoloured, at a percentage of its image size with
// a margin of background around it. Its corners make it smaller keeping its proportions,
// never larger than its natural size; printing draws the large print image of the same kind
// in the same colours at the window's place on the page.
#pragma once

#include <QDialog>
#include <QImage>

#include <array>
#include <functional>

#include "furniture/NorthArrow.h"
#include "furniture/ui/CFloatingWnd.h"

class QButtonGroup;
class QSlider;
class ColorButton;

class CAzimuthDlg : public CFloatingWnd {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 471;
  static constexpr int kEditCommand = 32957;
  static constexpr int kCloseCommand = 32958;
  // The first layout moves the window this far from the main window's client origin.
  static constexpr int kFirstOffsetX = 3;
  static constexpr int kFirstOffsetY = 52;

  CAzimuthDlg();

  // "方位記号変更" of the window menu.
  std::function<void()> editRequested;

  const AzimuthSetting& Setting() const { return setting_; }
  // Takes the settings, recolours the mark of their kind and lays the window out again at
  // its place.
  void SetMark(const AzimuthSetting& setting);
  // The screen image of a kind in the window's colours (a null image outside 0 to 3).
  const QImage& MarkImage(int kind) const;

  void Layout() override;
  bool KeepsAspect() const override { return true; }
  // The north arrow on a printed page or print image in rect.
  void DrawScaled(platform::Dc& dc, const RECT& rect) const;

 protected:
  void FillWindowMenu(QMenu& menu) override;

 private:
  void RenderPicture();

  AzimuthSetting setting_;
  std::array<QImage, kNorthArrowKinds> images_;
};

class CAzimuthCreateDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplateId = 477;
  static constexpr int kFirstKind = 1301;  // 1301-1304
  static constexpr int kSizeSlider = 1005;
  static constexpr int kMarkColour = 1071;
  static constexpr int kBackColour = 1072;
  static constexpr int kPreview = 1171;

  CAzimuthCreateDlg(CAzimuthDlg* window, QWidget* parent = nullptr);

  const AzimuthSetting& Working() const { return working_; }
  // The preview as painted: button face, the box of the drawn size plus margins centred in
  // the area, the recoloured mark inside.
  QImage PreviewPicture(const QSize& area) const;
  void accept() override;

 private:
  void TakeControls();

  CAzimuthDlg* window_;
  AzimuthSetting working_;
  std::array<QImage, kNorthArrowKinds> images_;
  QButtonGroup* kinds_ = nullptr;
  QSlider* slider_ = nullptr;
  ColorButton* markColour_ = nullptr;
  ColorButton* backColour_ = nullptr;
  QWidget* preview_ = nullptr;
};
