/*
 * Splits and joins paths purely as texts, and looks on disk for names whose case differs from the
 * one asked for. NameStart and ExtensionStart find the offsets at which the part functions cut,
 * and Components supplies the normalised list behind the relative and absolute forms. AbsolutePath
 * and FindIgnoringCase do the work for the public pairs with and without FolderListings: a null
 * pointer reads each folder afresh, otherwise the remembered listing answers. File system calls
 * take an error_code, so a failed one ends in a fallback value or an empty result.
 */
#include "common/PathUtil.h"

#include "common/FolderListings.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Changes A to Z alone, so the bytes of a multi-byte UTF-8 character pass through untouched and
// the locale plays no part.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Offset of the file name: after the last separator, or after a drive.
std::size_t NameStart(std::string_view path) {
  // i is one past the character tested, so it is already the offset of the name: "/data/x.gen" has
  // its last separator at 5 and gives 6.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i;
  }
  return HasDrive(path) ? 2 : 0;
}

// Offset of the extension's dot inside path, or npos.
std::size_t ExtensionStart(std::string_view path) {
  std::size_t name = NameStart(path);
  std::size_t dot = path.rfind('.');
  // A dot before the name belongs to a folder: in "/a.b/c" the dot is at 2 and the name at 5, so
  // there is no extension. A name that begins with its only dot, such as ".gen", is all extension
  // and has an empty title.
  if (dot == std::string_view::npos || dot < name) return std::string_view::npos;
  return dot;
}

// The components of a path in "/" form, with "." dropped and ".." applied; leading ".."
// of a relative path are kept.
std::vector<std::string> Components(std::string_view slashPath) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  // The bound includes the size, so a path ending in "/" yields one last empty part, which is
  // dropped below. The trailing separator is therefore lost here, and callers that need it put it
  // back.
  while (i <= slashPath.size()) {
    std::size_t j = slashPath.find('/', i);
    if (j == std::string_view::npos) j = slashPath.size();
    std::string_view part = slashPath.substr(i, j - i);
    if (part == "..") {
      // A ".." removes a real name but never another "..": "a/../../b" ends as ".." and "b".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else {
        parts.emplace_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    i = j + 1;
  }
  return parts;
}

}  // namespace

std::string AddBackslash(std::string_view path) {
  if (path.empty() || IsSeparator(path.back())) return std::string(path);
  // On Windows "C:" means the current folder of the drive; a separator would turn it into the
  // root.
  if (path.size() == 2 && HasDrive(path)) return std::string(path);
  std::string out(path);
  out += '/';
  return out;
}

std::string GetFolderPart(std::string_view path) {
  return std::string(path.substr(0, NameStart(path)));
}

std::string GetFileNamePart(std::string_view path) {
  // Cuts at the same offset as GetFolderPart, so the two parts joined give the path again.
  return std::string(path.substr(NameStart(path)));
}

std::string GetFileTitlePart(std::string_view path) {
  std::size_t name = NameStart(path);
  std::size_t ext = ExtensionStart(path);
  if (ext == std::string_view::npos) ext = path.size();
  return std::string(path.substr(name, ext - name));
}

std::string GetExtensionPart(std::string_view path) {
  std::size_t ext = ExtensionStart(path);
  return ext == std::string_view::npos ? std::string() : std::string(path.substr(ext));
}

std::string ReplaceExtension(std::string_view path, std::string_view ext) {
  std::size_t cut = ExtensionStart(path);
  // Only the last extension goes: "a.b.gen" with "jpg" gives "a.b.jpg". A path without extension
  // is kept whole.
  std::string out(path.substr(0, cut == std::string_view::npos ? path.size() : cut));
  if (!ext.empty() && ext.front() != '.') out += '.';
  out += ext;
  return out;
}

std::string ToSlashPath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool IsWindowsDrivePath(std::string_view path) { return HasDrive(path); }

