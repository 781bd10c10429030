#!/usr/bin/env python3
"""Writes the skin models: assets/prefab/Model/<Model>.json for every character
skin (Type 1) and pin skin (Type 2) of content/tables/ShopData.json, and the
pictures the pin skins wrap around their balls (assets/prefab/Model/Textures/).

A skin replaces the level's container or ball outright, so it must play exactly
like it: the gameplay parts (bodies, colliders, behaviour, tag) are copied from
the designed level assets/levels/level01.json, and only the look is ours.
Decorations are meshes without colliders. Anything drawn above or beside the
container sits behind the plane the balls roll in (z >= 0.3; balls keep to
|z| <= 0.22), so pouring balls never pass through an ear or a tail.

    python3 tools/skins/make_skins.py            # everything
    python3 tools/skins/make_skins.py char_1002  # only these models
    python3 tools/skins/make_skins.py --no-textures

Then draw the shop pictures from the models with the iconrender tool (built
with the game; usage at the top of tools/iconrender/main.cpp):
    SDL_VIDEODRIVER=offscreen build/tools/iconrender/iconrender
"""
import copy
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import patterns  # noqa: E402
from png import write_png  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
MODEL_DIR = os.path.join(ASSETS, "prefab", "Model")
TEXTURE_DIR = os.path.join(MODEL_DIR, "Textures")
TEXTURE_ASSET = "prefab/Model/Textures/"
TABLE = os.path.join(ROOT, "content", "tables", "ShopData.json")
REFERENCE_LEVEL = os.path.join(ASSETS, "levels", "level01.json")

TEXTURE_SIZE = (384, 192)

# The back panel's front face. The face is laid on it in two layers of
# flattened balls: patches (muzzles, masks, cheeks) half sunk into the panel,
# and features (eyes, noses, mouths) in front of them.
PANEL_Z = 0.36
LAYERS = {1: (PANEL_Z, 0.04), 2: (PANEL_Z - 0.035, 0.035)}
FACE_Z = LAYERS[2][0]
# Behind the balls' plane: ears, tails, horns.
BACK_Z = 0.45


# ---------------------------------------------------------------- the level's own pieces

def reference_pieces():
    """The container and a ball of the reference level, as they stand in its JSON."""
    with open(REFERENCE_LEVEL) as f:
        level = json.load(f)
    found = {}

    def walk(o):
        types = [c["type"] for c in o.get("components", [])]
        if "BucketsManager" in types and "container" not in found:
            found["container"] = o
        if "BallsController" in types and "ball" not in found:
            found["ball"] = o
        for ch in o.get("children", []):
            walk(ch)
    walk(level)
    if set(found) != {"container", "ball"}:
        raise SystemExit("%s: no container or no ball to copy the gameplay pieces from" % REFERENCE_LEVEL)
    return found["container"], found["ball"]


def without_look(components):
    return [copy.deepcopy(c) for c in components if c["type"] != "MeshRenderer"]


# ---------------------------------------------------------------- decoration helpers

def mat(colour, gloss=0.3, **extra):
    m = {"color": colour, "glossiness": gloss}
    m.update(extra)
    return m


def part(name, shape, colour, pos, rot=(0, 0, 0), scale=(1, 1, 1), gloss=0.3, material=None, children=None):
    """A decoration: a mesh and its material, nothing that collides."""
    o = {"name": name,
         "transform": {"position": [round(v, 4) for v in pos], "rotation": list(rot), "scale": list(scale)},
         "components": [dict({"type": "MeshFilter"}, **shape),
                        {"type": "MeshRenderer", "materials": [material or mat(colour, gloss)]}]}
    if children:
        o["children"] = children
    return o


def sphere(r=0.5):
    return {"shape": "sphere", "radius": r}


def box(w, h, d):
    return {"shape": "box", "size": [w, h, d]}


def capsule(r, h):
    return {"shape": "capsule", "radius": r, "height": h}


def cone(r, h):
    return {"shape": "cone", "radius": r, "height": h}


