# Writes the PNG and JPEG fixtures of the image reader tests into argv[1] and prints, for
# each, what the reader must make of it, as PIL decodes it:
#   <name> <width> <height> <bits> <colours> <tolerance> <resolution or -> <result>
#   <pixels top-down, row by row, as RRGGBB>
# PNGs are written chunk by chunk here, so that bKGD, tRNS, pHYs, 2- and 16-bit depths are
# exactly as wanted; PIL decodes them for the expected pixels, and transparency is composed
# over the background here (libpng rounds, so those cases allow one unit).
import io
import struct
import sys
import zlib

from PIL import Image

out = sys.argv[1]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, depth, colour_type, rows, extra=b"", palette=None, trns=None):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    data = b"".join(b"\x00" + r for r in rows)
    body = chunk(b"IHDR", ihdr)
    if palette is not None:
        body += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        body += chunk(b"tRNS", trns)
    body += extra
    body += chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b"")
    return b"\x89PNG\r\n\x1a\n" + body


def png_adam7(width, height, depth, colour_type, pixels, encode_row):
    # Interlaced: the seven passes, each a small image of its own rows.
    passes = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))
    data = b""
    for xs, ys, xstep, ystep in passes:
        xs_list = list(range(xs, width, xstep))
        if not xs_list:
            continue
        for y in range(ys, height, ystep):
            data += b"\x00" + encode_row([pixels[y * width + x] for x in xs_list])
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1)
    body = chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b"")
    return b"\x89PNG\r\n\x1a\n" + body


def pack(values, depth):
    bits = "".join(format(v, "0%db" % depth) for v in values)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def compose(c, a, bg):
    return round((c * a + bg * (255 - a)) / 255)


lines = []


def emit(name, data, width, height, bits, colours, pixels, tol=0, res="-", result=1):
    if name.endswith(".jpg") and result == 1:
        # The resolution text as PIL reads the JFIF density: the larger one and its unit.
        info = Image.open(io.BytesIO(data)).info
        unit = {0: "", 1: "dpi", 2: "dots/cm"}[info["jfif_unit"]]
        assert res == "-" or res == "%d%s" % (max(info["jfif_density"]), unit)
        res = "%d%s" % (max(info["jfif_density"]), unit)
    with open(out + "/" + name, "wb") as f:
        f.write(data)
    lines.append("%s %d %d %d %d %d %s %d" % (name, width, height, bits, colours, tol, res, result))
    lines.append(" ".join("%02X%02X%02X" % p for p in pixels))


def pil_rgb(data):
    return list(Image.open(io.BytesIO(data)).convert("RGB").getdata())


# RGB of odd width.
w, h = 5, 3
px = [((x * 53 + y * 7) % 256, (x * 11 + 200 * y) % 256, (x * y * 29 + 3) % 256) for y in range(h) for x in range(w)]
rows = [b"".join(bytes(px[y * w + x]) for x in range(w)) for y in range(h)]
data = png(w, h, 8, 2, rows)
emit("rgb_w5.png", data, w, h, 24, 0, pil_rgb(data))

# RGBA over white, and over the file's background colour.
w, h = 4, 3
alphas = [0, 1, 64, 128, 200, 254, 255, 30, 90, 150, 220, 255]
rgba = [((x * 60 + 10) % 256, (y * 90 + 5) % 256, (x * y * 40 + 100) % 256, alphas[y * w + x]) for y in range(h) for x in range(w)]
rows = [b"".join(bytes(rgba[y * w + x]) for x in range(w)) for y in range(h)]
decoded = list(Image.open(io.BytesIO(png(w, h, 8, 6, rows))).convert("RGBA").getdata())
for name, background, extra in (("rgba_white.png", (255, 255, 255), b""),
                                 ("rgba_bkgd.png", (20, 40, 200), chunk(b"bKGD", struct.pack(">HHH", 20, 40, 200)))):
    data = png(w, h, 8, 6, rows, extra=extra)
    expected = [tuple(compose(p[i], p[3], background[i]) for i in range(3)) for p in decoded]
    emit(name, data, w, h, 24, 0, expected, tol=1)

# Interlaced RGB, and interlaced grey of 2 bits (widened pass by pass); RGBA of 16 bits.
w, h = 7, 5
px = [((x * 31) % 256, (y * 47) % 256, ((x ^ y) * 13) % 256) for y in range(h) for x in range(w)]
data = png_adam7(w, h, 8, 2, px, lambda row: b"".join(bytes(p) for p in row))
emit("rgb_adam7.png", data, w, h, 24, 0, pil_rgb(data))
w, h = 9, 6
vals = [(x * 3 + y) % 4 for y in range(h) for x in range(w)]
data = png_adam7(w, h, 2, 0, vals, lambda row: pack(row, 2))
emit("grey2_adam7.png", data, w, h, 4, 16, pil_rgb(data))
w, h = 3, 2
rgba16 = [(0x1200 * (x + 1), 0xFFFF - 0x3000 * y, 0x8080, (0, 0x4000, 0xFFFF, 0x8000, 0xC000, 0x0100)[y * w + x]) for y in range(h) for x in range(w)]
rows = [b"".join(struct.pack(">HHHH", *rgba16[y * w + x]) for x in range(w)) for y in range(h)]
data = png(w, h, 16, 6, rows)
emit("rgba16_white.png", data, w, h, 24, 0,
     [tuple(compose(p[i] >> 8, p[3] >> 8, 255) for i in range(3)) for p in rgba16], tol=2)

