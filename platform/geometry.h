// The fixed layout of the main window: its caption, its client area and the
// picture area docked in it. Sizes are pixels at 15 twips to the pixel.
#pragma once

#include <string_view>

namespace flatfour {

inline constexpr std::string_view kCaption =
    "Valtu   FlatFour(H-4)EvenFiring   BalancedInertiaForcesAndMoments           "
    "Use: SpaceBar + - / * mouse , .      ESC to Quit";

inline constexpr int kClientWidth = 1018;
inline constexpr int kClientHeight = 736;

// Picture1 spans the client area's width and reaches 32 rows below it.
inline constexpr int kPictureWidth = kClientWidth;
inline constexpr int kPictureHeight = 768;

// The sunken 3-D edge around Picture1, and the inner area it encloses.
inline constexpr int kBorder = 2;
inline constexpr int kInnerWidth = kPictureWidth - 2 * kBorder;    // 1014
inline constexpr int kInnerHeight = kPictureHeight - 2 * kBorder;  // 764

// Picture1's own scale laid over the inner area. The width is the
// single-precision value the window definition stores for 14.8828.
inline constexpr float kScaleWidth = 14.882802f;
inline constexpr float kScaleHeight = 29.84375f;

// Every frame picture measures this.
inline constexpr int kFrameWidth = 1024;
inline constexpr int kFrameHeight = 768;

}  // namespace flatfour
