/*
 * Opens the header and properties dialogs from two menu actions of the launch window. The header
 * dialog blocks until closed, while the properties dialog stays open beside the window and is
 * remembered, so a second click brings it forward instead of opening another. Both handlers
 * refresh the ROM status at the end, unless they return early.
 */
#include "tools/properties_commands.h"

#include "services/file_helpers.h"
#include "tools/form_guard.h"
#include "tools/frm_header.h"
#include "tools/frm_prop.h"
#include "window/launch.h"

#include <QAction>

#include <memory>

namespace quillon::tools {

PropertiesCommands::PropertiesCommands(window::Launch& launch) : QObject(&launch), m_launch(launch)
{
    setObjectName(QStringLiteral("PropertiesCommands"));
    connect(launch.mnu_header, &QAction::triggered, this,
            [this] { runGuarded([this] { mnu_header_Click(); }); });
    connect(launch.mnu_infos, &QAction::triggered, this,
            [this] { runGuarded([this] { mnu_infos_Click(); }); });
}

PropertiesCommands& PropertiesCommands::of(window::Launch& launch)
{
    return window::attachedController<PropertiesCommands>(launch);
}

void PropertiesCommands::mnu_header_Click()
{
    // The empty test comes first, so the name check never gets a bare folder path.
    if (m_launch.selectedEntry().isEmpty() ||
        refusesUnheldName(services::GetCurrentFolder(m_launch.Diret()) + m_launch.selectedEntry()))
        return;
    {
        // A fresh dialog for every opening; it is gone again before the refresh.
        auto form = std::make_unique<frmHeader>(m_launch);
        form->Form_Load();
        form->exec();
    }
    m_launch.UpdateRomStatus();
}

void PropertiesCommands::mnu_infos_Click()
{
    if (m_prop) {
        // Still showing the file it was opened for.
        m_prop->raise();
        m_prop->activateWindow();
    } else {
        // In zip mode Diret() alone is the path to check; otherwise the selected entry is joined
        // to the current folder.
        if (refusesUnheldName(m_launch.isZipMode() ? m_launch.Diret()
                                                   : services::GetCurrentFolder(m_launch.Diret()) +
                                                         m_launch.selectedEntry()))
            return;
        // The unique_ptr owns the dialog until deleteLater is connected, so an exception from
        // Form_Load still frees it.
        auto form = std::make_unique<frmProp>(m_launch);
        form->Form_Load();
        // OK, Cancel and the close box discard it.
        connect(form.get(), &QDialog::finished, form.get(), &QObject::deleteLater);
        m_prop = form.release();
        m_prop->show();
    }
    // Runs straight after show(), while the dialog is still open.
    m_launch.UpdateRomStatus();
}

frmProp* PropertiesCommands::propertiesDialog() const
{
    return m_prop;
}

} // namespace quillon::tools
