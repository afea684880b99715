// The sentence machine and the fix values of the GPS receiver input, against sentences and
// instants computed by python.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/fielddata/NmeaFixtures.h"
#include "fielddata/Nmea.h"
#include "tests/support/TestSupport.h"

namespace {

using nmeafixtures::Sentence;

// Sums up one FeedAll call. Once a Feed has reported a complete fix, complete stays true for the
// rest of the text.
struct FeedResult {
  int accepted = 0;  // sentences ParseSentence took
  bool complete = false;
};

// Feeds text whole and counts the sentences accepted (Feed stops after each).
FeedResult FeedAll(Nmea& parser, const std::string& text) {
  FeedResult result;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t remaining = text.size();
  while (remaining > 0) {
    const std::size_t before = remaining;
    // The result of Feed tells only about a complete fix, so an accepted sentence is recognised by
    // a change in one of these flags. A sentence that leaves both as they were is not counted.
    const bool gga = parser.GgaSeen();
    const bool rmc = parser.RmcSeen();
    // Feed has to stand left of the ||. The other way round, a first complete fix would
    // short-circuit the later calls, remaining would stop shrinking and the loop would never end.
    result.complete = parser.Feed(bytes, remaining) || result.complete;
    if (parser.GgaSeen() != gga || parser.RmcSeen() != rmc) ++result.accepted;
    // Every call must use up at least one byte, as the loop ends only when remaining reaches 0.
    EXPECT_LT(remaining, before);
  }
  return result;
}

// The instant python gives for a UTC calendar time.
long long PythonTimegm(int y, int mo, int d, int h, int mi, int s) {
  const testsupport::CommandResult r = testsupport::RunPython(
      "import calendar,sys\nprint(calendar.timegm(tuple(int(a) for a in sys.argv[1:])))",
      {std::to_string(y), std::to_string(mo), std::to_string(d), std::to_string(h), std::to_string(mi),
       std::to_string(s)});
  // stoll throws when python printed no number, so a failed run cannot pass for an instant of 0.
  return std::stoll(r.out);
}

// SentenceGrammar needs a checksum with a letter in it, or its lower-case variant would equal the
// good sentence. After a change to this text the ASSERT_NE there tells whether that still holds.
const char* kGgaBody = "GPGGA,123519,3540.5000,N,13945.1234,E,1,08,0.9,545.4,M,46.9,M,,";

// Each text goes to a fresh parser and is followed by a good RMC. That shows both whether the text
// was taken and whether it left the parser able to read on.
TEST(Nmea, SentenceGrammar) {
  const std::string good = Sentence(kGgaBody);
  std::string lower = good;
  // Lowers just the two checksum digits after the "*", so the address and fields stay valid and
  // the digits' case is the sole reason for refusal.
  for (std::size_t i = good.find('*') + 1; i < good.find('*') + 3; ++i) lower[i] = static_cast<char>(std::tolower(lower[i]));
  std::string wrong = good;
  // A last digit of 0 becomes 1 and any other becomes 0, so the changed checksum differs from the
  // right one whatever the body is.
  wrong[good.find('*') + 2] = good[good.find('*') + 2] == '0' ? '1' : '0';
  std::string noLf = good.substr(0, good.size() - 1) + "X";
  ASSERT_NE(lower, good) << "the checksum has a letter";
  // The padding alone is 260 characters, and Sentence gives the long body a correct checksum, so
  // length is what gets it refused.
  const std::string longBody = std::string(kGgaBody) + std::string(260, 'x');
  struct Case {
    std::string text;
    bool accepted;
    const char* note;
  } cases[] = {
      {good, true, "checksum computed by python"},
      {std::string("$") + kGgaBody + "\r\n", true, "no checksum: taken unchecked"},
      {lower, false, "lower-case checksum digits are refused"},
      {wrong, false, "wrong checksum"},
      {Sentence("GP-GA,123519,3540.5000,N,13945.1234,E,1,08,0.9,545.4,M,46.9,M,,"), false,
       "non-alphanumeric address"},
      {noLf, false, "no line feed after the carriage return"},
      {Sentence(longBody), false, "longer than 255 bytes"},
      {Sentence("GLGGA,123519,3540.5000,N,13945.1234,E,1,08,0.9,545.4,M,46.9,M,,"), false, "other talker"},
      {Sentence("GNGGA,123519,3540.5000,N,13945.1234,E,1,08,0.9,545.4,M,46.9,M,,"), true, "multi-system talker"},
      {Sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"), false, "a type not used"},
      {"garbage" + good, true, "resynchronises on the next $"},
  };
  // An RMC completes a fix only together with a GGA. Feeding it second must therefore give
  // complete exactly for the texts whose GGA was accepted.
  const std::string rmc = Sentence("GPRMC,123519,A,3540.5,N,13945.0,E,0,0,171226,,,A");
  for (const Case& c : cases) {
    Nmea parser;
    FeedAll(parser, c.text);
    EXPECT_EQ(parser.GgaSeen(), c.accepted) << c.note;
    // The machine is ready for the next sentence whatever came before.
    EXPECT_TRUE(FeedAll(parser, rmc).complete == c.accepted) << c.note;
    // Holds for the refused texts too: an over-long sentence or one without its line feed must not
    // swallow the sentence after it.
    EXPECT_TRUE(parser.RmcSeen()) << c.note;
  }
}

// Angles are degrees followed by two digits of whole minutes: 3540.5 is 35 + 40.5 / 60 = 35.675,
// and 00030.0 is 0 + 30 / 60 = 0.5. An empty value, letters, or a missing hemisphere give 0 rather
// than an error.
TEST(Nmea, AnglesAndAltitude) {
  struct Angle {
    const char* value;
    const char* hemisphere;
    bool latitude;
    double expected;
  } angles[] = {
      {"3540.5", "N", true, 35.675},     {"3540.5", "S", true, -35.675},
      {"3540.5", "", true, 0.0},         {"", "N", true, 0.0},
      {"13945.0", "E", false, 139.75},   {"13945.0", "W", false, -139.75},
      {"abc", "N", true, 0.0},           {"00030.0", "E", false, 0.5},
  };
  for (const Angle& a : angles) {
    const double v = a.latitude ? NmeaLatitude(a.value, a.hemisphere) : NmeaLongitude(a.value, a.hemisphere);
    EXPECT_NEAR(v, a.expected, 1e-12) << a.value << " " << a.hemisphere;
  }
  struct Altitude {
    // Holds two GGA fields at once, the value and its unit; the comma inside it separates them
    // when it is pasted into the sentence.
    const char* fields;
    double metres;
  } altitudes[] = {{"100,F", 100 / 3.2808399}, {"100,M", 100.0}, {",M", 0.0}, {"-12.5,M", -12.5}};
  for (const Altitude& a : altitudes) {
    Nmea parser;
    FeedAll(parser, Sentence(std::string("GPGGA,000000,3540.5,N,13945.0,E,1,08,0.9,") + a.fields + ",0,M,,"));
    EXPECT_NEAR(parser.Altitude(), a.metres, 1e-9) << a.fields;
    // Checks feet a second time against the plain figure, 100 ft = 30.48 m, so the result does not
    // rest only on the divisor used in the table above.
    if (std::string_view(a.fields).ends_with('F')) {
      EXPECT_NEAR(parser.Altitude(), 30.48, 1e-6);
    }
  }
}

// The expected value is the plain UTC instant, with no nine hours added for Japan. Two-digit years
// turn over between 69 and 70: 70 is 1970 and 69 is 2069. The date comes from the RMC, so both
// sentences are fed before the time is asked for.
TEST(Nmea, FixTimeInJapan) {
  struct Case {
    const char* time;
    const char* date;
    int y, mo, d, h, mi, s;  // UTC
  } cases[] = {
      {"000000", "010170", 1970, 1, 1, 0, 0, 0},
      {"000000", "010169", 2069, 1, 1, 0, 0, 0},
      {"153000.00", "311226", 2026, 12, 31, 15, 30, 0},  // 00:30 on 1 January in Japan
      {"235959", "290224", 2024, 2, 29, 23, 59, 59},
  };
  for (const Case& c : cases) {
    Nmea parser;
    FeedAll(parser, Sentence(std::string("GPGGA,") + c.time + ",3540.5,N,13945.0,E,1,08,0.9,1,M,0,M,,"));
    FeedAll(parser, Sentence(std::string("GPRMC,") + c.time + ",A,3540.5,N,13945.0,E,0,0," + c.date + ",,,A"));
    EXPECT_EQ(NmeaToLocalTime(parser), PythonTimegm(c.y, c.mo, c.d, c.h, c.mi, c.s)) << c.time << " " << c.date;
  }
  // The RMC carries a valid 153000, so the 0 also shows that its time does not stand in for the
  // unusable one in the GGA.
  Nmea parser;
  FeedAll(parser, Sentence("GPGGA,15300,3540.5,N,13945.0,E,1,08,0.9,1,M,0,M,,"));
  FeedAll(parser, Sentence("GPRMC,153000,A,3540.5,N,13945.0,E,0,0,311226,,,A"));
  EXPECT_EQ(NmeaToLocalTime(parser), 0) << "a time of five characters is no time";
}

TEST(Nmea, CompleteFixAndValidity) {
  const std::string gga = Sentence("GPGGA,010203,3540.5,N,13945.0,E,1,08,0.9,1,M,0,M,,");
  const std::string gga2 = Sentence("GPGGA,010204,3541.0,N,13946.0,E,2,08,0.9,1,M,0,M,,");
  const std::string rmc = Sentence("GPRMC,010203,A,3540.5,N,13945.0,E,0,0,171226,,,A");
  struct Case {
    // Fed one by one to the same parser, so their order is part of the case.
    std::vector<std::string> sentences;
    bool complete;
    bool position;
    double lat;
    const char* note;
  } cases[] = {
      {{gga, rmc}, true, true, 35.675, "GGA then RMC"},
      {{rmc, gga}, true, true, 35.675, "RMC then GGA"},
      {{gga, gga2, rmc}, true, true, 35.0 + 41.0 / 60.0, "the later GGA counts"},
      {{gga}, false, true, 35.675, "GGA alone is no fix"},
      {{Sentence("GPGGA,010203,3540.5,N,13945.0,E,0,00,,,M,,M,,"), rmc}, true, false, 35.675,
       "quality 0: the receiver has no fix"},
      {{gga, Sentence("GPRMC,010203,V,3540.5,N,13945.0,E,0,0,171226,,,N")}, true, false, 35.675,
       "status V: the receiver has no fix"},
      {{Sentence("GPGGA,010203,0000.0,N,00000.0,E,1,08,0.9,1,M,0,M,,"), rmc}, true, false, 0.0,
       "0/0 stays no position"},
      {{Sentence("GPGGA,010203,9100.0,N,13945.0,E,1,08,0.9,1,M,0,M,,"), rmc}, true, false, 91.0,
       "beyond the pole"},
      {{Sentence("GPGGA,010203,0000.0,N,13945.0,E,1,08,0.9,1,M,0,M,,"), rmc}, true, true, 0.0,
       "on the equator is a position"},
  };
  for (const Case& c : cases) {
    Nmea parser;
    bool complete = false;
    // FeedAll stands left of the || so that the remaining sentences are still fed after a fix is
    // complete.
    for (const std::string& s : c.sentences) complete = FeedAll(parser, s).complete || complete;
    EXPECT_EQ(complete, c.complete) << c.note;
    // HasPosition also needs the complete pair. The "GGA alone" row has position true but complete
    // false, and so expects no position.
    EXPECT_EQ(parser.HasPosition(), c.position && c.complete) << c.note;
    // Latitude is checked even where there is no position: with quality 0 it still reads 35.675,
    // and beyond the pole 91. A caller therefore has to ask HasPosition before using the value.
    EXPECT_NEAR(parser.Latitude(), c.lat, 1e-12) << c.note;
  }
}

TEST(Nmea, SplitReadsAndBoundedFields) {
  const std::string gga = Sentence("GPGGA,010203,3540.5,N,13945.0,E,1,08,0.9,1,M,0,M,,");
  // Cuts at every place that leaves both parts non-empty. The last cut holds back only the line
  // feed, so it also shows that a sentence is not taken before that byte arrives.
  for (std::size_t cut = 1; cut < gga.size(); ++cut) {
    Nmea parser;
    EXPECT_EQ(FeedAll(parser, gga.substr(0, cut)).accepted, 0) << cut;
    EXPECT_EQ(FeedAll(parser, gga.substr(cut)).accepted, 1) << "completed by the second read at " << cut;
  }
  // Many commas: 24 fields at most, the rest stays in the last; long time and date texts
  // are kept to 12 and 8 characters.
  Nmea parser;
  // The body has 47 comma-separated parts, address included, well above the limit but still short
  // enough for the length check. The 19-digit time shows the cut to its first 12 characters.
  FeedAll(parser, Sentence("GPGGA,0102030405060708090,3540.5,N,13945.0,E,1" + std::string(40, ',')));
  EXPECT_EQ(parser.FieldCount(), Nmea::kMaxFields);
  EXPECT_EQ(parser.TimeText(), "010203040506");
  FeedAll(parser, Sentence("GPRMC,010203,A,3540.5,N,13945.0,E,0,0,1712260000000,,,A"));
  EXPECT_EQ(parser.DateText(), "17122600");
}

TEST(Nmea, HostileBytes) {
  // Random bytes with many "$", commas and line ends: nothing is read or kept beyond the
  // bounds, and a good sentence after them is read.
  std::string noise;
  // A fixed seed gives the same noise on every run, so a failure can be repeated. The unsigned
  // 32-bit arithmetic wraps by definition.
  std::uint32_t state = 12345;
  const char alphabet[] = "$,*\r\nGPNGARMC0123456789ABCDEF.NSEWxyz\0";
  for (int i = 0; i < 200000; ++i) {
    state = state * 1103515245u + 12345u;
    // Picks by the upper bits, because the low bits of such a generator repeat after short
    // periods. The - 1 drops the terminator the compiler adds but keeps the \0 written in the
    // literal, so zero bytes occur in the noise too.
    noise += alphabet[(state >> 16) % (sizeof alphabet - 1)];
  }
  Nmea parser;
  FeedAll(parser, noise);
  EXPECT_LE(parser.TimeText().size(), Nmea::kMaxTimeChars);
  EXPECT_LE(parser.DateText().size(), Nmea::kMaxDateChars);
  EXPECT_LE(parser.FieldCount(), Nmea::kMaxFields);
  // Clears what the noise may have set, so that GgaSeen below can only come from the good
  // sentence.
  parser.Reset();
  FeedAll(parser, "\r\n" + Sentence("GPGGA,010203,3540.5,N,13945.0,E,1,08,0.9,1,M,0,M,,"));
  EXPECT_TRUE(parser.GgaSeen());
}

}  // namespace
