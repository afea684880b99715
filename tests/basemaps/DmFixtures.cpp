/*
 * Makes the bytes of DM test files by running Python. Make reads the helper module as text,
 * appends the caller's script and returns what the joined program writes to its output.
 * SampleSheet builds one such script, with the element count written in as a number, and goes
 * through Make as well.
 */
#include "tests/basemaps/DmFixtures.h"

#include "tests/support/TestSupport.h"

namespace dmfixtures {

std::string Make(const std::string& body) {
  const std::string module =
      testsupport::ReadFileBytes(std::string(VANDRELOK_SOURCE_DIR) + "/tests/basemaps/dm_fixture.py");
  const testsupport::CommandResult r = testsupport::RunPython(module + "\n" + body);
  // A failed run and a script that writes nothing both give an empty string, so a test has to
  // check for that before it reads records.
  return r.exitCode == 0 ? r.out : std::string{};
}

// Elements stand on a grid of 20 columns 70 m apart, in rows 100 m apart, and their kind repeats
// every 12. Element 25 gets column 5, row 1 and kind 1: a closed rectangle from (350000, 100000)
// mm.
std::string SampleSheet(int elements) {
  return Make(R"(
import math
n = )" + std::to_string(elements) + R"(
lines = sheet_header(level=500, lower_left=(-36000, -6000), unit=1, datum=1) + group_header()
mm = 1000
for i in range(n):
    x0 = (i % 20) * 70 * mm
    y0 = (i // 20) * 100 * mm
    kind = i % 12
    if kind == 0:
        lines += element(2, 2101, [(x0, y0), (x0 + 60 * mm, y0 + 5 * mm), (x0 + 60 * mm, y0 + 90 * mm)])
    elif kind == 1:
        lines += element(1, 3001, [(x0, y0), (x0, y0 + 20 * mm), (x0 + 15 * mm, y0 + 20 * mm), (x0 + 15 * mm, y0), (x0, y0)])
    elif kind == 2:
        lines += element(2, 5101, [(x0 + k * 5 * mm, y0 + int(20 * mm * math.sin(k / 2))) for k in range(14)])
    elif kind == 3:
        lines += element(2, 7101 + (i % 2), [(x0 + k * 6 * mm, y0 + 40 * mm + k * mm, 50000 + i) for k in range(9)], dim=3)
    elif kind == 4:
        lines += element(2, 2301, [(x0, y0 + 50 * mm), (x0 + 65 * mm, y0 + 50 * mm)])
    elif kind == 5:
        lines += element(3, 4201, [(x0 + 10 * mm, y0), (x0, y0 + 10 * mm), (x0 - 10 * mm, y0)])
    elif kind == 6:
        lines += element(4, 2213, [(x0, y0 + 30 * mm), (x0 + 20 * mm, y0 + 50 * mm), (x0, y0 + 70 * mm)])
    elif kind == 7:
        lines += element(5, 3503, [], xy=(x0 + 30 * mm, y0 + 30 * mm))
    elif kind == 8:
        lines += element(5, 7301 + (i % 3), [(x0 + 35 * mm, y0 + 60 * mm, 12345)], dim=3)
    elif kind == 9:
        lines += text_element(8113, 'ちよだ', (x0 + 20 * mm, y0 + 10 * mm), size=30, spacing=30)
    elif kind == 10:
        lines += text_element(7311, '12.3', (x0 + 40 * mm, y0 + 70 * mm), two_byte=False, size=20)
    else:
        lines += element(5, 8199, [], xy=(x0 + 50 * mm, y0 + 80 * mm))
out(lines)
)");
}

}  // namespace dmfixtures