def cylinder(r, h):
    return {"shape": "cylinder", "radius": r, "height": h}


def dot_on_face(name, colour, x, y, rx, ry=None, layer=2, gloss=0.3, rot=0):
    """A flattened ball laid on the face: eyes, noses, cheeks, patches."""
    ry = rx if ry is None else ry
    z, half_depth = LAYERS[layer]
    return part(name, sphere(1.0), colour, (x, y, z), rot=(0, 0, rot), scale=(rx, ry, half_depth), gloss=gloss)


def eye(name, x, y, r=0.11, colour="#2B2233", shine=True):
    kids = []
    if shine:
        # A highlight makes the eye read as round and bright even at a glance.
        kids.append(part("Shine", sphere(1.0), "#FFFFFF", (0.3, 0.35, -0.75), scale=(0.3, 0.3, 0.4),
                         material=mat("#FFFFFF", 0, unlit=True)))
    o = dot_on_face(name, colour, x, y, r, gloss=0.8)
    o["children"] = kids
    return o


def eyes(y=0.42, spread=0.38, r=0.11, colour="#2B2233"):
    return [eye("EyeL", -spread, y, r, colour), eye("EyeR", spread, y, r, colour)]


def cheeks(y=0.14, spread=0.66, colour="#FF9DB0", r=0.12):
    return [dot_on_face("CheekL", colour, -spread, y, r, r * 0.75, layer=1, gloss=0.1),
            dot_on_face("CheekR", colour, spread, y, r, r * 0.75, layer=1, gloss=0.1)]


def smile(y=0.02, width=0.2, colour="#4A2E2A", z=FACE_Z - 0.01, thick=0.028):
    """A small curved mouth of three short strokes."""
    parts = []
    for i, (x, dy, a) in enumerate(((-width * 0.62, 0.035, -35), (0, 0, 0), (width * 0.62, 0.035, 35))):
        parts.append(part("Mouth%d" % i, capsule(thick, width * 0.62), colour, (x, y + dy, z),
                          rot=(0, 0, 90 + a), scale=(1, 1, 0.5), gloss=0.1))
    return parts


def cat_mouth(y=0.04, colour="#5A3A3A", z=FACE_Z - 0.01):
    """The 'w' mouth of cats: two small arcs under the nose."""
    parts = []
    for side in (-1, 1):
        for i, (dx, dy, a) in enumerate(((0.035, -0.01, 60), (0.085, -0.005, 120))):
            parts.append(part("Mouth%s%d" % ("L" if side < 0 else "R", i), capsule(0.022, 0.08), colour,
                              (side * dx, y + dy, z), rot=(0, 0, side * a), scale=(1, 1, 0.5), gloss=0.1))
    return parts


def whiskers(y=0.1, colour="#5E6270", z=FACE_Z - 0.01):
    parts = []
    for side in (-1, 1):
        for i, a in enumerate((8, -8)):
            parts.append(part("Whisker%s%d" % ("L" if side < 0 else "R", i), capsule(0.012, 0.34), colour,
                              (side * 0.5, y + 0.05 * (0.5 - i), z), rot=(0, 0, 90 + side * a),
                              scale=(1, 1, 0.5), gloss=0.1))
    return parts


def round_ears(colour, inner, x=0.82, y=1.08, r=0.3, inner_r=0.17):
    parts = []
    for side, n in ((-1, "L"), (1, "R")):
        parts.append(part("Ear" + n, sphere(1.0), colour, (side * x, y, BACK_Z), scale=(r, r, r * 0.45),
                          children=[part("Inner", sphere(1.0), inner, (0, -0.08, -0.55),
                                         scale=(inner_r / r, inner_r / r, 0.5), gloss=0.1)]))
    return parts


