#pragma once

#include "platform/text_rules.h"

#include <QtGlobal>

#include <cmath>

// Twips, the unit of the designed places and sizes and of the window places the settings keep:
// 15 to a pixel, fixed. The parts of the program convert to pixels by three rules, each with
// one conversion here.
namespace quillon::platform {

inline constexpr int kTwipsPerPixel = 15;

constexpr int pixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

// Nearest pixel, halves away from zero: the small dialogs' designed places and sizes (a whole
// number of twips never falls on a half) and the preview window's stored place.
constexpr int twipsToPixels(int twips)
{
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}
inline int twipsToPixels(double twips)
{
    return int(std::lround(twips / kTwipsPerPixel));
}

// Nearest pixel, halves to the even one: the main window's stored Left and Top.
inline int twipsToPixelsHalfEven(double twips)
{
    return int(text_rules::RoundHalfEven(twips / kTwipsPerPixel));
}

// Whole pixels, the remainder dropped (towards zero): the main window's Width and Height.
inline int twipsToWholePixels(int twips)
{
    return int(text_rules::IntDiv(twips, kTwipsPerPixel));
}

} // namespace quillon::platform
