#include "platform/SaxReader.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/TextCodec.h"

namespace platform {
namespace {

// The numeric conversions read at most this many bytes of a text.
constexpr std::size_t kMaxNumberChars = 99;

// Decimal numbers of at most this many digits and no exponent are converted as an integer
// divided by a power of ten: both are exact doubles then, and the one rounding of the
// division gives the correctly rounded value, the same as the general conversion.
constexpr int kFastPathDigits = 15;
constexpr double kPowersOfTen[kFastPathDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Qualified names are built once per (prefix, local name) pair of the parser's name table,
// whose strings are unique, for this many pairs; documents use only a handful.
constexpr std::size_t kQNameCacheSize = 64;

// libxml2 options: never the network. Entity substitution, DTD loading and DTD attribute
// defaults stay off (their options are simply not given); XML_PARSE_HUGE is not given
// either, so the parser keeps its own limits on names, nesting and single constructs.
constexpr int kParseOptions = XML_PARSE_NONET;

// Texts of the refusals the reader makes itself; they follow the parser's line and column
// in the error text like its own messages.
constexpr char kEntityRefusedText[] =
    "実体 (ENTITY) を宣言する文書は読み込めません。";
constexpr char kTextTooLongText[] = "タグの間のテキストが長すぎます。";
constexpr char kEncodingFailedText[] = "宣言された文字コードで読めないバイトがあります。";
constexpr char kParseFailedText[] = "解析を続けられません。";
// A fatal error met only when the input has ended: whatever the parser calls it, the
// document was cut short.
constexpr char kEndedEarlyText[] = "文書が途中で終わっています。";

// The parser escapes a literal "&" in an attribute value as "&#38;" while entity
// substitution is off; everything else arrives replaced.
constexpr std::string_view kEscapedAmpersand = "&#38;";

std::string_view View(const xmlChar* s) {
  return s == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(s));
}

std::string_view View(const xmlChar* begin, const xmlChar* end) {
  return std::string_view(reinterpret_cast<const char*>(begin),
                          static_cast<std::size_t>(end - begin));
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Names under which files declare the Japanese multibyte encoding. They are read as code
// page 932, as the platform the files were made on reads them: plain Shift_JIS lacks
// characters the files use ("～", "㎡", circled numbers).
// (The parser compares encoding names without regard to case.)
constexpr const char* kCp932Aliases[] = {"Shift_JIS", "Shift-JIS", "SJIS", "x-sjis", "MS_Kanji",
                                         "Windows-31J"};

// The parser's own diagnostics go to the error handler; what it would print besides (its
// generic channel, used for encoding failures) is dropped.
void IgnoreGenericError(void*, const char*, ...) {}

void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    for (const char* alias : kCp932Aliases) xmlAddEncodingAlias("CP932", alias);
    xmlThrDefSetGenericErrorFunc(nullptr, IgnoreGenericError);
  });
  // The generic channel is per thread; the threads that parse are few and long-lived.
  xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
}

}  // namespace

void SAXErrorHandlerImpl::fatalError(int line, int column, std::string_view message) {
  char head[96];
  std::snprintf(head, sizeof head, "行 %d、列 %d で解析エラー\n\n", line, column);
  std::string converted;
  WideToAnsi(message, converted);
  errorText_ = head;
  errorText_ += converted;
}

struct SaxReader::Impl {
  // An attribute's names and value before the views are made: parts owned by the reader
  // live in buffer (offsets, since the buffer may grow while they are collected).
  struct PendingAttribute {
    SaxName name;
    std::string_view value;
    std::size_t qNameOffset = 0;  // in buffer when qNameOwned
    std::size_t qNameLength = 0;
    bool qNameOwned = false;
    std::size_t valueOffset = 0;  // in buffer when valueOwned
    std::size_t valueLength = 0;
    bool valueOwned = false;
  };

