#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The titles of the desktop's top-level windows, ours and hidden ones included, for telling
// whether an emulator is already open.
namespace quillon::platform {

class WindowTitles
{
public:
    // Every top-level title of the X display (DISPLAY when empty): the window manager's client
    // list, and the root's children, looking below title-less frames for the client window.
    // nullopt when no X server answers. roots, when given, are read in place of the screens'
    // root windows (a test's own tree, which leaves the running window manager's list alone).
    static std::optional<QStringList> x11Titles(const QByteArray& display = QByteArray(),
                                                const std::vector<quint32>& roots = {});

    // Without X: the names of running processes (comm, and the file name of argv[0]).
    static QStringList processNames(const QString& procFolder = QStringLiteral("/proc"));

    // The X titles when an X server answers, else the process names.
    static QStringList topLevelTitles();
};

} // namespace quillon::platform
