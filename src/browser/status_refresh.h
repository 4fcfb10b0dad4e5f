#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

#include "window/pane_status.h"

// The status refresh of the selected entry: format, size, backup RAM, title, countries,
// preview picture, saved games, dynamic-patch box, options and the commands that apply.
namespace quillon::window {
class Launch;
}

namespace quillon::browser {

using window::Launch;

// Recomputes everything the window shows about the selected entry.
void UpdateRomStatus(Launch& launch, window::PaneStatus& panes);
// Makes the window's status refresh this one, on those panes.
void attachStatusRefresh(Launch& launch, window::PaneStatus& panes);

// Where the refresh shows the preview picture (an empty picture clears it); the preview window
// binds it. Unbound, the preview step loads and checks the picture but shows it nowhere.
void setPreviewSink(std::function<void(const QPixmap& picture)> sink);

// Read-only is the owner write bit (the superuser may write anything). False for a missing file.
bool isReadOnlyFile(const QString& path);

} // namespace quillon::browser