  xmlParserCtxtPtr ctxt = nullptr;
  SAXContentHandlerImpl* content = nullptr;
  SAXErrorHandlerImpl* errors = nullptr;
  SaxStatus status = SaxStatus::Ok;
  std::size_t maxTextRun = kMaxTextRunBytes;
  bool finished = false;
  bool fatalReported = false;
  std::uint64_t fed = 0;
  std::string text;           // characters since the last tag
  std::string elementQName;   // "prefix:local" of an element when the cache is full
  std::string buffer;         // attribute names and values that needed building
  std::vector<PendingAttribute> pending;
  std::vector<SaxAttribute> attributes;
  struct CachedQName {
    const xmlChar* prefix;
    const xmlChar* local;
    std::string qName;
  };
  // Reserved once and never grown, so that views of its names stay valid.
  std::vector<CachedQName> qNames;

  // The qualified name of a prefixed name from the cache; empty when the cache is full.
  std::string_view CachedName(const xmlChar* prefix, const xmlChar* local) {
    for (const CachedQName& c : qNames) {
      if (c.prefix == prefix && c.local == local) return c.qName;
    }
    if (qNames.size() == qNames.capacity()) return {};
    std::string q(View(prefix));
    q += ':';
    q.append(View(local));
    qNames.push_back(CachedQName{prefix, local, std::move(q)});
    return qNames.back().qName;
  }

  // Ends the parse with status (the first failure wins).
  void Fail(SaxStatus s) {
    if (status == SaxStatus::Ok) status = s;
    if (ctxt != nullptr) xmlStopParser(ctxt);
  }

  // After every call into the content handler: a requested stop ends the parse.
  void CheckStop() {
    if (content != nullptr && content->StopRequested()) Fail(SaxStatus::Stopped);
  }

  // After every push: a failure the parser did not report to the error handler (it halts
  // silently on input it cannot convert) is reported here, so that the error text names
  // the place.
  void CheckPush(int rc) {
    if (rc == 0 || status != SaxStatus::Ok) return;
    if (!fatalReported && errors != nullptr) {
      const char* message = rc == XML_ERR_INVALID_ENCODING || rc == XML_I18N_CONV_FAILED
                                ? kEncodingFailedText
                                : kParseFailedText;
      errors->fatalError(xmlSAX2GetLineNumber(ctxt), xmlSAX2GetColumnNumber(ctxt), message);
    }
    fatalReported = true;
    Fail(SaxStatus::NotWellFormed);
  }

  // A failure the reader itself finds, reported like the parser's fatal errors.
  void Refuse(const char* message) {
    if (errors != nullptr && ctxt != nullptr) {
      errors->fatalError(xmlSAX2GetLineNumber(ctxt), xmlSAX2GetColumnNumber(ctxt), message);
    }
    fatalReported = true;
    Fail(SaxStatus::Refused);
  }

  void FlushText() {
    if (text.empty()) return;
    if (content != nullptr) content->characters(text);
    text.clear();
  }

  // Runs one handler event; allocation failures end the parse instead of unwinding
  // through the parser.
  template <typename Event>
  void Dispatch(Event event) {
    if (status != SaxStatus::Ok) return;
    try {
      event();
    } catch (...) {
      // The handlers' standard containers throw only when memory runs out (bad_alloc,
      // length_error for absurd sizes).
      Fail(SaxStatus::OutOfMemory);
      return;
    }
    CheckStop();
  }

  std::string_view QName(const xmlChar* prefix, const xmlChar* local, std::string& out) {
    if (prefix == nullptr) return View(local);
    const std::string_view cached = CachedName(prefix, local);
    if (!cached.empty()) return cached;
    out.assign(View(prefix));
    out += ':';
    out.append(View(local));
    return out;
  }

