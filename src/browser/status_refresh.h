#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

namespace quillon::sessions {
class EmulatorSessions;
}

// The status refresh of the selected entry: format, size, backup RAM, title, countries,
// preview picture, saved games, dynamic-patch box, options and the commands that apply.
namespace quillon::browser {

class Launch;

inline const QString kReadOnlyArchive = QStringLiteral("Read-only archive");

// Recomputes everything the window shows about the selected entry.
void UpdateRomStatus(Launch& launch, sessions::EmulatorSessions& sessions);

// Where the refresh shows the preview picture (an empty picture clears it); the preview window
// binds it. Unbound, the preview step loads and checks the picture but shows it nowhere.
void setPreviewSink(std::function<void(const QPixmap& picture)> sink);

// Read-only is the owner write bit (the superuser may write anything). False for a missing file.
bool isReadOnlyFile(const QString& path);

} // namespace quillon::browser
