#pragma once

#include <QString>

// Handing a document or a link to the program the desktop associates with it.
namespace quillon::platform {

class Desktop
{
public:
    // True for files that must never be handed over because opening them would run code:
    // programs, scripts and desktop entries, by name or by content.
    static bool isRunnable(const QString& path);

    // The desktop entry of the program that opens target ("" when none or refused). target is
    // a file path (relative ones are taken from folder, else from ProcessFolder()) or a web or
    // mail link.
    static QString handlerFor(const QString& target, const QString& folder = QString());

    // Opens target with its program, without waiting. False when it is refused, has no
    // program, or the desktop's opener could not be started.
    static bool open(const QString& target, const QString& folder = QString());
};

} // namespace quillon::platform
