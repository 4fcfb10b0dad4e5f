#pragma once

#include <QColor>
#include <QPalette>
#include <QtGlobal>

namespace quillon::platform {

// Packed colour values, the form stored control properties hold: 0x00BBGGRR (blue in the high
// byte); a value with the top bit set names a system colour by its index.
using OleColor = quint32;

constexpr OleColor kSystemColorFlag = 0x80000000;
constexpr OleColor kSysMenu = 0x80000004;
constexpr OleColor kSysWindow = 0x80000005;
constexpr OleColor kSysHighlight = 0x8000000D;
constexpr OleColor kSysHighlightText = 0x8000000E;
constexpr OleColor kSysButtonFace = 0x8000000F;
constexpr OleColor kSysButtonShadow = 0x80000010;
constexpr OleColor kSysGrayText = 0x80000011;
constexpr OleColor kSysButtonText = 0x80000012;
constexpr OleColor kSysButtonHighlight = 0x80000014;
constexpr OleColor kOleBlack = 0x000000;
constexpr OleColor kOleWhite = 0xFFFFFF;
constexpr OleColor kOleGreen = 0x00FF00;

constexpr bool isSystemColor(OleColor value)
{
    return (value & kSystemColorFlag) != 0;
}

// The colour a packed value stands for; system colours come from the palette's roles
// (the application palette when none is given). An unknown system index gives black.
QColor OleTranslateColor(OleColor value, const QPalette* palette = nullptr);
QColor OleTranslateColor(OleColor value, const QPalette& palette);

// The plain packed value (0x00BBGGRR) of a colour.
OleColor toOleColor(const QColor& color);
// Builds 0x00BBGGRR from its channels.
constexpr OleColor oleRgb(int red, int green, int blue)
{
    return OleColor(red & 0xFF) | (OleColor(green & 0xFF) << 8) | (OleColor(blue & 0xFF) << 16);
}

} // namespace quillon::platform