  void CollectAttributes(int count, const xmlChar** values) {
    buffer.clear();
    pending.clear();
    attributes.clear();
    for (int i = 0; i < count; ++i) {
      const xmlChar* local = values[5 * i];
      const xmlChar* prefix = values[5 * i + 1];
      const xmlChar* uri = values[5 * i + 2];
      PendingAttribute a;
      a.name.localName = View(local);
      a.name.uri = View(uri);
      if (prefix == nullptr) {
        a.name.qName = a.name.localName;
      } else if (const std::string_view cached = CachedName(prefix, local); !cached.empty()) {
        a.name.qName = cached;
      } else {
        a.qNameOwned = true;
        a.qNameOffset = buffer.size();
        buffer.append(View(prefix));
        buffer += ':';
        buffer.append(View(local));
        a.qNameLength = buffer.size() - a.qNameOffset;
      }
      const std::string_view raw = View(values[5 * i + 3], values[5 * i + 4]);
      if (raw.find('&') == std::string_view::npos) {
        a.value = raw;
      } else {
        a.valueOwned = true;
        a.valueOffset = buffer.size();
        std::size_t pos = 0;
        while (pos < raw.size()) {
          const std::size_t amp = raw.find(kEscapedAmpersand, pos);
          if (amp == std::string_view::npos) {
            buffer.append(raw.substr(pos));
            break;
          }
          buffer.append(raw.substr(pos, amp - pos));
          buffer += '&';
          pos = amp + kEscapedAmpersand.size();
        }
        a.valueLength = buffer.size() - a.valueOffset;
      }
      pending.push_back(a);
    }
    for (PendingAttribute& a : pending) {
      if (a.qNameOwned) a.name.qName = std::string_view(buffer).substr(a.qNameOffset, a.qNameLength);
      if (a.valueOwned) a.value = std::string_view(buffer).substr(a.valueOffset, a.valueLength);
      attributes.push_back(SaxAttribute{a.name, a.value});
    }
  }

  // --- libxml2 callbacks (ctx is the Impl) ------------------------------------------
  static Impl* Self(void* ctx) { return static_cast<Impl*>(ctx); }

  static void OnStartDocument(void* ctx) {
    Impl* self = Self(ctx);
    self->Dispatch([self] {
      if (self->content != nullptr) self->content->startDocument();
    });
  }

  static void OnEndDocument(void* ctx) {
    Impl* self = Self(ctx);
    self->Dispatch([self] {
      self->FlushText();
      if (self->content != nullptr) self->content->endDocument();
    });
  }

  static void OnStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix,
                             const xmlChar* uri, int /*namespaceCount*/,
                             const xmlChar** /*namespaces*/, int attributeCount,
                             int /*defaultedCount*/, const xmlChar** attributeValues) {
    Impl* self = Self(ctx);
    self->Dispatch([&] {
      self->FlushText();
      if (self->content == nullptr) return;
      SaxName name;
      name.uri = View(uri);
      name.localName = View(localName);
      name.qName = self->QName(prefix, localName, self->elementQName);
      self->CollectAttributes(attributeCount, attributeValues);
      self->content->startElement(name, self->attributes);
    });
  }

  static void OnEndElement(void* ctx, const xmlChar* localName, const xmlChar* prefix,
                           const xmlChar* uri) {
    Impl* self = Self(ctx);
    self->Dispatch([&] {
      self->FlushText();
      if (self->content == nullptr) return;
      SaxName name;
      name.uri = View(uri);
      name.localName = View(localName);
      name.qName = self->QName(prefix, localName, self->elementQName);
      self->content->endElement(name);
    });
  }

  static void OnCharacters(void* ctx, const xmlChar* chars, int length) {
    Impl* self = Self(ctx);
    if (self->status != SaxStatus::Ok || length <= 0) return;
    if (self->text.size() + static_cast<std::size_t>(length) > self->maxTextRun) {
      self->Refuse(kTextTooLongText);
      return;
    }
    try {
      self->text.append(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(length));
    } catch (...) {
      self->Fail(SaxStatus::OutOfMemory);
    }
  }

  static void OnEntityDecl(void* ctx, const xmlChar* /*name*/, int /*type*/,
                           const xmlChar* /*publicId*/, const xmlChar* /*systemId*/,
                           xmlChar* /*content*/) {
    Impl* self = Self(ctx);
    if (self->status == SaxStatus::Ok) self->Refuse(kEntityRefusedText);
  }

  static void OnUnparsedEntityDecl(void* ctx, const xmlChar* /*name*/,
                                   const xmlChar* /*publicId*/, const xmlChar* /*systemId*/,
                                   const xmlChar* /*notation*/) {
    Impl* self = Self(ctx);
    if (self->status == SaxStatus::Ok) self->Refuse(kEntityRefusedText);
  }

  static void OnError(void* ctx, xmlErrorPtr error) {
    Impl* self = Self(ctx);
    if (error == nullptr || self->status != SaxStatus::Ok) return;
    std::string_view message = error->message == nullptr ? std::string_view() : error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
      message.remove_suffix(1);
    }
    const int line = error->line;
    const int column = error->int2;
    try {
      switch (error->level) {
        case XML_ERR_WARNING:
          if (self->errors != nullptr) self->errors->ignorableWarning(line, column, message);
          break;
        case XML_ERR_ERROR:
          if (self->errors != nullptr) self->errors->error(line, column, message);
          break;
        case XML_ERR_FATAL:
          if (self->finished) message = kEndedEarlyText;
          if (self->errors != nullptr) self->errors->fatalError(line, column, message);
          self->fatalReported = true;
          // The parse stops at the first fatal error, so that its line and column are the
          // ones reported rather than those of errors that follow from it.
          self->Fail(SaxStatus::NotWellFormed);
          break;
        default:
          break;
      }
    } catch (...) {
      self->Fail(SaxStatus::OutOfMemory);
    }
  }
};

