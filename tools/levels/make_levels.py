#!/usr/bin/env python3
"""Writes the sample level templates assets/levels/sample1..3.json.

The levels are built from a few parts (container, funnel, cup, boundaries) so
that their sizes stay consistent; edit the parts here and run again:
    python3 tools/levels/make_levels.py
"""
import json
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "levels")

PASTEL = {
    "mint": "#9EE6CF", "pink": "#FFB3C7", "lemon": "#FFE58F", "sky": "#A7D8FF",
    "lilac": "#CDB8FF", "peach": "#FFC9A3", "cream": "#FFF6E5", "coral": "#FF8A80",
}
BALL_COLOURS = ["#FF6F91", "#FFC75F", "#4FC3F7", "#9CCC65", "#BA68C8"]


def mat(colour, gloss=0.3, **extra):
    m = {"color": colour, "glossiness": gloss}
    m.update(extra)
    return m


def walk(objs):
    for o in objs:
        yield o
        yield from walk(o.get("children", []))


def materials(o):
    for c in o.get("components", []):
        if c["type"] == "MeshRenderer":
            yield from c["materials"]


def box(name, pos, size, colour, rot=(0, 0, 0), trigger=False, tag=None, render=True, extra=None):
    comps = []
    if render:
        comps += [{"type": "MeshFilter", "shape": "box", "size": list(size)},
                  {"type": "MeshRenderer", "materials": [mat(colour)]}]
    comps.append({"type": "BoxCollider", "size": list(size), "isTrigger": trigger})
    comps += extra or []
    o = {"name": name, "transform": {"position": list(pos), "rotation": list(rot)}, "components": comps}
    if tag:
        o["tag"] = tag
    return o


def ball(i, pos):
    return {
        "name": "Ball%d" % i, "tag": "Ball",
        "transform": {"position": list(pos)},
        "components": [
            {"type": "MeshFilter", "shape": "sphere", "radius": 0.22},
            {"type": "MeshRenderer", "materials": [mat(BALL_COLOURS[i % len(BALL_COLOURS)], 0.9)]},
            {"type": "SphereCollider", "radius": 0.22, "friction": 0.3, "bounciness": 0.2},
            {"type": "Rigidbody", "mass": 1, "constraints": ["FreezePositionZ"],
             "collisionDetectionMode": "ContinuousDynamic"},
            {"type": "BallsController"},
        ],
    }


