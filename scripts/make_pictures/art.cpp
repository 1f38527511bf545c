#include "art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace {

const QColor kInk(8, 24, 64);        // deepest navy
const QColor kNavy(16, 44, 110);     // platter rim, banner left
const QColor kBlue(28, 78, 168);     // platter face
const QColor kMidBlue(52, 120, 204); // platter tracks
const QColor kSky(120, 176, 232);    // light tracks
const QColor kPale(206, 228, 246);   // highlights
const QColor kWhite(255, 255, 255);
const QColor kDeepTeal(0, 78, 96);
const QColor kTeal(0, 128, 128);
const QColor kLightTeal(36, 172, 170);
const QColor kAqua(128, 218, 210);
const QColor kSlate(60, 70, 90);
const QColor kGrey(128, 138, 156);
const QColor kSilver(196, 204, 214);
const QColor kAmber(244, 156, 36); // the gauge needle

// Angles in degrees, counter-clockwise from three o'clock, y pointing down as on screen.
QPointF Polar(QPointF centre, double radius, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}

// The platter with its gauge in a square of side `side` at `origin`. `detail` 0 draws the
// fewest strokes (16 px), 1 a few tracks and ticks (32 px), 2 everything.
void PaintPlatter(QPainter& p, QPointF origin, double side, int detail, bool fullColour) {
    const QPointF c(origin.x() + side / 2, origin.y() + side / 2);
    const double r = side / 2 - (detail == 0 ? 0.5 : side / 48.0);
    p.save();
    // At 16 px blended edges only turn into stray palette colours.
    p.setRenderHint(QPainter::Antialiasing, detail > 0);

    // Rim and face.
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawEllipse(c, r, r);
    if (fullColour) {
        QRadialGradient face(c - QPointF(r * 0.3, r * 0.35), r * 1.2);
        face.setColorAt(0, kMidBlue);
        face.setColorAt(0.6, kBlue);
        face.setColorAt(1, kNavy);
        p.setBrush(face);
    } else {
        p.setBrush(kBlue);
    }
    const double face = r * (detail == 0 ? 0.80 : 0.88);
    p.drawEllipse(c, face, face);

    // Tracks: thin rings in lighter blue.
    if (detail > 0) {
        p.setBrush(Qt::NoBrush);
        const int tracks = detail == 1 ? 1 : 3;
        for (int i = 0; i < tracks; ++i) {
            const double tr = face * (detail == 1 ? 0.55 : 0.40 + 0.15 * i);
            p.setPen(QPen(i % 2 ? kSky : kMidBlue, std::max(1.0, side / 96.0)));
            p.drawEllipse(c, tr, tr);
        }
    }

    // Gauge: a scale over the upper part of the face, light to teal to aqua as it rises.
    const double scaleOuter = face * 0.92;
    const double scaleInner = face * (detail == 0 ? 0.62 : 0.74);
    const int ticks = detail == 0 ? 3 : detail == 1 ? 7 : 13;
    for (int i = 0; i < ticks; ++i) {
        const double angle = 210.0 - 240.0 * i / (ticks - 1);
        const bool major = detail < 2 || i % 2 == 0;
        const double rise = static_cast<double>(i) / (ticks - 1);
        const QColor colour = rise < 0.45 ? kPale : rise < 0.8 ? kAqua : kAmber;
        p.setPen(QPen(colour, std::max(1.0, side / (major ? 20.0 : 36.0)), Qt::SolidLine,
                      detail == 0 ? Qt::FlatCap : Qt::RoundCap));
        p.drawLine(Polar(c, major ? scaleInner : (scaleInner + scaleOuter) / 2, angle),
                   Polar(c, scaleOuter, angle));
    }

    // Needle, well into the fast end.
    const double needleAngle = 38.0;
    QPainterPath needle;
    const double width = detail == 0 ? 2.5 : std::max(1.5, side / 14.0);
    needle.moveTo(Polar(c, face * 0.80, needleAngle));
    needle.lineTo(Polar(c, width / 2, needleAngle + 90));
    needle.lineTo(Polar(c, face * 0.22, needleAngle + 180));
    needle.lineTo(Polar(c, width / 2, needleAngle - 90));
    needle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawPath(needle);

    // Hub.
    const double hub = std::max(1.5, side * 0.10);
    p.setBrush(kSilver);
    p.drawEllipse(c, hub, hub);
    if (detail > 0) {
        p.setBrush(kInk);
        p.drawEllipse(c, hub * 0.45, hub * 0.45);
    }
    p.restore();
}

// "Varnel" as strokes, baseline at y = 0, x-height 1, ascender 1.4; returns the advance.
double AddLetters(QPainterPath& path) {
    double x = 0;
    // V
    path.moveTo(x, -1.4);
    path.lineTo(x + 0.58, 0);
    path.lineTo(x + 1.16, -1.4);
    x += 1.38;
    // a: a bowl and its stem
    path.addEllipse(QRectF(x, -1.0, 0.86, 1.0));
    path.moveTo(x + 0.86, -1.0);
    path.lineTo(x + 0.86, 0);
    x += 1.22;
    // r
    path.moveTo(x, -1.0);
    path.lineTo(x, 0);
    path.moveTo(x, -0.52);
    path.cubicTo(x + 0.05, -0.92, x + 0.35, -1.02, x + 0.68, -0.96);
    x += 0.96;
    // n
    path.moveTo(x, -1.0);
    path.lineTo(x, 0);
    path.moveTo(x, -0.58);
    path.cubicTo(x + 0.05, -1.08, x + 0.84, -1.10, x + 0.84, -0.52);
    path.lineTo(x + 0.84, 0);
    x += 1.20;
    // e: the bar, then the bowl round the top and back under
    path.moveTo(x + 0.02, -0.50);
    path.lineTo(x + 0.86, -0.50);
    path.arcTo(QRectF(x, -1.0, 0.88, 1.0), 0, 295);
    x += 1.18;
    // l
    path.moveTo(x, -1.4);
    path.lineTo(x, 0);
    return x;
}