def pointed_ears(colour, inner, tip=None, x=0.72, y=1.2, r=0.26, h=0.56, tilt=16, depth=0.07):
    """Triangular ears: flattened cones, the inner one laid on the front of the outer."""
    parts = []
    for side, n in ((-1, "L"), (1, "R")):
        rot = (0, 0, -side * tilt)
        parts.append(part("Ear" + n, cone(r, h), colour, (side * x, y, BACK_Z), rot=rot,
                          scale=(1, 1, depth / r), gloss=0.15))
        # Same tilt about the same point, so the inner ear stays centred on the outer one.
        a = math.radians(-side * tilt)
        dy = -h * 0.1
        parts.append(part("Inner" + n, cone(r * 0.6, h * 0.7), inner,
                          (side * x - dy * math.sin(a), y + dy * math.cos(a), BACK_Z - depth), rot=rot,
                          scale=(1, 1, depth * 0.5 / (r * 0.6)), gloss=0.1))
        if tip:
            ty = h * 0.33
            parts.append(part("Tip" + n, cone(r * 0.45, h * 0.34), tip,
                              (side * x - ty * math.sin(a), y + ty * math.cos(a), BACK_Z - 0.005), rot=rot,
                              scale=(1, 1, (depth + 0.01) / (r * 0.45)), gloss=0.15))
    return parts


def paws(colour, spread=0.66, y=-1.0):
    """Two round feet under the front of the bottom."""
    return [part("Paw" + n, sphere(1.0), colour, (side * spread, y, -0.47), scale=(0.2, 0.13, 0.12), gloss=0.2)
            for side, n in ((-1, "L"), (1, "R"))]


def panel(colour, gloss=0.15):
    """The back of the box, between the walls: the face is laid on it."""
    return part("Panel", box(2.0, 1.8, 0.14), colour, (0, 0.1, PANEL_Z + 0.07), gloss=gloss)


def wall_band(name, colour, y, height=0.16, side=None):
    """A stripe across the front of the walls (or of one wall)."""
    out = []
    for s, n in ((-1, "L"), (1, "R")):
        if side is not None and s != side:
            continue
        out.append(part(name + n, box(0.2, height, 0.02), colour, (s * 1.1, y, -0.51), gloss=0.2))
    return out


def front_spot(name, colour, x, y, rx, ry, rot=0):
    """A patch of colour on the front of a wall or of the bottom."""
    return part(name, sphere(1.0), colour, (x, y, -0.5), rot=(0, 0, rot), scale=(rx, ry, 0.02), gloss=0.2)


# ---------------------------------------------------------------- the characters

def bear():
    fur, face = "#A8744C", "#F2D4A8"
    return dict(fur=fur, face=face, parts=(
        round_ears(fur, "#F5B7A6")
        + eyes()
        + [dot_on_face("Muzzle", "#FFF1DC", 0, 0.1, 0.3, 0.22, layer=1, gloss=0.1),
           dot_on_face("Nose", "#4A2E22", 0, 0.17, 0.1, 0.075, layer=2, gloss=0.8)]
        + smile(y=0.04, width=0.17)
        + cheeks()
        + paws("#7D5234")))


def fox():
    fur, face = "#F2842F", "#FFAE66"
    muzzle = [dot_on_face("Muzzle" + n, "#FFF8EE", side * 0.2, 0.12, 0.36, 0.25, layer=1, gloss=0.1)
              for side, n in ((-1, "L"), (1, "R"))]
    return dict(fur=fur, face=face, parts=(
        pointed_ears(fur, "#FFF1E0", tip="#5B3A2A")
        + muzzle
        + eyes(y=0.47, spread=0.4)
        + [dot_on_face("Nose", "#2E2226", 0, 0.24, 0.09, 0.07, gloss=0.8)]
        + smile(y=0.1, width=0.15)
        + paws("#5B3A2A")))


