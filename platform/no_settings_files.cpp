#include "platform/no_settings_files.h"

#include <QSettings>

void KeepNoSettingsFiles() {
    // A device file is no folder: below it no settings file exists and none can be made, so a
    // write ends in Qt's access error, with nothing created on the way.
    const QString nowhere = QStringLiteral("/dev/null");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, nowhere);
}