std::string MakeRelativePath(std::string_view base, std::string_view file) {
  const std::string baseSlash = ToSlashPath(base);
  const std::string fileSlash = ToSlashPath(file);
  // The text alone decides whether base is a file: "/data/maps.v2" counts as a file in "/data/",
  // while "/data/maps.v2/" has an empty name and counts as a folder.
  const std::string folder =
      GetExtensionPart(baseSlash).empty() ? baseSlash : GetFolderPart(baseSlash);
  const bool windows = HasDrive(folder) && HasDrive(fileSlash);
  if (windows) {
    // The added "/" brings a bare "C:/" up to the four characters IsSameDrive asks for.
    if (!IsSameDrive(folder + "/", fileSlash)) return std::string(file);
  } else if (folder.empty() || folder.front() != '/' || fileSlash.empty() ||
             fileSlash.front() != '/') {
    return std::string(file);
  }
  // Windows paths compare without case, as their file system does.
  auto same = [windows](const std::string& a, const std::string& b) {
    return windows ? EqualsIgnoringAsciiCase(a, b) : a == b;
  };
  // The drives are known to be equal by now, so they are cut off and only the components are
  // compared.
  std::vector<std::string> from = Components(windows ? folder.substr(2) : folder);
  std::vector<std::string> to = Components(windows ? fileSlash.substr(2) : fileSlash);
  std::size_t common = 0;
  while (common < from.size() && common < to.size() && same(from[common], to[common])) ++common;
  // One "../" for each folder left in from, then the rest of to: from "/data/maps" to
  // "/data/img/a.jpg" one component is common, which gives "../img/a.jpg".
  std::string out;
  for (std::size_t i = common; i < from.size(); ++i) out += "../";
  for (std::size_t i = common; i < to.size(); ++i) {
    out += to[i];
    if (i + 1 < to.size()) out += '/';
  }
  if (out.empty()) return ".";
  // When file is a folder above base, out ends in "../"; the separator stays only if file was
  // written with one.
  if (out.back() == '/' && !fileSlash.empty() && fileSlash.back() != '/') out.pop_back();
  return out;
}

namespace {

std::optional<fs::path> FindIgnoringCase(const fs::path& path, FolderListings* listings);

// Joins, normalises and then checks the disk. The normalised text comes back even when nothing by
// that name exists, so a result is no proof of a file.
std::string AbsolutePath(std::string_view folder, std::string_view path, FolderListings* listings) {
  std::string p = ToSlashPath(path);
  // The empty case must leave here, since front() and back() are called on p below.
  if (p.empty() || HasDrive(p)) return p;
  std::string joined;
  if (p.front() == '/') {
    joined = p;
  } else {
    std::string f = ToSlashPath(folder);
    // A folder on a Windows drive cannot serve as a starting point, so path comes back without it.
    if (HasDrive(f)) return p;
    if (f.empty() || f.front() != '/') {
      std::error_code ec;
      // A relative or empty folder counts from the working folder of the process.
      fs::path abs = fs::absolute(fs::path(f.empty() ? std::string(".") : f), ec);
      if (ec) return p;
      f = abs.string();
    }
    joined = f + "/" + p;
  }
  std::string normal = "/";
  std::vector<std::string> parts = Components(joined);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] == "..") continue;  // above the root stays at the root
    normal += parts[i];
    if (i + 1 < parts.size()) normal += '/';
  }
  // Components dropped the trailing separator that marks path as a folder.
  if (p.back() == '/' && normal.back() != '/') normal += '/';
  std::error_code ec;
  if (!fs::exists(normal, ec)) {
    if (std::optional<fs::path> found = FindIgnoringCase(normal, listings)) {
      std::string s = found->string();
      if (p.back() == '/' && (s.empty() || s.back() != '/')) s += '/';
      return s;
    }
  }
  return normal;
}

}  // namespace

std::string MakeAbsolutePath(std::string_view folder, std::string_view path) {
  return AbsolutePath(folder, path, nullptr);
}

std::string MakeAbsolutePath(std::string_view folder, std::string_view path, FolderListings& listings) {
  return AbsolutePath(folder, path, &listings);
}

