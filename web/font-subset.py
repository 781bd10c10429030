#!/usr/bin/env python3
"""Makes the browser build's UI font: the CJK font cut down to the characters
that the game's texts use, so the page loads a fraction of it.

The characters are gathered at build time from the files given (the text
tables, scenes, prefabs and sources, which hold every label, toast and
simulator text), so a new text brings its characters along; printable ASCII
and the usual full-width punctuation are always kept, for numbers and names
put together at run time.

  font-subset.py FONT FACE OUT FILE_OR_FOLDER...
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

TEXT_SUFFIXES = ('.json', '.cpp', '.h', '.txt')
ALWAYS = set(range(0x20, 0x7F)) | set(range(0x3000, 0x3040)) | set(range(0xFF00, 0xFFF0)) | {
    0xA0, 0xB7, 0xD7, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x2605, 0x2606}


def files_of(paths):
    for p in paths:
        if os.path.isdir(p):
            for root, dirs, names in os.walk(p):
                dirs.sort()
                for n in sorted(names):
                    if n.endswith(TEXT_SUFFIXES):
                        yield os.path.join(root, n)
        else:
            yield p


def code_points(paths):
    found = set(ALWAYS)
    for f in files_of(paths):
        with open(f, encoding='utf-8', errors='ignore') as text:
            for ch in text.read():
                cp = ord(ch)
                # Characters above ASCII; control and private-use ones are no text.
                if cp >= 0xA0 and not 0xE000 <= cp <= 0xF8FF:
                    found.add(cp)
    return found


def main(argv):
    if len(argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    font_path, face, out = argv[1], int(argv[2]), argv[3]
    wanted = code_points(argv[4:])
    font = TTFont(font_path, fontNumber=face)
    cmap = font.getBestCmap()
    kept = sorted(cp for cp in wanted if cp in cmap)
    options = subset.Options()
    options.hinting = False          # the game's rasteriser does not hint
    options.layout_features = ['*']
    options.name_IDs = ['*']
    options.name_languages = ['*']
    options.notdef_outline = True
    options.glyph_names = False
    sub = subset.Subsetter(options)
    sub.populate(unicodes=kept)
    sub.subset(font)
    tmp = out + '.tmp'
    font.save(tmp)
    os.replace(tmp, out)
    print(f'font-subset: {len(kept)} characters ({len(wanted) - len(kept)} not in the font), '
          f'{os.path.getsize(font_path)} -> {os.path.getsize(out)} bytes')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
