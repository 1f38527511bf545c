// Writes the program's pictures and icons into the folder given (resources/): the about window's
// banner and side strip, the 16-colour window icons and icon file, and the desktop icon sizes.
// Same input, same bytes: nothing here depends on fonts, time or chance.
#include "art.h"
#include "indexed_writers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

namespace {

bool Write(const QDir& folder, const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

bool WriteChecked(const QDir& folder, const QString& name, const QByteArray& bytes,
                  const char* format, const std::vector<const IndexedPicture*>& pictures) {
    for (const IndexedPicture* picture : pictures) {
        if (!ReadsBackAs(bytes, format, *picture)) {
            std::fprintf(stderr, "make_pictures: Qt does not read %s back as written\n",
                         qPrintable(name));
            return false;
        }
    }
    return Write(folder, name, bytes);
}

// Qt's PNG writer reads quality as the inverse of compression: 0 packs hardest.
bool WriteQt(const QDir& folder, const QString& name, const QImage& image, const char* format,
             int quality) {
    QImageWriter writer(folder.filePath(name), format);
    writer.setQuality(quality);
    if (!writer.write(image)) {
        std::fprintf(stderr, "make_pictures: cannot write %s: %s\n", qPrintable(name),
                     qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <resources folder>\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists()) {
        std::fprintf(stderr, "make_pictures: no folder %s\n", argv[1]);
        return 2;
    }
    const Palette16& palette = VarnelPalette();
    bool ok = true;

    const Banner banner = DrawBanner();
    const IndexedPicture banner16 = Reduce(banner.picture, palette, {}, banner.ditherStrength);
    ok = WriteChecked(folder, "banner.bmp", Bmp4(banner16), "bmp", {&banner16}) && ok;

    ok = WriteQt(folder, "side.jpg", DrawSide(), "jpg", 92) && ok;

    const IndexedPicture icon32 = Reduce(DrawIcon(32), palette, kTransparentIndex);
    const IndexedPicture icon16 = Reduce(DrawIcon(16), palette, kTransparentIndex);
    ok = WriteChecked(folder, "varnel-32.png", Png4(icon32), "png", {&icon32}) && ok;
    ok = WriteChecked(folder, "varnel-16.png", Png4(icon16), "png", {&icon16}) && ok;
    ok = WriteChecked(folder, "varnel.ico", Ico4({&icon32, &icon16}), "ico", {&icon32, &icon16}) &&
         ok;

    // Desktop sizes in full colour; 16 and 32 are the window icons above.
    for (const int size : {48, 64, 128, 256})
        ok = WriteQt(folder, QStringLiteral("varnel-%1.png").arg(size), DrawIcon(size), "png", 0) &&
             ok;
    return ok ? 0 : 1;
}
