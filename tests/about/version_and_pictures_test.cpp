// The program's identity as Qt and the desktop see it, and the pictures and icons it carries.
#include "about/resources_init.h"
#include "about/version_info.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QSet>
#include <QVersionNumber>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Checks the program's identity strings against the version the build expects, and the pictures by
// decoding them and looking at size, format and colours. The tests of compiled-in pictures call
// InitVarnelResources before opening a resource path, while the icon file is read from the source
// tree. Colours collects the distinct pixel values of an image as ARGB, so two pixels that differ
// only in alpha count as two colours.
QSet<QRgb> Colours(const QImage& image) {
    QSet<QRgb> colours;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            colours.insert(argb.pixel(x, y));
    return colours;
}

TEST(VersionInfo, QtKnowsTheProgramByItsNameVersionDomainAndDesktopEntry) {
    ApplyVersionInfo();
    EXPECT_EQ(QCoreApplication::applicationName(), "Varnel");
    EXPECT_EQ(QCoreApplication::applicationVersion(), VARNEL_EXPECTED_VERSION);
    EXPECT_EQ(QCoreApplication::organizationDomain(), "varnel.example.org");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "varnel");

    const QVersionNumber version =
        QVersionNumber::fromString(QStringLiteral(VARNEL_EXPECTED_VERSION));
    ASSERT_EQ(version.segmentCount(), 4);
    EXPECT_EQ(QString::fromUtf8(kProductVersion), QStringLiteral("%1.%2 release %3")
                                                      .arg(version.majorVersion())
                                                      .arg(version.minorVersion())
                                                      .arg(version.microVersion()));
    EXPECT_EQ(QString::fromUtf8(kFileVersion), version.toString());
    EXPECT_STREQ(kInternalName, kProductName);
    EXPECT_EQ(QUrl(QString::fromUtf8(kWebAddress)).host(), QString::fromUtf8(kHostName));
}

TEST(Pictures, BannerIsA16ColourBitmapOfItsControlsSize) {
    InitVarnelResources();
    QFile file(kBannerPicture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A bitmap's 14-byte file header and 40-byte info header make 54 bytes, so the reads at
    // offsets 28 and 30 stay inside the data. The raw header is read because a decoded image need
    // not keep the file's depth.
    ASSERT_GE(bytes.size(), 54);
    EXPECT_TRUE(bytes.startsWith("BM"));
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 4) << "bits per pixel";
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 30), 0u) << "BI_RGB";

    const QImage banner(kBannerPicture);
    EXPECT_EQ(banner.size(), QSize(350, 56));
    EXPECT_LE(Colours(banner).size(), 16);
    // A lower bound as well, so that a blank or two-tone picture does not pass.
    EXPECT_GT(Colours(banner).size(), 2);
}

TEST(Pictures, SideStripIsAColourJpegOfItsControlsSize) {
    InitVarnelResources();
    QImageReader reader(kSidePicture);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage side = reader.read();
    EXPECT_EQ(side.size(), QSize(47, 259));
    EXPECT_FALSE(side.isGrayscale());
}

TEST(Pictures, WindowIconsAre16ColoursWithATransparentSurround) {
    InitVarnelResources();
    for (const auto& [path, side] : {std::pair{kWindowIcon16, 16}, std::pair{kWindowIcon32, 32}}) {
        const QImage icon(path);
        ASSERT_EQ(icon.size(), QSize(side, side)) << path;
        // Alpha is part of the count, so the transparent surround uses up one of the sixteen.
        EXPECT_LE(Colours(icon).size(), 16) << path;
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << path;
        EXPECT_EQ(qAlpha(icon.pixel(side / 2, side / 2)), 255) << path;
    }
}

TEST(Pictures, IconFileHoldsBothWindowIconSizesIn16Colours) {
    // Not compiled in: it sits beside the resource list for those who want an icon file.
    const QString path = QStringLiteral(VARNEL_SOURCE_DIR "/resources/varnel.ico");
    QImageReader reader(path, "ico");
    QList<QSize> sizes;
    // The reader starts on the first image, so each pass reads before it moves on; a plain while
    // loop on the jump would miss that one.
    do {
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        sizes << image.size();
        EXPECT_LE(Colours(image).size(), 16);
    } while (reader.jumpToNextImage());
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
}

} // namespace
