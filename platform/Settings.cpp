/*
 * Every value lives in one QSettings object in INI format, addressed as "section/key". Instance()
 * creates the store on its first call, while UseFile() swaps in another; both work on the pointer
 * held by Slot(). Setters change QSettings, and Sync() forces the changes out to the file and
 * reports the result.
 */
#include "platform/Settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

namespace platform {
namespace {

std::unique_ptr<Settings>& Slot() {
  static std::unique_ptr<Settings> instance;
  return instance;
}

// "Config" and "Zoom" give "Config/Zoom", which the INI format keeps as Zoom under [Config]. Sizes
// are passed because a string_view need not end in a null.
QString KeyOf(std::string_view section, std::string_view key) {
  return QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())) + '/' +
         QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

QString Text(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

Settings::Settings(const std::filesystem::path& file)
    : store_(std::make_unique<QSettings>(QString::fromStdString(file.string()),
                                         QSettings::IniFormat)) {}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// could not delete it there.
Settings::~Settings() = default;

std::filesystem::path Settings::ConfigFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return std::filesystem::path(base.toStdString()) / kOrganization;
}

Settings& Settings::Instance() {
  std::unique_ptr<Settings>& slot = Slot();
  if (!slot) {
    // The constructor is private, so make_unique could not call it.
    slot.reset(new Settings(ConfigFolder() / (std::string(kProduct) + ".ini")));
  }
  return *slot;
}

// Destroys the previous store, so a reference obtained earlier from Instance() must not be used
// afterwards.
void Settings::UseFile(const std::filesystem::path& file) {
  std::unique_ptr<Settings>& slot = Slot();
  if (slot) slot->Sync();
  slot.reset(new Settings(file));
}

int Settings::GetInt(std::string_view section, std::string_view key, int defaultValue) const {
  bool ok = false;
  // A missing key or text such as "abc" leaves ok false and gives the default; a stored 0 is
  // returned as 0.
  int v = store_->value(KeyOf(section, key)).toInt(&ok);
  return ok ? v : defaultValue;
}

double Settings::GetDouble(std::string_view section, std::string_view key,
                           double defaultValue) const {
  bool ok = false;
  double v = store_->value(KeyOf(section, key)).toDouble(&ok);
  return ok ? v : defaultValue;
}

std::string Settings::GetString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  QVariant v = store_->value(KeyOf(section, key));
  // Only a missing key gives the default; a stored empty text comes back empty.
  if (!v.isValid()) return std::string(defaultValue);
  return v.toString().toStdString();
}

bool Settings::Contains(std::string_view section, std::string_view key) const {
  return store_->contains(KeyOf(section, key));
}

std::vector<std::string> Settings::Keys(std::string_view section) const {
  store_->beginGroup(Text(section));
  QStringList keys = store_->childKeys();
  // The group is state of the shared store: left open, it would prefix every later key, turning
  // "Config/Zoom" into "Config/Config/Zoom".
  store_->endGroup();
  std::vector<std::string> out;
  for (const QString& k : keys) out.push_back(k.toStdString());
  return out;
}

void Settings::SetInt(std::string_view section, std::string_view key, int value) {
  store_->setValue(KeyOf(section, key), value);
}

void Settings::SetDouble(std::string_view section, std::string_view key, double value) {
  store_->setValue(KeyOf(section, key), value);
}

void Settings::SetString(std::string_view section, std::string_view key,
                         std::string_view value) {
  store_->setValue(KeyOf(section, key), Text(value));
}

void Settings::Remove(std::string_view section, std::string_view key) {
  store_->remove(KeyOf(section, key));
}

// QSettings takes an empty name as the whole current group, here the entire store, so section must
// not be empty.
void Settings::RemoveSection(std::string_view section) { store_->remove(Text(section)); }

bool Settings::Sync() {
  store_->sync();
  return store_->status() == QSettings::NoError;
}

std::filesystem::path Settings::FilePath() const {
  return std::filesystem::path(store_->fileName().toStdString());
}

}  // namespace platform
