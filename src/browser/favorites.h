#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace quillon::window {
class Launch;
}

namespace quillon::browser {

using window::Launch;

// Section of the favorites: value name = the menu text as typed, value = the file's path, or
// for a ZIP member the archive's path, kZipMemberMarker and the member's name.
inline const QString kFavoriteSection = QStringLiteral("FAVORITE");
inline const QString kZipMemberMarker = QStringLiteral("//");

// The Favorites menu: one item per stored favorite, run, added and removed.
class Favorites : public QObject
{
    Q_OBJECT

public:
    explicit Favorites(Launch& launch);

    // Opens a file, makes its folder the current location, selects it and runs the Launch
    // command; returns when that has finished. Bound by the emulator sessions (by default
    // the window's openAndLaunchRom hook).
    std::function<void(const QString& path)> openAndLaunchRom;

    void RefreshFavoritesMenu();
    void mnu_addfav_Click();
    void mnu_fav_Click(int index);
    void mnu_orgfav_Click();
    void mnufavorite_Click();

private:
    void askRemoval(const QString& name);
    void runFromZip(const QString& name, const QString& archive, const QString& member);
    void launchPath(const QString& path);

    Launch& m_launch;
};

} // namespace quillon::browser
