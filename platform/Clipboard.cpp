/*
 * Moves byte blocks and plain text between the program and Qt's clipboard. The functions for
 * private formats first turn the name into a MIME type through ClipboardMimeType, and its empty
 * result stops them before the clipboard is touched. They share no state beyond the clipboard
 * itself, and need a running QGuiApplication.
 */
#include "platform/Clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

#include <new>

namespace platform {

std::string ClipboardMimeType(std::string_view format) {
  if (format.empty()) return {};
  // Bytes outside ASCII fail every range, so such UTF-8 names are refused: "GEN_1" passes, "GEN 1"
  // and "GEN_é" give an empty result.
  for (char c : format) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return {};
  }
  return "application/x-vandrelok-" + std::string(format);
}

bool PutClipboardBytes(std::string_view format, std::size_t size, const void* data) {
  std::string mime = ClipboardMimeType(format);
  if (mime.empty() || size == 0 || data == nullptr) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  auto* mimeData = new QMimeData;
  // QByteArray copies the bytes, so the caller may free data after the call.
  mimeData->setData(QString::fromStdString(mime),
                    QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size)));
  clipboard->setMimeData(mimeData);  // the clipboard owns it now
  return true;
}

bool HasClipboardFormat(std::string_view format) {
  std::string mime = ClipboardMimeType(format);
  if (mime.empty()) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  const QMimeData* mimeData = clipboard->mimeData();
  return mimeData != nullptr && mimeData->hasFormat(QString::fromStdString(mime));
}

std::size_t GetClipboardBytes(std::string_view format, std::vector<std::uint8_t>& data) {
  std::string mime = ClipboardMimeType(format);
  if (mime.empty()) return 0;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return 0;
  const QMimeData* mimeData = clipboard->mimeData();
  const QString type = QString::fromStdString(mime);
  if (mimeData == nullptr || !mimeData->hasFormat(type)) return 0;
  QByteArray bytes = mimeData->data(type);
  // A format present with no bytes counts as absent, since 0 is the only sign of failure the
  // caller gets.
  if (bytes.isEmpty()) return 0;
  try {
    data.assign(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                reinterpret_cast<const std::uint8_t*>(bytes.constData()) + bytes.size());
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return data.size();
}

bool GetClipboardText(std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  const QMimeData* mimeData = clipboard->mimeData();
  if (mimeData == nullptr || !mimeData->hasText()) return false;
  try {
    // The conversion to UTF-8 finishes before text is assigned, so running out of memory there
    // leaves text as it was.
    text = mimeData->text().toStdString();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool PutClipboardText(std::string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  // The length is passed explicitly because a string_view need not end in a null byte.
  clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

}  // namespace platform
