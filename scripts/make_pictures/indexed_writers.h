#pragma once
// 16-colour pictures: reduction to a fixed palette, and writers for the 4-bit kinds Qt cannot
// write itself (BMP, PNG and ICO with four bits per pixel).

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

using Palette16 = std::array<QRgb, 16>;

struct IndexedPicture {
    int width = 0;
    int height = 0;
    Palette16 palette{};
    // Index into the palette that stands for "nothing here" (PNG transparency, ICO mask).
    std::optional<int> transparentIndex;
    std::vector<std::uint8_t> indices; // row by row, top row first

    int At(int x, int y) const { return indices[static_cast<std::size_t>(y * width + x)]; }
    // The colour a reader should see at x, y (alpha 0 where transparent).
    QRgb ColourAt(int x, int y) const;
};

// Nearest palette colour for each pixel. Pixels with alpha below one half become the transparent
// index when there is one. ditherStrength (0 to 1 per pixel, may be empty) scales an ordered
// dither so that flat art stays flat and gradients do not band.
IndexedPicture Reduce(const QImage& picture, const Palette16& palette,
                      std::optional<int> transparentIndex,
                      const std::vector<float>& ditherStrength = {});

// Windows bitmap, BITMAPINFOHEADER, BI_RGB, 4 bits per pixel, rows bottom up.
QByteArray Bmp4(const IndexedPicture& picture);
// PNG, colour type 3 (palette), bit depth 4; the transparent index goes into tRNS.
QByteArray Png4(const IndexedPicture& picture);
// Icon file, one 4-bit DIB with its AND mask per picture, in the order given.
QByteArray Ico4(const std::vector<const IndexedPicture*>& pictures);

// True when Qt reads the bytes back as exactly the picture's colours.
bool ReadsBackAs(const QByteArray& bytes, const char* format, const IndexedPicture& picture);
