// The host the control tests install: one MarkManager and one set of fill patterns for the
// whole test program, a switchable colour-dialog option and edit layer, plus helpers that
// answer the modal dialogs a control opens and probe pixels of rendered widgets.
#pragma once

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "draw/FillPatterns.h"
#include "draw/MarkManager.h"
#include "draw/controls/ControlHost.h"
#include "platform/Dc.h"

namespace controltest {

class TestHost : public ControlHost {
 public:
  MarkManager* Marks() override { return &SharedMarks(); }
  FillPatterns* Patterns() override { return &SharedPatterns(); }
  bool UseExtendedColourDialog() const override { return extendedColour; }
  const void* EditLayer() const override { return editLayer; }

  static MarkManager& SharedMarks() {
    static MarkManager marks;
    return marks;
  }
  static FillPatterns& SharedPatterns() {
    static FillPatterns patterns = [] {
      FillPatterns p;
      p.LoadFillPatterns();
      return p;
    }();
    return patterns;
  }

  bool extendedColour = false;
  const void* editLayer = nullptr;
};

// Installs a TestHost for the lifetime of the object.
class ScopedHost : public TestHost {
 public:
  ScopedHost() : previous_(GetControlHost()) { SetControlHost(this); }
  ~ScopedHost() override { SetControlHost(previous_); }

 private:
  ControlHost* previous_;
};

// Runs action on the modal dialog that the next exec() opens, as soon as it is shown.
inline void WhenModal(std::function<void(QWidget*)> action) {
  auto* poll = new QTimer;
  poll->setInterval(1);
  QObject::connect(poll, &QTimer::timeout, [poll, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    action(modal);
  });
  poll->start();
}

inline platform::Colour PixelAt(const QImage& image, int x, int y) {
  const QRgb c = image.pixel(x, y);
  return platform::Rgb(qRed(c), qGreen(c), qBlue(c));
}

inline int AlphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// The widget as it paints itself, at one image pixel per widget pixel.
inline QImage Render(QWidget* widget) {
  QImage image(widget->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  widget->render(&image);
  return image;
}

}  // namespace controltest