SaxReader::SaxReader(std::size_t maxTextRunBytes) : impl_(std::make_unique<Impl>()) {
  InitLibraryOnce();
  impl_->maxTextRun = maxTextRunBytes;
  impl_->qNames.reserve(kQNameCacheSize);
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startDocument = &Impl::OnStartDocument;
  sax.endDocument = &Impl::OnEndDocument;
  sax.startElementNs = &Impl::OnStartElement;
  sax.endElementNs = &Impl::OnEndElement;
  sax.characters = &Impl::OnCharacters;
  sax.ignorableWhitespace = &Impl::OnCharacters;
  sax.cdataBlock = &Impl::OnCharacters;
  sax.entityDecl = &Impl::OnEntityDecl;
  sax.unparsedEntityDecl = &Impl::OnUnparsedEntityDecl;
  sax.serror = &Impl::OnError;
  // No resolveEntity, externalSubset or getEntity: nothing outside the bytes is ever read.
  impl_->ctxt = xmlCreatePushParserCtxt(&sax, impl_.get(), nullptr, 0, nullptr);
  if (impl_->ctxt == nullptr) {
    impl_->status = SaxStatus::NotCreated;
    return;
  }
  xmlCtxtUseOptions(impl_->ctxt, kParseOptions);
}

SaxReader::~SaxReader() {
  if (impl_->ctxt == nullptr) return;
  // A document with entity declarations makes the parser build a document of its own to
  // hold them (even with our handlers); the context does not free it.
  if (impl_->ctxt->myDoc != nullptr) {
    xmlFreeDoc(impl_->ctxt->myDoc);
    impl_->ctxt->myDoc = nullptr;
  }
  xmlFreeParserCtxt(impl_->ctxt);
}

bool SaxReader::IsCreated() const { return impl_->ctxt != nullptr; }

void SaxReader::putContentHandler(SAXContentHandlerImpl* handler) { impl_->content = handler; }

void SaxReader::putErrorHandler(SAXErrorHandlerImpl* handler) { impl_->errors = handler; }

