#pragma once
// The pictures and icons (resources/varnel.qrc) live in a static library, so they are registered
// explicitly before first use. Calling again does no harm.

// Window icon: ":/icons/varnel-16.png" and ":/icons/varnel-32.png".
inline constexpr const char* kWindowIcon16 = ":/icons/varnel-16.png";
inline constexpr const char* kWindowIcon32 = ":/icons/varnel-32.png";
inline constexpr const char* kBannerPicture = ":/pictures/banner.bmp";
inline constexpr const char* kSidePicture = ":/pictures/side.jpg";

void InitVarnelResources();
