#!/usr/bin/python3
"""Gives a menu text face the three characters of the menu's text set that the
packaged Atkinson Hyperlegible Next faces leave out, so that none of them draws as
the missing glyph: the soft hyphen as the hyphen, the micro sign as the Greek mu,
and the reversed comma quotation mark (U+201B) as the right single quotation mark
mirrored in its own box.

Usage: complete_text_face.py IN.ttf OUT.ttf
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent

SOFT_HYPHEN, MICRO, REVERSED_QUOTE = 0x00AD, 0x00B5, 0x201B
HYPHEN, MU, RIGHT_QUOTE = 0x002D, 0x03BC, 0x2019


def mirrored(font, source):
    """A composite of glyph source flipped left to right within its own bounds."""
    glyf = font["glyf"]
    base = glyf[source]
    base.recalcBounds(glyf)
    component = GlyphComponent()
    component.glyphName = source
    component.x, component.y = base.xMin + base.xMax, 0
    component.transform = [[-1.0, 0.0], [0.0, 1.0]]
    component.flags = 0
    glyph = Glyph()
    glyph.numberOfContours = -1
    glyph.components = [component]
    return glyph


def main(source_path, output_path):
    font = TTFont(source_path)
    cmap = font.getBestCmap()
    for needed in (HYPHEN, MU, RIGHT_QUOTE):
        if needed not in cmap:
            sys.exit(f"{source_path}: the face has no glyph for U+{needed:04X}")
    added = {}
    if SOFT_HYPHEN not in cmap:
        added[SOFT_HYPHEN] = cmap[HYPHEN]
    if MICRO not in cmap:
        added[MICRO] = cmap[MU]
    if REVERSED_QUOTE not in cmap:
        name = "quotereversed"
        source = cmap[RIGHT_QUOTE]
        glyph = mirrored(font, source)
        order = list(font.getGlyphOrder()) + [name]
        font.setGlyphOrder(order)
        font["glyf"].setGlyphOrder(order)
        font["glyf"][name] = glyph
        font["hmtx"][name] = font["hmtx"][source]
        added[REVERSED_QUOTE] = name
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap.update(added)
    font.save(output_path)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
