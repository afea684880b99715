#include "layers/GENATR.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/PathUtil.h"
#include "platform/TextCodec.h"

namespace {

bool IsRelativePath(std::string_view path) {
  return !path.empty() && path.front() != '/' && path.front() != '\\' &&
         !IsWindowsDrivePath(path);
}

bool FileExists(std::string_view path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(std::string(path)), ec);
}

}  // namespace

const std::array<const char*, kAttrFieldCount>& StandardAttributeNames() {
  static const std::array<const char*, kAttrFieldCount> names = {
      "タイトル", "登録日", "登録者", "キーワード", "内容", "画像ファイル", "リンクファイル", "備考",
      "更新日"};
  return names;
}

const std::string* GENATR::GetField(int i) const {
  if (state == kStateDeleted || i < 0 || i >= kAttrFieldCount) return nullptr;
  return &fields[i];
}

std::size_t GENATR::GetFieldLength(int i) const {
  const std::string* text = GetField(i);
  return text == nullptr ? 0 : platform::Cp932Length(*text);
}

std::string GENATR::RelativeImagePath(std::string_view base, std::string_view image) {
  if (image.empty() || !IsSameDrive(base, image)) return std::string(image);
  return MakeRelativePath(base, image);
}

std::string GENATR::RelativeLinkPath(std::string_view base, std::string_view link) {
  if (link.empty() || IsHttpUrl(link) || !IsSameDrive(base, link) || !FileExists(link)) {
    return std::string(link);
  }
  return MakeRelativePath(base, link);
}

std::string GENATR::ResolveStoredPath(std::string_view folder, std::string_view path) {
  if (!IsRelativePath(path) || IsHttpUrl(path)) return std::string(path);
  std::string absolute = MakeAbsolutePath(folder, path);
  return FileExists(absolute) ? absolute : std::string(path);
}

namespace {

// The text of field i as it is stored beside basePath.
std::string StoredText(const GENATR& record, int i, const std::string* basePath) {
  if (basePath != nullptr && i == kAttrImageFile) {
    return GENATR::RelativeImagePath(*basePath, record.fields[i]);
  }
  if (basePath != nullptr && i == kAttrLinkFile) {
    return GENATR::RelativeLinkPath(*basePath, record.fields[i]);
  }
  return record.fields[i];
}

}  // namespace

std::size_t GENATR::GetSerializedSize(const std::string* basePath) const {
  std::size_t size = kAttrFieldCount;
  for (int i = 0; i < kAttrFieldCount; ++i) {
    size += platform::Cp932Length(StoredText(*this, i, basePath));
  }
  return size;
}

void GENATR::Serialize(std::string& out, const std::string* basePath) const {
  for (int i = 0; i < kAttrFieldCount; ++i) {
    out += platform::Cp932FromUtf8(StoredText(*this, i, basePath));
    out += '\0';
  }
}

std::size_t GENATR::Deserialize(std::span<const std::uint8_t> bytes) {
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::array<std::string_view, kAttrFieldCount> parts;
  std::size_t pos = 0;
  for (int i = 0; i < kAttrFieldCount; ++i) {
    const std::size_t nul = all.find('\0', pos);
    if (nul == std::string_view::npos) return 0;
    parts[i] = all.substr(pos, nul - pos);
    pos = nul + 1;
  }
  for (int i = 0; i < kAttrFieldCount; ++i) fields[i] = platform::Utf8FromCp932(parts[i]);
  return pos;
}
