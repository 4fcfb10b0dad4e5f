#include "platform/system_colors.h"

#include <QGuiApplication>

#include <iterator>

namespace quillon::platform {

namespace {

struct SystemRole
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// System colour indexes 0..24 (the low bits of a system colour value), each to the nearest
// palette role.
constexpr SystemRole kSystemRoles[] = {
    {QPalette::Active, QPalette::Button},          // 0 scroll bar
    {QPalette::Active, QPalette::Window},          // 1 desktop
    {QPalette::Active, QPalette::Highlight},       // 2 active caption
    {QPalette::Active, QPalette::Mid},             // 3 inactive caption
    {QPalette::Active, QPalette::Window},          // 4 menu
    {QPalette::Active, QPalette::Base},            // 5 window
    {QPalette::Active, QPalette::Shadow},          // 6 window frame
    {QPalette::Active, QPalette::WindowText},      // 7 menu text
    {QPalette::Active, QPalette::Text},            // 8 window text
    {QPalette::Active, QPalette::HighlightedText}, // 9 caption text
    {QPalette::Active, QPalette::Button},          // 10 active border
    {QPalette::Active, QPalette::Button},          // 11 inactive border
    {QPalette::Active, QPalette::Mid},             // 12 application workspace
    {QPalette::Active, QPalette::Highlight},       // 13 highlight
    {QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
    {QPalette::Active, QPalette::Button},          // 15 button face
    {QPalette::Active, QPalette::Dark},            // 16 button shadow
    {QPalette::Disabled, QPalette::Text},          // 17 gray text
    {QPalette::Active, QPalette::ButtonText},      // 18 button text
    {QPalette::Disabled, QPalette::WindowText},    // 19 inactive caption text
    {QPalette::Active, QPalette::Light},           // 20 button highlight
    {QPalette::Active, QPalette::Shadow},          // 21 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},        // 22 3-D light
    {QPalette::Active, QPalette::ToolTipText},     // 23 tooltip text
    {QPalette::Active, QPalette::ToolTipBase},     // 24 tooltip background
};

} // namespace

QColor OleTranslateColor(OleColor value, const QPalette& palette)
{
    if (!isSystemColor(value))
        return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    const OleColor index = value & ~kSystemColorFlag;
    if (index >= std::size(kSystemRoles))
        return QColor(0, 0, 0);
    const SystemRole& entry = kSystemRoles[index];
    QColor color = palette.color(entry.group, entry.role);
    color.setAlpha(255);
    return color;
}

QColor OleTranslateColor(OleColor value, const QPalette* palette)
{
    if (palette)
        return OleTranslateColor(value, *palette);
    return OleTranslateColor(value, QGuiApplication::palette());
}

OleColor toOleColor(const QColor& color)
{
    return oleRgb(color.red(), color.green(), color.blue());
}

} // namespace quillon::platform
