/*
 * Turns a full-colour image into 4-bit palette indices and lays them out in memory as BMP, PNG or
 * ICO bytes. Reduce makes the IndexedPicture that the three writers take as input, so the choice
 * of colours is finished before a format is involved. The writers share PackedRow4 for pixel rows,
 * and the bitmap and icon writers also share the DIB header and palette. ReadsBackAs closes the
 * loop: it decodes the finished bytes through Qt and compares them with what ColourAt expects.
 */
#include "indexed_writers.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <limits>

namespace {

void PutU16(QByteArray& out, std::uint16_t value) {
    const auto le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void PutU32(QByteArray& out, std::uint32_t value) {
    const auto le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

// PNG stores its integers high byte first, unlike BMP and ICO, which use the two little-endian
// helpers above.
void PutU32BigEndian(QByteArray& out, std::uint32_t value) {
    const auto be = qToBigEndian(value);
    out.append(reinterpret_cast<const char*>(&be), sizeof be);
}

// DIB rows end on a four-byte boundary, so the bits are rounded up to whole 32-bit words. A width
// of 350 gives (1400 + 31) / 32 = 44 words, or 176 bytes, one more than the 175 that hold pixels.
int RowBytes4(int width) {
    return (width * 4 + 31) / 32 * 4;
}
int RowBytes1(int width) {
    return (width + 31) / 32 * 4;
}

// One 4-bit row, two pixels a byte, high nibble first, padded to a multiple of four bytes.
QByteArray PackedRow4(const IndexedPicture& picture, int y, int padTo) {
    // padTo must be at least half the width, rounded up, as the loop writes by index. The zero
    // fill is needed because pixels are merged in with OR; it also leaves the spare low nibble of
    // an odd width at 0.
    QByteArray row(padTo, '\0');
    for (int x = 0; x < picture.width; ++x) {
        const auto index = static_cast<char>(picture.At(x, y) & 0x0f);
        // Indices 10 and 3 at x = 0 and 1 give 0xa0 and then 0xa3.
        row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
    }
    return row;
}

// BITMAPINFOHEADER and the 16 palette entries (blue, green, red, 0).
void PutDibHeader(QByteArray& out, int width, int height, std::uint32_t imageBytes) {
    PutU32(out, 40);
    PutU32(out, static_cast<std::uint32_t>(width));
    // A positive height means that rows are stored bottom up, so callers must append them from the
    // last row to the first.
    PutU32(out, static_cast<std::uint32_t>(height));
    PutU16(out, 1);          // planes
    PutU16(out, 4);          // bits per pixel
    PutU32(out, 0);          // BI_RGB
    PutU32(out, imageBytes); // may be 0 for BI_RGB, given for readers that want it
    PutU32(out, 3780);       // 96 dots per inch
    PutU32(out, 3780);
    PutU32(out, 16); // colours used
    PutU32(out, 0);  // all important
}

void PutDibPalette(QByteArray& out, const Palette16& palette) {
    for (const QRgb colour : palette) {
        out.append(static_cast<char>(qBlue(colour)));
        out.append(static_cast<char>(qGreen(colour)));
        out.append(static_cast<char>(qRed(colour)));
        out.append('\0');
    }
}

// The checksum PNG puts behind each chunk. The table is built on the first call and holds the
// effect of eight single-bit steps for each byte value, so the loop below handles a whole byte at
// a time.
std::uint32_t Crc32(const QByteArray& bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (const char byte : bytes)
        c = table[(c ^ static_cast<std::uint8_t>(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The length counts the data alone, while the checksum covers the four type letters as well. That
// is why type and data are joined before Crc32 runs.
void PutPngChunk(QByteArray& out, const char* type, const QByteArray& data) {
    PutU32BigEndian(out, static_cast<std::uint32_t>(data.size()));
    QByteArray typed(type, 4);
    typed.append(data);
    out.append(typed);
    PutU32BigEndian(out, Crc32(typed));
}

// 4x4 ordered dither thresholds, centred on zero.
float Bayer(int x, int y) {
    static constexpr int matrix[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Adding a half centres the sixteen steps: entry 0 gives -0.46875 and entry 15 gives +0.46875,
    // so the pattern does not brighten or darken an area on average.
    return (static_cast<float>(matrix[y % 4][x % 4]) + 0.5f) / 16.0f - 0.5f;
}

} // namespace

QRgb IndexedPicture::ColourAt(int x, int y) const {
    const int index = At(x, y);
    if (transparentIndex && index == *transparentIndex) return qRgba(0, 0, 0, 0);
    // Alpha is forced to opaque so that the value can be compared directly with a pixel Qt has
    // decoded, whatever alpha the palette entry carries.
    return palette[static_cast<std::size_t>(index)] | 0xff000000u;
}

IndexedPicture Reduce(const QImage& source, const Palette16& palette,
                      std::optional<int> transparentIndex,
                      const std::vector<float>& ditherStrength) {
    // This format keeps colours unmultiplied by alpha, so a half-transparent edge pixel is matched
    // by its own colour and not by a darkened one.
    const QImage picture = source.convertToFormat(QImage::Format_ARGB32);
    IndexedPicture result;
    result.width = picture.width();
    result.height = picture.height();
    result.palette = palette;
    result.transparentIndex = transparentIndex;
    result.indices.resize(static_cast<std::size_t>(result.width * result.height));
    constexpr float spread = 48.0f;
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const auto at = static_cast<std::size_t>(y * result.width + x);
            if (transparentIndex && qAlpha(pixel) < 128) {
                result.indices[at] = static_cast<std::uint8_t>(*transparentIndex);
                continue;
            }
            // When strengths are given, there must be one per pixel, row by row from the top, as
            // they share the index of the output.
            const float strength = ditherStrength.empty() ? 0.0f : ditherStrength[at];
            // At full strength the shift runs from -22.5 to +22.5. The same amount goes to red,
            // green and blue, and may leave the range 0 to 255, which the float distances below
            // tolerate.
            const float offset = Bayer(x, y) * spread * strength;
            const float r = static_cast<float>(qRed(pixel)) + offset;
            const float g = static_cast<float>(qGreen(pixel)) + offset;
            const float b = static_cast<float>(qBlue(pixel)) + offset;
            int best = 0;
            float bestDistance = std::numeric_limits<float>::max();
            for (int i = 0; i < 16; ++i) {
                // Opaque pixels may not land on the transparent entry, even if its colour is the
                // nearest, or they would become holes in the picture.
                if (transparentIndex && i == *transparentIndex) continue;
                const QRgb c = palette[static_cast<std::size_t>(i)];
                const float dr = r - static_cast<float>(qRed(c));
                const float dg = g - static_cast<float>(qGreen(c));
                const float db = b - static_cast<float>(qBlue(c));
                // Weighted towards green, as the eye is.
                const float distance = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
                // On a tie the lower index wins, which keeps the result the same from run to run.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            result.indices[at] = static_cast<std::uint8_t>(best);
        }
    }
    return result;
}

QByteArray Bmp4(const IndexedPicture& picture) {
    const int rowBytes = RowBytes4(picture.width);
    const auto imageBytes = static_cast<std::uint32_t>(rowBytes * picture.height);
    // File header, info header and palette come to 118 bytes. For a 350 x 56 picture the pixels
    // add 176 * 56 = 9856, making a file of 9974 bytes.
    constexpr std::uint32_t pixelOffset = 14 + 40 + 16 * 4;
    QByteArray out;
    out.append("BM");
    PutU32(out, pixelOffset + imageBytes);
    PutU32(out, 0); // reserved
    PutU32(out, pixelOffset);
    PutDibHeader(out, picture.width, picture.height, imageBytes);
    PutDibPalette(out, picture.palette);
    for (int y = picture.height - 1; y >= 0; --y)
        out.append(PackedRow4(picture, y, rowBytes));
    return out;
}

QByteArray Png4(const IndexedPicture& picture) {
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    PutU32BigEndian(header, static_cast<std::uint32_t>(picture.width));
    PutU32BigEndian(header, static_cast<std::uint32_t>(picture.height));
    header.append('\x04');  // bit depth
    header.append('\x03');  // palette
    header.append(3, '\0'); // deflate, adaptive filtering, no interlace
    PutPngChunk(out, "IHDR", header);
    QByteArray colours;
    for (const QRgb colour : picture.palette) {
        colours.append(static_cast<char>(qRed(colour)));
        colours.append(static_cast<char>(qGreen(colour)));
        colours.append(static_cast<char>(qBlue(colour)));
    }
    PutPngChunk(out, "PLTE", colours);
    if (picture.transparentIndex) {
        // Entries beyond the end of this table count as opaque, so it can stop at the transparent
        // index: index 0 needs a single byte. The chunk has to stand between PLTE and IDAT.
        QByteArray alpha(*picture.transparentIndex + 1, '\xff');
        alpha[*picture.transparentIndex] = '\0';
        PutPngChunk(out, "tRNS", alpha);
    }
    QByteArray scanlines;
    const int rowBytes = (picture.width * 4 + 7) / 8;
    for (int y = 0; y < picture.height; ++y) {
        scanlines.append('\0'); // filter: none
        // PNG rows end at the last used byte, without the DIB padding. A width of 5 packs into 4
        // bytes, of which 3 are kept.
        scanlines.append(PackedRow4(picture, y, RowBytes4(picture.width)).left(rowBytes));
    }
    // qCompress gives a zlib stream behind a four-byte length; PNG wants the stream alone.
    PutPngChunk(out, "IDAT", qCompress(scanlines, 9).mid(4));
    PutPngChunk(out, "IEND", QByteArray());
    return out;
}

QByteArray Ico4(const std::vector<const IndexedPicture*>& pictures) {
    QByteArray directory;
    QByteArray images;
    PutU16(directory, 0); // reserved
    PutU16(directory, 1); // icon
    PutU16(directory, static_cast<std::uint16_t>(pictures.size()));
    // Directory and images grow side by side, so the offsets rely on the directory's final size,
    // known from the count. Two pictures start at 6 + 32 = 38; a first one of 32 x 32 takes 40 +
    // 64 + 512 + 128 = 744 bytes, which puts the second at 782.
    const auto firstOffset = static_cast<std::uint32_t>(6 + 16 * pictures.size());
    for (const IndexedPicture* picture : pictures) {
        QByteArray image;
        const int xorBytes = RowBytes4(picture->width) * picture->height;
        const int andBytes = RowBytes1(picture->width) * picture->height;
        // An icon's DIB is twice as high: the colour rows, then the mask rows.
        PutDibHeader(image, picture->width, picture->height * 2,
                     static_cast<std::uint32_t>(xorBytes + andBytes));
        PutDibPalette(image, picture->palette);
        for (int y = picture->height - 1; y >= 0; --y)
            image.append(PackedRow4(*picture, y, RowBytes4(picture->width)));
        for (int y = picture->height - 1; y >= 0; --y) {
            QByteArray row(RowBytes1(picture->width), '\0');
            for (int x = 0; x < picture->width; ++x) {
                // A set mask bit keeps the background, with the leftmost pixel in the highest bit.
                // The colour rows still hold the transparent entry there, and black is the colour
                // that leaves the background unchanged when combined with it.
                if (picture->transparentIndex && picture->At(x, y) == *picture->transparentIndex)
                    row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
            }
            image.append(row);
        }
        // The size field is one byte wide, so 256 is stored as 0.
        directory.append(static_cast<char>(picture->width == 256 ? 0 : picture->width));
        directory.append(static_cast<char>(picture->height == 256 ? 0 : picture->height));
        directory.append(static_cast<char>(16)); // colours
        directory.append('\0');
        PutU16(directory, 1); // planes
        PutU16(directory, 4); // bits per pixel
        PutU32(directory, static_cast<std::uint32_t>(image.size()));
        PutU32(directory, firstOffset + static_cast<std::uint32_t>(images.size()));
        images.append(image);
    }
    return directory + images;
}

bool ReadsBackAs(const QByteArray& bytes, const char* format, const IndexedPicture& picture) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    // An icon file holds several pictures: find the one of this size.
    do {
        const QImage image = reader.read();
        if (image.isNull()) return false;
        // In a do-while loop, continue goes on to the condition, so a picture of another size
        // moves the reader to the next one.
        if (image.width() != picture.width || image.height() != picture.height) continue;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                QRgb seen = image.pixel(x, y);
                QRgb expected = picture.ColourAt(x, y);
                // Two fully transparent pixels match whatever colour lies beneath, since decoders
                // may differ in what they leave there.
                if (qAlpha(expected) == 0 && qAlpha(seen) == 0) continue;
                if (seen != expected) return false;
            }
        }
        return true;
    } while (reader.jumpToNextImage());
    return false;
}
