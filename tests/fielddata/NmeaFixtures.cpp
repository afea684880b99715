/*
 * Has python3 build NMEA text together with the values expected from it, so the parser is tested
 * against arithmetic it does not share. A single sentence gets its checksum from a short inline
 * program. A whole drive comes from one longer program, whose output carries the log on its first
 * line and the expected fixes after it; a second python run turns that log back into raw bytes.
 */
#include "tests/fielddata/NmeaFixtures.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/TestSupport.h"

namespace nmeafixtures {

namespace {

// Prints the log (base64, as it holds CR LF) on the first line and one valid fix per line.
constexpr const char* kDriveProgram = R"PY(
import base64, calendar, functools, sys
def cs(body):
    return '%02X' % functools.reduce(lambda a, c: a ^ ord(c), body, 0)
def sentence(body):
    return '$%s*%s\r\n' % (body, cs(body))
def angle(v, width, pos, neg):
    h = pos if v >= 0 else neg
    v = abs(v)
    d = int(v)
    m = (v - d) * 60.0
    return ('%0*d%07.4f' % (width, d, m)), h
n = int(sys.argv[1])
start = (139.7006, 35.6896)   # Shinjuku
mid = (139.7528, 35.6852)     # the Imperial Palace
end = (139.8720, 35.6640)     # Kasai
t0 = calendar.timegm((2026, 12, 17, 14, 59, 50))  # crosses midnight in Japan time
out = []
fixes = []
for i in range(n):
    f = i / (n - 1)
    if f < 0.5:
        g = f / 0.5; a, b = start, mid
    else:
        g = (f - 0.5) / 0.5; a, b = mid, end
    lon = a[0] + (b[0] - a[0]) * g
    lat = a[1] + (b[1] - a[1]) * g
    alt = 40.0 + 10.0 * f
    t = t0 + i
    tm = __import__('time').gmtime(t)
    hms = '%02d%02d%02d.00' % (tm.tm_hour, tm.tm_min, tm.tm_sec)
    dmy = '%02d%02d%02d' % (tm.tm_mday, tm.tm_mon, tm.tm_year % 100)
    la, ns = angle(lat, 2, 'N', 'S')
    lo, ew = angle(lon, 3, 'E', 'W')
    valid = 0 < i < n - 1
    q = '1' if valid else '0'
    st = 'A' if valid else 'V'
    gga = sentence('GPGGA,%s,%s,%s,%s,%s,%s,08,0.9,%.1f,M,39.0,M,,' % (hms, la, ns, lo, ew, q, alt))
    rmc = sentence('GNRMC,%s,%s,%s,%s,%s,%s,12.5,90.0,%s,,,A' % (hms, st, la, ns, lo, ew, dmy))
    pair = [rmc, gga]  # the order of u-blox receivers
    out.append(pair[0])
    if i % 5 == 1:
        bad = 'GPGGA,%s,0000.0000,N,00000.0000,E,1,08,0.9,0.0,M,,,' % hms
        out.append('$%s*%s\r\n' % (bad, '%02X' % (int(cs(bad), 16) ^ 0x55)))  # wrong checksum
        out.append(sentence('GLGSV,1,1,02,65,40,120,35,66,20,300,30'))
        out.append(sentence('GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1'))
    out.append(pair[1])
    if valid:
        # what the sentences say, read back as the text gives it
        def back(txt, h, pos):
            v = float(txt); d = int(v / 100); r = d + (v - 100 * d) / 60.0
            return r if h == pos else -r
        fixes.append('%.10f %.10f %.1f %d' % (back(lo, ew, 'E'), back(la, ns, 'N'), alt, t))
print(base64.b64encode(''.join(out).encode()).decode())
print('\n'.join(fixes))
)PY";

}  // namespace

// The body reaches python as an argument rather than as program text, so quotes or backslashes in
// it cannot alter the program. The checksum is padded to two digits: "AB" gives 0x41 ^ 0x42 = 3,
// hence "$AB*03" and CR LF.
std::string Sentence(const std::string& body) {
  const testsupport::CommandResult r = testsupport::RunPython(
      "import functools,sys\nb=sys.argv[1]\n"
      "sys.stdout.write('$%s*%02X\\r\\n' % (b, functools.reduce(lambda a,c: a^ord(c), b, 0)))",
      {body});
  EXPECT_EQ(r.exitCode, 0);
  return r.out;
}

// Needs at least 2 seconds, since the program divides by n - 1. The first and last seconds carry
// no fix, so the drive has seconds - 2 points: 10 seconds give 8, with noise at seconds 1 and 6.
Drive MakeTokyoDrive(int seconds) {
  Drive drive;
  const testsupport::CommandResult r =
      testsupport::RunPython(kDriveProgram, {std::to_string(seconds)});
  EXPECT_EQ(r.exitCode, 0);
  std::istringstream lines(r.out);
  std::string encoded;
  // b64encode puts no line breaks in its output, so one getline takes the whole log and leaves the
  // stream at the first fix.
  std::getline(lines, encoded);
  const testsupport::CommandResult decoded =
      testsupport::RunPython("import base64,sys\nsys.stdout.buffer.write(base64.b64decode(sys.stdin.read()))", {},
                             encoded);
  drive.log = decoded.out;
  // The reading order, longitude first, must match the program's format line. A point is stored
  // only when all four numbers were read, so the end of the text adds none.
  DrivePoint p;
  while (lines >> p.lon >> p.lat >> p.altitude >> p.time) drive.points.push_back(p);
  return drive;
}

}  // namespace nmeafixtures
