#include "app/ui/ToolbarPictures.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <map>

#include "platform/Dc.h"

namespace {

constexpr int kPictureWidth = 16;
constexpr int kPictureHeight = 15;
constexpr QRgb kInkColor = 0xFF2E3436;  // the dark grey of the theme's pictures

struct Picture {
  int id;
  const char* themeName;  // name in the icon theme, or nullptr
  const char* mark;       // the character of the drawn picture
};

constexpr Picture kPictures[] = {
    {57600, "document-new", "新"},         {57601, "document-open", "開"},
    {57603, "document-save", "保"},        {32771, "folder-open", "ワ"},
    {32772, "document-save-as", "ワ"},     {32777, "document-print", "印"},
    {57609, "document-print-preview", "プ"}, {32778, nullptr, "範"},
    {57643, "edit-undo", "戻"},            {57644, "edit-redo", "進"},
    {32791, "list-add", "追"},             {33088, "image-x-generic", "画"},
    {32782, "document-properties", "属"},  {32831, "zoom-in", "拡"},
    {32832, "zoom-out", "縮"},             {32833, "zoom-fit-best", "編"},
    {32834, "view-fullscreen", "全"},      {33085, "edit-find", "検"},
    {32783, "edit-select", "選"},          {33086, "view-list", "表"},
    {32891, nullptr, "グ"},                {33087, "color-select", "色"},
    {33108, "view-grid", "タ"},            {33025, nullptr, "層"},
    {32841, "sidebar-show", "項"},         {32921, "dialog-information", "情"},
    {32922, nullptr, "計"},                {32923, nullptr, "断"},
    {32927, "edit-clear-all", "閉"},       {33001, nullptr, "距"},
    {33002, nullptr, "面"},                {33046, "edit-undo", "戻"},
    {33047, "edit-redo", "進"},            {33041, nullptr, "移"},
    {33043, nullptr, "拡"},                {33042, "object-rotate-right", "回"},
    {33044, "document-save", "保"},
};

const Picture* FindPicture(int id) {
  for (const Picture& p : kPictures) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// The theme's picture of name, fitted into a button; a null pixmap when the theme lacks it.
QPixmap ThemePixmap(const char* name) {
  static constexpr const char* kContexts[] = {"actions", "status", "mimetypes", "places",
                                              "devices", "apps"};
  for (const char* context : kContexts) {
    QString file = QString("%1/%2/%3-symbolic.symbolic.png").arg(kIconThemeFolder, context, name);
    if (!QFile::exists(file)) continue;
    QImage image(file);
    if (image.isNull()) continue;
    QPixmap out(kPictureWidth, kPictureHeight);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The theme draws on a 16-pixel square; a 15-pixel square keeps its proportions.
    painter.drawImage(QRect(0, 0, kPictureHeight, kPictureHeight), image);
    return out;
  }
  return QPixmap();
}

QPixmap DrawnPixmap(const char* mark) {
  QPixmap out(kPictureWidth, kPictureHeight);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setPen(QColor::fromRgba(kInkColor));
  painter.drawRoundedRect(QRectF(0.5, 0.5, kPictureWidth - 1, kPictureHeight - 1), 2, 2);
  QFont font(QString::fromStdString(platform::FontFamilyForFace("ＭＳ ゴシック")));
  font.setPixelSize(11);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, kPictureWidth, kPictureHeight), Qt::AlignCenter,
                   QString::fromUtf8(mark));
  return out;
}

constexpr double kDisabledOpacity = 0.35;

// A greyed button shows its picture faded: the theme's dark grey would otherwise look the
// same greyed or not.
QIcon MakeIcon(const QPixmap& picture) {
  QPixmap faded(picture.size());
  faded.fill(Qt::transparent);
  QPainter painter(&faded);
  painter.setOpacity(kDisabledOpacity);
  painter.drawPixmap(0, 0, picture);
  painter.end();
  QIcon icon(picture);
  icon.addPixmap(faded, QIcon::Disabled);
  return icon;
}

}  // namespace

QIcon DrawnToolbarPicture(int id) {
  const Picture* p = FindPicture(id);
  return MakeIcon(DrawnPixmap(p != nullptr ? p->mark : "?"));
}

QIcon ToolbarPicture(int id) {
  // Every command has an action with a picture, though most never stand on a bar: the
  // pictures are made once per program, and the commands without one of their own share the
  // one drawn picture.
  static std::map<int, QIcon>* made = nullptr;
  if (made == nullptr) {
    made = new std::map<int, QIcon>;
    // Pixmaps go before the application that made them.
    qAddPostRoutine([] {
      delete made;
      made = nullptr;
    });
  }
  const Picture* p = FindPicture(id);
  const int key = p != nullptr ? id : 0;
  const auto it = made->find(key);
  if (it != made->end()) return it->second;
  QIcon icon;
  if (p != nullptr && p->themeName != nullptr) {
    QPixmap pixmap = ThemePixmap(p->themeName);
    if (!pixmap.isNull()) icon = MakeIcon(pixmap);
  }
  if (icon.isNull()) icon = DrawnToolbarPicture(id);
  made->emplace(key, icon);
  return icon;
}
