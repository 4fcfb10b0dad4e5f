#pragma once

#include "platform/twips.h"

#include <QRect>
#include <QtGlobal>

namespace quillon::services {

// The small dialogs' designed places and sizes are twips.
using platform::kTwipsPerPixel;
using platform::twipsToPixels;

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

} // namespace quillon::services