def bunny():
    fur, face = "#FFC7DA", "#FFF7FA"
    ears = []
    for side, n in ((-1, "L"), (1, "R")):
        ears.append(part("Ear" + n, capsule(0.17, 1.0), fur, (side * 0.46, 1.3, BACK_Z), rot=(0, 0, -side * 8),
                         scale=(1, 1, 0.5),
                         children=[part("Inner", capsule(0.09, 0.72), "#FF8FB3", (0, 0.02, -0.17), scale=(1, 1, 0.4),
                                        gloss=0.1)]))
    teeth = [part("Tooth" + n, box(0.07, 0.1, 0.02), "#FFFFFF", (side * 0.04, -0.01, FACE_Z - 0.02), gloss=0.4)
             for side, n in ((-1, "L"), (1, "R"))]
    return dict(fur=fur, face=face, parts=(
        ears
        + eyes(y=0.42, spread=0.36)
        + [dot_on_face("Nose", "#FF6F9A", 0, 0.16, 0.075, 0.055, layer=2, gloss=0.6)]
        + teeth
        + cheeks(colour="#FF9DB8")
        + paws("#FFFFFF")))


def panda():
    fur, face = "#30303A", "#FBFBFB"
    patches = []
    for side, n in ((-1, "L"), (1, "R")):
        patches.append(dot_on_face("Patch" + n, "#30303A", side * 0.38, 0.4, 0.2, 0.26, layer=1,
                                   rot=side * 35, gloss=0.2))
        patches.append(eye("Eye" + n, side * 0.36, 0.43, 0.075, colour="#FFFFFF", shine=False))
        patches[-1]["children"] = [part("Pupil", sphere(1.0), "#1E1E26", (0.1, 0.0, -0.6),
                                        scale=(0.6, 0.6, 0.5), gloss=0.8,
                                        children=[part("Shine", sphere(1.0), "#FFFFFF", (0.3, 0.35, -0.7),
                                                       scale=(0.35, 0.35, 0.35),
                                                       material=mat("#FFFFFF", 0, unlit=True))])]
    return dict(fur=fur, face=face, parts=(
        round_ears(fur, "#55555F", r=0.29, inner_r=0.14)
        + patches
        + [dot_on_face("Nose", "#30303A", 0, 0.16, 0.1, 0.07, layer=2, gloss=0.8)]
        + smile(y=0.03, width=0.17, colour="#30303A")
        + cheeks(colour="#FFB3C4")
        + paws("#30303A")))


def penguin():
    fur, face = "#2C3B5A", "#3B4D74"
    beak = part("Beak", cone(0.12, 0.18), "#FFA726", (0, 0.2, FACE_Z - 0.02), rot=(0, 0, 180), scale=(1, 1, 0.4),
                gloss=0.5)
    # A white face shaped like a heart: two rounds above, one wide below.
    mask = [dot_on_face("Mask" + n, "#FFFFFF", side * 0.3, 0.4, 0.44, 0.42, layer=1, gloss=0.15)
            for side, n in ((-1, "L"), (1, "R"))]
    mask.append(dot_on_face("MaskLow", "#FFFFFF", 0, 0.02, 0.78, 0.62, layer=1, gloss=0.15))
    tuft = [part("Tuft%d" % i, sphere(0.11), fur, (x, 1.12 + 0.04 * (i == 1), BACK_Z), gloss=0.3)
            for i, x in enumerate((-0.14, 0.0, 0.14))]
    return dict(fur=fur, face=face, parts=(
        mask + tuft
        + eyes(y=0.45, spread=0.3)
        + [beak]
        + cheeks(y=0.22, spread=0.55)
        + paws("#FFA726", spread=0.5)))


