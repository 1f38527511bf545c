// varnel-cli runs on a server with no display: neither it nor any library it loads is a GUI one.
#include "cli_process.h"

#include <QRegularExpression>

namespace {

// Runs readelf and ldd on varnel-cli and searches what they print for names of GUI libraries. The
// first lists the libraries the program itself names, the second also those that these pull in.
// Each test first requires a library that must be there, so the empty string returned after a
// failure or a 30 s timeout cannot pass as a list without GUI libraries.
QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed";
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The word boundary ends the name: libxcb-render.so.0 matches as xcb, libGLdispatch.so.0 does not
// match as GL.
const QRegularExpression kGuiLibrary(
    R"(lib(Qt6(Gui|Widgets|OpenGL|XcbQpa|DBus)|X11|xcb|GL|GLX|EGL|OpenGL|wayland|xkbcommon|fontconfig|freetype)\b[^ ]*\.so)");

TEST(CliLinkage, DirectDependenciesIncludeNoGuiLibrary) {
    const QString dynamic = Output("readelf", {"-d", CliProgram()});
    ASSERT_TRUE(dynamic.contains("(NEEDED)")) << dynamic.toStdString();
    EXPECT_TRUE(dynamic.contains("libQt6Core.so")) << "the check must see the real list";
    const QRegularExpressionMatch gui = kGuiLibrary.match(dynamic);
    EXPECT_FALSE(gui.hasMatch()) << gui.captured(0).toStdString();
}

TEST(CliLinkage, NoLibraryItLoadsIsAGuiLibrary) {
    const QString loaded = Output("ldd", {CliProgram()});
    ASSERT_TRUE(loaded.contains("libc.so")) << loaded.toStdString();
    const QRegularExpressionMatch gui = kGuiLibrary.match(loaded);
    EXPECT_FALSE(gui.hasMatch()) << gui.captured(0).toStdString();
}

} // namespace
