#include "platform/TextCodec.h"

#include <cerrno>
#include <iconv.h>

#include <memory>

namespace platform {
namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::size_t kChunkBytes = 4096;

// One iconv descriptor per direction and thread, opened on first use and kept for the
// thread's life: opening a converter costs far more than a typical short conversion.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of in, appending to out (a std::string, or anything with append and +=).
  // On a sequence that cannot be converted, onBad is called with the remaining input and
  // out; it appends a replacement and returns how many input bytes to skip.
  template <typename Out, typename OnBad>
  void Append(std::string_view in, Out& out, OnBad onBad) {
    if (!Valid()) return;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[kChunkBytes];
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (r != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: a bad or truncated sequence at src.
      std::size_t skip = onBad(std::string_view(src, srcLeft), out);
      if (skip == 0 || skip > srcLeft) skip = srcLeft < 1 ? srcLeft : 1;
      src += skip;
      srcLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
  }

  // The same into an emptied out.
  template <typename OnBad>
  void Convert(std::string_view in, std::string& out, OnBad onBad) {
    out.clear();
    Append(in, out, onBad);
  }

 private:
  iconv_t cd_;
};

Converter& ToUtf8() {
  thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

Converter& ToCp932() {
  thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

Converter& ToUtf16() {
  thread_local Converter converter("UTF-16LE", "UTF-8");
  return converter;
}

// The converter from one other code page to UTF-8, kept while the same code page is asked
// for again (a table is converted value by value).
Converter* FromCodePage(const std::string& codePage) {
  thread_local std::string name;
  thread_local std::unique_ptr<Converter> converter;
  if (converter == nullptr || name != codePage) {
    converter = std::make_unique<Converter>("UTF-8", codePage.c_str());
    name = codePage;
  }
  return converter->Valid() ? converter.get() : nullptr;
}

// The length of the character at the front of rest; a broken sequence counts up to its
// first byte that is not a continuation byte, so that no following character is swallowed.
std::size_t SkipOneUtf8Character(std::string_view rest) {
  std::size_t n = Utf8SequenceLength(static_cast<unsigned char>(rest[0]));
  if (n > rest.size()) n = rest.size();
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return i;
  }
  return n;
}

// Takes the place of the output string where only the output's length is wanted.
struct ByteCounter {
  std::size_t bytes = 0;
  void append(const char*, std::size_t n) { bytes += n; }
  ByteCounter& operator+=(std::string_view text) {
    bytes += text.size();
    return *this;
  }
};

// What a CP932 byte that cannot be read becomes.
template <typename Out>
std::size_t ReplaceBadCp932(std::string_view, Out& out) {
  out += kReplacementUtf8;
  return 1;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

std::string Utf8FromCp932(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() >= kMeasuredCp932Bytes ? Utf8LengthFromCp932(cp932) : cp932.size());
  AppendUtf8FromCp932(cp932, out);
  return out;
}

void AppendUtf8FromCp932(std::string_view cp932, std::string& out) {
  // CP932 keeps ASCII as it is; most texts of a table are nothing else.
  if (IsAscii(cp932)) {
    out.append(cp932);
    return;
  }
  ToUtf8().Append(cp932, out, ReplaceBadCp932<std::string>);
}

std::size_t Utf8LengthFromCp932(std::string_view cp932) {
  if (IsAscii(cp932)) return cp932.size();
  ByteCounter counter;
  ToUtf8().Append(cp932, counter, ReplaceBadCp932<ByteCounter>);
  return counter.bytes;
}

std::string Cp932FromUtf8(std::string_view utf8) {
  std::string out;
  ToCp932().Convert(utf8, out, [](std::string_view rest, std::string& o) {
    o += '?';
    return SkipOneUtf8Character(rest);
  });
  return out;
}

std::u16string Utf16FromUtf8(std::string_view utf8) {
  std::string bytes;
  ToUtf16().Convert(utf8, bytes, [](std::string_view rest, std::string& o) {
    o += "\xFD\xFF";  // U+FFFD, little endian
    return SkipOneUtf8Character(rest);
  });
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

std::size_t Cp932Length(std::string_view utf8) {
  std::size_t ascii = 0;
  while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
  if (ascii == utf8.size()) return ascii;
  // Counted as converted, without making the converted text.
  ByteCounter counter;
  ToCp932().Append(utf8.substr(ascii), counter, [](std::string_view rest, ByteCounter& o) {
    o += "?";
    return SkipOneUtf8Character(rest);
  });
  return ascii + counter.bytes;
}

std::string CutToCp932Bytes(std::string_view utf8, std::size_t maxBytes) {
  std::size_t used = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t len = SkipOneUtf8Character(utf8.substr(pos));
    std::size_t width = len == 1 ? 1 : Cp932Length(utf8.substr(pos, len));
    if (used + width > maxBytes) break;
    used += width;
    pos += len;
  }
  return std::string(utf8.substr(0, pos));
}

bool Utf8FromCodePage(std::string_view bytes, const std::string& codePage, std::string& out) {
  Converter* converter = FromCodePage(codePage);
  if (converter == nullptr) return false;
  converter->Convert(bytes, out, [](std::string_view, std::string& o) {
    o += kReplacementUtf8;
    return std::size_t{1};
  });
  return true;
}

bool IsKnownCodePage(const std::string& codePage) { return FromCodePage(codePage) != nullptr; }

}  // namespace platform
