// File associations for the current user: the work files (.wrk), the Generate text layers
// (.gen) and the binary vector files (.vlt) open in this program from the desktop.
//
// The desktop here follows the freedesktop conventions: one desktop entry for the program
// (applications/vandrelokdesk.desktop, its MimeType line naming the associated types) and one
// shared-mime-info package per association (mime/packages/vandrelokdesk-<identifier>.xml),
// both under $XDG_DATA_HOME (~/.local/share when unset), with the program's icon in the
// user's hicolor theme beside them; the user's remembered default
// application for a type lives in $XDG_CONFIG_HOME/mimeapps.list (~/.config when unset).
// After a change the desktop and MIME caches are rebuilt with update-desktop-database and
// update-mime-database when those are installed.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace fileassoc {

struct Association {
  const char* programId;
  const char* extension;
  const char* mimeType;
  const char* comment;
};

// Always handled in this order.
inline constexpr std::array<Association, 3> kAssociations{{
    {"wrk_auto_file", ".wrk", "application/x-vandrelok-work", "VandrelokDesk work file"},
    {"gen_auto_file", ".gen", "application/x-vandrelok-gen", "VandrelokDesk Generate text layer"},
    {"vlt_auto_file", ".vlt", "application/x-vandrelok-vlt", "VandrelokDesk vector layer"},
}};

// The subject of the four messages of UpdateFileAssociation.
inline constexpr const char* kSubject =
    "VandrelokDeskとワークファイル（.wrk）\nおよびデータファイル（.gen と .vlt）\nの関連付けを";
inline constexpr const char* kRegistered = "%s設定しました。";
inline constexpr const char* kNotRegistered = "%s設定できませんでした。";
inline constexpr const char* kUnregistered = "%s解除しました。";
inline constexpr const char* kNotUnregistered = "%s解除できませんでした。";

// The weight of the packages' glob rules, above the default 50.
inline constexpr int kGlobWeight = 60;

// Longest wait for one cache-rebuilding tool.
inline constexpr int kToolTimeoutMs = 10000;

std::filesystem::path DataHome();
std::filesystem::path ConfigHome();
std::filesystem::path DesktopEntryPath();
std::filesystem::path MimePackagePath(std::string_view programId);
// The program's icon in the user's icon theme folder, which the desktop entry names.
std::filesystem::path IconPath();

}  // namespace fileassoc

// Writes the association's MIME package and adds its type to the program's desktop entry
// (written with exePath); false when either cannot be written. Files already as they should
// be are left alone, and the caches are rebuilt only after a change.
bool RegisterFileType(std::string_view programId, std::string_view extension,
                      const std::string& exePath);
// Removes the association's MIME package and its type from the desktop entry (the entry goes
// with its last type). True when none of it is left afterwards, also when it never existed.
bool UnregisterFileType(std::string_view programId, std::string_view extension);
// Forgets the user's remembered default application for the extension's type. True when no
// such choice is left afterwards.
bool ClearUserChoice(std::string_view extension);