// The word at `baseline`, x-height `size`, leaning forward for speed.
void PaintWord(QPainter& p, QPointF baseline, double size, const QColor& colour, double stroke) {
    QPainterPath letters;
    AddLetters(letters);
    QTransform place;
    place.translate(baseline.x(), baseline.y());
    place.shear(-0.18, 0);
    place.scale(size, size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(place.map(letters));
    p.restore();
}

} // namespace

const Palette16& VarnelPalette() {
    static const Palette16 palette{
        qRgb(0, 0, 0), kInk.rgb(),   kNavy.rgb(),     kBlue.rgb(),  kMidBlue.rgb(),   kSky.rgb(),
        kPale.rgb(),   kWhite.rgb(), kDeepTeal.rgb(), kTeal.rgb(),  kLightTeal.rgb(), kAqua.rgb(),
        kSlate.rgb(),  kGrey.rgb(),  kSilver.rgb(),   kAmber.rgb(),
    };
    return palette;
}

QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const int detail = size <= 16 ? 0 : size <= 32 ? 1 : 2;
    PaintPlatter(p, QPointF(0, 0), size, detail, size > 32);
    return image;
}

Banner DrawBanner() {
    constexpr int width = 350;
    constexpr int height = 56;
    QImage background(width, height, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&background);
        QLinearGradient sweep(0, 0, width, 0);
        sweep.setColorAt(0, kInk);
        sweep.setColorAt(0.45, kNavy);
        sweep.setColorAt(1, kTeal);
        p.fillRect(background.rect(), sweep);
    }

    QImage art(width, height, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    {
        QPainter p(&art);
        PaintPlatter(p, QPointF(6, 4), 48, 2, false);
        // Speed streaks trailing the word.
        p.setRenderHint(QPainter::Antialiasing, false);
        const struct {
            int y, from, to;
            QColor colour;
        } streaks[] = {{20, 238, 336, kAqua},
                       {28, 226, 318, kLightTeal},
                       {36, 244, 342, kSky},
                       {44, 232, 300, kLightTeal}};
        for (const auto& s : streaks)
            p.fillRect(QRect(s.from, s.y, s.to - s.from, 2), s.colour);
        PaintWord(p, QPointF(74, 44), 21, kInk, 5.4);
        PaintWord(p, QPointF(72, 42), 21, kWhite, 4.6);
    }

    Banner banner;
    banner.picture = background;
    {
        QPainter p(&banner.picture);
        p.drawImage(0, 0, art);
    }
    banner.ditherStrength.resize(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            banner.ditherStrength[static_cast<std::size_t>(y * width + x)] =
                1.0f - static_cast<float>(qAlpha(art.pixel(x, y))) / 255.0f;
    return banner;
}

QImage DrawSide() {
    constexpr int width = 47;
    constexpr int height = 259;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient fall(0, 0, 0, height);
    fall.setColorAt(0, kInk);
    fall.setColorAt(0.55, kNavy);
    fall.setColorAt(1, kTeal);
    p.fillRect(image.rect(), fall);
    p.setRenderHint(QPainter::Antialiasing, true);

    // The edge of a large platter, its centre beyond the left border.
    const QPointF centre(-34, 150);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
        QColor ring = i % 2 ? kSky : kLightTeal;
        ring.setAlphaF(0.55f - 0.06f * static_cast<float>(i));
        p.setPen(QPen(ring, i == 0 ? 2.0 : 1.2));
        const double radius = 60.0 + 8.0 * i;
        p.drawEllipse(centre, radius, radius);
    }
    // Gauge ticks between the rings, the fast end at the top.
    for (int i = 0; i < 7; ++i) {
        const double angle = -50.0 + 20.0 * i;
        QColor tick = i >= 5 ? kAmber : kPale;
        tick.setAlphaF(0.85f);
        p.setPen(QPen(tick, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(Polar(centre, 36, angle), Polar(centre, 48, angle));
    }
    QPen needle(kAmber, 2.5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(needle);
    p.drawLine(Polar(centre, 30, 40), Polar(centre, 70, 40));
    // Data flowing down: short dashes in three lanes.
    for (int lane = 0; lane < 3; ++lane) {
        QColor dash = lane == 1 ? kAqua : kSky;
        dash.setAlphaF(0.5f);
        p.setPen(QPen(dash, 1.5, Qt::SolidLine, Qt::RoundCap));
        const double x = 12.0 + 11.0 * lane;
        for (int y = 8 + 6 * lane; y < 70; y += 14)
            p.drawLine(QPointF(x, y), QPointF(x, y + 6));
        for (int y = 214 + 4 * lane; y < height - 6; y += 12)
            p.drawLine(QPointF(x, y), QPointF(x, y + 5));
    }
    return image;
}
