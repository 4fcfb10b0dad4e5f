#pragma once

#include "platform/file_system.h"
#include "platform/user_dialogs.h"

#include <QAction>
#include <QMenu>
#include <QString>

#include <exception>
#include <stdexcept>

// The error rule of the tools' commands: a step that fails stops with the failure's own text,
// shown to the user, and never ends the program.
namespace quillon::tools {

[[noreturn]] inline void failWith(const QString& text)
{
    throw std::runtime_error(text.toLocal8Bit().toStdString());
}

// Runs step; a failure is shown (style 16) and answers false.
template <typename Step> bool runGuarded(Step&& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        platform::MsgBox(QString::fromLocal8Bit(e.what()), platform::kMsgCritical);
        return false;
    }
}

// A path whose text may stand for another file is refused with its message (style 16): true
// when refused.
inline bool refusesUnheldName(const QString& path)
{
    if (!platform::textMayMissItsFile(path))
        return false;
    platform::MsgBox(platform::unheldNameNotice(path), platform::kMsgCritical);
    return true;
}

// Runs owner's handler through runGuarded when the menu item is chosen, or when the menu opens.
template <typename Owner> void connectGuarded(QObject* item, Owner* owner, void (Owner::*handler)())
{
    auto guarded = [owner, handler] { runGuarded([owner, handler] { (owner->*handler)(); }); };
    if (auto* menu = qobject_cast<QMenu*>(item))
        QObject::connect(menu, &QMenu::aboutToShow, owner, guarded);
    else if (auto* action = qobject_cast<QAction*>(item))
        QObject::connect(action, &QAction::triggered, owner, guarded);
}

} // namespace quillon::tools
