/*
 * Packs a record's nine texts into one heap block and converts them to and from the NUL-terminated
 * CP932 form. The block has no header, so finding a text means walking the lengths before it, and
 * a change builds a whole new block through MakeBlock. Reading hands out views into the block,
 * which end with the next change. Serialising passes the two file fields through the relative path
 * rules; Deserialize keeps paths as stored, and ResolveStoredPath is the separate step that makes
 * them absolute.
 */
#include "layers/GENATR.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "common/FolderListings.h"
#include "common/PathUtil.h"
#include "layers/GenAttrPaths.h"
#include "platform/TextCodec.h"

namespace {

bool IsRelativePath(std::string_view path) {
  return !path.empty() && path.front() != '/' && path.front() != '\\' &&
         !IsWindowsDrivePath(path);
}

bool FileExists(std::string_view path) {
  std::error_code ec;
  // With the error_code overload a failed lookup counts as a missing file instead of throwing.
  return std::filesystem::exists(std::filesystem::path(std::string(path)), ec);
}

}  // namespace

const std::array<const char*, kAttrFieldCount>& StandardAttributeNames() {
  static const std::array<const char*, kAttrFieldCount> names = {
      "タイトル", "登録日", "登録者", "キーワード", "内容", "画像ファイル", "リンクファイル", "備考",
      "更新日"};
  return names;
}

// --- The packed texts ----------------------------------------------------------------------

namespace {

constexpr std::size_t kFieldCount = static_cast<std::size_t>(kAttrFieldCount);

// Reads a length written by PutLength at p and moves p past it.
std::size_t TakeLength(const char*& p) {
  // The high bit of a byte says that another follows: 0xAC 0x02 gives 0x2C + (2 << 7) = 44 + 256 =
  // 300. Nothing bounds the read, so p must stand at a length that PutLength wrote.
  std::size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*p++);
    length |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return length;
  }
}

// Moves p past the text that starts there.
void SkipText(const char*& p) {
  const std::size_t length = TakeLength(p);
  p += length;
}

// Has to agree with PutLength, because MakeBlock sizes its allocation from it: 127 takes one byte,
// 128 takes two, 16384 takes three.
std::size_t LengthBytes(std::size_t length) {
  std::size_t bytes = 1;
  while (length >= 0x80) {
    length >>= 7;
    ++bytes;
  }
  return bytes;
}

char* PutLength(char* p, std::size_t length) {
  while (length >= 0x80) {
    *p++ = static_cast<char>((length & 0x7F) | 0x80);
    length >>= 7;
  }
  *p++ = static_cast<char>(length);
  return p;
}

// The block's size in bytes.
std::size_t BlockSize(const char* block) {
  const char* p = block;
  for (std::size_t i = 0; i < kFieldCount; ++i) SkipText(p);
  return static_cast<std::size_t>(p - block);
}

// A new block of the texts, or nullptr when they are all empty.
char* MakeBlock(std::span<const std::string_view> texts) {
  std::size_t size = 0;
  bool any = false;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    const std::size_t length = i < texts.size() ? texts[i].size() : 0;
    any = any || length != 0;
    // An empty text still costs its one length byte, so a record with only the title "AB" takes 3
    // + 8 = 11 bytes.
    size += LengthBytes(length) + length;
  }
  // No block for all-empty texts is a rule that AllEmpty and operator== rely on.
  if (!any) return nullptr;
  char* block = new char[size];
  char* p = block;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    const std::string_view text = i < texts.size() ? texts[i] : std::string_view();
    p = PutLength(p, text.size());
    // An empty view may carry a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    p += text.size();
  }
  return block;
}

}  // namespace

GenAttrTexts::GenAttrTexts(std::initializer_list<std::string_view> texts)
    : block_(MakeBlock(std::span<const std::string_view>(texts.begin(), std::min(texts.size(), kFieldCount)))) {}

GenAttrTexts::GenAttrTexts(const GenAttrTexts& other) {
  if (other.block_ == nullptr) return;
  const std::size_t size = BlockSize(other.block_);
  block_ = new char[size];
  std::memcpy(block_, other.block_, size);
}

GenAttrTexts& GenAttrTexts::operator=(const GenAttrTexts& other) {
  // The copy is complete before the move assignment frees the old block, so a failed allocation
  // leaves this record unchanged.
  if (this != &other) *this = GenAttrTexts(other);
  return *this;
}

