/*
 * Sets the button up through a property bag and the control's own ReadProperties, the path stored
 * designs take, before placing it in its parent.
 */
#include "widgets/dialog_button.h"

#include "widgets/property_bag.h"

namespace quillon::widgets {

CmdX* makeDialogButton(QWidget* parent, const char* name, const QString& caption,
                       const QString& accessKey, const QRect& rect)
{
    auto* button = new CmdX(parent);
    button->setObjectName(QLatin1String(name));
    PropertyBag design{{QStringLiteral("Caption"), caption}};
    // With no key given, the bag simply has no such entry.
    if (!accessKey.isEmpty())
        design.WriteProperty(QStringLiteral("AcessKeys"), accessKey);
    design.WriteProperty(QStringLiteral("Borda"), 2);
    design.WriteProperty(QStringLiteral("MaskColor"), 0);
    button->ReadProperties(design);
    button->setGeometry(rect);
    return button;
}

} // namespace quillon::widgets
