#include "window/pane_status.h"

#include <QCheckBox>

namespace quillon::window {

namespace {
// A control's tag text, kept as a dynamic property.
const char* const kTagProperty = "Tag";
} // namespace

QString readOnlyMarker(const QCheckBox* chkIPS)
{
    return chkIPS->property(kTagProperty).toString();
}

void setReadOnlyMarker(QCheckBox* chkIPS, const QString& marker)
{
    chkIPS->setProperty(kTagProperty, marker);
}

} // namespace quillon::window