GenAttrTexts& GenAttrTexts::operator=(GenAttrTexts&& other) noexcept {
  if (this != &other) {
    delete[] block_;
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

GenAttrText GenAttrTexts::operator[](std::size_t i) const {
  if (block_ == nullptr || i >= kFieldCount) return GenAttrText();
  const char* p = block_;
  // Stepping over i texts makes the cost grow with the field index; the view returned points into
  // the block itself.
  for (std::size_t k = 0; k < i; ++k) SkipText(p);
  const std::size_t length = TakeLength(p);
  return GenAttrText(std::string_view(p, length));
}

void GenAttrTexts::Set(std::size_t i, std::string_view text) {
  if (i >= kFieldCount) return;
  std::array<std::string_view, kFieldCount> texts;
  // The views lie in the current block and stay valid until Assign has packed the new one. Each
  // Set repacks all nine texts, so Assign is the cheaper way to change several.
  for (std::size_t k = 0; k < kFieldCount; ++k) texts[k] = (*this)[k];
  texts[i] = text;
  Assign(texts);
}

void GenAttrTexts::Assign(std::span<const std::string_view> texts) {
  // The new block is made before the old one goes: the texts may lie in it.
  char* block = MakeBlock(texts.first(std::min(texts.size(), kFieldCount)));
  delete[] block_;
  block_ = block;
}

bool operator==(const GenAttrTexts& a, const GenAttrTexts& b) {
  // A held block has at least one non-empty text, so it can never equal a missing one.
  if (a.block_ == nullptr || b.block_ == nullptr) return a.block_ == b.block_;
  const std::size_t size = BlockSize(a.block_);
  // Equal texts pack to identical bytes, which lets one memcmp compare lengths and contents
  // together.
  return size == BlockSize(b.block_) && std::memcmp(a.block_, b.block_, size) == 0;
}

std::ostream& operator<<(std::ostream& out, const GenAttrTexts::Ref& text) {
  return out << std::string_view(text.View());
}

// --- The record ---------------------------------------------------------------------------

GenAttrTextPtr GENATR::GetField(int i) const {
  if (state == kStateDeleted || i < 0 || i >= kAttrFieldCount) return GenAttrTextPtr();
  return GenAttrTextPtr(fields[static_cast<std::size_t>(i)]);
}

std::size_t GENATR::GetFieldLength(int i) const {
  const GenAttrTextPtr text = GetField(i);
  return text == nullptr ? 0 : platform::Cp932Length(*text);
}

std::string GENATR::RelativeImagePath(std::string_view base, std::string_view image) {
  if (image.empty() || !IsSameDrive(base, image)) return std::string(image);
  return MakeRelativePath(base, image);
}

std::string GENATR::RelativeLinkPath(std::string_view base, std::string_view link) {
  // ResolveStoredPath makes a path absolute only if the file exists, so a link to a missing file
  // is kept as it stands rather than shortened.
  if (link.empty() || IsHttpUrl(link) || !IsSameDrive(base, link) || !FileExists(link)) {
    return std::string(link);
  }
  return MakeRelativePath(base, link);
}

namespace {

std::string Resolved(std::string_view folder, std::string_view path, FolderListings* listings) {
  if (!IsRelativePath(path) || IsHttpUrl(path)) return std::string(path);
  std::string absolute = listings != nullptr ? MakeAbsolutePath(folder, path, *listings) : MakeAbsolutePath(folder, path);
  // Falls back to the path as written, so a file missing now does not alter the stored text.
  return FileExists(absolute) ? absolute : std::string(path);
}

}  // namespace

std::string GENATR::ResolveStoredPath(std::string_view folder, std::string_view path) {
  return Resolved(folder, path, nullptr);
}

std::string ResolveStoredPath(std::string_view folder, std::string_view path, FolderListings& listings) {
  return Resolved(folder, path, &listings);
}

namespace {

// The text of field i as it is stored beside basePath.
std::string StoredText(const GENATR& record, int i, const std::string* basePath) {
  const GenAttrText text = record.fields[static_cast<std::size_t>(i)];
  if (basePath != nullptr && i == kAttrImageFile) return GENATR::RelativeImagePath(*basePath, text);
  if (basePath != nullptr && i == kAttrLinkFile) return GENATR::RelativeLinkPath(*basePath, text);
  return text;
}

}  // namespace

std::size_t GENATR::GetSerializedSize(const std::string* basePath) const {
  // Starts at nine for the terminators; a record with only the title "AB" gives 9 + 2 = 11.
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
    // Returns before the fields are touched, which keeps the old texts when a terminator is
    // missing.
    if (nul == std::string_view::npos) return 0;
    parts[i] = all.substr(pos, nul - pos);
    pos = nul + 1;
  }
  // Owns the converted strings that views points to, so it has to live until Assign has copied
  // them.
  std::array<std::string, kAttrFieldCount> texts;
  std::array<std::string_view, kAttrFieldCount> views;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i] = platform::Utf8FromCp932(parts[i]);
    views[i] = texts[i];
  }
  fields.Assign(views);
  // Just past the ninth NUL, where the caller can go on reading: "A" and eight empty texts use 10
  // bytes.
  return pos;
}
