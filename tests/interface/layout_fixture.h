/*
 * Supplies the setup and input helpers for the layout editing tests. The fixture clears the stored
 * settings and lock values around each test, and start() builds a window, attaches its parts,
 * loads it and forgets the dialogs shown so far. Mouse events are sent synchronously, so their
 * handlers have finished when a helper returns.
 */
#pragma once

#include "browser/rom_list_interaction.h"
#include "browser/status_refresh.h"
#include "interface/interface_layout.h"
#include "interface/lock_values.h"
#include "platform/user_dialogs.h"
#include "services/frm_message.h"
#include "services/registry_access.h"
#include "services/settings_store.h"
#include "sessions/emulator_sessions.h"
#include "window/launch.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quillon::interface::test {

// Removes every value of a settings section.
inline void wipeSection(const QString& section)
{
    const QString key = services::SettingsSectionKey(section);
    QStringList names;
    // The names are collected before anything is removed, so the removals cannot disturb the
    // listing. If listing fails, nothing is removed.
    if (services::RegListValueNames(services::HKEY_CURRENT_USER, key, names)) {
        for (const QString& name : names)
            services::RegRemoveValue(services::HKEY_CURRENT_USER, key, name);
    }
}

// Tells whether the value exists, whatever it holds; a result of 0 means that it was read.
inline bool hasSetting(const QString& section, const QString& name)
{
    std::optional<QByteArray> value;
    return services::RegGetValue(services::HKEY_CURRENT_USER, services::SettingsSectionKey(section),
                                 name, value) == 0;
}

// A mouse press or release on a control, delivered as the window system delivers it.
inline void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button,
                  Qt::KeyboardModifiers modifiers, QPoint at = QPoint(5, 5))
{
    // Qt reports the buttons held after the event: a press includes its own button, a release does
    // not.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, modifiers);
    QCoreApplication::sendEvent(w, &e);
}
inline void press(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                  QPoint at = QPoint(5, 5))
{
    mouse(w, QEvent::MouseButtonPress, button, modifiers, at);
}
inline void release(QWidget* w, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                    QPoint at = QPoint(5, 5))
{
    mouse(w, QEvent::MouseButtonRelease, button, modifiers, at);
}

// A main window with the emulator panes, the ROM list interaction and the interface layout
// attached, through its load step, on an empty store.
class LayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clear();
        // Answers every three-button question with 2, so that no test stops to wait for a user.
        services::setThreeButtonAnswerer([](const services::ThreeButtonQuestion&) { return 2; });
    }
    void TearDown() override
    {
        // The window goes first, while the answerer is still in place, and the store is cleared
        // last so that nothing written during the teardown survives.
        window.reset();
        services::setThreeButtonAnswerer({});
        clear();
    }

    static void clear()
    {
        wipeSection(QStringLiteral("Settings"));
        wipeSection(QStringLiteral("Cartridge"));
        DeleteLockValue(kLockPasswordValue);
        DeleteLockValue(kLockMenuValue);
    }

    window::Launch& start()
    {
        window = std::make_unique<window::Launch>();
        sessions = new sessions::EmulatorSessions(*window);
        browser::attachStatusRefresh(*window, *sessions);
        new browser::RomListInteraction(*window);
        // The parts are attached before startUp so that the load step finds their controls.
        layout = &InterfaceLayout::of(*window);
        window->startUp({});
        dialogs.messages.clear();
        dialogs.requests.clear();
        return *window;
    }

    // Declared before the window, so it is built earlier and destroyed later.
    platform::ScriptedUserDialogs dialogs;
    std::unique_ptr<window::Launch> window;
    sessions::EmulatorSessions* sessions = nullptr;
    InterfaceLayout* layout = nullptr;
};

} // namespace quillon::interface::test
