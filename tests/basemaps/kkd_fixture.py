# Digital Map 2500 folder sets for the tests, written from the files' record layout: every
# file a CP932 text with an "FH" header line, arcs ("L" records and point lines of X,Y
# offsets), polygons ("A" records and signed arc ids), points ("P" records) and attribute
# records. Offsets are metres from the header extent's lower left corner, X north first.
import os
import sys

ZONE = 9


def header(count, origin, size=1000, corners=False, zone=ZONE):
    x0, y0 = origin
    if corners:
        # First lower left, second upper right, third lower right, fourth upper left: the
        # reader stores them first, third, second, fourth, which walks round the sheet.
        c = [(x0, y0), (x0 + size, y0 + size), (x0, y0 + size), (x0 + size, y0)]
        return 'FH,1,2,3,%d,6,%d,8,%s' % (count, zone, ','.join('%g,%g' % p for p in c))
    return 'FH,1,2,3,%d,6,%d,%g,%g,%g,%g' % (count, zone, x0, y0, x0 + size, y0 + size)


def arc(cls, typ, id, pts):
    return ['L%d,%d,%d,%d' % (cls, typ, id, len(pts))] + ['%g,%g' % p for p in pts]


def polygon(cls, id, arcs):
    return ['A%d,%d,%d,0,0' % (cls, id, len(arcs))] + ['%d' % a for a in arcs]


def square(x0, y0, x1, y1):
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0), (x0, y0)]


def write(path, head, records, raw=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = '\r\n'.join([head] + records) + '\r\n'
    with open(path, 'wb') as f:
        f.write(raw if raw is not None else text.encode('cp932'))


def count_records(lines, letter):
    return sum(1 for l in lines if l.startswith(letter))


def folder_set(root, name, origin, corners=False, town='丸の内'):
    """Writes the set's folder root/name with every category's files and its list file
    root/name/name.txt; returns the list file's path."""
    d = os.path.join(root, name)
    h = lambda n: header(n, origin, corners=corners)

    def put(sub, file, records, letter):
        n = count_records(records, letter) if letter else len(records)
        write(os.path.join(d, sub, file) if sub else os.path.join(d, file), h(n), records)

    # Administrative areas: a municipality of two arcs, two towns split along X 500.
    gyousei = (arc(1101, 1, 1, [(0, 0), (0, 1000), (1000, 1000)]) +
               arc(1101, 5, 2, [(1000, 1000), (1000, 0), (0, 0)]) +
               arc(1106, 1, 3, [(500, 1000), (500, 0)]) +
               arc(1106, 1, 4, [(500, 0), (0, 0), (0, 1000), (500, 1000)]) +
               arc(1106, 1, 7, [(500, 1000), (1000, 1000), (1000, 0), (500, 0)]))
    put('gyousei', 'gyousei.arc', gyousei, 'L')
    put('gyousei', 'si_tyo.pgn', polygon(1105, 1, [1, 2]), 'A')
    put('gyousei', 'si_tyo.atr', ['A1105,1,2,13101,千代田区'], None)
    put('gyousei', 'tyome.pgn', polygon(1106, 11, [4, 3]) + polygon(1106, 12, [-3, 7]), 'A')
    put('gyousei', 'tyome.atr', ['A1106,11,3,13101,001,' + town, 'A1106,12,3,13101,002,有楽町'], None)
    # Blocks: two squares; the second's block codes are kana, written full-width.
    put('gaiku', 'gaiku.arc', arc(1108, 1, 1, square(100, 100, 400, 400)) +
        arc(1108, 1, 2, square(600, 600, 900, 900)), 'L')
    put('gaiku', 'gaiku.pgn', polygon(1108, 1, [1]) + polygon(1108, 2, [2]), 'A')
    put('gaiku', 'gaiku.atr', ['A1108,1,4,13101,001,マルノウチ,1',
                               'A1108,2,5,13101,002,ユウラクチョウ,イ,ロ'], None)
    # Roads: two arcs, the first with three other names.
    put('road', 'roadntwk.arc', arc(2110, 1, 10, [(0, 300), (1000, 300)]) +
        arc(2110, 1, 11, [(250, 0), (250, 1000)]), 'L')
    put('road', 'road.atr', ['L2110,10,4,昭和通り,別称一,別称二,別称三', 'L2110,11,1,晴海通り'], None)
    # Others: a railway, a park and two stations.
    put('others', 'others.arc', arc(2300, 1, 20, [(0, 700), (1000, 700)]) +
        arc(6200, 1, 21, square(600, 150, 800, 250)), 'L')
    put('others', 'tetudou.atr', ['L2300,20,1,山手線'], None)
    put('others', 'zyouti.pgn', polygon(6200, 30, [21]), 'A')
    put('others', 'zyouti.atr', ['A6200,30,1,日比谷公園'], None)
    put('others', 'eki.pnt', ['P2420,40,500,700', 'P2420,41,900,700,12.5'], 'P')
    put('others', 'eki.atr', ['P2420,40,1,東京', 'P2420,41,1,有楽町'], None)
    # Inland water: a river area drawn with its outline, a moat filled without one.
    put('mizu', 'mizu.arc', arc(5101, 1, 50, square(600, 400, 900, 550)) +
        arc(5105, 1, 51, square(100, 800, 300, 950)), 'L')
    put('mizu', 'mizu.pgn', polygon(5101, 60, [50]) + polygon(5105, 61, [-51]), 'A')
    put('mizu', 'mizu.atr', ['A5101,60,1,日本橋川', 'A5105,61,1,お濠'], None)
    # Public buildings: two of one name.
    put('tatemono', 'tatemono.arc', arc(3500, 1, 70, square(100, 600, 200, 700)) +
        arc(3500, 1, 71, square(300, 600, 400, 700)), 'L')
    put('tatemono', 'tatemono.pgn', polygon(3500, 80, [70]) + polygon(3500, 81, [71]), 'A')
    put('tatemono', 'tatemono.atr', ['A3500,80,2,B001,都庁', 'A3500,81,5,B002,都庁,B003,別館,B004'], None)
    # Control points in the set's own folder.
    put('', 'sankaku.pnt', ['P9001,90,500,500,25.3'], 'P')
    put('', 'sankaku.atr', ['P9001,90,11,53394611,TR15339461101,東京,NI-54-25-14,35.68,139.76,三角点,9,-36000,-6000,25.3'],
        None)
    listing = ['gyousei\\si_tyo.atr', 'gyousei\\tyome.atr', 'gaiku\\gaiku.atr', 'road\\road.atr',
               'others\\others.arc', 'mizu\\mizu.atr', 'tatemono\\tatemono.atr']
    list_path = os.path.join(d, name + '.txt')
    with open(list_path, 'wb') as f:
        f.write(('\r\n'.join(listing) + '\r\n').encode('cp932'))
    return list_path


def two_sets(root):
    """Two sets side by side in zone 9 near Tokyo station: the first with extent headers,
    the second, 1000 m east of it, with corner headers."""
    a = folder_set(root, '13101a', (-36000, -6000))
    b = folder_set(root, '13101b', (-36000, -5000), corners=True, town='大手町')
    return a, b

