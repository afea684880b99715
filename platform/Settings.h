// The program's persistent settings: an INI file under the user's configuration folder,
// "<config>/Olk/VandrelokDesk.ini", with the sections the system uses ("Config",
// "Settings", "DataDirectory", the recent-file list).
//
// Values are read with a default and written at once; the file is written back by Sync()
// and when the program ends. Tests point the store at a file of their own with
// UseFile() before the first use.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSettings;

namespace platform {

class Settings {
 public:
  static constexpr const char* kOrganization = "Olk";
  static constexpr const char* kProduct = "VandrelokDesk";

  // The one store of the process.
  static Settings& Instance();

  // Makes the store read and write file from now on (tests, or a relocated profile).
  static void UseFile(const std::filesystem::path& file);

  // The user's configuration folder of the program ("<config>/Olk").
  static std::filesystem::path ConfigFolder();

  int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
  double GetDouble(std::string_view section, std::string_view key, double defaultValue) const;
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue) const;
  bool Contains(std::string_view section, std::string_view key) const;
  std::vector<std::string> Keys(std::string_view section) const;

  void SetInt(std::string_view section, std::string_view key, int value);
  void SetDouble(std::string_view section, std::string_view key, double value);
  void SetString(std::string_view section, std::string_view key, std::string_view value);
  void Remove(std::string_view section, std::string_view key);
  void RemoveSection(std::string_view section);

  // Writes pending changes to the file; false when the file cannot be written.
  bool Sync();

  std::filesystem::path FilePath() const;

  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

 private:
  explicit Settings(const std::filesystem::path& file);

  std::unique_ptr<QSettings> store_;
};

}  // namespace platform