namespace {

std::string AsciiLowerCase(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

// The name in folder equal to name ignoring ASCII case, listing the folder now. Several
// names may differ only in case on this system: the first by byte order is taken, so the
// answer does not depend on the order of the listing.
std::optional<std::string> FindInListing(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  std::optional<std::string> best;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    std::string candidate = it->path().filename().string();
    if (EqualsIgnoringAsciiCase(candidate, name) && (!best || candidate < *best)) best = std::move(candidate);
  }
  return best;
}

}  // namespace

// Lists a folder on the first question about it and answers later ones from memory, so files
// created afterwards are not seen while the entry stays. An empty result is stored as well, so a
// folder that cannot be read is not tried again.
std::optional<std::string> FolderListings::Find(const fs::path& folder, std::string_view name) {
  auto listed = folders_.find(folder);
  if (listed == folders_.end()) {
    std::unordered_map<std::string, std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::string candidate = it->path().filename().string();
      // The key is the lower-case name and the value the real one. Of "a.gen" and "A.gen" the
      // smaller by byte order, "A.gen", stays, the same choice FindInListing makes.
      auto [at, added] = names.try_emplace(AsciiLowerCase(candidate), candidate);
      if (!added && candidate < at->second) at->second = std::move(candidate);
    }
    // A folder that could not be listed to its end answers nothing, as a fresh listing would.
    if (ec) names.clear();
    listed = folders_.emplace(folder, std::move(names)).first;
  }
  const auto found = listed->second.find(AsciiLowerCase(name));
  if (found == listed->second.end()) return std::nullopt;
  return found->second;
}

std::optional<fs::path> FindPathIgnoringCase(const fs::path& path) { return FindIgnoringCase(path, nullptr); }

std::optional<fs::path> FindPathIgnoringCase(const fs::path& path, FolderListings& listings) {
  return FindIgnoringCase(path, &listings);
}

namespace {

// Walks down from the root, or from the working folder for a relative path, and replaces each
// missing component by its match in the folder reached so far.
std::optional<fs::path> FindIgnoringCase(const fs::path& path, FolderListings* listings) {
  std::error_code ec;
  if (path.empty()) return std::nullopt;
  if (fs::exists(path, ec)) return path;
  fs::path current = path.has_root_path() ? path.root_path() : fs::path();
  for (const fs::path& part : path.relative_path()) {
    const std::string name = part.string();
    if (name.empty()) continue;  // a trailing separator
    fs::path exact = current / part;
    // An exact name wins over its variants, and the walk does not come back to try another one if
    // a later component is missing. A directory listing leaves out "." and "..", so they are taken
    // as they are.
    if (name == "." || name == ".." || fs::exists(exact, ec)) {
      current = exact;
      continue;
    }
    // An empty path cannot be listed, so "." stands in for it; current itself stays empty and the
    // result gets no "./" in front.
    const fs::path folder = current.empty() ? fs::path(".") : current;
    const std::optional<std::string> best =
        listings != nullptr ? listings->Find(folder, name) : FindInListing(folder, name);
    if (!best) return std::nullopt;
    current /= *best;
  }
  return current;
}

}  // namespace

std::string GetModuleFolder() {
  std::error_code ec;
  // On Linux this link leads to the running executable; where it cannot be read the folder is
  // empty.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return AddBackslash(exe.parent_path().string());
}

bool IsSameDrive(std::string_view a, std::string_view b) {
  if (!a.empty() && !b.empty() && a.front() == '/' && b.front() == '/') return true;
  if (a.size() < 4 || b.size() < 4) return false;
  if (a[1] != ':' || !IsSeparator(a[2])) return false;
  // Comparing the first two characters also proves the colon in b, which was tested only in a.
  return EqualsIgnoringAsciiCase(a.substr(0, 2), b.substr(0, 2)) && IsSeparator(b[2]);
}

bool IsHttpUrl(std::string_view text) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (text.size() > scheme.size() && text.substr(0, scheme.size()) == scheme &&
        !IsSeparator(text[scheme.size()])) {
      return true;
    }
  }
  return false;
}
