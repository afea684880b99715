/*
 * Loads an SVG from the compiled-in resources and draws it once for each listed size into a single
 * icon. Failure travels as an empty value: unreadable bytes give an invalid renderer, then null
 * images, and finally an icon without pixmaps.
 */
#include "app/ui/AppIcon.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <array>

namespace {

constexpr const char* kIconResource = ":/vandrelokdesk.svg";
constexpr std::array<int, 6> kIconSizes = {16, 24, 32, 48, 64, 256};

}  // namespace

QByteArray ProgramIconSvg() {
  QFile file(QString::fromUtf8(kIconResource));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QImage RenderProgramIcon(int side) {
  QSvgRenderer renderer(ProgramIconSvg());
  if (!renderer.isValid() || side <= 0) return {};
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels, so it is cleared before painting.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  return image;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int side : kIconSizes) {
    const QImage image = RenderProgramIcon(side);
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}
