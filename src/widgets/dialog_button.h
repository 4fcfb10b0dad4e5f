#pragma once

#include "widgets/cmdx.h"

#include <QRect>
#include <QString>

namespace quillon::widgets {

// A dialog's push button from its design values: the caption, its access key (none when
// empty), the raised border of dialog buttons and no mask colour, at rect in its parent.
CmdX* makeDialogButton(QWidget* parent, const char* name, const QString& caption,
                       const QString& accessKey, const QRect& rect);

} // namespace quillon::widgets