def kitten():
    fur, face = "#A9B3C9", "#EEF2F8"
    stripes = []
    for i, y in enumerate((0.55, 0.2, -0.15)):
        stripes += wall_band("Stripe%d" % i, "#7C88A3", y, height=0.1)
    stripes += [part("Forehead%d" % i, capsule(0.035, 0.2), "#8E9AB4", (x, 0.78, FACE_Z - 0.005), gloss=0.1,
                     scale=(1, 1, 0.4)) for i, x in enumerate((-0.1, 0.0, 0.1))]
    return dict(fur=fur, face=face, parts=(
        pointed_ears(fur, "#FFB3C6", x=0.74, y=1.17, r=0.26, h=0.5, tilt=12)
        + stripes
        + eyes(y=0.42, spread=0.38, r=0.1)
        + [dot_on_face("Nose", "#FF8FA8", 0, 0.17, 0.065, 0.05, layer=2, gloss=0.6)]
        + cat_mouth(y=0.1)
        + whiskers(y=0.1)
        # Above the whiskers, so the two do not run into one pink bar.
        + cheeks(colour="#FFC1CF", y=0.27, spread=0.64, r=0.1)
        + paws("#EEF2F8")))


def puppy():
    fur, face = "#FFF4E2", "#FFFBF3"
    brown = "#8C5A3C"
    ears = [part("Ear" + n, sphere(1.0), brown, (side * 0.93, 0.78, BACK_Z - 0.05), rot=(0, 0, side * 16),
                 scale=(0.22, 0.45, 0.12), gloss=0.2) for side, n in ((-1, "L"), (1, "R"))]
    spots = [front_spot("SpotL", brown, -1.1, 0.35, 0.1, 0.22),
             front_spot("SpotR", brown, 1.1, -0.3, 0.1, 0.18),
             front_spot("SpotBottom", brown, 0.55, -0.9, 0.2, 0.08)]
    tongue = part("Tongue", sphere(1.0), "#FF7A90", (0, -0.02, FACE_Z - 0.005), scale=(0.07, 0.09, 0.03), gloss=0.4)
    return dict(fur=fur, face=face, parts=(
        ears + spots
        + [dot_on_face("Patch", "#C48A5E", 0.38, 0.44, 0.19, 0.17, layer=1, gloss=0.1)]
        + eyes(y=0.42, spread=0.38)
        + [dot_on_face("Nose", "#2E2226", 0, 0.17, 0.1, 0.075, layer=2, gloss=0.8)]
        + smile(y=0.06, width=0.18)
        + [tongue]
        + cheeks(colour="#FFB4B4")
        + paws(brown)))


def frog():
    fur, face = "#6CC24A", "#C9F0B0"
    big_eyes = []
    for side, n in ((-1, "L"), (1, "R")):
        big_eyes.append(part("Eye" + n, sphere(0.27), fur, (side * 0.6, 1.0, BACK_Z), scale=(1, 1, 0.6), children=[
            part("White", sphere(1.0), "#FFFFFF", (0, 0.02, -0.15), scale=(0.19, 0.19, 0.12), gloss=0.5),
            part("Pupil", sphere(1.0), "#22301E", (0.02, 0.02, -0.25), scale=(0.1, 0.1, 0.06), gloss=0.9,
                 children=[part("Shine", sphere(1.0), "#FFFFFF", (0.3, 0.35, -0.7), scale=(0.35, 0.35, 0.35),
                                material=mat("#FFFFFF", 0, unlit=True))])]))
    mouth = [part("Mouth%d" % i, capsule(0.03, 0.34), "#2F6B22", (x, 0.3 + dy, FACE_Z - 0.02), rot=(0, 0, 90 + a),
                  scale=(1, 1, 0.5), gloss=0.1) for i, (x, dy, a) in enumerate(((-0.3, 0.06, -25), (0, 0, 0),
                                                                                (0.3, 0.06, 25)))]
    return dict(fur=fur, face=face, parts=(
        big_eyes + mouth
        + [dot_on_face("Nostril%s" % n, "#3E7D2C", side * 0.07, 0.5, 0.03, 0.022, layer=2)
           for side, n in ((-1, "L"), (1, "R"))]
        + cheeks(y=0.34, spread=0.64, colour="#FF9DAE")
        + [front_spot("Spot%d" % i, "#4FA236", x, y, r, r) for i, (x, y, r) in
           enumerate(((-1.1, 0.5, 0.07), (-1.1, 0.1, 0.05), (1.1, 0.3, 0.07), (1.1, -0.3, 0.05), (-0.6, -0.9, 0.06),
                      (0.3, -0.9, 0.05)))]
        + paws("#5AAE3A")))


