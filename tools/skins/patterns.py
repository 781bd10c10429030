"""Pictures wrapped around the pin skins' balls.

Each pattern is a function of a direction on the unit sphere that returns an
RGB colour. The picture is laid out the way the engine's sphere takes its
texture coordinates: u runs once around the Y axis starting at +X (towards
+Z), v from the bottom pole (0) to the top pole (1); the top row of the
picture is the top pole. The camera looks along +Z, so the face a ball
shows first is the -Z side (u = 0.75).
"""
import math
import random

GOLDEN = (1 + 5 ** 0.5) / 2


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def clamp(x, lo=0.0, hi=1.0):
    return lo if x < lo else hi if x > hi else x


def cover(d, edge=0.012):
    """Coverage of a shape at signed distance d (negative inside), soft over `edge` radians."""
    return clamp(0.5 - d / edge)


def normalize(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def fibonacci_points(n, jitter=0.0, seed=1):
    """n directions spread evenly over the sphere, optionally nudged at random."""
    rnd = random.Random(seed)
    pts = []
    for i in range(n):
        y = 1 - 2 * (i + 0.5) / n
        r = math.sqrt(max(0.0, 1 - y * y))
        a = i * 2 * math.pi / GOLDEN ** 2
        p = (r * math.cos(a), y, r * math.sin(a))
        if jitter:
            p = (p[0] + rnd.uniform(-jitter, jitter), p[1] + rnd.uniform(-jitter, jitter),
                 p[2] + rnd.uniform(-jitter, jitter))
        pts.append(normalize(p))
    return pts


def tangent_frame(c):
    """Two unit vectors across the sphere at c: `right`, and `up` pointing towards +Y where it can."""
    up = (0.0, 1.0, 0.0)
    if abs(c[1]) > 0.95:
        up = (0.0, 0.0, -1.0)
    right = normalize(cross(up, c))
    return right, cross(c, right)


def local(d, c, frame):
    """Coordinates of direction d in the plane touching the sphere at c (about radians near c)."""
    right, up = frame
    return dot(d, right), dot(d, up)


def angle_to(d, c):
    return math.acos(clamp(dot(d, c), -1.0, 1.0))


# ---------------------------------------------------------------- patterns

def watermelon():
    light, dark = hex_rgb("#86D16A"), hex_rgb("#2E8B3E")

    def f(d):
        theta = math.atan2(d[2], d[0])
        phi = math.acos(clamp(-d[1], -1, 1))
        wobble = 0.10 * math.sin(9 * phi + 0.7) + 0.05 * math.sin(23 * phi + 2.0)
        s = (theta + wobble) * 12 / (2 * math.pi)
        off = abs(s - round(s))  # 0 on a stripe's middle, 0.5 between stripes
        arc = off * 2 * math.pi / 12 * math.sin(phi)
        width = 0.085 * math.sin(phi)
        return mix(light, dark, cover(arc - width, 0.01))
    return f


def basketball():
    orange, line = hex_rgb("#F37B2C"), hex_rgb("#3B2314")
    ring = math.radians(50)

    def f(d):
        lines = min(abs(math.asin(clamp(d[1], -1, 1))),          # round the middle
                    abs(math.asin(clamp(d[0], -1, 1))),          # top to bottom through the front
                    abs(math.acos(clamp(abs(d[0]), 0, 1)) - ring))  # the curves at the sides
        return mix(orange, line, cover(lines - 0.028, 0.012))
    return f


def _rotate_x(p, a):
    c, s = math.cos(a), math.sin(a)
    return (p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c)


def football():
    black, white, seam = hex_rgb("#23232E"), hex_rgb("#FAFAFA"), hex_rgb("#A9A9B6")
    verts = []
    for a in (-1, 1):
        for b in (-1, 1):
            verts += [(0, a, b * GOLDEN), (a, b * GOLDEN, 0), (b * GOLDEN, 0, a)]
    verts = [normalize(v) for v in verts]
    # Turn the solid so that a pentagon faces the camera.
    first = verts[0]
    tilt = math.atan2(first[1], first[2]) - math.atan2(0, -1)
    verts = [normalize(_rotate_x(v, -tilt)) for v in verts]
    edge = max(dot(verts[0], v) for v in verts[1:])
    faces = []
    n = len(verts)
    for i in range(n):
        for j in range(i + 1, n):
            for k in range(j + 1, n):
                if min(dot(verts[i], verts[j]), dot(verts[j], verts[k]), dot(verts[i], verts[k])) > edge - 1e-6:
                    faces.append(normalize(tuple(verts[i][c] + verts[j][c] + verts[k][c] for c in range(3))))
    # Weighted so that pentagon and hexagon edges come out the same length, as on the ball.
    centres = [(v, 1.0, True) for v in verts] + [(fc, 1.0266, False) for fc in faces]

    def f(d):
        scores = sorted(((dot(d, c) * w, pent) for c, w, pent in centres), reverse=True)
        (best, pent), (second, _) = scores[0], scores[1]
        base = black if pent else white
        return mix(base, seam, cover(best - second - 0.006, 0.004) if not pent else 0.0)
    return f


def earth():
    ocean, land, ice = hex_rgb("#3C9BE8"), hex_rgb("#5CC264"), hex_rgb("#F4FBFF")
    rnd = random.Random(7)
    blobs = [(normalize((rnd.uniform(-1, 1), rnd.uniform(-0.7, 0.7), rnd.uniform(-1, 1))),
              rnd.uniform(0.03, 0.07)) for _ in range(14)]
    # The side the camera sees first gets a continent and an island.
    blobs += [(normalize((0.35, 0.3, -1)), 0.06), (normalize((-0.5, -0.35, -1)), 0.025)]

    def f(d):
        n = sum(math.exp((dot(d, c) - 1) / s) for c, s in blobs)
        n += 0.1 * math.sin(9 * d[0] + 1) * math.sin(8 * d[1] + 2) * math.sin(10 * d[2])
        colour = mix(ocean, land, cover(0.6 - n, 0.04))
        cap = abs(d[1]) - (0.9 + 0.03 * math.sin(7 * math.atan2(d[2], d[0])))
        return mix(colour, ice, cover(-cap, 0.01))
    return f


def _star_distance(a, b, outer, inner, turn):
    r = math.hypot(a, b)
    psi = math.atan2(b, a) + turn
    sector = 2 * math.pi / 5
    t = (psi % sector) / sector
    tri = abs(2 * t - 1)
    return r - (inner + (outer - inner) * tri ** 1.6)


def stars():
    night, gold, spark = hex_rgb("#2E3A8F"), hex_rgb("#FFD64A"), hex_rgb("#FFFFFF")
    rnd = random.Random(3)
    big = [(c, tangent_frame(c), rnd.uniform(0.17, 0.23), rnd.uniform(0, 1.2)) for c in fibonacci_points(14, 0.1, 5)]
    small = fibonacci_points(40, 0.25, 9)

    def f(d):
        colour = night
        for c in small:
            if dot(d, c) > 0.99:
                colour = mix(colour, spark, cover(angle_to(d, c) - 0.025, 0.01) * 0.8)
        for c, frame, size, turn in big:
            if dot(d, c) > 0.93:
                a, b = local(d, c, frame)
                colour = mix(colour, gold, cover(_star_distance(a, b, size, size * 0.45, turn), 0.012))
        return colour
    return f


def _heart_distance(x, y):
    """Signed distance to a heart with its tip at (0, 0) and its top near y = 1 (after Inigo Quilez)."""
    x = abs(x)
    if x + y > 1.0:
        return math.hypot(x - 0.25, y - 0.75) - math.sqrt(2) / 4
    a = math.hypot(x, y - 1.0)
    t = 0.5 * max(x + y, 0.0)
    b = math.hypot(x - t, y - t)
    return min(a, b) * (1 if x > y else -1)


def hearts():
    red, white = hex_rgb("#FF4F7F"), hex_rgb("#FFF2F6")
    centres = [(c, tangent_frame(c), 0.3) for c in fibonacci_points(12, 0.05, 11)]

    def f(d):
        colour = red
        for c, frame, size in centres:
            if dot(d, c) > 0.9:
                a, b = local(d, c, frame)
                dist = _heart_distance(a / size, b / size + 0.5) * size
                colour = mix(colour, white, cover(dist, 0.012))
        return colour
    return f


def donut():
    dough, icing, hole = hex_rgb("#E6B26E"), hex_rgb("#FF8DB9"), hex_rgb("#C98D4A")
    sprinkle_colours = [hex_rgb(h) for h in ("#FFFFFF", "#FFE14D", "#5AD1FF", "#9C6BFF", "#7BE07B", "#FF5C5C")]
    rnd = random.Random(21)
    sprinkles = []
    for i, c in enumerate(fibonacci_points(70, 0.2, 13)):
        if c[1] < 0.12:
            continue
        frame = tangent_frame(c)
        a = rnd.uniform(0, math.pi)
        sprinkles.append((c, frame, (math.cos(a), math.sin(a)), sprinkle_colours[i % len(sprinkle_colours)]))

    def f(d):
        theta = math.atan2(d[2], d[0])
        edge = -0.02 + 0.07 * math.sin(7 * theta) + 0.05 * math.sin(13 * theta + 1)
        colour = mix(dough, icing, cover(edge - d[1], 0.02))
        top = angle_to(d, (0, 1, 0))
        colour = mix(colour, hole, cover(top - 0.22, 0.015))
        if d[1] > 0.0 and top > 0.26:
            for c, frame, (ca, sa), sc in sprinkles:
                if dot(d, c) > 0.995:
                    a, b = local(d, c, frame)
                    along = a * ca + b * sa
                    across = -a * sa + b * ca
                    dist = math.hypot(max(abs(along) - 0.045, 0), across) - 0.016
                    colour = mix(colour, sc, cover(dist, 0.008))
        return colour
    return f


def candy():
    red, white = hex_rgb("#FF3358"), hex_rgb("#FFFFFF")

    def f(d):
        theta = math.atan2(d[2], d[0])
        phi = math.acos(clamp(-d[1], -1, 1))
        s = theta * 6 / (2 * math.pi) + phi * 1.6 / math.pi
        off = abs(s - math.floor(s) - 0.5)  # 0.5 at the middle of a white stripe
        return mix(red, white, cover((off - 0.25) * math.sin(max(phi, 0.05)) * 0.9, 0.01))
    return f


def gem():
    palette = [hex_rgb(h) for h in ("#36D6E7", "#1FB3D6", "#7EEFF5", "#17A0C7", "#B3F8FF", "#2CC4DE")]
    edge_colour = hex_rgb("#E9FFFF")
    rnd = random.Random(17)
    cells = [(c, palette[rnd.randrange(len(palette))]) for c in fibonacci_points(34, 0.12, 19)]

    def f(d):
        scored = sorted(((dot(d, c), col) for c, col in cells), key=lambda s: s[0], reverse=True)
        (best, colour), (second, _) = scored[0], scored[1]
        return mix(colour, edge_colour, cover(best - second - 0.012, 0.006))
    return f


def moon():
    pale, crater, rim = hex_rgb("#F3E9C6"), hex_rgb("#D6C794"), hex_rgb("#FFF9E3")
    rnd = random.Random(29)
    craters = [(c, rnd.uniform(0.09, 0.26)) for c in fibonacci_points(16, 0.2, 23)]

    def f(d):
        colour = pale
        for c, size in craters:
            if dot(d, c) > math.cos(size + 0.08):
                r = angle_to(d, c)
                colour = mix(colour, rim, cover(abs(r - size) - 0.03, 0.015) * 0.7)
                colour = mix(colour, crater, cover(r - size, 0.015))
        return colour
    return f


def rainbow():
    bands = [hex_rgb(h) for h in ("#FF5A5A", "#FF9E3D", "#FFE04A", "#6ED36A", "#4FB6FF", "#6C7BFF", "#B57BFF")]

    def f(d):
        phi = math.acos(clamp(d[1], -1, 1))  # 0 at the top
        x = phi / math.pi * len(bands)
        i = min(int(x), len(bands) - 1)
        frac = x - i
        colour = bands[i]
        # Soft seams between the bands, about a texel wide.
        if frac > 0.96 and i + 1 < len(bands):
            colour = mix(colour, bands[i + 1], (frac - 0.96) / 0.08)
        elif frac < 0.04 and i > 0:
            colour = mix(colour, bands[i - 1], (0.04 - frac) / 0.08)
        return colour
    return f


def render(pattern, width, height, samples=2):
    """The picture of a pattern as RGBA rows, each texel an average of samples x samples directions."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            acc = [0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples) / width
                    v = 1 - (y + (sy + 0.5) / samples) / height
                    theta, phi = 2 * math.pi * u, math.pi * v
                    d = (math.sin(phi) * math.cos(theta), -math.cos(phi), math.sin(phi) * math.sin(theta))
                    c = pattern(d)
                    for i in range(3):
                        acc[i] += c[i]
            n = samples * samples
            row += bytes([int(clamp(acc[0] / n) * 255 + 0.5), int(clamp(acc[1] / n) * 255 + 0.5),
                          int(clamp(acc[2] / n) * 255 + 0.5), 255])
        rows.append(bytes(row))
    return rows
