// GENATR: the attribute record of one object of a user layer: nine texts in a fixed order
// and the object's state, with the serialised form that the binary layer file and the
// clipboard carry (the undo snapshots keep the texts as UTF-8, see GenRecordCodec).
//
// Texts are UTF-8 in memory, line breaks inside them CR LF. The serialised form is CP932:
// the nine texts in field order, each followed by one NUL byte; the state is not part of
// it. With a base path the image and link files are stored relative to the base's folder
// where a relative path can reach them (see RelativeImagePath, RelativeLinkPath).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "layers/GenRecords.h"

// Field indexes of the nine texts.
inline constexpr int kAttrTitle = 0;  // in a text layer the annotation text itself
inline constexpr int kAttrRegistrationDate = 1;
inline constexpr int kAttrRegistrant = 2;
inline constexpr int kAttrKeyword = 3;
inline constexpr int kAttrContent = 4;
inline constexpr int kAttrImageFile = 5;
inline constexpr int kAttrLinkFile = 6;
inline constexpr int kAttrRemarks = 7;
inline constexpr int kAttrUpdateDate = 8;
inline constexpr int kAttrFieldCount = 9;

// The standard column names of the nine fields.
const std::array<const char*, kAttrFieldCount>& StandardAttributeNames();

// One text of a record as read: a view valid until the record's texts change, that turns
// into a std::string wherever one is wanted.
class GenAttrText : public std::string_view {
 public:
  GenAttrText() : std::string_view("", 0) {}
  explicit GenAttrText(std::string_view text) : std::string_view(text) {}
  operator std::string() const { return std::string(data(), size()); }

  friend std::string operator+(const GenAttrText& a, const GenAttrText& b) { return Joined(a, b); }
  friend std::string operator+(const GenAttrText& a, std::string_view b) { return Joined(a, b); }
  friend std::string operator+(std::string_view a, const GenAttrText& b) { return Joined(a, b); }

 private:
  static std::string Joined(std::string_view a, std::string_view b) {
    std::string joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    return joined;
  }
};

// The nine texts of a record packed in one heap block, so that a layer of a million objects
// does not carry nine string objects per record; a record whose texts are all empty holds
// no block at all. The block holds, text by text, its length (7 bits a byte, low bits
// first) and its bytes.
class GenAttrTexts {
 public:
  // Field i of a record for writing: assigning to it replaces the text; reading it reads
  // the record's text as it is at that moment.
  class Ref {
   public:
    Ref(GenAttrTexts& owner, std::size_t index) : owner_(&owner), index_(index) {}
    Ref(const Ref&) = default;
    Ref& operator=(std::string_view text) {
      owner_->Set(index_, text);
      return *this;
    }
    Ref& operator=(const Ref& other) { return *this = other.View(); }
    Ref& operator=(const char* text) { return *this = std::string_view(text); }
    Ref& operator=(const std::string& text) { return *this = std::string_view(text); }
    GenAttrText View() const { return std::as_const(*owner_)[index_]; }
    operator GenAttrText() const { return View(); }
    operator std::string() const { return View(); }
    bool empty() const { return View().empty(); }
    std::size_t size() const { return View().size(); }
    void clear() { *this = std::string_view(); }
    Ref& operator+=(std::string_view more) { return *this = View() + more; }
    friend bool operator==(const Ref& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.View() == b.View(); }
    friend std::ostream& operator<<(std::ostream& out, const Ref& text);

   private:
    GenAttrTexts* owner_;
    std::size_t index_;
  };

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = GenAttrText;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = GenAttrText;
    const_iterator() = default;
    const_iterator(const GenAttrTexts* texts, std::size_t index) : texts_(texts), index_(index) {}
    GenAttrText operator*() const { return (*texts_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const GenAttrTexts* texts_ = nullptr;
    std::size_t index_ = 0;
  };

  GenAttrTexts() = default;
  // The first texts in field order; the rest stay empty.
  GenAttrTexts(std::initializer_list<std::string_view> texts);
  GenAttrTexts(const GenAttrTexts& other);
  GenAttrTexts(GenAttrTexts&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  GenAttrTexts& operator=(const GenAttrTexts& other);
  GenAttrTexts& operator=(GenAttrTexts&& other) noexcept;
  ~GenAttrTexts() { delete[] block_; }

  // Text i, empty for i outside 0-8.
  GenAttrText operator[](std::size_t i) const;
  Ref operator[](std::size_t i) { return Ref(*this, i); }
  // Replaces text i (nothing for i outside 0-8); text may be one of this record's own.
  void Set(std::size_t i, std::string_view text);
  // Replaces every text at once: texts[i] for field i, the fields after them empty. The
  // texts may be this record's own.
  void Assign(std::span<const std::string_view> texts);
  // Whether every text is empty (no block is held then).
  bool AllEmpty() const { return block_ == nullptr; }

  static constexpr std::size_t size() { return static_cast<std::size_t>(kAttrFieldCount); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }
  friend bool operator==(const GenAttrTexts& a, const GenAttrTexts& b);

 private:
  char* block_ = nullptr;
};

// A field of a record as GENATR::GetField gives it: absent, or the text.
class GenAttrTextPtr {
 public:
  GenAttrTextPtr() = default;
  explicit GenAttrTextPtr(GenAttrText text) : text_(text), present_(true) {}
  explicit operator bool() const { return present_; }
  const GenAttrText& operator*() const { return text_; }
  const GenAttrText* operator->() const { return &text_; }
  friend bool operator==(const GenAttrTextPtr& p, std::nullptr_t) { return !p.present_; }

 private:
  GenAttrText text_;
  bool present_ = false;
};

class GENATR {
 public:
  GENATR() = default;

  // Object state: kStateDeleted marks the record of a deleted object; the attribute CSV
  // writer copies every object's state into its record.
  std::int32_t state = kStateNormal;
  GenAttrTexts fields;

  // The text of field i, or none (== nullptr) for a deleted record or i outside 0-8.
  GenAttrTextPtr GetField(int i) const;
  // Its length in CP932 bytes; 0 in the same cases.
  std::size_t GetFieldLength(int i) const;

  // The byte count Serialize writes with the same base path.
  std::size_t GetSerializedSize(const std::string* basePath) const;
  // Appends the serialised form to out; basePath (a file path) or nullptr for none.
  void Serialize(std::string& out, const std::string* basePath) const;
  // Reads nine NUL-terminated CP932 texts from the start of bytes into the fields and
  // returns the bytes used; 0, changing nothing, when the nine terminators are not all
  // there. The state is not changed.
  std::size_t Deserialize(std::span<const std::uint8_t> bytes);

  // How the image and link files are stored beside a file at base: the image relative
  // to base's folder when a relative path can reach it; the link likewise, but only when
  // it is no http(s) address and the file exists. Otherwise the path as it stands.
  static std::string RelativeImagePath(std::string_view base, std::string_view image);
  static std::string RelativeLinkPath(std::string_view base, std::string_view link);
  // The reverse on reading: a relative path that names an existing file beside folder
  // becomes absolute; anything else (an http(s) address, a missing file) stays as written.
  static std::string ResolveStoredPath(std::string_view folder, std::string_view path);
};
