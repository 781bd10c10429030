#!/usr/bin/env python3
"""Writes the sample level templates assets/levels/sample1..3.json.

The levels are built from a few parts (container, funnel, cup, boundaries) so
that their sizes stay consistent; edit the parts here and run again:
    python3 tools/levels/make_levels.py
"""
import json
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


def funnel(y, gap_x=0.0, colour=PASTEL["cream"], half_width=3.2, gap=1.1):
    """Two slanted planks that lead anything falling onto them to a gap."""
    left_len = half_width + gap_x - gap / 2
    right_len = half_width - gap_x - gap / 2
    chute = [
        box("ChuteLeft", (gap_x - gap / 2 - 0.05, y - 0.4, 0), (0.1, 1.0, 1.2), colour),
        box("ChuteRight", (gap_x + gap / 2 + 0.05, y - 0.4, 0), (0.1, 1.0, 1.2), colour),
    ]
    return chute + [
        box("FunnelLeft", (gap_x - gap / 2 - left_len / 2 * 0.94, y + left_len * 0.17, 0), (left_len, 0.15, 1.2),
            colour, rot=(0, 0, -20)),
        box("FunnelRight", (gap_x + gap / 2 + right_len / 2 * 0.94, y + right_len * 0.17, 0), (right_len, 0.15, 1.2),
            colour, rot=(0, 0, 20)),
    ]


def cup(name, pos, needed, colour):
    """A lathe cup with box walls and a counting trigger inside."""
    r, h = 1.0, 1.3
    return {
        "name": name, "transform": {"position": list(pos)},
        "components": [
            {"type": "MeshFilter", "shape": "lathe", "profile": [[r - 0.15, 0], [r, h]], "wallThickness": 0.08,
             "bottom": True},
            {"type": "MeshRenderer", "materials": [mat(colour, 0.5, doubleSided=True)]},
        ],
        "children": [
            box("Floor", (0, 0.05, 0), (2 * r, 0.1, 1.4), colour, render=False),
            box("WallL", (-r + 0.05, h / 2, 0), (0.1, h, 1.4), colour, render=False),
            box("WallR", (r - 0.05, h / 2, 0), (0.1, h, 1.4), colour, render=False),
            box("Inside", (0, 0.45, 0), (2 * r - 0.3, 0.7, 1.0), colour, trigger=True, render=False,
                extra=[{"type": "TargetCupManager", "BallsNedded": needed, "DropInCup": "Sound/DropInCup.wav"},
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


def write(name, obj):
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".json")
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
        extra=[{"type": "SimpleCupTarget", "DropInCup": "Sound/DropInCup.wav"}, {"type": "AudioSource"}]),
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
    os.makedirs(TEST_OUT, exist_ok=True)
    path = os.path.join(TEST_OUT, name + ".json")
    with open(path, "w") as f:
        json.dump(level(name, children), f, indent=1, ensure_ascii=False)
        f.write("\n")
    print(path)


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
# Bad templates: no container, and no balls.
write_test("t_no_container", balls_at((0, 2, 0)) + [cup("Cup", (0, -1.4, 0), 1, PASTEL["pink"])])
write_test("t_no_balls", parked() + [cup("Cup", (0, -1.4, 0), 1, PASTEL["pink"])] + boundaries())