def chick():
    fur, face = "#FFD23F", "#FFF3B8"
    beak = [part("BeakTop", cone(0.13, 0.16), "#FF9A1F", (0, 0.24, FACE_Z - 0.02), rot=(0, 0, 180),
                 scale=(1, 1, 0.4), gloss=0.5),
            part("BeakLow", cone(0.09, 0.09), "#F57F17", (0, 0.13, FACE_Z - 0.015), rot=(0, 0, 180),
                 scale=(1, 1, 0.4), gloss=0.5)]
    tuft = [part("Tuft%d" % i, capsule(0.06, 0.3), fur, (x, 1.12, BACK_Z), rot=(0, 0, a), scale=(1, 1, 0.6))
            for i, (x, a) in enumerate(((-0.09, 25), (0.0, 0), (0.09, -25)))]
    wings = [front_spot("Wing" + n, "#F5B70F", side * 1.1, 0.0, 0.085, 0.3) for side, n in ((-1, "L"), (1, "R"))]
    return dict(fur=fur, face=face, parts=(
        tuft + wings
        + eyes(y=0.46, spread=0.34)
        + beak
        + cheeks(y=0.22, spread=0.6, colour="#FFA6A6")
        + paws("#FF9A1F", spread=0.5)))


def dino():
    fur, face = "#9B7BE3", "#E9E0FF"
    spikes = [front_spot("Scale%d" % i, "#B99CF0", side * 1.1, y, 0.07, 0.07)
              for i, (side, y) in enumerate(((-1, 0.55), (-1, 0.05), (1, 0.3), (1, -0.2)))]
    top = [part("Crest%d" % i, cone(0.13, 0.26), "#FFC24A", (x, 1.08, BACK_Z), scale=(1, 1, 0.5), gloss=0.4)
           for i, x in enumerate((-1.0, -0.6, -0.2, 0.2, 0.6, 1.0))]
    teeth = [part("Tooth%d" % i, cone(0.04, 0.07), "#FFFFFF", (x, 0.0, FACE_Z - 0.02), rot=(0, 0, 180),
                  scale=(1, 1, 0.4), gloss=0.3) for i, x in enumerate((-0.12, 0.12))]
    return dict(fur=fur, face=face, parts=(
        spikes + top
        + eyes(y=0.46, spread=0.4)
        + [dot_on_face("Nostril%s" % n, "#5E43A8", side * 0.09, 0.22, 0.035, 0.025, layer=2)
           for side, n in ((-1, "L"), (1, "R"))]
        + smile(y=0.06, width=0.26, colour="#4B3388")
        + teeth
        + cheeks(colour="#FF9DC8")
        + [front_spot("Spot%d" % i, "#B99CF0", x, -0.9, 0.07, 0.06) for i, x in enumerate((-0.3, 0.35))]
        + paws("#7A5BC7")))


