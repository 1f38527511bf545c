#pragma once
// The program's identity in one place: names, versions, host and address. The numbers come from
// the project version the build passes in (VARNEL_VERSION and its parts).

#ifndef VARNEL_VERSION
#error "VARNEL_VERSION and its parts come from the build (compile definitions of varnel_gui)"
#endif

#define VARNEL_STRINGIFY_(x) #x
#define VARNEL_STRINGIFY(x) VARNEL_STRINGIFY_(x)
#define VARNEL_MAJOR_TEXT VARNEL_STRINGIFY(VARNEL_VERSION_MAJOR)
#define VARNEL_MINOR_TEXT VARNEL_STRINGIFY(VARNEL_VERSION_MINOR)
#define VARNEL_PATCH_TEXT VARNEL_STRINGIFY(VARNEL_VERSION_PATCH)
#define VARNEL_PRODUCT_NAME "Varnel"
#define VARNEL_HOST_NAME "varnel.example.org"

inline constexpr const char* kProductName = VARNEL_PRODUCT_NAME;
inline constexpr const char* kInternalName = VARNEL_PRODUCT_NAME;
// Four parts: major.minor.release.build.
inline constexpr const char* kFileVersion = VARNEL_VERSION;
inline constexpr const char* kProductVersion =
    VARNEL_MAJOR_TEXT "." VARNEL_MINOR_TEXT " release " VARNEL_PATCH_TEXT;
// Name and three parts, as the about window's title shows it.
inline constexpr const char* kProductTitle =
    VARNEL_PRODUCT_NAME " " VARNEL_MAJOR_TEXT "." VARNEL_MINOR_TEXT "." VARNEL_PATCH_TEXT;
inline constexpr const char* kCopyright = "Copyright \u00a9 2026 the Varnel developers";
inline constexpr const char* kHostName = VARNEL_HOST_NAME;
inline constexpr const char* kWebAddress = "https://" VARNEL_HOST_NAME "/";
// Base name of the desktop entry and of the icon in the icon theme.
inline constexpr const char* kDesktopFileName = "varnel";

// Names the application, its version, organisation domain and desktop entry for Qt (window
// manager, settings paths, --version).
void ApplyVersionInfo();
