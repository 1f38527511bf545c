#pragma once
// The program's own art: a disk platter with a speed gauge, in blue and teal, and the word
// "Varnel" drawn from strokes of our own (no font, so every machine draws the same).

#include "indexed_writers.h"

#include <QImage>
#include <vector>

// The one 16-colour palette of the banner and the small icons. Entry 0 (black) is left unused
// by the art, so the icons can use it for transparency.
const Palette16& VarnelPalette();
constexpr int kTransparentIndex = 0;

// The application icon, size x size, transparent around the platter. Small sizes get less detail.
QImage DrawIcon(int size);

// The banner over the about window's text, 350 x 56, and how strongly each pixel may be dithered
// (the background gradient fully, the art on top not at all).
struct Banner {
    QImage picture;
    std::vector<float> ditherStrength;
};
Banner DrawBanner();

// The strip along the about window's left edge, 47 x 259, full colour.
QImage DrawSide();
