// Paths as the system handles them: splitting into folder, name, title and extension,
// relative and absolute paths between data files, and paths read from files made on Windows.
//
// Paths are UTF-8 texts. They are written with "/"; paths read from files may use "\" or
// "/" and may carry a Windows drive letter ("C:\data\a.jpg"). Nothing here changes the
// working folder of the process: relative and absolute paths are computed from the texts.
// Where a file is not found with the exact case of its name, the same name in another case
// in that folder is taken (files copied from Windows keep the case they happened to have).
// No length limit applies.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The path with a separator appended, unless it is empty, already ends in a separator
// ("/" or "\") or is a Windows drive alone ("C:").
std::string AddBackslash(std::string_view path);

// The folder part with its trailing separator ("/data/x.gen" gives "/data/"); empty when the
// path has no folder. A Windows drive ("C:name") stays with the folder part.
std::string GetFolderPart(std::string_view path);
// File title and extension ("x.gen").
std::string GetFileNamePart(std::string_view path);
// File title without extension ("x").
std::string GetFileTitlePart(std::string_view path);
// Extension with its dot (".gen"); empty when there is none.
std::string GetExtensionPart(std::string_view path);

// Folder and title of path followed by ext; a missing leading dot of ext is added, an empty
// ext gives the path without extension.
std::string ReplaceExtension(std::string_view path, std::string_view ext);

// Every "\" turned into "/".
std::string ToSlashPath(std::string_view path);

// True for a Windows drive-letter path ("C:\..." or "C:/...").
bool IsWindowsDrivePath(std::string_view path);

// The path of file relative to the folder of base (a base without extension counts as a
// folder itself), with "/" and without a leading "./"; "../" where file lies above. When no
// relative path exists (a path on a Windows drive, or one path relative) the file path
// itself is returned.
std::string MakeRelativePath(std::string_view base, std::string_view file);

// The absolute form of path, relative to folder when it is relative ("\" and "/" both
// separate), normalised ("a/../b" gives "b"). When the result does not exist, a file or
// folder of the same names in other case is looked for and taken when found. A Windows
// drive-letter path cannot be resolved here and comes back with "/" separators.
std::string MakeAbsolutePath(std::string_view folder, std::string_view path);

// The existing path that matches path, comparing the name of every missing component
// without regard to ASCII case; none when nothing matches. An existing path is returned
// unchanged.
std::optional<std::filesystem::path> FindPathIgnoringCase(const std::filesystem::path& path);

// Folder of the running program, with trailing "/".
std::string GetModuleFolder();

// True when a path relative to a can reach b: both are absolute paths of this system, or
// both Windows paths of the same drive ("C:\..." and "c:\...").
bool IsSameDrive(std::string_view a, std::string_view b);

// True when text begins with "http://" or "https://" (exactly in lower case) and names a
// host after it.
bool IsHttpUrl(std::string_view text);
