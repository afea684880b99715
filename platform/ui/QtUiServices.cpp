/*
 * Answers the program's messages and questions with modal Qt dialogs, converting UTF-8 strings,
 * COLORREF colours and filter texts to Qt's forms and the results back. A dialog that is cancelled
 * becomes an empty result, 0 or the safe answer. For file dialogs QtNameFilters turns the "|" form
 * into a list with the same entry order, and NameFilterIndex leads from the dialog's selected text
 * back to the entry number. FilterEntryExtension uses that number to find the extension in the
 * original filter text.
 */
#include "platform/ui/QtUiServices.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QString>
#include <QTranslator>
#include <QWidget>

#include <algorithm>

#include "common/ui/CZahyokeiDlg.h"
#include "platform/ui/FontChooserDlg.h"
#include "platform/Dc.h"

namespace platform {
namespace {

QString Caption() { return QApplication::applicationName(); }

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

int QtUiServices::Warning(const std::string& text, bool activateMainWindow) {
  if (activateMainWindow && mainWindow_ != nullptr) mainWindow_->activateWindow();
  QMessageBox::warning(mainWindow_, Caption(), FromUtf8(text), QMessageBox::Ok, QMessageBox::Ok);
  return 1;
}

Answer QtUiServices::AskYesNo(const std::string& text) {
  auto r = QMessageBox::question(mainWindow_, Caption(), FromUtf8(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  // Whatever is not an explicit Yes counts as No.
  return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Answer QtUiServices::AskYesNoCancel(const std::string& text) {
  auto r = QMessageBox::question(mainWindow_, Caption(), FromUtf8(text),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::Yes);
  if (r == QMessageBox::Yes) return Answer::Yes;
  if (r == QMessageBox::No) return Answer::No;
  return Answer::Cancel;
}

std::vector<std::string> QtUiServices::ChooseFilesToOpen(const OpenFileRequest& request) {
  // The static file dialogs take their filters as one string with the entries separated by ";;".
  const QString filters = QtNameFilters(request.filter).join(QStringLiteral(";;"));
  const auto options = QFileDialog::HideNameFilterDetails;
  QStringList chosen;
  // A start path that names a file opens its folder with the file selected.
  const QString start = FromUtf8(request.fileName.empty() ? request.folder : request.fileName);
  if (request.multiSelect) {
    chosen = QFileDialog::getOpenFileNames(mainWindow_, FromUtf8(request.title), start, filters,
                                           nullptr, options);
  } else {
    QString one = QFileDialog::getOpenFileName(mainWindow_, FromUtf8(request.title), start,
                                               filters, nullptr, options);
    // An empty string means that the user cancelled; without this test it would be returned as a
    // path.
    if (!one.isEmpty()) chosen.append(one);
  }
  std::vector<std::string> paths;
  for (const QString& path : chosen) paths.push_back(path.toStdString());
  return paths;
}

std::optional<OpenFileChoice> QtUiServices::ChooseFileToOpen(const OpenFileRequest& request) {
  QFileDialog dialog(mainWindow_, FromUtf8(request.title), FromUtf8(request.folder));
  const QStringList filters = QtNameFilters(request.filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(filters);
  // An index outside the list leaves the dialog on its own starting entry.
  if (request.filterIndex >= 0 && request.filterIndex < filters.size()) {
    dialog.selectNameFilter(filters[request.filterIndex]);
  }
  if (!request.fileName.empty()) dialog.selectFile(FromUtf8(request.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  OpenFileChoice choice;
  choice.path = dialog.selectedFiles().front().toStdString();
  // NameFilterIndex gives -1 for a text it cannot match, which is reported as entry 0.
  choice.filterIndex = std::max(0, NameFilterIndex(filters, dialog.selectedNameFilter()));
  return choice;
}

std::optional<SaveFileChoice> QtUiServices::ChooseFileToSave(const SaveFileRequest& request) {
  QFileDialog dialog(mainWindow_, FromUtf8(request.title), FromUtf8(request.folder));
  const QStringList filters = QtNameFilters(request.filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(FromUtf8(request.defaultExtension));
  // Entry 0 is where the dialog starts anyway, and the caller's default extension stays in force
  // for it until the user changes the filter.
  if (request.filterIndex > 0 && request.filterIndex < filters.size()) {
    dialog.selectNameFilter(filters[request.filterIndex]);
    const std::string extension = FilterEntryExtension(request.filter, request.filterIndex);
    // An entry without one definite extension, such as "*.*", keeps the caller's default.
    if (!extension.empty()) dialog.setDefaultSuffix(FromUtf8(extension));
  }
  // A name typed without extension takes the one of the format chosen, so that the file
  // written and its name agree.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, &filters, &request](const QString& selected) {
                     // The captured references stay valid because the signal can only come while
                     // exec() runs in this function. An unmatched text gives index -1, for which
                     // FilterEntryExtension returns nothing, and the default extension applies.
                     const std::string extension =
                         FilterEntryExtension(request.filter, NameFilterIndex(filters, selected));
                     dialog.setDefaultSuffix(FromUtf8(extension.empty() ? request.defaultExtension
                                                                        : extension));
                   });
  if (!request.defaultName.empty()) dialog.selectFile(FromUtf8(request.defaultName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  SaveFileChoice choice;
  choice.path = dialog.selectedFiles().front().toStdString();
  choice.filterIndex = std::max(0, NameFilterIndex(filters, dialog.selectedNameFilter()));
  return choice;
}

// Tries the full entry first, then the entry without its last group. "DXF (*.dxf) (*.dxf *.DXF)"
// is thus found by "DXF (*.dxf)": only the group added by QtNameFilters is cut, not the one in the
// description. If two entries share a description, the first one is returned.
int NameFilterIndex(const QStringList& filters, const QString& selected) {
  const qsizetype exact = filters.indexOf(selected);
  if (exact >= 0) return static_cast<int>(exact);
  // With the details hidden the dialog reports an entry without its last parenthesised
  // group of patterns.
  for (qsizetype i = 0; i < filters.size(); ++i) {
    const QString& entry = filters[i];
    const qsizetype open = entry.lastIndexOf(QStringLiteral(" ("));
    if (open >= 0 && entry.endsWith(QLatin1Char(')')) && entry.left(open) == selected) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string FilterEntryExtension(std::string_view filter, int index) {
  const QStringList parts = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()))
                                .split(QLatin1Char('|'));
  // Descriptions stand at even positions and patterns at odd ones: entry 0 has its patterns at 1,
  // entry 1 at 3.
  const qsizetype at = static_cast<qsizetype>(index) * 2 + 1;
  if (index < 0 || at >= parts.size()) return {};
  // The first pattern decides: "*.jpg;*.jpeg" gives "jpg".
  const QString first = parts[at].split(QLatin1Char(';')).front().trimmed();
  // A wildcard after the dot names no single extension, so "*.*" gives an empty result.
  if (!first.startsWith(QStringLiteral("*.")) || first.mid(2).contains(QLatin1Char('*'))) return {};
  return first.mid(2).toStdString();
}

// Entry i of the result comes from parts 2i and 2i + 1, and callers rely on this to use one index
// for both forms. "DXF (*.dxf)|*.dxf||" splits into four parts, the last two empty, and gives the
// single entry "DXF (*.dxf) (*.dxf *.DXF)".
QStringList QtNameFilters(std::string_view filter) {
  const QStringList parts = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()))
                                .split(QLatin1Char('|'));
  QStringList filters;
  // The bound makes sure that a description has a pattern part after it; a lone last part is
  // ignored.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;  // the closing "||"
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString pattern = p.trimmed();
      if (pattern.isEmpty()) continue;
      patterns.append(pattern);
      // The capital form lets "*.dxf" also show "A.DXF" where names are matched by case. A pattern
      // that has no lower-case letters, such as "*.*", is not added twice.
      if (pattern.toUpper() != pattern) patterns.append(pattern.toUpper());
    }
    filters.append(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')'));
  }
  return filters;
}

int QtUiServices::AskPlaneZone(const std::string& title, bool moreFilesFollow,
                              bool* sameForFollowing) {
  CZahyokeiDlg dialog(title, moreFilesFollow, mainWindow_);
  // Accepting without a zone selected counts as a cancel. On this path the caller's
  // sameForFollowing keeps the value it had.
  if (dialog.exec() != QDialog::Accepted || dialog.zoneIndex() < 0) return 0;
  if (sameForFollowing != nullptr) *sameForFollowing = dialog.sameZoneForFollowing() != 0;
  // The dialog counts zones from 0 and callers from 1, which leaves 0 free for cancel: index 8 is
  // zone 9.
  return dialog.zoneIndex() + 1;
}

std::optional<std::uint32_t> QtUiServices::ChooseColour(std::uint32_t initial, bool) {
  const QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                     static_cast<int>((initial >> 16) & 0xFF));
  const QColor chosen = QColorDialog::getColor(start, nullptr);
  // A cancelled colour dialog returns an invalid colour.
  if (!chosen.isValid()) return std::nullopt;
  // Packs red into the lowest byte again: red 255, green 128, blue 0 gives 0x000080FF. The top
  // byte stays 0.
  return static_cast<std::uint32_t>(chosen.red()) | (static_cast<std::uint32_t>(chosen.green()) << 8) |
         (static_cast<std::uint32_t>(chosen.blue()) << 16);
}

std::optional<LogFont> QtUiServices::ChooseFont(const LogFont& initial) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, PickerFont(initial), mainWindow_, QString(),
                                            QFontDialog::DontUseNativeDialog);
  // getFont returns the starting font on cancel, so only ok tells a cancel from a choice.
  if (!ok) return std::nullopt;
  // Underline and strike-out stay as in initial, because ChosenLogFont does not take them from the
  // chosen font.
  return ChosenLogFont(initial, chosen);
}

std::optional<FontChoice> QtUiServices::ChooseTextFont(const FontRequest& request) {
  FontChooserDlg dialog(request, mainWindow_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

std::optional<std::string> QtUiServices::ChooseFolder(const std::string& title,
                                                     const std::string& folder) {
  const QString chosen =
      QFileDialog::getExistingDirectory(mainWindow_, FromUtf8(title), FromUtf8(folder));
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

// Needs the application object to exist, since it becomes the translator's parent and owner. The
// static pointer is set only after loading and installing have both succeeded, so a failed call
// leaves it null and a later call tries again.
bool InstallToolkitTranslations() {
  // One translator for the life of the program; installing it twice changes nothing.
  static QTranslator* translator = nullptr;
  if (translator != nullptr) return true;
  auto* loaded = new QTranslator(QCoreApplication::instance());
  if (!loaded->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(loaded)) {
    // Frees the translator at once; otherwise each failed attempt would leave one more with the
    // application until its end.
    delete loaded;
    return false;
  }
  translator = loaded;
  return true;
}

}  // namespace platform
