#pragma once
// The faces the windows are laid out for: Tahoma and MS Sans Serif, in the freely licensed
// versions made to the same metrics that Debian ships in fonts-wine. Where fontconfig does not list
// them, they are registered from that folder for this process; where they are missing altogether,
// metric-compatible substitutes stand in.

#include <QString>
#include <QStringList>

inline constexpr const char* kWindowFontFolder = "/usr/share/wine/fonts";

// Registers the faces found in folder that the font database lacks; returns the families added.
// Also sets the substitutes for a face that is still missing.
QStringList UseWindowFonts(const QString& folder = QString::fromLatin1(kWindowFontFolder));
