// GenIndexList: a short list of record indexes, as a polygon keeps its boundary rings and
// its rings per region, in eight bytes instead of a vector's twenty-four and its heap block.
//
// Nearly every polygon has one ring and one region: a list of one index holds it inline and
// allocates nothing; an empty list allocates nothing either. Longer lists live in one heap
// block (its size, its capacity, then the indexes). The interface is the part of
// std::vector<std::int32_t> that the layer code uses; iterators are plain pointers, valid
// until the list changes its length (push_back, insert, resize ... may move the indexes
// between the inline slot and the block).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <vector>

class GenIndexList {
 public:
  using value_type = std::int32_t;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = std::int32_t&;
  using const_reference = const std::int32_t&;
  using iterator = std::int32_t*;
  using const_iterator = const std::int32_t*;

  GenIndexList() = default;
  GenIndexList(std::initializer_list<std::int32_t> values) { AssignRange(values.begin(), values.size()); }
  // Lists read or built as vectors convert without a word at the call site.
  GenIndexList(const std::vector<std::int32_t>& values) { AssignRange(values.data(), values.size()); }
  template <typename InputIt>
  GenIndexList(InputIt first, InputIt last) {
    assign(first, last);
  }
  GenIndexList(const GenIndexList& other) { AssignRange(other.data(), other.size()); }
  GenIndexList(GenIndexList&& other) noexcept {
    std::memcpy(words_, other.words_, sizeof words_);
    other.words_[0] = other.words_[1] = 0;
  }
  GenIndexList& operator=(const GenIndexList& other) {
    if (this != &other) AssignRange(other.data(), other.size());
    return *this;
  }
  GenIndexList& operator=(GenIndexList&& other) noexcept {
    if (this != &other) {
      Release();
      std::memcpy(words_, other.words_, sizeof words_);
      other.words_[0] = other.words_[1] = 0;
    }
    return *this;
  }
  GenIndexList& operator=(std::initializer_list<std::int32_t> values) {
    AssignRange(values.begin(), values.size());
    return *this;
  }
  GenIndexList& operator=(const std::vector<std::int32_t>& values) {
    AssignRange(values.data(), values.size());
    return *this;
  }
  ~GenIndexList() { Release(); }

  // A copy as a vector, for the code that keeps or hands on such lists as vectors.
  operator std::vector<std::int32_t>() const { return std::vector<std::int32_t>(begin(), end()); }

  size_type size() const {
    if (IsInline()) return 1;
    const std::int32_t* block = Block();
    return block == nullptr ? 0 : static_cast<size_type>(static_cast<std::uint32_t>(block[kSizeSlot]));
  }
  bool empty() const { return size() == 0; }
  size_type capacity() const {
    const std::int32_t* block = IsInline() ? nullptr : Block();
    return block == nullptr ? 1 : static_cast<size_type>(static_cast<std::uint32_t>(block[kCapacitySlot]));
  }
  static constexpr size_type max_size() { return kMaxSize; }

