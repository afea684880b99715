# Reference of the map-image resampler, checked against what the program drew.
#   ImageRender.py rows <drawn> W H Ws Hs bits x0 y0 x1 y1 x2 y2 x3 y3
#       the row rule written out independently (edge table, then linear interpolation
#       between the two crossings of each row), compared pixel for pixel and cover for cover;
#   ImageRender.py pil <drawn> W H Ws Hs bits x0 y0 x1 y1 x2 y2 x3 y3
#       PIL's affine nearest-pixel transform of the source, compared where both covers,
#       eroded by one pixel, cover.
# <drawn> holds the drawn device rows top-down: W x H pixels of bits/8 bytes (1 byte for
# 8 bits, blue-green-red for 24 and 32), then W x H cover bytes (1 covered). Prints
# "compared N mismatches M".
import math
import sys

import numpy as np
from PIL import Image

mode, drawn = sys.argv[1], sys.argv[2]
W, H, Ws, Hs, bits = (int(v) for v in sys.argv[3:8])
q = [float(v) for v in sys.argv[8:16]]
corners = [(q[0], q[1]), (q[2], q[3]), (q[4], q[5]), (q[6], q[7])]
channels = 1 if bits == 8 else 3


def source_pixel(sx, sy):
    # The pattern the test fills the source with; sy counts rows from the bottom.
    if bits == 8:
        return ((sx * 7 + sy * 3 + 1) & 255,)
    return ((sx * 7 + 1) & 255, (sy * 13 + 2) & 255, (sx * sy + sx + 3) & 255)


source = np.zeros((Hs, Ws, channels), dtype=np.uint8)  # row 0 = bottom row
for sy in range(Hs):
    for sx in range(Ws):
        source[sy, sx] = source_pixel(sx, sy)

raw = open(drawn, "rb").read()
got = np.frombuffer(raw[: W * H * channels], dtype=np.uint8).reshape(H, W, channels)
got_cover = np.frombuffer(raw[W * H * channels:], dtype=np.uint8).reshape(H, W) != 0


def trunc(v):
    return int(math.trunc(v)) if v == v else 0


def row_rule():
    big, small = 2147483647, -2147483648
    left = [big] * H
    right = [small] * H
    lu = [0.0] * H
    lv = [0.0] * H
    ru = [0.0] * H
    rv = [0.0] * H
    state = {"min": H - 1, "max": -1}

    def edge(a, b):
        (xa, ya, ua, va), (xb, yb, ub, vb) = a, b
        if (ya < 0 and yb < 0) or (ya >= H and yb >= H):
            return
        ra, rb = trunc(ya), trunc(yb)
        if ra == rb:
            for x, u, v in ((xa, ua, va), (xb, ub, vb)):
                if x < left[ra]:
                    left[ra], lu[ra], lv[ra] = trunc(x), u, v
                if x > right[ra]:
                    right[ra], ru[ra], rv[ra] = trunc(x), u, v
        else:
            if ya > yb:
                xa, ya, ua, va, xb, yb, ub, vb = xb, yb, ub, vb, xa, ya, ua, va
                ra, rb = rb, ra
            d = yb - ya
            dx, du, dv = (xb - xa) / d, (ub - ua) / d, (vb - va) / d
            x, u, v, s = xa, ua, va, ra
            if ra < 0:
                x -= ra * dx
                u -= ra * du
                v -= ra * dv
                s = 0
            for r in range(s, min(rb, H)):
                xi = trunc(x)
                if right[r] < xi:
                    right[r], ru[r], rv[r] = xi, u, v
                if left[r] > xi:
                    left[r], lu[r], lv[r] = xi, u, v
                x += dx
                u += du
                v += dv
        top, bottom = max(ya, 0.0), min(yb, H - 1)
        if top < state["min"]:
            state["min"] = trunc(top)
        if bottom > state["max"]:
            state["max"] = trunc(bottom)
        if state["min"] > state["max"]:
            state["max"] = state["min"]

    q0, q1, q2, q3 = corners
    edge((*q0, 0.0, 0.0), (*q3, float(Ws), 0.0))
    edge((*q3, float(Ws), 0.0), (*q2, float(Ws), float(Hs)))
    edge((*q2, float(Ws), float(Hs)), (*q1, 0.0, float(Hs)))
    edge((*q1, 0.0, float(Hs)), (*q0, 0.0, 0.0))

    want = np.full((H, W, channels), 255, dtype=np.uint8)
    cover = np.zeros((H, W), dtype=bool)
    for r in range(max(state["min"], 0), min(state["max"], H - 1) + 1):
        lo, hi = left[r], right[r]
        if hi - lo <= 0:
            continue
        u, v = lu[r], lv[r]
        du, dv = (ru[r] - u) / (hi - lo), (rv[r] - v) / (hi - lo)
        if lo < 0:
            u -= du * lo
            v -= dv * lo
            lo = 0
        for x in range(lo, min(hi, W)):
            sx, sy = trunc(u), trunc(v)
            u += du
            v += dv
            if 0 <= sx < Ws and 0 <= sy < Hs:
                want[r, x] = source[sy, sx]
                cover[r, x] = True
    return want, cover


def pil():
    # Device p = q0 + u (q3 - q0) / Ws + v (q1 - q0) / Hs; its inverse maps a device point
    # to (u, v). The resampler samples each pixel at its top-left corner, PIL at its centre:
    # the constants are moved by half a pixel so that both ask the same point.
    (x0, y0), (x1, y1), _, (x3, y3) = corners
    m = np.array([[(x3 - x0) / Ws, (x1 - x0) / Hs], [(y3 - y0) / Ws, (y1 - y0) / Hs]])
    inv = np.linalg.inv(m)
    a, b = inv[0]
    d, e = inv[1]
    c = -(a * x0 + b * y0) - 0.5 * (a + b)
    f = -(d * x0 + e * y0) - 0.5 * (d + e)
    # PIL's rows run from the top: the bottom-up source is handed over as it lies in memory.
    pic = Image.fromarray(source if channels == 3 else source[:, :, 0])
    out = np.asarray(pic.transform((W, H), Image.AFFINE, (a, b, c, d, e, f), resample=Image.NEAREST))
    out = out.reshape(H, W, channels)
    inside = Image.fromarray(np.full((Hs, Ws), 255, dtype=np.uint8)).transform(
        (W, H), Image.AFFINE, (a, b, c, d, e, f), resample=Image.NEAREST)
    return out, np.asarray(inside) == 255


want, cover = row_rule() if mode == "rows" else pil()
if mode == "rows":
    mism = int(np.count_nonzero(cover != got_cover))
    mism += int(np.count_nonzero(np.any(want != got, axis=2) & cover))
    print("compared", W * H, "mismatches", mism)
else:
    both = cover & got_cover
    eroded = both.copy()
    eroded[1:, :] &= both[:-1, :]
    eroded[:-1, :] &= both[1:, :]
    eroded[:, 1:] &= both[:, :-1]
    eroded[:, :-1] &= both[:, 1:]
    mism = int(np.count_nonzero(np.any(want != got, axis=2) & eroded))
    print("compared", int(np.count_nonzero(eroded)), "mismatches", mism)