# A palette of five entries at four bits, odd width: sixteen table entries.
palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (250, 250, 0), (10, 20, 30)]
w, h = 7, 2
idx = [(x + y * 3) % 5 for y in range(h) for x in range(w)]
data = png(w, h, 4, 3, [pack(idx[y * w:(y + 1) * w], 4) for y in range(h)], palette=palette)
emit("pal4_five.png", data, w, h, 4, 16, pil_rgb(data))

# A palette with transparent entries, composed over white.
palette = [(200, 10, 10), (10, 200, 10), (10, 10, 200)]
alpha = [0, 128, 255]
w, h = 3, 2
idx = [(x + y) % 3 for y in range(h) for x in range(w)]
data = png(w, h, 8, 3, [bytes(idx[y * w:(y + 1) * w]) for y in range(h)], palette=palette, trns=bytes(alpha))
expected = [tuple(compose(palette[i][c], alpha[i], 255) for c in range(3)) for i in idx]
emit("pal8_trns.png", data, w, h, 8, 256, expected, tol=1)

# Grey of 1, 2 and 16 bits.
w, h = 9, 2
vals = [(x + y) % 2 for y in range(h) for x in range(w)]
data = png(w, h, 1, 0, [pack(vals[y * w:(y + 1) * w], 1) for y in range(h)])
emit("grey1_w9.png", data, w, h, 1, 2, pil_rgb(data))
w, h = 5, 2
vals = [(x + 2 * y) % 4 for y in range(h) for x in range(w)]
data = png(w, h, 2, 0, [pack(vals[y * w:(y + 1) * w], 2) for y in range(h)])
emit("grey2_w5.png", data, w, h, 4, 16, pil_rgb(data))
w, h = 3, 2
vals = [0x0000, 0x1234, 0x80FF, 0xFF00, 0xFFFF, 0x7F80]
data = png(w, h, 16, 0, [b"".join(struct.pack(">H", v) for v in vals[y * w:(y + 1) * w]) for y in range(h)])
grey = list(Image.open(io.BytesIO(data)).getdata())
emit("grey16.png", data, w, h, 8, 256, [(v >> 8, v >> 8, v >> 8) for v in grey])

# Grey with alpha over white; grey with pHYs of 3780 pixels per metre.
w, h = 4, 1
ga = [(0, 0), (100, 128), (200, 255), (50, 10)]
data = png(w, h, 8, 4, [b"".join(bytes(p) for p in ga)])
decoded = list(Image.open(io.BytesIO(data)).convert("LA").getdata())
emit("grey_alpha.png", data, w, h, 8, 256, [(compose(g, a, 255),) * 3 for g, a in decoded], tol=1)
w, h = 2, 2
data = png(w, h, 8, 0, [bytes([0, 255]), bytes([128, 64])], extra=chunk(b"pHYs", struct.pack(">IIB", 3780, 3780, 1)))
emit("grey8_phys.png", data, w, h, 8, 256, pil_rgb(data), res="96dpi")

# JPEG: colour of width 3 (rows of 9 bytes and 3 of padding) at 300 dpi, a larger odd
# colour image, grey, the same with its density in dots per centimetre, and CMYK.
def jpeg(image, **options):
    buffer = io.BytesIO()
    image.save(buffer, "JPEG", **options)
    return buffer.getvalue()


image = Image.new("RGB", (3, 2))
image.putdata([(250, 10, 10), (10, 250, 10), (10, 10, 250), (128, 128, 128), (0, 0, 0), (255, 255, 255)])
data = jpeg(image, quality=95, dpi=(300, 300))
emit("rgb_w3.jpg", data, 3, 2, 24, 0, pil_rgb(data), res="300dpi")
image = Image.new("RGB", (13, 7))
image.putdata([((x * 19) % 256, (y * 37) % 256, ((x + y) * 11) % 256) for y in range(7) for x in range(13)])
data = jpeg(image, quality=85)
emit("rgb_13x7.jpg", data, 13, 7, 24, 0, pil_rgb(data), res="-")
image = Image.new("L", (5, 3))
image.putdata([(i * 17) % 256 for i in range(15)])
data = jpeg(image, quality=90)
emit("grey_w5.jpg", data, 5, 3, 8, 256, pil_rgb(data))
cm = bytearray(data)
cm[13] = 2
cm[14:18] = struct.pack(">HH", 100, 120)
emit("grey_dpcm.jpg", bytes(cm), 5, 3, 8, 256, pil_rgb(bytes(cm)), res="120dots/cm")
data = jpeg(Image.new("CMYK", (4, 4), (0, 128, 255, 10)))
emit("cmyk.jpg", data, 4, 4, 0, 0, [], result=0)

# A PNG that claims 100,000 x 100,000 pixels.
with open(out + "/huge.png", "wb") as f:
    f.write(png(100000, 100000, 8, 2, [b""]))

print("\n".join(lines))