bool SaxReader::Feed(std::span<const std::uint8_t> chunk) {
  Impl& d = *impl_;
  if (d.status != SaxStatus::Ok || d.finished) return false;
  // The parser copies what it is given into its own window: pieces of one chunk size
  // keep that window small even when a caller pushes a whole file at once.
  while (!chunk.empty() && d.status == SaxStatus::Ok) {
    const std::size_t n = std::min(chunk.size(), kChunkBytes);
    const int rc = xmlParseChunk(d.ctxt, reinterpret_cast<const char*>(chunk.data()),
                                 static_cast<int>(n), 0);
    d.fed += n;
    chunk = chunk.subspan(n);
    d.CheckPush(rc);
  }
  return d.status == SaxStatus::Ok;
}

bool SaxReader::Finish() {
  Impl& d = *impl_;
  if (d.status != SaxStatus::Ok || d.finished) return false;
  d.finished = true;
  d.CheckPush(xmlParseChunk(d.ctxt, nullptr, 0, 1));
  if (d.status == SaxStatus::Ok && d.ctxt->wellFormed == 0) d.CheckPush(XML_ERR_INTERNAL_ERROR);
  return d.status == SaxStatus::Ok;
}

bool SaxReader::Parse(std::span<const std::uint8_t> bytes) {
  Feed(bytes);
  return Finish();
}

bool SaxReader::Parse(ByteSource& source) {
  Impl& d = *impl_;
  if (d.status != SaxStatus::Ok) return false;
  std::vector<std::uint8_t> chunk;
  try {
    chunk.resize(kChunkBytes);
  } catch (const std::bad_alloc&) {
    d.Fail(SaxStatus::OutOfMemory);
    return false;
  }
  for (;;) {
    const std::ptrdiff_t n = source.Read(chunk.data(), chunk.size());
    if (n < 0) {
      d.Fail(SaxStatus::ReadFailed);
      return false;
    }
    if (n == 0) return Finish();
    if (!Feed(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(n)))) {
      return false;
    }
  }
}

bool SaxReader::parseURL(const std::string& path) {
  FileByteSource file;
  if (!file.Open(path)) {
    impl_->Fail(SaxStatus::ReadFailed);
    return false;
  }
  return Parse(file);
}

SaxStatus SaxReader::Status() const { return impl_->status; }

std::uint64_t SaxReader::BytesFed() const { return impl_->fed; }

int WideToInt(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kMaxNumberChars));
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double WideToDouble(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kMaxNumberChars));
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // A number starts with a digit or with a point before a digit; "inf" and "nan" are no
  // numbers here.
  if (i >= text.size()) return 0.0;
  if (!IsDigit(text[i]) && !(text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
    return 0.0;
  }
  // The common case of coordinates: a few digits with a point, no exponent.
  {
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    std::size_t j = i;
    for (; j < text.size() && IsDigit(text[j]) && digits <= kFastPathDigits; ++j, ++digits) {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[j] - '0');
    }
    if (j < text.size() && text[j] == '.') {
      for (++j; j < text.size() && IsDigit(text[j]) && digits <= kFastPathDigits; ++j, ++digits, ++decimals) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[j] - '0');
      }
    }
    const bool more = j < text.size() && (IsDigit(text[j]) || text[j] == 'e' || text[j] == 'E' ||
                                          text[j] == '.');
    if (digits <= kFastPathDigits && !more) {
      const double value = static_cast<double>(mantissa) / kPowersOfTen[decimals];
      return negative ? -value : value;
    }
  }
  double value = 0.0;
  const auto result =
      std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
  if (result.ec != std::errc()) return 0.0;
  return negative ? -value : value;
}

void WideToAnsi(std::string_view text, std::string& out) {
  if (text.empty()) return;
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    out.assign(text);
    return;
  }
  // Readers meet the same texts over and over (a type per feature): the last conversion is
  // kept.
  thread_local std::string lastText;
  thread_local std::string lastResult;
  if (text != lastText) {
    lastResult = Utf8FromCp932(Cp932FromUtf8(text));
    lastText.assign(text);
  }
  out = lastResult;
}

void GetSaxAttribute(SaxAttributes attributes, std::string_view key, std::string& out) {
  for (const SaxAttribute& a : attributes) {
    if (a.name.localName == key) WideToAnsi(a.value, out);
  }
}

}  // namespace platform
