/*
 * Goes through a fixed table of faces, loads the font files of each family the system does not
 * list, and gives every family a substitution list whether or not loading worked. It uses the font
 * database, so the QGuiApplication must exist first.
 */
#include "toolkit/window_fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace {

struct Face {
    const char* family;
    QStringList files;
};

} // namespace

QStringList UseWindowFonts(const QString& folder) {
    const Face faces[] = {
        {"Tahoma", {QStringLiteral("tahoma.ttf"), QStringLiteral("tahomabd.ttf")}},
        {"MS Sans Serif", {QStringLiteral("ms_sans_serif.ttf")}},
    };
    QStringList added;
    const QStringList known = QFontDatabase::families();
    for (const Face& face : faces) {
        const QString family = QString::fromLatin1(face.family);
        if (!known.contains(family, Qt::CaseInsensitive)) {
            for (const QString& file : face.files) {
                const int id = QFontDatabase::addApplicationFont(QDir(folder).filePath(file));
                // A file that is missing or unreadable is skipped, and the face's other files are
                // still tried.
                if (id < 0) continue;
                // Two files, such as tahoma.ttf and tahomabd.ttf, can report the same family,
                // which is then returned once.
                for (const QString& registered : QFontDatabase::applicationFontFamilies(id))
                    if (!added.contains(registered)) added.append(registered);
            }
        }
        // Narrow faces of about the same widths, for a system without fonts-wine.
        QFont::insertSubstitutions(family,
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                    QStringLiteral("DejaVu Sans")});
    }
    return added;
}
