/*
 * Feeds the XML reader documents from strings, a file and generated streams, and checks the events
 * it reports, its final status and its error text. Handlers turn the events into log lines or
 * counts, or end the parse by a stop request or an exception; byte sources stand in for input that
 * is very long or fails midway. ParseInChunks joins these for string documents: it pushes the
 * pieces, finishes, and only then collects log, status and error. The last tests cover the helpers
 * that turn attribute and element text into numbers and strings.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <new>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/ByteSource.h"
#include "platform/SaxReader.h"
#include "platform/TextCodec.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::SaxAttributes;
using platform::SaxName;
using platform::SaxReader;
using platform::SaxStatus;

// Only a view: the string must outlive the call that uses it. A temporary passed straight to Feed
// lasts until that call has returned.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Writes every event as one line, so that two parses compare as two texts.
class LoggingHandler : public platform::SAXContentHandlerImpl {
 public:
  void startDocument() override { log.push_back("begin"); }
  void endDocument() override { log.push_back("finish"); }
  // An empty namespace shows as {}, and attributes follow in the order they were delivered, so a
  // change of order counts as a difference. The names and values are views, hence copied into the
  // line.
  void startElement(const SaxName& name, SaxAttributes attributes) override {
    std::string line = "start {" + std::string(name.uri) + "}" + std::string(name.localName) +
                       " " + std::string(name.qName);
    for (const platform::SaxAttribute& a : attributes) {
      line += " {" + std::string(a.name.uri) + "}" + std::string(a.name.localName) + " " +
              std::string(a.name.qName) + "=[" + std::string(a.value) + "]";
    }
    log.push_back(line);
  }
  void endElement(const SaxName& name) override {
    log.push_back("end " + std::string(name.localName) + " " + std::string(name.qName));
  }
  // The brackets make white space visible and show where one text ends, so a text delivered in two
  // parts would give two lines.
  void characters(std::string_view text) override { log.push_back("text [" + std::string(text) + "]"); }

  std::vector<std::string> log;
};

struct ParseResult {
  bool ok = false;
  SaxStatus status = SaxStatus::Ok;
  std::vector<std::string> log;
  std::string errorText;
};

// The document pushed in pieces of chunk bytes (0: all at once).
ParseResult ParseInChunks(const std::string& doc, std::size_t chunk) {
  SaxReader reader;
  LoggingHandler handler;
  platform::SAXErrorHandlerImpl errors;
  reader.putContentHandler(&handler);
  reader.putErrorHandler(&errors);
  if (chunk == 0) {
    reader.Feed(Bytes(doc));
  } else {
    // The last piece may be shorter: ten bytes in pieces of four go in as 4, 4 and 2. An empty
    // document makes no call to Feed at all, and Finish alone decides. Feed's result is not looked
    // at, since a failure still shows in Finish and Status.
    for (std::size_t i = 0; i < doc.size(); i += chunk) reader.Feed(Bytes(doc.substr(i, chunk)));
  }
  ParseResult r;
  // Finish must come before the status is read, because a document cut short is only known to be
  // wrong once the input has ended.
  r.ok = reader.Finish();
  r.status = reader.Status();
  r.log = handler.log;
  r.errorText = errors.ErrorText();
  return r;
}

const std::string kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Dataset xmlns=\"http://example.org/fgd\" xmlns:gml=\"http://www.opengis.net/gml/3.2\" "
    "gml:id=\"D&amp;1\" note=\"a&lt;b &#x41;&#66; &quot;q&quot;\">\n"
    "<gml:posList>35.123456789 139.123456789\n35.2 139.2</gml:posList>"
    "<name>東京都千代田区</name>"
    "<t>1<!-- split -->2<?pi data?>3<![CDATA[<4>]]>&amp;5&#x3042;</t>"
    "<empty/>"
    "</Dataset>";

// The text of t arrives as one piece although a comment, a processing instruction, a CDATA section
// and two references split it in the source. Namespace declarations do not appear among the
// attributes, and note has an empty namespace because a default namespace does not apply to
// attributes.
const std::vector<std::string> kExpectedLog = {
    "begin",
    "start {http://example.org/fgd}Dataset Dataset {http://www.opengis.net/gml/3.2}id gml:id=[D&1]"
    " {}note note=[a<b AB \"q\"]",
    "text [\n]",
    "start {http://www.opengis.net/gml/3.2}posList gml:posList",
    "text [35.123456789 139.123456789\n35.2 139.2]",
    "end posList gml:posList",
    "start {http://example.org/fgd}name name",
    "text [東京都千代田区]",
    "end name name",
    "start {http://example.org/fgd}t t",
    "text [123<4>&5あ]",
    "end t t",
    "start {http://example.org/fgd}empty empty",
    "end empty empty",
    "end Dataset Dataset",
    "finish",
};

TEST(SaxReader, EventsAreTheSameHoweverTheInputIsCut) {
  // Every chunk size from one byte up cuts numbers, multi-byte characters, tags, comments
  // and references somewhere; the handler must see the same whole texts every time.
  for (std::size_t chunk = 0; chunk <= 40; ++chunk) {
    // Zero pushes the whole document at once and gives the uncut case next to the forty cut ones.
    const ParseResult r = ParseInChunks(kDocument, chunk);
    ASSERT_TRUE(r.ok) << "chunk " << chunk << " " << r.errorText;
    EXPECT_EQ(r.log, kExpectedLog) << "chunk " << chunk;
  }
}

TEST(SaxReader, ReadsTheEncodingsTheFilesDeclare) {
  // The text holds ～ and ㎡ on purpose: code page 932 can encode them, while a strict Shift_JIS
  // table lacks ㎡ and maps the wave to another character. It reads back unchanged only if the
  // declared name is taken as code page 932.
  const std::string body = "<r a=\"緯度\">水涯線（河川）～㎡</r>";
  struct Case {
    std::string bytes;
    const char* note;
  } const cases[] = {
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + platform::Cp932FromUtf8(body),
       "Shift_JIS, as the older public files"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body, "UTF-8"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>" + body, "UTF-8 with a byte-order mark"},
      {[&] {
         // The units lie in memory in the machine's own byte order, and the byte-order mark in
         // front tells the reader which that is. The size is doubled as each unit takes two bytes;
         // pieces of one or three bytes then cut through units.
         std::u16string wide = u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>" +
                               platform::Utf16FromUtf8(body);
         return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
       }(),
       "UTF-16 with a byte-order mark"},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
      const ParseResult r = ParseInChunks(c.bytes, chunk);
      ASSERT_TRUE(r.ok) << c.note << " " << r.errorText;
      // Begin, start, text, end and finish; the size is asserted because the lines below index
      // into the log.
      ASSERT_EQ(r.log.size(), 5u) << c.note;
      EXPECT_EQ(r.log[1], "start {}r r {}a a=[緯度]") << c.note;
      EXPECT_EQ(r.log[2], "text [水涯線（河川）～㎡]") << c.note;
    }
  }
}

TEST(SaxReader, BytesTheDeclaredEncodingCannotReadAreAFatalError) {
  struct Case {
    std::string doc;
    // The expected beginning of the message, which names the line of the bad byte or, for the
    // unknown encoding, of the declaration itself.
    const char* line;
    const char* note;
  } const cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n<a>\xff\xfe</a></r>", "行 3、",
       "not UTF-8"},
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<r>\xa0\x81</r>", "行 2、",
       "not code page 932"},
      {"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?>\n<r/>", "行 1、",
       "an encoding nobody knows"},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{0}, std::size_t{2}}) {
      const ParseResult r = ParseInChunks(c.doc, chunk);
      EXPECT_FALSE(r.ok) << c.note;
      EXPECT_EQ(r.status, SaxStatus::NotWellFormed) << c.note;
      // Searching backwards from position 0 can only match at the very start, so this is a test
      // for a prefix.
      EXPECT_EQ(r.errorText.rfind(c.line, 0), 0u) << c.note << ": " << r.errorText;
    }
  }
}

TEST(SaxReader, FatalErrorKeepsLineAndColumnAsXmllintReportsThem) {
  testsupport::TempDir dir;
  std::string doc = "<?xml version=\"1.0\"?>\n<r>\n";
  for (int i = 0; i < 9; ++i) doc += "<a>" + std::to_string(i) + "</a>\n";
  doc += "<b>&</b>\n</r>\n";  // line 12: a bare ampersand
  const auto file = dir / "broken.xml";
  testsupport::WriteFileBytes(file, doc);

  SaxReader reader;
  LoggingHandler handler;
  platform::SAXErrorHandlerImpl errors;
  reader.putContentHandler(&handler);
  reader.putErrorHandler(&errors);
  EXPECT_FALSE(reader.parseURL(file.string()));
  EXPECT_EQ(reader.Status(), SaxStatus::NotWellFormed);
  const std::string& text = errors.ErrorText();
  // The ampersand is the fourth character of its line. The column is 5 because the error is found
  // at the next character, where the name of a reference should begin.
  const std::string head = "行 12、列 5 で解析エラー\n\n";
  ASSERT_EQ(text.substr(0, head.size()), head) << text;
  EXPECT_GT(text.size(), head.size()) << "the parser's own message follows";
  // No event after the error: the parse stops at the first fatal error.
  EXPECT_EQ(handler.log.back(), "start {}b b");

  if (!testsupport::HaveTool("xmllint")) GTEST_SKIP() << "xmllint missing";
  // xmllint reports "file:LINE: parser error" and marks the column with a caret.
  const testsupport::CommandResult x =
      testsupport::Run({"/bin/sh", "-c", "xmllint --noout \"$0\" 2>&1", file.string()});
  std::smatch m;
  ASSERT_TRUE(std::regex_search(x.out, m, std::regex(":(\\d+): parser error")));
  EXPECT_EQ(m[1].str(), "12");
  const std::size_t caret = x.out.find('^');
  // The caret stands alone on a line below the quoted source, so its distance from the line start
  // is the column; 1 is added because columns count from one.
  const std::size_t lineStart = x.out.rfind('\n', caret) + 1;
  EXPECT_EQ(caret - lineStart + 1, 5u) << x.out;
}

TEST(SaxReader, EveryTruncatedDocumentFailsCleanly) {
  // Stops one short of the full length, as the whole document would succeed; n = 0 covers an empty
  // input.
  for (std::size_t n = 0; n < kDocument.size(); ++n) {
    const ParseResult r = ParseInChunks(kDocument.substr(0, n), 7);
    EXPECT_FALSE(r.ok) << n;
    EXPECT_EQ(r.status, SaxStatus::NotWellFormed) << n;
    EXPECT_EQ(r.errorText.rfind("行 ", 0), 0u) << n << ": " << r.errorText;
    // The reader's own words, whatever the parser guessed ("Extra content at the end of the
    // document" for a cut inside a text, ...).
    const std::string ended = "で解析エラー\n\n文書が途中で終わっています。";
    EXPECT_TRUE(r.errorText.ends_with(ended)) << n << ": " << r.errorText;
  }
}

// A port on 127.0.0.1 that nobody should connect to: after the parse, a non-blocking
// accept tells whether a connection arrived.
class Tripwire {
 public:
  Tripwire() {
    // Non-blocking, because Touched would otherwise wait for ever in the good case where nobody
    // connects.
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at zero, so the system picks a free one and getsockname below reads back
    // which. Tests running side by side thus do not compete for a fixed number.
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 8);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Tripwire() { close(fd_); }
  int port() const { return port_; }
  bool Touched() const {
    // The system completes connections to a listening socket by itself and queues them, so one
    // made during a parse is still found here afterwards. Taking it removes it from the queue: a
    // second call reports only a further connection.
    const int c = accept(fd_, nullptr, nullptr);
    if (c >= 0) close(c);
    return c >= 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(SaxReader, RefusesEntityDeclarationsWithoutExpandingOrFetching) {
  testsupport::TempDir dir;
  const auto secret = dir / "secret.txt";
  testsupport::WriteFileBytes(secret, "SECRET-CONTENT");
  Tripwire wire;
  const std::string url = "http://127.0.0.1:" + std::to_string(wire.port());

  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  // Each level names the one before it ten times, so lol9 would expand to 10^9 copies of lol,
  // about 3 GB. Level 1 is written apart because the entity below it has no number.
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += i == 1 ? "&lol;" : "&lol" + std::to_string(i - 1) + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<lolz>&lol9;</lolz>\n";

  struct Case {
    std::string doc;
    SaxStatus status;
    int line;  // of the refusal
    const char* note;
  } const cases[] = {
      {laughs, SaxStatus::Refused, 3, "billion laughs: refused at the first declaration"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY e SYSTEM \"file://" + secret.string() +
           "\">\n]>\n<r>&e;</r>",
       SaxStatus::Refused, 3, "external entity naming a local file"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY e SYSTEM \"" + url + "/e.xml\">\n]>\n<r>&e;</r>",
       SaxStatus::Refused, 3, "external entity naming a server"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY % p SYSTEM \"" + url + "/p.dtd\">\n%p;\n]>\n<r/>",
       SaxStatus::Refused, 3, "external parameter entity"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"" + url + "/r.dtd\">\n<r>&e;text</r>",
       SaxStatus::Ok, 0, "an external DTD is not loaded; its entity stays unknown"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ELEMENT r (#PCDATA)>\n]>\n<r>plain</r>",
       SaxStatus::Ok, 0, "an internal subset without entities is harmless"},
  };
  for (const Case& c : cases) {
    const ParseResult r = ParseInChunks(c.doc, 5);
    EXPECT_EQ(r.status, c.status) << c.note << " " << r.errorText;
    for (const std::string& line : r.log) {
      // The doubled word appears only if entities were expanded; a single lol would also match the
      // element name lolz.
      EXPECT_EQ(line.find("lollol"), std::string::npos) << c.note;
      EXPECT_EQ(line.find("SECRET"), std::string::npos) << c.note;
    }
    if (c.status == SaxStatus::Refused) {
      EXPECT_EQ(r.errorText.rfind("行 " + std::to_string(c.line) + "、", 0), 0u) << c.note << r.errorText;
      EXPECT_NE(r.errorText.find("ENTITY"), std::string::npos) << c.note;
      // The document start was reported before the declaration was met. After the refusal nothing
      // follows, not even the end of the document.
      EXPECT_EQ(r.log, std::vector<std::string>{"begin"}) << c.note << ": no element reached";
    }
  }
  // Asked once after all cases, since the parses are over by then and any connection would be
  // waiting in the queue.
  EXPECT_FALSE(wire.Touched()) << "the parser connected to the network";
}

// Bytes made on the fly: a head, then a repeated body, then a tail.
class RepeatSource : public platform::ByteSource {
 public:
  RepeatSource(std::string head, std::string body, std::uint64_t repeats, std::string tail)
      : data_{std::move(head), std::move(body), std::move(tail)}, repeats_(repeats) {}
  // Fills the buffer as far as the data goes, crossing from one part into the next within a call,
  // so the reader's blocks do not line up with the repeated body. A return of 0 marks the end.
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t capacity) override {
    std::size_t n = 0;
    while (n < capacity) {
      const std::string* part = Current();
      if (part == nullptr) break;
      const std::size_t take = std::min(capacity - n, part->size() - offset_);
      std::copy_n(part->data() + offset_, take, buffer + n);
      n += take;
      offset_ += take;
      if (offset_ == part->size()) Advance();
    }
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  // Null means that nothing is left, which ends the loop in Read.
  const std::string* Current() const {
    if (stage_ == 0) return &data_[0];
    if (stage_ == 1) return repeats_ > 0 ? &data_[1] : nullptr;
    if (stage_ == 2) return &data_[2];
    return nullptr;
  }
  // Moves to the next copy of the body or the next part. With two repeats the first call in the
  // body leaves one and stays, the second leaves none and goes on to the tail. With zero repeats
  // the body is skipped right after the head; without that step Current would return null there
  // and the tail would be lost.
  void Advance() {
    offset_ = 0;
    if (stage_ == 1 && --repeats_ > 0) return;
    ++stage_;
    if (stage_ == 1 && repeats_ == 0) ++stage_;
  }

  std::string data_[3];
  std::uint64_t repeats_;
  int stage_ = 0;
  std::size_t offset_ = 0;
};

using testsupport::ResidentBytes;

class CountingHandler : public platform::SAXContentHandlerImpl {
 public:
  void startElement(const SaxName&, SaxAttributes) override {
    // Memory is sampled at every 4096th element while the parse is running, as a reading taken
    // afterwards would miss whatever had been released. A document with fewer elements leaves the
    // peak at zero.
    if (++elements % 4096 == 0) peak = std::max(peak, ResidentBytes());
  }
  void characters(std::string_view text) override { textBytes += text.size(); }
  std::uint64_t elements = 0;
  std::uint64_t textBytes = 0;
  std::uint64_t peak = 0;
};

TEST(SaxReader, MemoryStaysFlatOverALongDocument) {
  if (testsupport::UnderAddressSanitizer()) GTEST_SKIP() << "resident sizes mean nothing here";
  // About 64 MB of features streamed from a generator: what the reader holds must not grow
  // with the document.
  const std::string body =
      "<RdEdg gml:id=\"K1\"><loc><gml:Curve><gml:segments><gml:LineStringSegment><gml:posList>\n"
      "35.123456789 139.123456789\n35.123556789 139.123556789\n35.123656789 139.123656789\n"
      "</gml:posList></gml:LineStringSegment></gml:segments></gml:Curve></loc>"
      "<type>真幅道路</type></RdEdg>\n";
  // Whole copies only, so the total falls just short of 64 MiB before head and tail are added.
  const std::uint64_t repeats = (64u << 20) / body.size();
  RepeatSource source("<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\">", body, repeats,
                      "</Dataset>");
  SaxReader reader;
  CountingHandler handler;
  reader.putContentHandler(&handler);
  // Taken once reader and source exist, so that the comparison below covers only growth during the
  // parse.
  const std::uint64_t before = ResidentBytes();
  ASSERT_TRUE(reader.Parse(source));
  // One feature opens seven elements, from RdEdg down to posList and then type; the one added at
  // the end is Dataset.
  EXPECT_EQ(handler.elements, repeats * 7 + 1);
  // Half of the intended size, a loose bound that only shows that the bulk of the stream went
  // through.
  EXPECT_GT(reader.BytesFed(), 64u << 19);
  // The allowed growth of 24 MiB is well under half of what was fed, so a reader that kept the
  // document could not pass.
  EXPECT_LT(handler.peak, before + (24u << 20))
      << "resident memory grew by " << (handler.peak - before) / 1024 << " KiB";
}

TEST(SaxReader, RefusesATextLongerThanTheCap) {
  // A reader made with a small cap behaves at its cap as the usual reader does at
  // kMaxTextRunBytes.
  constexpr std::size_t kCap = std::size_t{4} << 20;
  // Pieces of 64 KiB, of which 64 make exactly the 4 MiB cap; the first source adds one more and
  // so goes over by a single piece.
  const std::string body(1 << 16, '7');
  RepeatSource source("<r><t>", body, kCap / body.size() + 1, "</t></r>");
  SaxReader reader(kCap);
  CountingHandler handler;
  platform::SAXErrorHandlerImpl errors;
  reader.putContentHandler(&handler);
  reader.putErrorHandler(&errors);
  EXPECT_FALSE(reader.Parse(source));
  EXPECT_EQ(reader.Status(), SaxStatus::Refused);
  // The handler gets a text only once it is complete, so an overlong one leaves no partial
  // delivery behind.
  EXPECT_EQ(handler.textBytes, 0u) << "nothing of the refused text was delivered";
  EXPECT_NE(errors.ErrorText().find("長すぎます"), std::string::npos) << errors.ErrorText();

  // Right at the cap the text is delivered whole.
  RepeatSource fits("<r><t>", body, kCap / body.size(), "</t></r>");
  SaxReader reader2(kCap);
  CountingHandler handler2;
  reader2.putContentHandler(&handler2);
  EXPECT_TRUE(reader2.Parse(fits));
  EXPECT_EQ(handler2.textBytes, kCap);
}

class StoppingHandler : public LoggingHandler {
 public:
  // Logs first and stops second, so the stopping element is the last line of the log and anything
  // after it would show.
  void startElement(const SaxName& name, SaxAttributes attributes) override {
    LoggingHandler::startElement(name, attributes);
    if (name.localName == "stop") StopParse();
  }
};

class ThrowingHandler : public LoggingHandler {
 public:
  // Plays the part of memory running out inside a handler. The reader has to catch this and report
  // it as a status; the test would end with an exception otherwise.
  void characters(std::string_view) override { throw std::bad_alloc(); }
};

class FailingSource : public platform::ByteSource {
 public:
  // Serves six bytes of an unfinished document, then fails. The negative result sets a read error
  // apart from the 0 of a normal end, which would make the same input count as cut short.
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t capacity) override {
    if (served_) return -1;
    served_ = true;
    const std::string head = "<r><a>";
    const std::size_t n = std::min(capacity, head.size());
    std::copy_n(head.data(), n, buffer);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  bool served_ = false;
};

TEST(SaxReader, HandlerStopsAllocationFailuresAndReadErrorsEndTheParse) {
  const std::string doc = "<r><a>x</a><stop/><b>y</b></r>";
  {
    SaxReader reader;
    StoppingHandler handler;
    reader.putContentHandler(&handler);
    EXPECT_FALSE(reader.Parse(Bytes(doc)));
    EXPECT_EQ(reader.Status(), SaxStatus::Stopped);
    EXPECT_EQ(handler.log.back(), "start {}stop stop") << "no event after the stop";
    EXPECT_FALSE(reader.Feed(Bytes("<c/>"))) << "a stopped reader takes nothing more";
  }
  {
    SaxReader reader;
    ThrowingHandler handler;
    reader.putContentHandler(&handler);
    EXPECT_FALSE(reader.Parse(Bytes(doc)));
    EXPECT_EQ(reader.Status(), SaxStatus::OutOfMemory);
  }
  {
    // No handler is set here, so the reader must also get to its status without one.
    SaxReader reader;
    FailingSource source;
    EXPECT_FALSE(reader.Parse(source));
    EXPECT_EQ(reader.Status(), SaxStatus::ReadFailed);
  }
  {
    SaxReader reader;
    EXPECT_FALSE(reader.parseURL("/nonexistent/folder/file.xml"));
    EXPECT_EQ(reader.Status(), SaxStatus::ReadFailed);
  }
  {
    // A namespace error is recoverable: the parse goes on and succeeds.
    const ParseResult r = ParseInChunks("<r><undeclared:x>1</undeclared:x></r>", 0);
    // The prefix is not declared, yet the document is well formed as plain XML. The error handler
    // is not told either, as its text stays empty.
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.errorText.empty());
  }
}

TEST(SaxReader, NumberConversions) {
  // Longer than the 99 characters that are read: the expected value is the one of 99 ones, about
  // 1.1e98, and not of all 150.
  const std::string digits150(150, '1');
  struct Case {
    std::string text;
    double value;
    const char* note;
  } const doubles[] = {
      {" 35.5abc", 35.5, "leading blank, trailing letters"},
      {"", 0.0, "empty"},
      {"abc", 0.0, "no number"},
      {"-139.25", -139.25, "sign"},
      {"+2", 2.0, "plus sign"},
      {".5", 0.5, "leading point"},
      {"5.", 5.0, "trailing point"},
      {"1.5e3", 1500.0, "exponent"},
      {"1e", 1.0, "an exponent without digits is not read"},
      {"\t\n 7", 7.0, "any leading white space"},
      {"inf", 0.0, "no infinity"},
      {"nan", 0.0, "no NaN"},
      {"1e999", 0.0, "out of range"},
      {"35,5", 35.0, "the comma is no decimal point"},
      {digits150, std::strtod(digits150.substr(0, 99).c_str(), nullptr), "only 99 characters"},
      {"35.123456789", 35.123456789, "as the C library reads it"},
  };
  // Compared exactly, without a tolerance, because the conversion must give the very same double.
  for (const Case& c : doubles) EXPECT_EQ(platform::WideToDouble(c.text), c.value) << c.note;

  // Coordinates as files write them, and longer forms, read exactly as the C library reads
  // them (signed zero included).
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> any(-200.0, 200.0);
  for (int i = 0; i < 20000; ++i) {
    for (const char* format : {"%.9f", "%.6f", "%.15f", "%.17g", "%.3e", "%.0f"}) {
      char text[64];
      std::snprintf(text, sizeof text, format, any(random));
      const double want = std::strtod(text, nullptr);
      const double got = platform::WideToDouble(text);
      // The bytes are compared because == calls 0.0 and -0.0 equal. The %.0f format writes a small
      // negative number such as -0.3 as "-0", so the sign of zero does occur here.
      ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text;
    }
  }
  EXPECT_TRUE(std::signbit(platform::WideToDouble("-0.000")));

  struct IntCase {
    std::string text;
    int value;
    const char* note;
  } const ints[] = {
      {"13101", 13101, "administrative code"},
      {" -42x", -42, "blank, sign, trailing letter"},
      {"", 0, "empty"},
      {"x1", 0, "no leading digits"},
      {"99999999999", INT_MAX, "saturates"},
      {"-99999999999", INT_MIN, "saturates below"},
      {std::string(98, '0') + "12", 1, "only 99 characters"},
  };
  // In the last case 98 zeros and "12" make 100 characters. The 99th is the 1 and the 2 is cut
  // off, which gives 1 instead of 12.
  for (const IntCase& c : ints) EXPECT_EQ(platform::WideToInt(c.text), c.value) << c.note;
}

TEST(SaxReader, NumbersDoNotFollowTheLocale) {
  // The reader never sets the locale, and its numbers read the same in any locale.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  ParseInChunks(kDocument, 0);
  // The earlier name was copied into a string because a later setlocale call may overwrite the
  // buffer the C library returned.
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), before);
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
    // A locale that is not installed gives null and is passed over. The German and French ones
    // matter most, as their decimal sign is a comma and strtod would stop at the point in 1.5.
    if (std::setlocale(LC_NUMERIC, name) == nullptr) continue;
    EXPECT_EQ(platform::WideToDouble("1.5"), 1.5) << name;
  }
  // The locale belongs to the whole process, so it is put back for the tests that run later.
  std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(SaxReader, TextsAndAttributes) {
  std::string out = "kept";
  platform::WideToAnsi("", out);
  EXPECT_EQ(out, "kept") << "an empty text leaves the output";
  platform::WideToAnsi("隅田川", out);
  // The result is still UTF-8, equal to the input; code page 932 only decides which characters
  // survive.
  EXPECT_EQ(out, "隅田川");
  platform::WideToAnsi("a𠮷b\u00e9", out);
  // The second character lies outside the basic plane and takes two UTF-16 units, yet it becomes
  // one question mark, not two.
  EXPECT_EQ(out, "a?b?") << "characters code page 932 cannot hold";

  const platform::SaxAttribute attributes[] = {
      {{"", "k", "k"}, "one letter"},
      {{"", "key", "key"}, "first"},
      {{"urn:x", "key", "x:key"}, "second"},
  };
  std::string value = "old";
  platform::GetSaxAttribute(attributes, "missing", value);
  EXPECT_EQ(value, "old") << "absent attribute";
  // Matching goes by local name and ignores the namespace, so both key and x:key are found.
  platform::GetSaxAttribute(attributes, "key", value);
  EXPECT_EQ(value, "second") << "every match is converted; the last one stays";
  value = "old";
  platform::GetSaxAttribute(attributes, "kx", value);
  EXPECT_EQ(value, "old") << "a name that is only the key's beginning does not match";
  // The reverse of the check above: only the attribute k is passed, and a name that is the
  // beginning of the key does not match either.
  platform::GetSaxAttribute(std::span(attributes, 1), "key", value);
  EXPECT_EQ(value, "old");
}

}  // namespace
