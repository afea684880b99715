// Small dBase files made by the tests themselves, byte by byte from the layout of the format
// (not through the writer under test), and the readers of independent tools.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "tests/support/TestSupport.h"

namespace dbftest {

struct RawField {
  std::string name;  // bytes as stored (CP932 or another code page)
  char type;
  int length;
  int decimals;
};

// A ".dbf" of the given fields and records (each record the field bytes one after another,
// without the deletion flag, which is flag). Header length 32 n + 33, record length 1 + the
// field lengths, the terminator and the end-of-file byte in place.
inline std::string MakeDbf(const std::vector<RawField>& fields, const std::vector<std::string>& records,
                           std::uint8_t ldid = 0, char flag = ' ') {
  std::string out(32, '\0');
  out[0] = 3;
  out[1] = 26;
  out[2] = 1;
  out[3] = 2;
  const std::uint32_t n = static_cast<std::uint32_t>(records.size());
  const std::uint32_t header = 32 * static_cast<std::uint32_t>(fields.size()) + 33;
  std::uint32_t length = 1;
  for (const RawField& f : fields) length += static_cast<std::uint32_t>(f.length);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>(n >> (8 * i));
  out[8] = static_cast<char>(header & 0xFF);
  out[9] = static_cast<char>(header >> 8);
  out[10] = static_cast<char>(length & 0xFF);
  out[11] = static_cast<char>(length >> 8);
  out[29] = static_cast<char>(ldid);
  for (const RawField& f : fields) {
    std::string d(32, '\0');
    d.replace(0, f.name.size(), f.name);
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    d[17] = static_cast<char>(f.decimals);
    out += d;
  }
  out += '\x0D';
  for (const std::string& r : records) {
    out += flag;
    out += r;
  }
  out += '\x1A';
  return out;
}

inline std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

inline std::string Cp932(const std::string& utf8) { return platform::Cp932FromUtf8(utf8); }

// The table as python's struct module reads it, texts decoded with cp932: one line per
// field "name|type|length|decimals", a line "--", then one line per record with the values
// (trailing blanks removed) separated by U+241F. The header's record count and lengths are
// checked against the file size by the program itself.
inline std::string PythonReadDbf(const std::string& path) {
  static const char* const kProgram = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
ver, yy, mm, dd, n, hlen, rlen = struct.unpack('<BBBBIHH', data[:12])
assert ver == 3, ver
fields = []
pos = 32
while data[pos] != 0x0D:
    name, typ, length, dec = struct.unpack('<11sc4xBB14x', data[pos:pos + 32])
    fields.append((name.split(b'\0')[0].decode('cp932'), typ.decode(), length, dec))
    pos += 32
assert pos + 1 == hlen, (pos, hlen)
assert rlen == 1 + sum(f[2] for f in fields)
assert len(data) == hlen + n * rlen + 1 and data[-1] == 0x1A
out = ['%s|%s|%d|%d' % f for f in fields]
out.append('--')
for i in range(n):
    rec = data[hlen + i * rlen: hlen + (i + 1) * rlen]
    assert rec[:1] == b' '
    p = 1
    vals = []
    for f in fields:
        vals.append(rec[p:p + f[2]].decode('cp932').rstrip(' '))
        p += f[2]
    out.append('\u241f'.join(vals))
sys.stdout.write('\n'.join(out) + '\n')
)";
  return testsupport::RunPython(kProgram, {path}).out;
}

}  // namespace dbftest
