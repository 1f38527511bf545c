/*
 * Passes the program's name, version, host and desktop entry to Qt through static setters, which
 * need no application object.
 */
#include "about/version_info.h"

#include <QGuiApplication>

void ApplyVersionInfo() {
    QCoreApplication::setApplicationName(QString::fromUtf8(kProductName));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(kFileVersion));
    QCoreApplication::setOrganizationDomain(QString::fromUtf8(kHostName));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(kDesktopFileName));
}
