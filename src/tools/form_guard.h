#pragma once

#include "platform/user_dialogs.h"

#include <QString>

#include <exception>
#include <stdexcept>

// The error rule of the header editor and the properties dialog: a step that fails stops with
// the failure's own text, shown to the user, and never ends the program.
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

} // namespace quillon::tools