def unicorn():
    # Lavender rather than white: white walls would fade into the pastel backgrounds.
    fur, face = "#D8C6FF", "#FFF5FC"
    horn = part("Horn", cone(0.14, 0.6), "#FFD36B", (0, 1.22, BACK_Z), gloss=0.7,
                children=[part("Band%d" % i, cylinder(0.14 * (1 - t) + 0.01, 0.03), "#FFF1C2", (0, -0.3 + 0.6 * t, 0),
                               gloss=0.5) for i, t in enumerate((0.25, 0.5, 0.72))])
    mane_colours = ["#FF9EC7", "#C6A4FF", "#8FD8FF", "#9CF0C2", "#FFE08A"]
    mane = [part("Mane%d" % i, sphere(0.17), c, (0.25 + 0.2 * i, 1.06 - 0.01 * i * i, BACK_Z + 0.03),
                 gloss=0.4) for i, c in enumerate(mane_colours)]
    lashes = []
    for side, n in ((-1, "L"), (1, "R")):
        for i, a in enumerate((20, 45)):
            lashes.append(part("Lash%s%d" % (n, i), capsule(0.012, 0.08), "#2B2233",
                               (side * (0.38 + 0.1 + 0.02 * i), 0.52 - 0.03 * i, FACE_Z - 0.03),
                               rot=(0, 0, side * (90 - a)), scale=(1, 1, 0.5), gloss=0.1))
    ears = pointed_ears(fur, "#FFC2DD", x=0.62, y=1.12, r=0.16, h=0.34, tilt=14)
    return dict(fur=fur, face=face, parts=(
        [horn] + mane + ears + lashes
        + eyes(y=0.42, spread=0.38)
        + [dot_on_face("Nostril%s" % n, "#F29CC0", side * 0.08, 0.14, 0.03, 0.022, layer=2)
           for side, n in ((-1, "L"), (1, "R"))]
        + smile(y=0.03, width=0.15, colour="#B35C85")
        + cheeks(colour="#FFB0D2")
        + paws("#FFD36B")))


def robot():
    fur, face = "#9DB0C8", "#27324A"
    glow = "#5FF2FF"
    screen_eyes = [part("Eye" + n, box(0.26, 0.16, 0.02), glow, (side * 0.38, 0.45, FACE_Z - 0.01),
                        material=mat(glow, 0, unlit=True)) for side, n in ((-1, "L"), (1, "R"))]
    grille = [part("Grille%d" % i, box(0.06, 0.1, 0.02), glow, (-0.24 + 0.12 * i, 0.1, FACE_Z - 0.01),
                   material=mat(glow, 0, unlit=True)) for i in range(5)]
    bolts = [part("Bolt%d" % i, cylinder(0.045, 0.04), "#E6EDF5", (x, y, -0.52), rot=(90, 0, 0), gloss=0.8)
             for i, (x, y) in enumerate(((-1.1, 0.8), (-1.1, -0.6), (1.1, 0.8), (1.1, -0.6), (-0.9, -0.9), (0.9, -0.9)))]
    antenna = part("Antenna", cylinder(0.035, 0.4), "#C9D4E2", (0, 1.2, BACK_Z), gloss=0.6,
                   children=[part("Bulb", sphere(0.1), "#FF5A6A", (0, 0.24, 0), material=mat("#FF5A6A", 0.9))])
    return dict(fur=fur, face=face, face_gloss=0.6, gloss=0.7, parts=(
        [antenna] + screen_eyes + grille + bolts
        + wall_band("Band", "#7F93AD", 0.2, height=0.08)
        + [part("ScreenFrame", box(1.7, 0.86, 0.02), "#3A4866", (0, 0.29, FACE_Z + 0.005), gloss=0.5)]))


CHARACTERS = {
    "Bear": bear, "Fox": fox, "Bunny": bunny, "Panda": panda, "Penguin": penguin, "Kitten": kitten,
    "Puppy": puppy, "Frog": frog, "Chick": chick, "Dino": dino, "Unicorn": unicorn, "Robot": robot,
}


# Round decorations get as many facets as their size on screen needs: a
# container is about 250 px wide, so an eye or a paw drawn with the default
# 32 x 16 sphere spent a thousand triangles on a few pixels, and a face of
# them made most of a frame's triangles on a software rasteriser.
def facets(size):
    if size >= 0.5:
        return 32, 16
    if size >= 0.2:
        return 20, 10
    return 12, 6


def tessellate(o, scale=1.0):
    s = o.get("transform", {}).get("scale", [1, 1, 1])
    scale *= max(abs(s[0]), abs(s[1]))
    for c in o.get("components", []):
        if c["type"] == "MeshFilter" and c.get("shape") in ("sphere", "capsule", "cylinder", "cone") \
                and "segments" not in c:
            size = c.get("radius", 0.5) * scale
            c["segments"], rings = facets(size)
            if c["shape"] in ("sphere", "capsule"):
                c["rings"] = rings
    for ch in o.get("children", []):
        tessellate(ch, scale)