  std::int32_t* data() {
    if (IsInline()) return &words_[kHighWord];
    std::int32_t* block = Block();
    return block == nullptr ? nullptr : block + kHeaderSlots;
  }
  const std::int32_t* data() const { return const_cast<GenIndexList*>(this)->data(); }
  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  std::reverse_iterator<iterator> rbegin() { return std::reverse_iterator<iterator>(end()); }
  std::reverse_iterator<iterator> rend() { return std::reverse_iterator<iterator>(begin()); }
  std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator<const_iterator>(end()); }
  std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator<const_iterator>(begin()); }

  std::int32_t& operator[](size_type i) { return data()[i]; }
  const std::int32_t& operator[](size_type i) const { return data()[i]; }
  std::int32_t& at(size_type i) {
    if (i >= size()) throw std::out_of_range("GenIndexList::at");
    return data()[i];
  }
  const std::int32_t& at(size_type i) const { return const_cast<GenIndexList*>(this)->at(i); }
  std::int32_t& front() { return data()[0]; }
  const std::int32_t& front() const { return data()[0]; }
  std::int32_t& back() { return data()[size() - 1]; }
  const std::int32_t& back() const { return data()[size() - 1]; }

  void clear() { Release(); }
  void reserve(size_type n) {
    if (n > capacity()) Regrow(n);
  }
  void shrink_to_fit() {
    if (!IsInline() && Block() != nullptr) AssignRange(std::vector<std::int32_t>(begin(), end()));
  }
  // The value is taken by copy: it may be one of the list's own indexes.
  void push_back(std::int32_t value) {
    if (!IsInline() && Block() == nullptr) {
      words_[kLowWord] = kInlineTag;
      words_[kHighWord] = value;
      return;
    }
    const size_type n = size();
    if (n == capacity()) Regrow(std::max<size_type>(2, n * 2));
    data()[n] = value;
    SetSize(n + 1);
  }
  std::int32_t& emplace_back(std::int32_t value) {
    push_back(value);
    return back();
  }
  void pop_back() { erase(end() - 1); }

  template <typename InputIt>
  void assign(InputIt first, InputIt last) {
    const std::vector<std::int32_t> values(first, last);
    AssignRange(values.data(), values.size());
  }
  void assign(size_type count, std::int32_t value) { AssignRange(std::vector<std::int32_t>(count, value)); }
  void assign(std::initializer_list<std::int32_t> values) { AssignRange(values.begin(), values.size()); }
  void resize(size_type n, std::int32_t value = 0) {
    std::vector<std::int32_t> values(begin(), begin() + std::min(n, size()));
    values.resize(n, value);
    AssignRange(values);
  }

  iterator insert(const_iterator pos, std::int32_t value) { return insert(pos, &value, &value + 1); }
  iterator insert(const_iterator pos, size_type count, std::int32_t value) {
    const std::vector<std::int32_t> values(count, value);
    return insert(pos, values.begin(), values.end());
  }
  iterator insert(const_iterator pos, std::initializer_list<std::int32_t> values) {
    return insert(pos, values.begin(), values.end());
  }
  // The inserted indexes may be the list's own.
  template <typename InputIt>
  iterator insert(const_iterator pos, InputIt first, InputIt last) {
    const size_type at = static_cast<size_type>(pos - begin());
    std::vector<std::int32_t> values(begin(), begin() + at);
    values.insert(values.end(), first, last);
    values.insert(values.end(), begin() + at, end());
    AssignRange(values);
    return begin() + at;
  }
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    std::int32_t* from = begin() + (first - begin());
    std::int32_t* to = begin() + (last - begin());
    std::int32_t* const endBefore = end();
    std::copy(to, endBefore, from);
    const size_type n = static_cast<size_type>((endBefore - begin()) - (to - from));
    if (n == 0) {
      Release();
      return begin();
    }
    SetSize(n);
    return from;
  }
  void swap(GenIndexList& other) noexcept {
    std::int32_t words[2];
    std::memcpy(words, words_, sizeof words_);
    std::memcpy(words_, other.words_, sizeof words_);
    std::memcpy(other.words_, words, sizeof words_);
  }

  friend bool operator==(const GenIndexList& a, const GenIndexList& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const GenIndexList& a, const std::vector<std::int32_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // The two words are either a pointer to the heap block (null: the empty list) or, when
  // the low word holds the tag, one index in the high word. A block from operator new is
  // aligned, so the low word of its address is never odd and never the tag.
  static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
  static_assert(sizeof(std::int32_t*) == 2 * sizeof(std::int32_t), "a 64-bit address fits the two words");
  static constexpr int kLowWord = std::endian::native == std::endian::little ? 0 : 1;
  static constexpr int kHighWord = 1 - kLowWord;
  static constexpr std::int32_t kInlineTag = 1;
  static constexpr int kSizeSlot = 0;
  static constexpr int kCapacitySlot = 1;
  static constexpr int kHeaderSlots = 2;
  static constexpr size_type kMaxSize = 0x7FFFFFF0;

  bool IsInline() const { return words_[kLowWord] == kInlineTag; }
  std::int32_t* Block() const {
    std::int32_t* block = nullptr;
    std::memcpy(&block, words_, sizeof block);
    return block;
  }
  void SetBlock(std::int32_t* block) { std::memcpy(words_, &block, sizeof block); }
  void SetSize(size_type n) {
    if (IsInline()) return;  // an inline list shrinks only to empty, through Release
    Block()[kSizeSlot] = static_cast<std::int32_t>(n);
  }
  void Release() {
    if (!IsInline()) delete[] Block();
    words_[0] = words_[1] = 0;
  }
  // Moves the indexes into a block of room for n (n at least the size).
  void Regrow(size_type n) {
    if (n > kMaxSize) throw std::bad_alloc();
    const size_type count = size();
    std::int32_t* block = new std::int32_t[n + kHeaderSlots];
    block[kSizeSlot] = static_cast<std::int32_t>(count);
    block[kCapacitySlot] = static_cast<std::int32_t>(n);
    std::copy(begin(), end(), block + kHeaderSlots);
    Release();
    SetBlock(block);
  }
  void AssignRange(const std::vector<std::int32_t>& values) { AssignRange(values.data(), values.size()); }
  // values may lie in the list itself: they are copied before the old storage goes.
  void AssignRange(const std::int32_t* values, size_type n) {
    if (n == 0) {
      Release();
    } else if (n == 1) {
      const std::int32_t value = values[0];
      Release();
      words_[kLowWord] = kInlineTag;
      words_[kHighWord] = value;
    } else {
      if (n > kMaxSize) throw std::bad_alloc();
      std::int32_t* block = new std::int32_t[n + kHeaderSlots];
      block[kSizeSlot] = static_cast<std::int32_t>(n);
      block[kCapacitySlot] = static_cast<std::int32_t>(n);
      std::copy(values, values + n, block + kHeaderSlots);
      Release();
      SetBlock(block);
    }
  }

  alignas(std::int32_t*) std::int32_t words_[2] = {0, 0};
};

inline void swap(GenIndexList& a, GenIndexList& b) noexcept { a.swap(b); }

// As std::erase for vectors: removes every index equal to value and returns how many.
inline std::size_t erase(GenIndexList& list, std::int32_t value) {
  const std::size_t before = list.size();
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
  return before - list.size();
}