def container(name, pos, balls, colour, driven=True, tag=None):
    """An open box the balls rest in; turned about z by the drag."""
    walls = [
        box("Bottom", (0, -0.9, 0), (2.4, 0.2, 1.0), colour),
        box("Left", (-1.1, 0, 0), (0.2, 2.0, 1.0), colour),
        box("Right", (1.1, 0, 0), (0.2, 2.0, 1.0), colour),
    ]
    comps = [{"type": "Rigidbody", "isKinematic": True}]
    if driven:
        comps.append({"type": "BucketsManager", "sensitivity": 200})
    o = {"name": name, "transform": {"position": list(pos)}, "components": comps, "children": walls}
    if tag:
        o["tag"] = tag
    out = [o]
    for i in range(balls):
        out.append(ball(len(out) + i, (pos[0] - 0.5 + 0.5 * (i % 3), pos[1] - 0.5 + 0.5 * (i // 3), 0)))
    return out


def funnel(y, gap_x=0.0, colour=PASTEL["cream"], half_width=3.2, gap=1.1, prefix=""):
    """Two slanted planks that lead anything falling onto them to a gap."""
    left_len = half_width + gap_x - gap / 2
    right_len = half_width - gap_x - gap / 2
    # The chute walls end below the planks' inner ends: a wall top standing
    # proud of a plank makes a notch at the lip where a ball can come to rest.
    chute = [
        box(prefix + "ChuteLeft", (gap_x - gap / 2 - 0.05, y - 0.5, 0), (0.1, 0.8, 1.2), colour),
        box(prefix + "ChuteRight", (gap_x + gap / 2 + 0.05, y - 0.5, 0), (0.1, 0.8, 1.2), colour),
    ]
    return chute + [
        box(prefix + "FunnelLeft", (gap_x - gap / 2 - left_len / 2 * 0.94, y + left_len * 0.17, 0), (left_len, 0.15, 1.2),
            colour, rot=(0, 0, -20)),
        box(prefix + "FunnelRight", (gap_x + gap / 2 + right_len / 2 * 0.94, y + right_len * 0.17, 0), (right_len, 0.15, 1.2),
            colour, rot=(0, 0, 20)),
    ]


CUP_FLARE = 0.15  # how much wider a cup's rim is than its foot, each side
CUP_WALL = 0.08   # the drawn wall's thickness


def cup_walls(r, h, colour):
    """The floor and the two side walls a lathe cup with profile
    [[r - CUP_FLARE, 0], [r, h]] meets balls with: each wall a box laid along
    the drawn wall (tilted with its flare, as thick as it is drawn), so a ball
    resting against it stays inside what is drawn."""
    slope = math.hypot(CUP_FLARE, h)
    tilt = math.degrees(math.atan2(CUP_FLARE, h))
    # The middle of the drawn wall: halfway up its outer line, moved inwards
    # (along the wall's normal) by half its thickness.
    cx = r - CUP_FLARE / 2 - CUP_WALL / 2 * h / slope
    cy = h / 2 + CUP_WALL / 2 * CUP_FLARE / slope
    floor_top = CUP_WALL
    return [
        box("Floor", (0, floor_top / 2, 0), (2 * (r - CUP_FLARE), floor_top, 1.4), colour, render=False),
        box("WallL", (-round(cx, 4), round(cy, 4), 0), (CUP_WALL, round(slope, 4), 1.4), colour,
            rot=(0, 0, round(tilt, 3)), render=False),
        box("WallR", (round(cx, 4), round(cy, 4), 0), (CUP_WALL, round(slope, 4), 1.4), colour,
            rot=(0, 0, -round(tilt, 3)), render=False),
    ]


def cup(name, pos, needed, colour):
    """A lathe cup with box walls and a counting trigger inside."""
    r, h = 1.0, 1.3
    return {
        "name": name, "transform": {"position": list(pos)},
        "components": [
            {"type": "MeshFilter", "shape": "lathe", "profile": [[r - CUP_FLARE, 0], [r, h]], "wallThickness": CUP_WALL,
             "bottom": True},
            {"type": "MeshRenderer", "materials": [mat(colour, 0.5, doubleSided=True)]},
        ],
        "children": [
            *cup_walls(r, h, colour),
            box("Inside", (0, 0.45, 0), (2 * r - 0.3, 0.7, 1.0), colour, trigger=True, render=False,
                extra=[{"type": "TargetCupManager", "BallsNedded": needed, "DropInCup": "Sound/DropInCup.ogg"},
                       {"type": "AudioSource"}]),
        ],
    }


def boundaries():
    """Trigger volumes around the play area: below, left and right."""
    return [
        box("BounderyBottom", (0, -6.5, 0), (16, 1, 4), "", trigger=True, tag="Boundery", render=False),
        box("BounderyLeft", (-5.5, 1, 0), (1, 16, 4), "", trigger=True, tag="Boundery", render=False),
        box("BounderyRight", (5.5, 1, 0), (1, 16, 4), "", trigger=True, tag="Boundery", render=False),
    ]


def key(pos):
    return {
        "name": "Key", "tag": "Key", "transform": {"position": list(pos), "rotation": [0, 0, 30]},
        "components": [
            {"type": "MeshFilter", "shape": "cylinder", "radius": 0.25, "height": 0.12},
            {"type": "MeshRenderer", "materials": [mat("#FFC83D", 0.9)]},
            {"type": "BoxCollider", "size": [0.9, 0.9, 1.2], "isTrigger": True},
        ],
    }


def cap_plank(name, pos, size, colour, rot=(0, 0, 0)):
    """A plank that turns see-through while a ball touches it (drawn blended, so the fade shows)."""
    o = box(name, pos, size, colour, rot=rot, extra=[{"type": "CapAphla"}])
    o["components"][1]["materials"][0]["transparent"] = True
    return o


def level(name, children):
    return {"name": name, "children": children}


def write(name, obj, out=OUT):
    for o in walk([obj]):
        for m in materials(o):
            m.pop("_hue", None)
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, name + ".json")
    with open(path, "w") as f:
        json.dump(obj, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print(path)


# 1: pour three balls through the funnel into one cup; the key sits in the way.
write("sample1", level("sample1", container("Bucket", (0, 4.0, 0), 3, PASTEL["sky"]) + funnel(0.8) + [
    key((0, 1.2, 0)),
    cup("Cup", (0, -1.4, 0), 3, PASTEL["pink"]),
] + boundaries()))

# 2: the funnel drops into a teleport that sends the balls over to the right
# cup; on the way they roll over a cap that fades while they touch it.
write("sample2", level("sample2", container("Bucket", (-0.5, 4.2, 0), 2, PASTEL["mint"]) + funnel(1.0, -1.0) + [
    box("Teleport", (-1.0, -0.2, 0), (0.9, 0.4, 1.2), PASTEL["lilac"], trigger=True,
        extra=[{"type": "Tansporter", "Target": "Exit"}]),
    {"name": "Exit", "transform": {"position": [2.2, -0.4, 0]}},
    cap_plank("Cap", (1.9, -1.3, 0), (1.4, 0.12, 1.2), PASTEL["lemon"], rot=(0, 0, 8)),
    box("ChimeZone", (1.2, -2.0, 0), (1.2, 0.4, 1.2), "", trigger=True, render=False,
        extra=[{"type": "SimpleCupTarget", "DropInCup": "Sound/DropInCup.ogg"}, {"type": "AudioSource"}]),
    cup("Cup", (0.8, -4.0, 0), 2, PASTEL["peach"]),
] + boundaries()))

# 3: two buckets turned together (tagged "Player") by a drag anywhere on the
# play area; both pour into one funnel and one cup.
pad = {"name": "DragPad", "transform": {"position": [0, 2, -2]},
       "components": [{"type": "BoxCollider", "size": [10, 14, 0.1]}, {"type": "OperateManager", "sensitivity": 200}]}
write("sample3", level("sample3",
                       container("BucketLeft", (-1.6, 4.2, 0), 2, PASTEL["coral"], driven=False, tag="Player") +
                       container("BucketRight", (1.6, 4.2, 0), 2, PASTEL["lilac"], driven=False, tag="Player") +
                       funnel(0.8) + [pad, cup("Cup", (0, -1.4, 0), 4, PASTEL["mint"]),
                                       box("RailLeft", (-3.3, 3.4, 0), (0.2, 5.2, 1.2), PASTEL["cream"]),
                                       box("RailRight", (3.3, 3.4, 0), (0.2, 5.2, 1.2), PASTEL["cream"])] + boundaries()))


# Small levels for the scenario tests (tests/app/levels): each sets up one
# situation of a level run. Every level needs a container, so an empty one
# waits off to the side where it is.
TEST_OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "app", "levels")


def write_test(name, children):
    write(name, level(name, children), TEST_OUT)


def parked():
    return container("Bucket", (-3.5, 7.5, 0), 0, PASTEL["sky"])


def balls_at(*positions):
    return [ball(i + 1, p) for i, p in enumerate(positions)]


# One ball drops straight into a cup that takes one.
write_test("t_win", parked() + balls_at((0, 2, 0)) + [cup("Cup", (0, -1.4, 0), 1, PASTEL["pink"])] + boundaries())
# One ball drops onto the bottom boundary.
write_test("t_boundary", parked() + balls_at((0, 2, 0)) + boundaries())
# Two balls drop side by side into two cups; the right cup also lies inside a
# boundary, so the last entry and the loss come in the same step.
write_test("t_same_step", parked() + balls_at((-2, 2, 0), (2, 2, 0)) + [
    cup("CupLeft", (-2, -1.4, 0), 1, PASTEL["pink"]),
    cup("CupRight", (2, -1.4, 0), 1, PASTEL["mint"]),
    box("BounderyInCup", (2, -1.4 + 0.45, 0), (1.7, 0.7, 1.0), "", trigger=True, tag="Boundery", render=False),
] + boundaries())
# Two balls one above the other into a cup that takes one.
write_test("t_overfill", parked() + balls_at((0, 1.5, 0), (0, 3.0, 0)) +
           [cup("Cup", (0, -1.4, 0), 1, PASTEL["pink"])] + boundaries())
# Two balls fall together through one key into a cup that takes two.
write_test("t_key", parked() + balls_at((-0.25, 2.5, 0), (0.25, 2.5, 0)) +
           [key((0, 1.0, 0)), cup("Cup", (0, -1.4, 0), 2, PASTEL["pink"])] + boundaries())
# A ball drops into a teleport that sends it above a cup on the other side;
# without the teleport it would fall onto a boundary.
write_test("t_teleport", parked() + balls_at((-2, 2, 0)) + [
    box("Teleport", (-2, 0, 0), (0.9, 0.4, 1.2), PASTEL["lilac"], trigger=True,
        extra=[{"type": "Tansporter", "Target": "Exit"}]),
    {"name": "Exit", "transform": {"position": [2, 1, 0]}},
    box("BounderyUnder", (-2, -2, 0), (1.5, 0.5, 2), "", trigger=True, tag="Boundery", render=False),
    cup("Cup", (2, -1.4, 0), 1, PASTEL["pink"]),
] + boundaries())
# A ball rests on a cap plank carried by the container; turning the container
# rolls it off the cap and into a cup.
shelf = {"name": "Shelf", "transform": {"position": [0, 1.5, 0]},
         "components": [{"type": "Rigidbody", "isKinematic": True}, {"type": "BucketsManager", "sensitivity": 200}],
         "children": [cap_plank("Cap", (0, 0, 0), (1.6, 0.15, 1.2), PASTEL["lemon"]),
                      box("Lip", (-0.75, 0.2, 0), (0.1, 0.3, 1.2), PASTEL["lemon"])]}
write_test("t_cap", [shelf] + balls_at((0.2, 1.9, 0)) + [cup("Cup", (2.2, -1.4, 0), 1, PASTEL["pink"])] + boundaries())
# A ball falls through a hole: nothing below it but the end of the world.
write_test("t_hole", parked() + balls_at((0, 2, 0)) + [
    box("BounderyLeft", (-5.5, 1, 0), (1, 16, 4), "", trigger=True, tag="Boundery", render=False)])
# A ball falls through the bottom boundary and on out of the world.
write_test("t_through", parked() + balls_at((0, 2, 0)) + boundaries())
# Bad templates: no container, and no balls.
write_test("t_no_container", balls_at((0, 2, 0)) + [cup("Cup", (0, -1.4, 0), 1, PASTEL["pink"])])
write_test("t_no_balls", parked() + [cup("Cup", (0, -1.4, 0), 1, PASTEL["pink"])] + boundaries())


# ---------------------------------------------------------------------------
# The designed levels (assets/levels/level01..), played in the order of
# assets/levels/list.json. Each has a recorded solution in
# assets/levels/solutions/ that tools/levelcheck replays; after changing a
# level, check it with `levelcheck levelNN` or search a new solution with
# `levelcheck --solve levelNN --write`.
#
# Everything stays inside the portrait view of the main camera: x within about
# +-3.3, y from about -3.8 (bottom) to 6 (below the top bar).

import math

# Pieces of the designed levels are drawn in deeper colours than the pastel
# backgrounds they may land on (the game picks one at each level start), so
# that cups, planks and pads stand out on every one of them (luminance
# contrast 1.6 or more against each).
DEEP = {
    "mint": "#22A88F", "pink": "#EE5F86", "lemon": "#F0A800", "sky": "#3A93E0",
    "lilac": "#8F6FE0", "peach": "#F7834D", "coral": "#F26A5E",
}
# Planks, posts, funnels and pegs are made in WOOD; each designed level then
# dresses them in its own finish (FINISHES), so that neighbouring levels look
# different while playing the same.
WOOD = "#B98E68"
TELEPORT = "#7E57C2"
# The level's own balls, one bright colour per cup colour: a ball matches the
# cup it is meant for (shown when no ball skin replaces them).
BALL_OF = {
    "mint": "#3FD9B4", "pink": "#FF6F91", "lemon": "#FFC233", "sky": "#4FB3F7",
    "lilac": "#A98BFF", "peach": "#FF9A5C", "coral": "#FF7A70",
}
# Finishes for the static pieces, used in turn along the sequence: plain wood,
# glossy plastic (in a colour the level's cups and containers do not use),
# matte stone, grained walnut and painted wood with its grain showing. A
# texture (content/patterns/make_finish_textures.py) repeats every `tile`
# units on each piece, whatever its size.
FINISHES = [
    {"name": "wood", "color": WOOD, "glossiness": 0.25},
    {"name": "plastic", "color": None, "glossiness": 0.8},
    {"name": "stone", "color": "#8A9099", "glossiness": 0.05, "texture": "Image/finish_stone.png", "tile": 0.9},
    {"name": "walnut", "color": "#96673F", "glossiness": 0.3, "texture": "Image/finish_grain.png", "tile": 1.2},
    {"name": "painted", "color": "#5F87A8", "glossiness": 0.45, "texture": "Image/finish_grain.png", "tile": 1.6},
]
GOLD = "#F5B400"
DANGER = "#E53935"
BALL_RADIUS = 0.22
_ball_no = [0]


def bucket(name, pos, balls, colour, angle=0.0, driven=True, tag=None):
    """The one container shape, optionally tilted at the start, with its balls resting inside."""
    shell = container(name, pos, 0, colour, driven=driven, tag=tag)
    shell[0]["transform"]["rotation"] = [0, 0, angle]
    a = math.radians(angle)
    out = shell
    for i in range(balls):
        lx, ly = -0.5 + 0.5 * (i % 3), -0.55 + 0.5 * (i // 3)
        x = pos[0] + lx * math.cos(a) - ly * math.sin(a)
        y = pos[1] + lx * math.sin(a) + ly * math.cos(a)
        _ball_no[0] += 1
        b = ball(_ball_no[0], (round(x, 3), round(y, 3), 0))
        b["components"][1]["materials"][0]["_hue"] = HUE_OF.get(colour)
        out.append(b)
    return out


def plank(name, pos, length, angle, colour=WOOD, thick=0.15):
    return box(name, pos, (length, thick, 1.2), colour, rot=(0, 0, angle))


def post(name, pos, height, colour=WOOD):
    return box(name, pos, (0.15, height, 1.2), colour)


def peg(name, pos, colour=TELEPORT):
    """A small diamond that splits or slows a stream of balls."""
    return box(name, pos, (0.32, 0.32, 1.2), colour, rot=(0, 0, 45))


def danger(name, pos, size, rot=(0, 0, 0), spread=1.0):
    """A strip that loses the level when a ball touches it, drawn as a hazard
    band: a soft red bar with cream diagonal stripes over its top and face,
    so it reads as "keep off" rather than as a plain red block. `spread`
    widens the stripes' pitch for a level seen from farther away, so they
    look as dense on screen (and a wide strip costs fewer objects)."""
    w, h = size
    o = box(name, pos, (w, h, 1.0), DANGER, rot=rot, trigger=True, tag="Boundery")
    o["components"][1]["materials"][0]["color"] = "#F0605D"
    o["components"][1]["materials"][0]["glossiness"] = 0.15
    face = []
    # Stripes short enough that, turned 45 degrees, they stay inside the bar.
    length = (h * 0.9) * 0.70
    thick = min(0.09, h * 0.3)
    pitch = 0.34 * spread
    count = max(1, int((w - 0.2) / pitch))
    x0 = -(count - 1) * pitch / 2
    for i in range(count):
        face.append(box("Stripe%d" % i, (x0 + i * pitch, 0, -0.505), (thick, length, 0.02), "#FFF1DC",
                        rot=(0, 0, -45), extra=None))
    # The camera sees mostly the bar's top, so the stripes run over it too.
    top_pitch = 0.46 * spread
    top_count = max(1, int((w - 0.9) / top_pitch))
    tx0 = -(top_count - 1) * top_pitch / 2
    for i in range(top_count):
        face.append(box("TopStripe%d" % i, (tx0 + i * top_pitch, h / 2 + 0.005, 0), (0.17, 0.02, 1.15), "#FFF1DC",
                        rot=(0, 45, 0)))
    for piece in face:
        # Looks only: the bar's own trigger is what the balls meet.
        piece["components"] = [c for c in piece["components"] if c["type"] != "BoxCollider"]
        piece["components"][1]["materials"][0]["glossiness"] = 0.1
    o["children"] = face
    return o


def counting_cup(name, pos, needed, colour, r=1.0):
    """A counting cup with one pip per ball it takes on its front, so its
    capacity reads at a glance; the game lights a pip for each ball counted. Narrow cups (r < 1) take few balls."""
    h = 1.3 if r >= 1.0 else 1.0
    c = {
        "name": name, "transform": {"position": list(pos)},
        "children": [
            # The drawn cup on a child of its own, so that it can bounce when
            # the cup is full without moving the walls the balls meet.
            {"name": "Body", "components": [
                {"type": "MeshFilter", "shape": "lathe", "profile": [[r - CUP_FLARE, 0], [r, h]], "wallThickness": CUP_WALL,
                 "bottom": True},
                {"type": "MeshRenderer", "materials": [mat(colour, 0.5, doubleSided=True)]},
            ]},
            *cup_walls(r, h, colour),
            # Up to the rim, so that a ball resting on a stack still counts.
            box("Inside", (0, (h + 0.05) / 2, 0), (2 * r - 0.3, h - 0.15, 1.0), colour, trigger=True, render=False,
                extra=[{"type": "TargetCupManager", "BallsNedded": needed, "DropInCup": "Sound/DropInCup.ogg"},
                       {"type": "AudioSource"}]),
        ],
    }
    step = min(0.28, (2 * r - 0.5) / max(1, needed - 1)) if needed > 1 else 0
    for i in range(needed):
        c["children"].append({
            "name": "Pip%d" % (i + 1),
            "transform": {"position": [round((i - (needed - 1) / 2) * step, 3), h * 0.5, -r - 0.02],
                          "rotation": [90, 0, 0]},
            "components": [{"type": "MeshFilter", "shape": "cylinder", "radius": 0.115, "height": 0.02},
                           {"type": "MeshRenderer", "materials": [mat("#FFFFFF", 0.2)]}],
        })
    return c


def teleport(name, pos, exit_pos, colour=TELEPORT):
    """An entrance pad that sends balls to its exit ring."""
    return [
        box(name, pos, (0.9, 0.4, 1.2), colour, trigger=True, extra=[{"type": "Tansporter", "Target": name + "Exit"}]),
        {"name": name + "Exit", "transform": {"position": list(exit_pos), "rotation": [90, 0, 0]},
         "components": [{"type": "MeshFilter", "shape": "cylinder", "radius": 0.35, "height": 0.05},
                        {"type": "MeshRenderer", "materials": [mat(colour, 0.4)]}]},
    ]


def chime(name, pos, size):
    return box(name, pos, size, "", trigger=True, render=False,
               extra=[{"type": "SimpleCupTarget", "DropInCup": "Sound/DropInCup.ogg"}, {"type": "AudioSource"}])


def drag_pad():
    """The pad in front of the whole play area that turns every "Player" container."""
    return {"name": "DragPad", "transform": {"position": [0, 2, -2]},
            "components": [{"type": "BoxCollider", "size": [10, 14, 0.1]},
                           {"type": "OperateManager", "sensitivity": 200}]}


def key_shape(k):
    """Draws a key as a key (a ring, a shaft, two teeth) facing the camera; the
    pick-up trigger on the key itself stays as it is."""
    dark = "#C98A00"

    def part(name, shape, pos, colour, rot=(0, 0, 0)):
        return {"name": name, "transform": {"position": list(pos), "rotation": list(rot)},
                "components": [dict({"type": "MeshFilter"}, **shape),
                               {"type": "MeshRenderer", "materials": [mat(colour, 0.9)]}]}
    k["components"] = [c for c in k["components"] if c["type"] not in ("MeshFilter", "MeshRenderer")]
    k["children"] = [
        part("Bow", {"shape": "cylinder", "radius": 0.22, "height": 0.1}, (-0.26, 0, 0), GOLD, (90, 0, 0)),
        part("Hole", {"shape": "cylinder", "radius": 0.09, "height": 0.11}, (-0.26, 0, -0.01), dark, (90, 0, 0)),
        part("Shaft", {"shape": "box", "size": [0.55, 0.1, 0.1]}, (0.17, 0, 0), GOLD),
        part("ToothFar", {"shape": "box", "size": [0.09, 0.17, 0.1]}, (0.36, -0.11, 0), GOLD),
        part("ToothNear", {"shape": "box", "size": [0.09, 0.12, 0.1]}, (0.23, -0.09, 0), GOLD),
    ]


# Every designed level carries a key where its balls pass: which levels keep
# theirs is the game's key rule (remote "fstKeyLevel" and "keyLevel"), so any
# level may be a key level. Keys written into a level itself are left alone.
# By design (the number of its function), not by its place in the sequence.
KEYS = {
    2: (1.2, -0.05), 3: (-2.2, -0.85), 5: (0, -0.05), 6: (1.25, -0.05), 8: (-2.1, -0.95), 9: (-1.2, -0.05),
    11: (0, -0.75), 12: (-2.1, -0.85), 14: (1.6, -0.05), 15: (-0.8, 0.95), 17: (1.2, -0.05), 18: (2.2, -1.25),
    20: (-1.7, -0.05), 21: (1.9, -1.35), 23: (1.7, -0.25), 24: (1.7, 0.55), 26: (1.7, -1.3), 27: (0, -0.55),
    29: (1.7, 0.15), 30: (1.6, -1.2),
}


HUE_OF = {v: k for k, v in DEEP.items()}


def cup_hues(objs):
    return [HUE_OF[m["color"]] for o in objs if any(ch.get("name") == "Body" for ch in o.get("children", []))
            for ch in o["children"] if ch.get("name") == "Body" for m in materials(ch)]


def dress(n, objs):
    """Gives level n its look: the balls take the colour of the cup they are
    for (the one cup, else the cup of their container's colour), and every
    WOOD piece and peg takes the level's finish. Only materials change."""
    cups = cup_hues(objs)
    for o in objs:
        if o.get("tag") != "Ball":
            continue
        m = next(materials(o))
        hue = cups[0] if len(set(cups)) == 1 else m.pop("_hue")
        assert hue in cups, "level%02d: a ball's container matches no cup" % n
        m.pop("_hue", None)
        m["color"] = BALL_OF[hue]
    finish = dict(FINISHES[(n - 1) % len(FINISHES)])
    if finish["color"] is None:
        used = set(cups) | {HUE_OF.get(m["color"]) for o in walk(objs) if o.get("tag") == "Player" or
                            any(c["type"] == "BucketsManager" for c in o.get("components", []))
                            for ch in o.get("children", []) for m in materials(ch)}
        free = [h for h in DEEP if h not in used]
        finish["color"] = DEEP[free[n % len(free)]]
    for o in walk(objs):
        for m in materials(o):
            if m["color"] == WOOD or (o["name"].startswith("Peg") and m["color"] == TELEPORT):
                m["color"], m["glossiness"] = finish["color"], finish["glossiness"]
                if "texture" in finish:
                    sx, sy = next(c for c in o["components"] if c["type"] == "MeshFilter")["size"][:2]
                    # Grain runs along a piece: up a post, across a plank.
                    tex = finish["texture"]
                    if sy > sx and "grain" in tex:
                        tex = tex.replace(".png", "_v.png")
                    m["texture"] = tex
                    m["textureScale"] = [round(sx / finish["tile"], 3), round(sy / finish["tile"], 3)]
    return finish["name"], sorted({next(materials(o))["color"] for o in objs if o.get("tag") == "Ball"})


def luminance(hex_colour):
    def ch(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return 0.2126 * ch(r) + 0.7152 * ch(g) + 0.0722 * ch(b)


def check_finish_contrast():
    """Every finish stands out (contrast 1.6 or more) on each background the game may pick."""
    with open(os.path.join(OUT, "..", "scenes", "main.json")) as f:
        scene = json.load(f)
    backgrounds = [m["color"] for o in walk(scene if isinstance(scene, list) else scene.get("objects", scene.get("children", [])))
                   for c in o.get("components", []) if c["type"] == "BackgroundColor" for m in c["BackgoundColors"]]
    assert backgrounds, "no background colours found in main.json"
    for colour in [f["color"] for f in FINISHES if f["color"]] + list(DEEP.values()):
        for bg in backgrounds:
            contrast = (luminance(bg) + 0.05) / (luminance(colour) + 0.05)
            assert contrast >= 1.6, "%s on %s: contrast %.2f" % (colour, bg, contrast)


_looks = []


def designed(n, children):
    _ball_no[0] = 0
    name = "level%02d" % n
    objs = children()
    design = int(children.__name__[1:])
    if not any(o.get("tag") == "Key" for o in objs) and design in KEYS:
        objs.append(key(KEYS[design] + (0,)))
    for o in objs:
        if o.get("tag") == "Key":
            key_shape(o)
    look = dress(n, objs)
    # Neighbours in the sequence never share a finish or a set of ball colours.
    assert not _looks or (look[0] != _looks[-1][0] and look[1] != _looks[-1][1]), \
        "level%02d looks like the level before it: %s" % (n, look)
    _looks.append(look)
    write(name, level(name, objs + boundaries()))
    return "levels/" + name


C = DEEP
LEVELS = []


def add(fn):
    LEVELS.append(fn)
    return fn


def shift(objs, dx, dy=0.0):
    for o in objs:
        t = o["transform"]["position"]
        o["transform"]["position"] = [round(t[0] + dx, 3), round(t[1] + dy, 3), t[2]]
    return objs


def funnel_at(y, cx, half, gap=1.1, prefix="", colour=WOOD):
    """A funnel spanning cx +- half with its gap at cx."""
    return shift(funnel(y, 0.0, colour, half_width=half, gap=gap, prefix=prefix), cx)


def floor_danger():
    return danger("DangerFloor", (0, -3.9, 0), (6.8, 0.25))


def solo(pos, balls, colour, cup_pos, needed, cup_colour, fy=0.4, gap_x=0.0, gap=1.1, extra=()):
    return (bucket("Bucket", pos, balls, colour) + funnel(fy, gap_x, WOOD, gap=gap) +
            [counting_cup("Cup", cup_pos, needed, cup_colour)] + list(extra) + [floor_danger()])


# 1. The first pour: one container over a wide funnel into one cup; the key sits in the chute.
@add
def l01():
    return solo((0, 3.4, 0), 3, C["sky"], (0, -1.9, 0), 3, C["pink"], extra=[key((0, -0.05, 0))])


# 2. The cup is off to one side; the funnel still catches a pour either way.
@add
def l02():
    return solo((-1.3, 3.4, 0), 3, C["mint"], (1.2, -1.9, 0), 3, C["peach"], gap_x=1.2)


# 3. Which way: pour left onto the ramp; a pour to the right lands on the red strip.
@add
def l03():
    return (bucket("Bucket", (1.4, 3.4, 0), 4, C["lilac"]) + [
        plank("Ramp", (-0.5, 0.7, 0), 3.6, 14),
        post("Stop", (-3.3, -0.3, 0), 2.2),
        danger("Pit", (2.7, 0.2, 0), (1.3, 0.3)),
        counting_cup("Cup", (-2.2, -2.5, 0), 4, C["mint"]),
        floor_danger()])


# 4. Two containers turn together, each over its own funnel and cup.
@add
def l04():
    return (bucket("BucketLeft", (-1.7, 3.4, 0), 2, C["sky"]) + bucket("BucketRight", (1.7, 3.4, 0), 2, C["peach"]) +
            funnel_at(0.4, -1.7, 1.6, prefix="L") + funnel_at(0.4, 1.7, 1.6, prefix="R") +
            [key((-1.7, -0.05, 0)),
             counting_cup("CupLeft", (-1.7, -1.9, 0), 2, C["sky"]),
             counting_cup("CupRight", (1.7, -1.9, 0), 2, C["peach"]), floor_danger()])


# 5. A narrow gap: the balls pass it one at a time.
@add
def l05():
    return solo((0, 3.4, 0), 4, C["peach"], (0, -1.9, 0), 4, C["sky"], gap=0.62,
                extra=[peg("PegLeft", (-1.2, 1.75, 0)), peg("PegRight", (1.2, 1.75, 0))])


# 6. A small cup and a big one: the left container holds one ball, the right
# one three; poured to the right, the left container spills into the big cup.
@add
def l06():
    return (bucket("BucketSmall", (-1.8, 3.4, 0), 1, C["pink"]) + bucket("BucketBig", (1.5, 3.4, 0), 3, C["sky"]) +
            funnel_at(0.4, -2.05, 1.25, prefix="L") + funnel_at(0.4, 1.25, 2.05, prefix="R") +
            [counting_cup("CupSmall", (-2.05, -1.9, 0), 1, C["pink"], r=0.7),
             counting_cup("CupBig", (1.25, -1.9, 0), 3, C["sky"]), floor_danger()])


# 7. A teleport: the cup sits under a roof, and only the pad in the chute reaches it.
@add
def l07():
    return (bucket("Bucket", (-1.0, 3.4, 0), 3, C["mint"]) + funnel_at(0.6, -1.2, 2.0) +
            teleport("Teleport", (-1.2, -0.5, 0), (2.0, -0.6, 0)) + [
                plank("Roof", (2.0, 0.5, 0), 2.4, 0),
                key((2.0, -1.2, 0)),
                danger("PitUnder", (-1.2, -2.6, 0), (1.6, 0.3)),
                counting_cup("Cup", (2.0, -2.9, 0), 3, C["peach"]), floor_danger()])


# 8. A cap: the ramp turns see-through while balls roll on it, and shows the cup below.
@add
def l08():
    return (bucket("Bucket", (1.4, 3.4, 0), 3, C["pink"]) + [
        cap_plank("Cap", (-0.4, 0.9, 0), (3.8, 0.15, 1.2), C["lemon"], rot=(0, 0, 16)),
        post("Stop", (-3.2, 0.1, 0), 2.0),
        danger("Pit", (2.7, 0.4, 0), (1.2, 0.3)),
        counting_cup("Cup", (-2.1, -2.6, 0), 3, C["sky"]), floor_danger()])


# 9. Two containers, cups of 3 and 2: only a pour to the right sends each into its own cup.
@add
def l09():
    return (bucket("BucketBig", (-1.5, 3.4, 0), 3, C["sky"]) + bucket("BucketSmall", (1.8, 3.4, 0), 2, C["peach"]) +
            funnel_at(0.4, -1.2, 1.95, prefix="L") + funnel_at(0.4, 2.05, 1.05, prefix="R") +
            [counting_cup("CupBig", (-1.2, -1.9, 0), 3, C["sky"]),
             counting_cup("CupSmall", (2.05, -1.9, 0), 2, C["peach"], r=0.8), floor_danger()])


# 10. Group turning: a drag anywhere turns both containers.
@add
def l10():
    return (bucket("BucketLeft", (-1.7, 3.4, 0), 2, C["coral"], driven=False, tag="Player") +
            bucket("BucketRight", (1.7, 3.4, 0), 2, C["lilac"], driven=False, tag="Player") +
            funnel_at(0.4, -1.7, 1.6, prefix="L") + funnel_at(0.4, 1.7, 1.6, prefix="R") +
            [drag_pad(), key((1.7, -0.05, 0)),
             counting_cup("CupLeft", (-1.7, -1.9, 0), 2, C["coral"]),
             counting_cup("CupRight", (1.7, -1.9, 0), 2, C["lilac"]), floor_danger()])


# 11. A field of pegs scatters the pour; the funnel gathers it again. Every
# peg stands well clear of the funnel's slopes: a peg a ball's width above a
# slope makes a notch that holds a ball (or two stacked) for good.
@add
def l11():
    pegs = [peg("Peg%d" % i, (x, y, 0)) for i, (x, y) in enumerate(
        [(-1.6, 1.85), (-0.4, 1.85), (0.8, 1.85), (2.0, 1.85), (-1.0, 1.15), (0.2, 1.15), (1.4, 1.15)])]
    return solo((0, 3.6, 0), 5, C["lemon"], (0, -2.3, 0), 5, C["mint"], fy=-0.3, extra=pegs)


# 12. The container starts leaning; turn it the other way, past upright.
@add
def l12():
    return (bucket("Bucket", (0.8, 3.4, 0), 3, C["mint"], angle=-35) + [
        plank("Ramp", (-0.8, 0.5, 0), 3.4, 14),
        post("Stop", (-3.2, -0.4, 0), 2.0),
        danger("Pit", (2.6, 0.5, 0), (1.4, 0.3)),
        counting_cup("Cup", (-2.1, -2.5, 0), 3, C["pink"]), floor_danger()])


# 13. A teleport crosses the streams: the left container's pour comes out over
# the right cup.
@add
def l13():
    return (bucket("BucketLeft", (-1.7, 3.4, 0), 2, C["lilac"]) + bucket("BucketRight", (1.7, 3.4, 0), 2, C["pink"]) +
            funnel_at(0.6, -1.7, 1.6, prefix="L") + funnel_at(0.6, 1.7, 1.6, prefix="R") +
            teleport("Teleport", (-1.7, -0.4, 0), (1.7, -0.7, 0)) + [
                plank("Divider", (0, -1.6, 0), 2.6, 90, WOOD),
                key((1.7, -1.3, 0)),
                danger("PitLeft", (-1.7, -2.7, 0), (1.8, 0.3)),
                counting_cup("Cup", (1.7, -3.0, 0), 4, C["lemon"]), floor_danger()])


# 14. A drag anywhere turns both containers: one ball on the left, four on the
# right, and the cups take exactly that.
@add
def l14():
    return (bucket("BucketLeft", (-1.6, 3.4, 0), 1, C["pink"], driven=False, tag="Player") +
            bucket("BucketRight", (1.6, 3.4, 0), 4, C["sky"], driven=False, tag="Player") +
            funnel_at(0.4, -1.6, 1.6, prefix="L") + funnel_at(0.4, 1.6, 1.6, prefix="R") +
            [drag_pad(),
             counting_cup("CupLeft", (-1.6, -1.9, 0), 1, C["pink"], r=0.7),
             counting_cup("CupRight", (1.6, -1.9, 0), 4, C["sky"]), floor_danger()])


# 15. Two funnels one above the other; the lower gap is narrow.
@add
def l15():
    return (bucket("Bucket", (-0.8, 3.6, 0), 4, C["peach"]) + funnel_at(1.4, -0.8, 2.4, prefix="Upper") +
            funnel_at(-0.8, 0.6, 2.6, gap=0.62, prefix="Lower") +
            [counting_cup("Cup", (0.6, -3.0, 0), 4, C["lilac"]), floor_danger()])


# 16. A cap bridge over a red strip leads to the cup.
@add
def l16():
    return (bucket("Bucket", (-1.6, 3.4, 0), 3, C["sky"]) + [
        plank("Ramp", (-1.5, 1.0, 0), 2.6, -14),
        cap_plank("Bridge", (1.0, 0.35, 0), (2.4, 0.15, 1.2), C["lemon"], rot=(0, 0, -8)),
        danger("Gap", (0.9, -0.7, 0), (2.0, 0.3)),
        key((1.2, 0.9, 0)),
        post("Stop", (3.2, -0.3, 0), 2.0),
        danger("PitLeft", (-3.0, 0.0, 0), (0.8, 0.3)),
        counting_cup("Cup", (2.3, -2.6, 0), 3, C["pink"]), floor_danger()])


# 17. Two containers lean at the start, one each way: one pours before the other.
@add
def l17():
    return (bucket("BucketLeft", (-1.7, 3.4, 0), 2, C["mint"], angle=40) +
            bucket("BucketRight", (1.7, 3.4, 0), 3, C["lilac"], angle=-40) +
            funnel_at(0.4, -2.1, 1.2, prefix="L") + funnel_at(0.4, 1.2, 2.1, prefix="R") +
            [counting_cup("CupLeft", (-2.1, -1.9, 0), 2, C["mint"], r=0.8),
             counting_cup("CupRight", (1.2, -1.9, 0), 3, C["lilac"]), floor_danger()])


# 18. Two shelves take turns: the pour runs left along the top one and back along the lower one.
@add
def l18():
    return (bucket("Bucket", (1.2, 3.6, 0), 4, C["lemon"]) + [
        plank("ShelfTop", (-0.4, 1.4, 0), 3.8, 10),
        post("StopTop", (-3.2, 1.0, 0), 1.4),
        plank("ShelfLow", (-0.6, -0.2, 0), 5.2, -10),
        post("StopLow", (3.2, -0.9, 0), 1.6),
        danger("Pit", (2.7, 1.6, 0), (1.2, 0.3)),
        counting_cup("Cup", (2.2, -2.9, 0), 4, C["mint"]), floor_danger()])


# 19. Two teleports in a row.
@add
def l19():
    return (bucket("Bucket", (-1.8, 3.4, 0), 3, C["pink"]) + funnel_at(0.6, -1.8, 1.4, prefix="A") +
            teleport("TeleportA", (-1.8, -0.4, 0), (1.8, 2.0, 0)) +
            funnel_at(0.6, 1.8, 1.4, prefix="B") +
            teleport("TeleportB", (1.8, -0.4, 0), (0, -1.3, 0)) + [
                key((0, -1.75, 0)),
                danger("PitA", (-1.8, -2.6, 0), (1.2, 0.3)), danger("PitB", (1.8, -2.6, 0), (1.2, 0.3)),
                counting_cup("Cup", (0, -3.0, 0), 3, C["sky"]), floor_danger()])


# 20. A group of leaning containers.
@add
def l20():
    return (bucket("BucketLeft", (-1.7, 3.4, 0), 3, C["peach"], angle=-30, driven=False, tag="Player") +
            bucket("BucketRight", (1.7, 3.4, 0), 2, C["sky"], angle=-30, driven=False, tag="Player") +
            funnel_at(0.4, -1.7, 1.6, prefix="L") + funnel_at(0.4, 1.7, 1.6, prefix="R") +
            [drag_pad(), counting_cup("CupLeft", (-1.7, -1.9, 0), 3, C["peach"]),
             counting_cup("CupRight", (1.7, -1.9, 0), 2, C["sky"], r=0.85), floor_danger()])


# 21. Zigzag: two steep ramps hand the balls down to the cup.
@add
def l21():
    return (bucket("Bucket", (1.6, 3.6, 0), 4, C["mint"]) + [
        plank("Zig1", (0.0, 1.5, 0), 3.4, 16), post("Stop1", (-2.6, 1.0, 0), 1.6),
        plank("Zig2", (-0.55, -0.3, 0), 4.1, -16), post("Stop2", (2.5, -0.9, 0), 1.6),
        danger("Pit", (2.8, 1.4, 0), (1.0, 0.3)),
        counting_cup("Cup", (1.9, -3.0, 0), 4, C["peach"]), floor_danger()])


# 22. Two containers over one narrow gap between pegs.
@add
def l22():
    return (bucket("BucketLeft", (-1.7, 3.4, 0), 2, C["lemon"]) + bucket("BucketRight", (1.7, 3.4, 0), 3, C["lilac"]) +
            funnel(0.2, 0.0, WOOD, gap=0.62) + [
                peg("PegLeft", (-0.9, 1.3, 0)), peg("PegRight", (0.9, 1.3, 0)),
                key((0, -0.2, 0)),
                counting_cup("Cup", (0, -2.2, 0), 5, C["pink"]), floor_danger()])


# 23. The left container's pour runs over a fading bridge into the right
# container's funnel; both end in one cup.
@add
def l23():
    return (bucket("BucketLeft", (-1.6, 3.5, 0), 2, C["pink"]) + bucket("BucketRight", (1.6, 3.5, 0), 3, C["mint"]) +
            funnel_at(0.2, 1.7, 1.5, prefix="R") + [
                cap_plank("Bridge", (-1.2, 1.1, 0), (3.6, 0.15, 1.2), C["lemon"], rot=(0, 0, -14)),
                post("WallLeft", (-3.25, 2.0, 0), 2.6),
                danger("PitLeft", (-1.8, -2.4, 0), (2.2, 0.3)),
                counting_cup("Cup", (1.7, -2.2, 0), 5, C["lilac"]), floor_danger()])


# 24. The teleport sends the pour back up to the top right, over a second funnel.
@add
def l24():
    return (bucket("Bucket", (-1.6, 3.6, 0), 3, C["sky"]) + funnel_at(1.3, -1.6, 1.6, prefix="Upper") +
            teleport("Teleport", (-1.6, 0.3, 0), (1.7, 3.0, 0)) +
            funnel_at(1.0, 1.7, 1.5, prefix="Lower") + [
                danger("PitLeft", (-1.6, -1.9, 0), (1.6, 0.3)),
                counting_cup("Cup", (1.7, -1.6, 0), 3, C["lemon"]), floor_danger()])


# 25. A cap over a teleport pad.
@add
def l25():
    return (bucket("Bucket", (1.6, 3.4, 0), 3, C["lilac"]) + [
        cap_plank("Cap", (0.0, 1.2, 0), (3.6, 0.15, 1.2), C["lemon"], rot=(0, 0, 14)),
        post("Stop", (-2.65, 0.2, 0), 1.6)] +
            teleport("Teleport", (-2.0, -0.3, 0), (2.2, -0.4, 0)) + [
                key((2.2, -1.0, 0)),
                danger("Pit", (-2.0, -1.6, 0), (1.4, 0.3)),
                danger("PitRight", (2.9, 1.4, 0), (0.9, 0.3)),
                counting_cup("Cup", (2.2, -2.8, 0), 3, C["mint"]), floor_danger()])


# 26. A group pours into a teleport and into a cup.
@add
def l26():
    return (bucket("BucketLeft", (-1.7, 3.4, 0), 2, C["mint"], driven=False, tag="Player") +
            bucket("BucketRight", (1.7, 3.4, 0), 2, C["pink"], driven=False, tag="Player") +
            funnel_at(0.6, -1.7, 1.6, prefix="L") + funnel_at(0.6, 1.7, 1.6, prefix="R") +
            teleport("Teleport", (-1.7, -0.4, 0), (1.7, -0.7, 0)) + [
                drag_pad(),
                plank("Divider", (0, -1.6, 0), 2.6, 90, WOOD),
                danger("PitLeft", (-1.7, -2.7, 0), (1.8, 0.3)),
                counting_cup("Cup", (1.7, -3.0, 0), 4, C["sky"]), floor_danger()])


# 27. Six balls through a narrow gap among pegs.
@add
def l27():
    pegs = [peg("Peg%d" % i, (x, y, 0)) for i, (x, y) in enumerate([(-1.8, 1.6), (0, 1.6), (1.8, 1.6), (-0.9, 0.9), (0.9, 0.9)])]
    return solo((0, 3.6, 0), 6, C["peach"], (0, -2.5, 0), 6, C["lemon"], fy=-0.1, gap=0.62, extra=pegs)


# 28. Two containers lean towards each other, each over its own funnel; cups of 2 and 3.
@add
def l28():
    return (bucket("BucketLeft", (-1.6, 3.4, 0), 2, C["pink"], angle=-30) +
            bucket("BucketRight", (1.6, 3.4, 0), 3, C["mint"], angle=30) +
            funnel_at(0.4, -1.6, 1.6, prefix="L") + funnel_at(0.4, 1.6, 1.6, prefix="R") + [
                key((1.6, -0.05, 0)),
                counting_cup("CupLeft", (-1.6, -1.9, 0), 2, C["pink"], r=0.85),
                counting_cup("CupRight", (1.6, -1.9, 0), 3, C["mint"]), floor_danger()])


# 29. A group, a teleport and a cap: the left container's pour comes out of
# the teleport over the middle cup; the right one runs down a funnel of caps
# that fade while the balls roll on them.
@add
def l29():
    caps = funnel_at(0.6, 1.7, 1.5, prefix="Cap", colour=C["lemon"])
    for o in caps:
        if o["name"] in ("CapFunnelLeft", "CapFunnelRight"):
            o["components"].append({"type": "CapAphla"})
            o["components"][1]["materials"][0]["transparent"] = True
    return (bucket("BucketLeft", (-1.6, 3.4, 0), 2, C["sky"], driven=False, tag="Player") +
            bucket("BucketRight", (1.7, 3.4, 0), 3, C["lilac"], driven=False, tag="Player") +
            funnel_at(0.6, -1.6, 1.6, prefix="L") + caps +
            teleport("Teleport", (-1.6, -0.4, 0), (-0.3, -1.3, 0)) + [
                drag_pad(),
                danger("PitLeft", (-1.6, -2.7, 0), (1.0, 0.3)),
                counting_cup("CupMid", (-0.3, -2.9, 0), 2, C["sky"], r=0.8),
                counting_cup("CupRight", (1.7, -2.9, 0), 3, C["lilac"], r=0.9), floor_danger()])


# 30. The finale: both containers turn together; the left one pours through a
# teleport, the right one through its funnel, and all five balls meet in one cup.
@add
def l30():
    return (bucket("BucketLeft", (-1.6, 3.5, 0), 3, C["mint"], driven=False, tag="Player") +
            bucket("BucketRight", (1.6, 3.5, 0), 2, C["sky"], driven=False, tag="Player") +
            funnel_at(0.7, -1.6, 1.6, prefix="L") + funnel_at(0.7, 1.6, 1.6, prefix="R") +
            teleport("Teleport", (-1.6, -0.3, 0), (1.6, -0.3, 0)) + [
                drag_pad(),
                danger("PitLeft", (-1.6, -2.6, 0), (1.4, 0.3)),
                counting_cup("Cup", (1.6, -2.4, 0), 5, C["pink"]), floor_danger()])


# ---------------------------------------------------------------------------
# Levels 31 to 60: the sound-only cup, three containers and groups of three,
# more balls (up to 24) and cups that each take their own count.

# Slate, so that a ring never reads as part of the (deep-coloured) cup below it.
RING = "#5C6B7E"


def chime_ring(name, pos, r=0.72):
    """A sound-only cup: a bottomless gold band the balls fall through; it
    chimes at the first ball and counts nothing, so it marks the way."""
    return {"name": name, "transform": {"position": list(pos)},
            "components": [{"type": "MeshFilter", "shape": "lathe", "profile": [[r, 0], [r, 0.26]], "wallThickness": 0.06},
                           {"type": "MeshRenderer", "materials": [mat(RING, 0.9, doubleSided=True)]}],
            "children": [chime("Chime", (0, 0.13, 0), (2 * r - 0.4, 0.26, 1.0))]}


def wide_floor(spread=1.5):
    # Three containers side by side are seen from about 1.5 times as far.
    return danger("DangerFloor", (0, -3.9, 0), (9.8, 0.25), spread=spread)


TRIO = ("BucketLeft", "BucketMid", "BucketRight")


def trio(counts, colours, needs, cy=3.6, fy=1.3, cup_y=-1.4, spacing=3.1, angles=(0, 0, 0), group=False,
         cup_colours=None, chimes=(), caps=(), tight=0.0, tips=False):
    """Three containers side by side, each over its own funnel and cup; the
    cup under a container takes as many balls as `needs` says. The funnels
    reach as far as a container's lip swings when it pours, so every stream
    lands in its own; a peg caps each ridge where two funnels meet, so no
    ball stays in the notch between their ends."""
    objs = []
    for i in range(3):
        cx = (i - 1) * spacing
        objs += bucket(TRIO[i], (cx, cy, 0), counts[i], colours[i], angle=angles[i], driven=not group,
                       tag="Player" if group else None)
    for i in range(3):
        cx = (i - 1) * spacing
        # A tight level's funnels stop short of the ridges, where red strips
        # take a pour thrown too far (a drag too long or too quick).
        f = funnel_at(fy, cx, spacing / 2 - tight, prefix="LMR"[i])
        if i in caps:
            for o in f:
                if "Funnel" in o["name"]:
                    o["components"].append({"type": "CapAphla"})
                    o["components"][1]["materials"][0]["transparent"] = True
                    o["components"][1]["materials"][0]["color"] = C["lemon"]
        objs += f
        if i in chimes:
            objs.append(chime_ring("Ring" + "LMR"[i], (cx, fy - 0.75, 0)))
    for i in range(3):
        cx = (i - 1) * spacing
        if needs[i]:
            objs.append(counting_cup("Cup" + "LMR"[i], (cx, cup_y, 0), needs[i], (cup_colours or colours)[i], r=1.1))
    for side in (-1, 1):
        ridge = (side * spacing / 2, fy + spacing / 2 * 0.36 + 0.05, 0)
        if not tight:
            objs.append(peg("PegRidge" + ("L" if side < 0 else "R"), ridge))
        # The outer pours fan out past the funnels' ends: a low wall turns them back.
        objs.append(post("Wall" + ("L" if side < 0 else "R"), (side * (1.5 * spacing - 0.05), fy + 0.85, 0), 1.3))
        if tips:
            # A red tip on the ridge takes a ball thrown over towards the next funnel.
            objs.append(danger("RidgeTip" + ("L" if side < 0 else "R"), (ridge[0], ridge[1] + 0.3, 0), (0.5, 0.2)))
        if tight:
            edge = spacing / 2 - tight
            objs.append(danger("RidgeGap" + ("L" if side < 0 else "R"),
                               (side * spacing / 2, fy + edge * 0.36 + 0.1, 0), (2 * tight + 0.1, 0.2)))
    if group:
        objs.append(drag_pad())
    # A tight level's floor stripes run at a wider pitch, so that its red
    # strips cost no more objects at the level start than the pegs did.
    return objs + [wide_floor(2.0 if tight or tips else 1.5)]


def pair(counts, colours, needs, cy=3.4, fy=0.4, cup_y=-1.9, group=False, angles=(0, 0), x=1.7, r=1.0, walls=False):
    objs = []
    for i, name in enumerate(("BucketLeft", "BucketRight")):
        objs += bucket(name, ((2 * i - 1) * x, cy, 0), counts[i], colours[i], angle=angles[i], driven=not group,
                       tag="Player" if group else None)
    objs += funnel_at(fy, -x, 1.6, prefix="L") + funnel_at(fy, x, 1.6, prefix="R")
    # A ball landing between the two funnels would stay in the notch their ends make.
    objs.append(peg("PegRidge", (0, fy + 0.5, 0)))
    if walls:
        # Many balls fan out past the funnels' outer ends: low walls turn them back.
        objs += [post("WallL", (-x - 1.55, fy + 0.9, 0), 1.3), post("WallR", (x + 1.55, fy + 0.9, 0), 1.3)]
    objs += [counting_cup("CupLeft", (-x, cup_y, 0), needs[0], colours[0], r=r),
             counting_cup("CupRight", (x, cup_y, 0), needs[1], colours[1], r=r)]
    if group:
        objs.append(drag_pad())
    return objs + [floor_danger()]


# 31. The sound-only cup: a gold ring round the chute chimes as the balls
# pass it; only the cup below counts.
@add
def l31():
    return solo((0, 3.4, 0), 3, C["lilac"], (0, -1.9, 0), 3, C["lemon"],
                extra=[chime_ring("Ring", (0, -0.35, 0)), key((0, 0.0, 0))])


# 32. Six balls through the funnel between two pegs, past a ring.
@add
def l32():
    return solo((0, 3.5, 0), 6, C["sky"], (0, -2.1, 0), 6, C["coral"], fy=0.3,
                extra=[peg("PegLeft", (-1.3, 1.7, 0)), peg("PegRight", (1.3, 1.7, 0)),
                       chime_ring("Ring", (0, -0.45, 0)), key((0, -0.1, 0))])


# 33. Two containers, cups of 4 and 2, each stream through its own ring.
@add
def l33():
    return pair((4, 2), (C["mint"], C["pink"]), (4, 2)) + [
        chime_ring("RingLeft", (-1.7, -0.35, 0)), chime_ring("RingRight", (1.7, -0.35, 0)), key((-1.7, 0.0, 0))]


# 34. A rest: four balls, a wide funnel, one cup.
@add
def l34():
    return solo((0.6, 3.4, 0), 4, C["peach"], (0.4, -1.9, 0), 4, C["sky"], gap_x=0.4, extra=[key((0.4, -0.05, 0))])


# 35. Three containers: each pours into its own funnel and cup of two.
@add
def l35():
    return trio((2, 2, 2), (C["pink"], C["mint"], C["sky"]), (2, 2, 2)) + [key((0, 0.75, 0))]


# 36. Eight balls in one container, one cup for all eight.
@add
def l36():
    return solo((0, 3.5, 0), 8, C["lemon"], (0, -2.2, 0), 8, C["lilac"], fy=0.3, extra=[key((0, -0.15, 0))])


# 37. A teleport into a ring: the pour comes out under a roof, over the cup;
# a peg below the exit scatters the balls (dropped one on another from a
# standing start they would stack into a tower over the rim).
@add
def l37():
    return (bucket("Bucket", (-1.2, 3.4, 0), 4, C["coral"]) + funnel_at(0.6, -1.2, 2.0) +
            teleport("Teleport", (-1.2, -0.5, 0), (2.0, -0.55, 0)) + [
                plank("Roof", (2.0, 0.5, 0), 2.4, 0), key((2.0, -0.05, 0)),
                chime_ring("Ring", (2.0, -1.05, 0)), peg("PegScatter", (2.15, -1.55, 0)),
                danger("PitUnder", (-1.2, -2.6, 0), (1.6, 0.3)),
                counting_cup("Cup", (2.0, -3.0, 0), 4, C["mint"]), floor_danger()])


# 38. A fading ramp hands the balls to a ring over the cup.
@add
def l38():
    return (bucket("Bucket", (1.4, 3.4, 0), 5, C["sky"]) + [
        cap_plank("Cap", (-0.4, 0.9, 0), (3.8, 0.15, 1.2), C["lemon"], rot=(0, 0, 16)),
        post("Stop", (-3.2, 0.1, 0), 2.0),
        danger("Pit", (2.7, 0.4, 0), (1.2, 0.3)),
        key((-2.1, -0.6, 0)),
        counting_cup("Cup", (-2.1, -2.6, 0), 5, C["pink"]), floor_danger()])


# 39. A rest: two containers, one funnel, one cup of six.
@add
def l39():
    return (bucket("BucketLeft", (-1.7, 3.4, 0), 3, C["peach"]) + bucket("BucketRight", (1.7, 3.4, 0), 3, C["peach"]) +
            funnel(0.4, 0.0, WOOD) + [key((0, -0.05, 0)), counting_cup("Cup", (0, -1.9, 0), 6, C["peach"]),
                                      floor_danger()])


# 40. Three containers, cups of 3, 2 and 4: each takes exactly its own.
@add
def l40():
    return trio((3, 2, 4), (C["lilac"], C["lemon"], C["coral"]), (3, 2, 4)) + [key((-3.1, 0.75, 0))]


# 41. A group of three: one drag anywhere turns all three containers.
@add
def l41():
    return trio((3, 3, 3), (C["mint"], C["peach"], C["pink"]), (3, 3, 3), group=True) + [key((3.1, 0.75, 0))]


# 42. Twelve balls: two containers of six, two cups of six.
@add
def l42():
    return pair((6, 6), (C["sky"], C["lemon"]), (6, 6), cup_y=-2.3, fy=0.2, r=1.15, walls=True) + [key((1.7, -0.25, 0))]


# 43. A rest: one container, five balls, a ring over the cup.
@add
def l43():
    return solo((0, 3.4, 0), 5, C["pink"], (0, -1.9, 0), 5, C["mint"],
                extra=[chime_ring("Ring", (0, -0.35, 0)), key((0, 0.0, 0))])


# 44. Three containers, the middle one's funnel lined with fading caps.
@add
def l44():
    return trio((4, 4, 4), (C["coral"], C["sky"], C["lilac"]), (4, 4, 4), caps=(1,), tight=0.25) + [key((0, 0.75, 0))]


# 45. Three containers; the left one has no cup: its teleport sends its
# pour into the middle chute, and the middle cup takes both streams.
@add
def l45():
    return trio((3, 3, 3), (C["mint"], C["mint"], C["peach"]), (0, 6, 3), tight=0.25) + teleport("Teleport", (-3.1, 0.1, 0), (0, 0.4, 0)) + [
        key((0, -0.1, 0)), danger("PitLeft", (-3.1, -1.6, 0), (1.6, 0.3))]


# 46. Fifteen balls: three containers of five, three cups of five.
@add
def l46():
    return trio((5, 5, 5), (C["pink"], C["sky"], C["mint"]), (5, 5, 5)) + [key((3.1, 0.75, 0))]


# 47. Nine balls down a funnel of fading caps, past a ring.
@add
def l47():
    caps = funnel_at(0.5, 0.0, 3.2, prefix="Cap", colour=C["lemon"])
    for o in caps:
        if o["name"] in ("CapFunnelLeft", "CapFunnelRight"):
            o["components"].append({"type": "CapAphla"})
            o["components"][1]["materials"][0]["transparent"] = True
    return (bucket("Bucket", (0, 3.6, 0), 9, C["lilac"]) + caps +
            [chime_ring("Ring", (0, -0.25, 0)), key((0, 0.1, 0)),
             counting_cup("Cup", (0, -2.3, 0), 9, C["sky"], r=1.1), floor_danger()])


# 48. A rest: two containers, cups of three each.
@add
def l48():
    return pair((3, 3), (C["peach"], C["mint"]), (3, 3)) + [key((-1.7, -0.05, 0))]


# 49. A group of three over a teleport: the middle stream jumps to the right cup.
@add
def l49():
    objs = trio((2, 3, 3), (C["sky"], C["coral"], C["coral"]), (2, 0, 6), group=True,
                cup_colours=(C["sky"], C["coral"], C["coral"]))
    objs += teleport("Teleport", (0, 0.1, 0), (3.1, 0.6, 0))
    objs += [key((3.1, 0.75, 0)), danger("PitMid", (0, -1.6, 0), (1.4, 0.3))]
    return objs


# 50. Eighteen balls: three containers of six, three cups of six.
@add
def l50():
    return trio((6, 6, 6), (C["lemon"], C["pink"], C["lilac"]), (6, 6, 6), tight=0.12) + [key((-3.1, 0.75, 0))]


# 51. Eight balls through a field of pegs and a ring.
@add
def l51():
    pegs = [peg("Peg%d" % i, (x, y, 0)) for i, (x, y) in enumerate(
        [(-1.6, 1.85), (-0.4, 1.85), (0.8, 1.85), (2.0, 1.85), (-1.0, 1.15), (0.2, 1.15), (1.4, 1.15)])]
    return solo((0, 3.6, 0), 8, C["mint"], (0, -2.4, 0), 8, C["sky"], fy=-0.3,
                extra=pegs + [chime_ring("Ring", (0, -1.05, 0)), key((0, -0.75, 0))])


# 52. A rest: six balls, one funnel, one cup.
@add
def l52():
    return solo((-0.6, 3.5, 0), 6, C["coral"], (-0.4, -2.1, 0), 6, C["lemon"], fy=0.3, gap_x=-0.4,
                extra=[key((-0.4, -0.15, 0))])


# 53. Three leaning containers, cups of 4, 5 and 3.
@add
def l53():
    return trio((4, 5, 3), (C["sky"], C["peach"], C["mint"]), (4, 5, 3), angles=(-25, -25, -25)) + [key((0, 0.75, 0))]


# 54. Twenty-one balls: three containers of seven.
@add
def l54():
    return trio((7, 7, 7), (C["lilac"], C["mint"], C["coral"]), (7, 7, 7), chimes=(1,), tips=True) + [key((3.1, 0.75, 0))]


# 55. A group of three over funnels of fading caps.
@add
def l55():
    return trio((4, 4, 4), (C["pink"], C["lemon"], C["sky"]), (4, 4, 4), group=True, caps=(0, 2), tight=0.25) + [key((-3.1, 0.75, 0))]


# 56. A rest: two containers of four pour into one funnel and one cup.
@add
def l56():
    return (bucket("BucketLeft", (-1.7, 3.4, 0), 4, C["mint"]) + bucket("BucketRight", (1.7, 3.4, 0), 4, C["mint"]) +
            funnel(0.4, 0.0, WOOD) + [chime_ring("Ring", (0, -0.35, 0)), key((0, 0.0, 0)),
                                      counting_cup("Cup", (0, -2.0, 0), 8, C["lilac"]), floor_danger()])


# 57. Twenty-one balls: three containers of seven, three cups of seven.
@add
def l57():
    return trio((7, 7, 7), (C["peach"], C["sky"], C["pink"]), (7, 7, 7), cup_y=-1.6, tips=True) + [key((0, 0.75, 0))]


# 58. Twenty balls down three funnels of fading caps, the outer streams through rings.
@add
def l58():
    return trio((7, 6, 7), (C["coral"], C["sky"], C["lemon"]), (7, 6, 7), caps=(0, 1, 2), chimes=(0, 2),
                cup_y=-1.6, tips=True) + [key((0, 0.85, 0))]


# 59. A rest: a group of three with a ball or two each.
@add
def l59():
    return trio((2, 1, 2), (C["mint"], C["lilac"], C["peach"]), (2, 1, 2), group=True, chimes=(0, 2)) + [key((0, 0.75, 0))]


# 60. The finale: a group of three, twenty-one balls, fading caps, rings and three cups of eight.
@add
def l60():
    return trio((7, 7, 7), (C["coral"], C["mint"], C["sky"]), (7, 7, 7), group=True, caps=(1,), chimes=(0, 2),
                cup_y=-1.6, tips=True) + [key((3.1, 0.75, 0))]


# The order the levels are played in, by how forgiving each one's solution
# measured (`levelcheck` reports it; docs/levels.md): from the forgiving to
# the tight, with a forgiving rest level every four or five, each piece kind
# brought in by a level of its own before levels combine it (fading cap at 5,
# teleport at 7, group at 9, sound-only ring at 14, three containers at 21, a
# group of three at 37), and the ball counts growing. The functions keep the
# numbers they were written under; each level takes its place's number (and
# finish) from here.
ORDER = [1, 3, 5, 17, 8, 28, 7, 18, 10, 21,
         16, 27, 15, 31, 23, 25, 20, 34, 2, 32,
         35, 11, 22, 4, 38, 14, 52, 43, 40, 24,
         36, 26, 12, 51, 29, 47, 41, 30, 56, 46,
         33, 37, 6, 53, 19, 39, 13, 49, 48, 9,
         44, 54, 50, 42, 55, 57, 58, 59, 45, 60]
assert sorted(ORDER) == list(range(1, 61))
LEVELS[:] = [next(fn for fn in LEVELS if fn.__name__ == "l%02d" % n) for n in ORDER]


# Small levels for the level checker's tests (tests/tools/levels): the solver
# has to find the one way to pour.
TOOLS_TEST_OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "tools", "levels")


def write_tools_test(name, children):
    write(name, level(name, children), TOOLS_TEST_OUT)


if __name__ == "__main__":
    check_finish_contrast()
    names = [designed(i + 1, fn) for i, fn in enumerate(LEVELS)]
    with open(os.path.join(OUT, "list.json"), "w") as f:
        json.dump({"levels": names}, f, indent=1)
        f.write("\n")
    print(os.path.join(OUT, "list.json"))

    _ball_no[0] = 0
    # Two balls over a funnel to the left; a pour to the right lands on the red
    # strip, and a small turn pours nothing.
    write_tools_test("t_pour", bucket("Bucket", (0, 2.6, 0), 2, C["sky"]) + funnel_at(0.3, -1.7, 1.4) + [
        counting_cup("Cup", (-1.7, -1.8, 0), 2, C["pink"]),
        danger("Pit", (1.8, 0.0, 0), (2.2, 0.3)),
        floor_danger()] + boundaries())
    # One ball drops onto a flat shelf and stays there: nothing is decided and
    # no turn of the (empty) container can change that.
    write_tools_test("t_jam", bucket("Bucket", (0, 2.6, 0), 0, C["sky"]) + [
        ball(1, (-2.0, 1.2, 0)), plank("Shelf", (-2.0, 0.5, 0), 1.4, 0),
        counting_cup("Cup", (1.7, -1.8, 0), 1, C["pink"]),
        floor_danger()] + boundaries())