def character_model(look, reference):
    """The level's container with this look: the same bodies and colliders, new colours and a face."""
    root = {"name": reference["name"]}
    if "tag" in reference:
        root["tag"] = reference["tag"]
    root["components"] = without_look(reference.get("components", []))
    gloss = look.get("gloss", 0.35)
    children = []
    for piece in reference.get("children", []):
        p = copy.deepcopy(piece)
        for c in p.get("components", []):
            if c["type"] == "MeshRenderer":
                c["materials"] = [mat(look["fur"], gloss)]
        children.append(p)
    look_parts = [panel(look["face"], look.get("face_gloss", 0.15))] + look["parts"]
    for part_obj in look_parts:
        tessellate(part_obj)
    children.append({"name": "Look", "children": look_parts})
    root["children"] = children
    return root


# ---------------------------------------------------------------- the pins

PINS = {
    "Classic": (None, "#FF5C7A"),
    "Watermelon": (patterns.watermelon, None),
    "Basketball": (patterns.basketball, None),
    "Football": (patterns.football, None),
    "Earth": (patterns.earth, None),
    "Star": (patterns.stars, None),
    "Heart": (patterns.hearts, None),
    "Donut": (patterns.donut, None),
    "Candy": (patterns.candy, None),
    "Gem": (patterns.gem, None),
    "Moon": (patterns.moon, None),
    "Rainbow": (patterns.rainbow, None),
}
PIN_GLOSS = {"Gem": 1.0, "Moon": 0.35, "Football": 0.6, "Basketball": 0.5, "Donut": 0.6}


def pin_model(name, model, reference):
    pattern, colour = PINS[name]
    o = {"name": "Ball", "tag": reference.get("tag", "Ball")}
    material = mat(colour or "#FFFFFF", PIN_GLOSS.get(name, 0.9))
    if pattern:
        material["texture"] = TEXTURE_ASSET + model + ".png"
    comps = []
    for c in reference["components"]:
        if c["type"] == "MeshRenderer":
            comps.append({"type": "MeshRenderer", "materials": [material]})
        else:
            comps.append(copy.deepcopy(c))
    o["components"] = comps
    return o


# ---------------------------------------------------------------- output

def write_json(path, obj):
    with open(path, "w") as f:
        json.dump(obj, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print(os.path.relpath(path, ROOT))


def main(argv):
    textures = "--no-textures" not in argv
    only = {a for a in argv if not a.startswith("--")}
    with open(TABLE) as f:
        table = json.load(f)
    container, ball = reference_pieces()
    os.makedirs(MODEL_DIR, exist_ok=True)
    os.makedirs(TEXTURE_DIR, exist_ok=True)
    made = set()
    for record in table:
        model, kind, name = record["Model"], record["Type"], record["Describe_EN"]
        if kind not in (1, 2) or (only and model not in only):
            continue
        if model in made:
            continue
        made.add(model)
        if kind == 1:
            if name not in CHARACTERS:
                raise SystemExit("%s: no look for the character skin %r (%s)" % (TABLE, name, model))
            write_json(os.path.join(MODEL_DIR, model + ".json"), character_model(CHARACTERS[name](), container))
        else:
            if name not in PINS:
                raise SystemExit("%s: no look for the pin skin %r (%s)" % (TABLE, name, model))
            write_json(os.path.join(MODEL_DIR, model + ".json"), pin_model(name, model, ball))
            pattern = PINS[name][0]
            if pattern and textures:
                path = os.path.join(TEXTURE_DIR, model + ".png")
                w, h = TEXTURE_SIZE
                write_png(path, w, h, patterns.render(pattern(), w, h))
                print(os.path.relpath(path, ROOT))
    missing = only - made
    if missing:
        raise SystemExit("not skin models of the shop table: %s" % ", ".join(sorted(missing)))


if __name__ == "__main__":
    main(sys.argv[1:])
