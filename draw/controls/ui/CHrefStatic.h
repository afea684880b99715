// CHrefStatic: a text label that works as a link. The text is blue; while the mouse is over
// it the text turns red and is underlined, and the cursor is a hand. A click opens the link
// target (or the label's own text when no target is set) with the desktop's opener, which
// takes only web addresses and existing files and folders.
#pragma once

#include <QFont>
#include <QLabel>

#include <string>

#include "platform/Dc.h"

class CHrefStatic : public QLabel {
  Q_OBJECT

 public:
  // Link colours (COLORREF): blue 224, and red 224 while hovering.
  static constexpr platform::Colour kNormalColour = 0xE00000;
  static constexpr platform::Colour kHoverColour = 0x0000E0;
  // The font of a label that has none of its own.
  static constexpr const char* kDefaultFace = "ＭＳ Ｐゴシック";
  static constexpr int kDefaultPixels = 12;

  explicit CHrefStatic(QWidget* parent = nullptr);

  // The target opened by a click; empty: the label's text.
  void SetLink(const std::string& target) { target_ = target; }
  const std::string& Link() const { return target_; }

  // A tooltip over the label.
  void SetToolTipText(const std::string& text);
  bool HasToolTip() const { return toolTip_; }

  bool IsHovering() const { return hover_; }

  // Colours (COLORREF) in place of the link blue and the hover red.
  void SetColours(platform::Colour normal, platform::Colour hover) {
    normalColour_ = normal;
    hoverColour_ = hover;
    update();
  }

  // A click: the target (the text when none is set) goes to the opener; hovering ends.
  void OnClicked();

 protected:
  // While not hovering, a move starts hovering and captures the mouse; while hovering, a
  // move outside the label ends it and releases the mouse.
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The text in the link colour and font of the state, over the button face.
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetHover(bool hover);
  // The label's own font, or the default one for a label without a font or a parent.
  QFont LinkFont() const;

  std::string target_;
  platform::Colour normalColour_ = kNormalColour;
  platform::Colour hoverColour_ = kHoverColour;
  bool toolTip_ = false;
  bool hover_ = false;
};
