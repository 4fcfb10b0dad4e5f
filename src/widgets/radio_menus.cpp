#include "widgets/radio_menus.h"

namespace quillon::widgets {

QList<QActionGroup*> SetRadioMenus(const QList<QList<QAction*>>& groups)
{
    QList<QActionGroup*> made;
    for (const QList<QAction*>& items : groups) {
        if (items.isEmpty())
            continue;
        // Exclusive, not ExclusiveOptional: a click on the checked item must keep its mark.
        auto* group = new QActionGroup(items.first()->parent());
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        for (QAction* item : items) {
            item->setCheckable(true);
            group->addAction(item);
        }
        made.append(group);
    }
    return made;
}

} // namespace quillon::widgets
