/*
 * Caps the application font at 8 points, so 9 becomes 8 while 7.5 stays, and narrows it.
 */
#include "widgets/program_font.h"

#include <QApplication>
#include <QFont>

#include <algorithm>

namespace quillon::widgets {

void applyProgramFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(std::min(font.pointSizeF(), 8.0));
    font.setStretch(QFont::SemiCondensed);
    QApplication::setFont(font);
}

} // namespace quillon::widgets
