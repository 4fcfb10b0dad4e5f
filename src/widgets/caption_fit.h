#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace quillon::widgets {

// Texts a control shows at times beyond its present caption (a status panel's messages, the
// items a list gets later); fitCaptions makes room for the widest of them.
void setShownCaptions(QWidget* control, const QStringList& captions);

// The width control needs to show caption whole in its own font: a label inside its margins,
// a check box or option button after its indicator, a combo box in the field beside its arrow.
// 0 for a control without a caption.
int captionWidth(const QWidget* control, const QString& caption);

// Widens the controls of pane whose places are too narrow for their captions, keeping each
// place as the least it gets. A control grows into the free room of its container beside it:
// first to the right, up to the next control in its rows or the container's edge, then to the
// left. Labels of one row push the labels after them along, and a holder (a plain child
// widget) whose contents outgrow it widens the same way within pane. Nothing narrows, nothing
// moves into another control, and pane itself keeps its size. A control still too narrow
// then takes the condensed face of its font when its captions fit in that.
void fitCaptions(QWidget* pane);

} // namespace quillon::widgets
