# Builds DM (public-survey digital mapping) records column by column, for the DM tests and
# the fuzz seeds. A test appends a few lines that call these helpers and write the file's
# bytes with out(). Columns count from 1; every record is 84 columns wide, right-aligned
# numbers, blanks elsewhere.
import sys

WIDTH = 84


def record(kind, fields=()):
    """kind: the first character (or b''); fields: (first, last, value) with value an int
    (right-aligned decimal), a str (right-aligned) or bytes (left-aligned, as they are)."""
    buf = bytearray(b' ' * WIDTH)
    if kind:
        buf[0:1] = kind.encode() if isinstance(kind, str) else kind
    for first, last, value in fields:
        width = last - first + 1
        if isinstance(value, bytes):
            data = value.ljust(width)
        else:
            data = str(value).rjust(width).encode()
        assert len(data) == width, (first, last, value)
        buf[first - 1:last] = data
    return bytes(buf)


def sheet_header(level=0, lower_left=(0, 0), unit=999, datum=None, corrections=None, blocks=1, name=b''):
    """The "M" block: line 1, line 2 (lower-left X north, Y east in whole metres, unit code),
    line 3, then the correction blocks: line A (extra lines 0, datum digit) and line B
    (lower-left corrections of X and Y)."""
    lines = [record('M', [(3, 4, 1), (11, 30, name), (31, 35, level if level else ' '), (66, 67, blocks - 1)]),
             record('', [(1, 7, lower_left[0]), (8, 14, lower_left[1]), (15, 21, lower_left[0] + 1500),
                         (22, 28, lower_left[1] + 2000), (45, 47, unit)]),
             record('')]
    corrections = corrections or [(0, 0)] * blocks
    for cx, cy in corrections:
        # Line A starts with its numbers: a line two below that starts with two blanks
        # would count as an extra line of the block before.
        a = [(1, 4, '0001'), (5, 8, '0001'), (9, 10, 0)]
        if datum is not None:
            a.append((71, 71, str(datum)))
        lines.append(record('', a))
        lines.append(record('', [(41, 44, cx), (45, 48, cy)]))
    return lines


def group_header():
    return [record('H', [(2, 5, 1)])]


def element(etype, code, points=(), dim=2, col27='0', count=None, records=None, xy=(0, 0), elevation=None,
            char_kind=0):
    """An "E" record and its coordinate data records. points: (X north, Y east) or
    (X, Y, Z) in file units; count defaults to their number, records to what they fill."""
    data = coordinate_records(points, dim)
    head = [(2, 2, etype), (3, 6, code), (21, 21, dim), (24, 24, char_kind), (27, 27, col27),
            (28, 31, len(points) if count is None else count),
            (32, 35, len(data) if records is None else records), (36, 42, xy[0]), (43, 49, xy[1])]
    if elevation is not None:
        head.append((50, 56, elevation))
    return [record('E', head)] + data


def coordinate_records(points, dim=2):
    out = []
    per = 6 if dim == 2 else 4
    for i in range(0, len(points), per):
        fields = []
        for j, p in enumerate(points[i:i + per]):
            first = 1 + j * 7 * (2 if dim == 2 else 3)
            fields.append((first, first + 6, p[0]))
            fields.append((first + 7, first + 13, p[1]))
            if dim == 3 and len(p) > 2 and p[2] is not None:
                fields.append((first + 14, first + 20, p[2]))
        out.append(record('', fields))
    return out


def jis(text):
    """Unicode text to JIS X 0208 byte pairs (7-bit)."""
    out = bytearray()
    for ch in text:
        b = ch.encode('iso2022_jp')
        assert b.startswith(b'\x1b$B') and b.endswith(b'\x1b(B'), ch
        out += b[3:5]
    return bytes(out)


def text_element(code, text, xy, size=25, spacing=0, angle=0, direction=0, two_byte=True, jis_text=True):
    """A text element: the text as JIS pairs (two_byte and jis_text), as Shift_JIS
    (two_byte, not jis_text) or one-byte; 64 bytes per data record from column 21."""
    if two_byte:
        data = jis(text) if jis_text else text.encode('cp932')
        count = len(data) // 2
    else:
        data = text.encode('ascii')
        count = len(data)
    chunks = [data[i:i + 64] for i in range(0, len(data), 64)] or [b'']
    recs = []
    for k, chunk in enumerate(chunks):
        fields = [(21, 20 + len(chunk), chunk)] if chunk else []
        if k == 0:
            fields += [(1, 1, direction), (2, 8, angle), (9, 13, size), (14, 18, spacing)]
        recs.append(record('', fields))
    head = [(2, 2, 7), (3, 6, code), (21, 21, 2), (24, 24, 1 if two_byte else 0), (27, 27, '0'),
            (28, 31, count), (32, 35, len(recs)), (36, 42, xy[0]), (43, 49, xy[1])]
    return [record('E', head)] + recs


def out(lines, newline=b'\r\n'):
    sys.stdout.buffer.write(b''.join(line.rstrip(b' ') + newline for line in lines))
