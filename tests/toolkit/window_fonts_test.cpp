/*
 * Checks which faces text is really drawn in and what UseWindowFonts reports as newly registered.
 * The tests share Qt's process-wide font database and substitution table, so they depend on the
 * faces registered at start.
 */
#include "toolkit/window_fonts.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The application object has registered them at start, from fonts-wine (installed by setup).
TEST(WindowFonts, TheWindowsFacesAreTheOnesDrawn) {
    for (const char* family : {"Tahoma", "MS Sans Serif"}) {
        SCOPED_TRACE(family);
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(11);
        // QFontInfo names the face Qt matched; QFont::family() would merely repeat the request.
        EXPECT_EQ(QFontInfo(font).family().toStdString(), family);
        font.setBold(true);
        EXPECT_EQ(QFontInfo(font).family().toStdString(), family);
    }
}

TEST(WindowFonts, FacesTheDatabaseListsAreNotRegisteredAgain) {
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Tahoma")));
    EXPECT_TRUE(UseWindowFonts().isEmpty());
}

// Without the faces, the substitutes stand in; a folder without them registers nothing.
TEST(WindowFonts, AFolderWithoutTheFacesLeavesTheSubstitutes) {
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // Has a font's file name but plain text inside, so a matching name alone must not count as a
    // face.
    QFile notAFont(QDir(empty.path()).filePath(QStringLiteral("tahoma.ttf")));
    ASSERT_TRUE(notAFont.open(QIODevice::WriteOnly));
    notAFont.write("not a font");
    notAFont.close();
    for (const QString& folder : {empty.path(), empty.path() + QStringLiteral("/missing")}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_TRUE(UseWindowFonts(folder).isEmpty());
    }
    // value(0) yields an empty string when there is no substitute, so a missing entry fails the
    // comparison instead of reading past the list.
    for (const char* family : {"Tahoma", "MS Sans Serif"})
        EXPECT_EQ(QFont::substitutes(QString::fromLatin1(family)).value(0).toLower(),
                  QStringLiteral("liberation sans"))
            << family;
}

} // namespace
