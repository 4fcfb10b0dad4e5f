/*
 * Checks that SetRadioMenus joins a pair of menu actions into one exclusive group while leaving
 * their captions alone and neither of them checked.
 */
#include "widgets/radio_menus.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace quillon::widgets {

TEST(RadioMenus, PairsBecomeExclusiveGroupsWithTheirCaptions)
{
    QMenu menu;
    QAction* name = menu.addAction(QStringLiteral("&Name"));
    QAction* type = menu.addAction(QStringLiteral("&Type"));
    const QList<QActionGroup*> groups = SetRadioMenus({{name, type}});
    ASSERT_EQ(groups.size(), 1);
    EXPECT_TRUE(groups[0]->isExclusive());
    // ExclusiveOptional would let a click clear the checked action, so the exact policy matters.
    EXPECT_EQ(groups[0]->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    EXPECT_EQ(name->text(), QStringLiteral("&Name"));
    EXPECT_EQ(type->text(), QStringLiteral("&Type"));
    EXPECT_FALSE(name->isChecked());
    EXPECT_FALSE(type->isChecked());
    name->setChecked(true);
    // The group takes the mark off name here.
    type->setChecked(true);
    EXPECT_FALSE(name->isChecked());
    // A click on the checked item keeps its mark.
    type->trigger();
    EXPECT_TRUE(type->isChecked());
}

} // namespace quillon::widgets
