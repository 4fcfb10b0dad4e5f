/*
 * Connects the launch window's mnu_lista item to a handler that shows a new frmLista modally.
 */
#include "tools/rom_list_generator.h"

#include "tools/form_guard.h"
#include "tools/frm_lista.h"
#include "window/launch.h"

#include <QPointer>

namespace quillon::tools {

RomListGenerator::RomListGenerator(window::Launch& launch) : QObject(&launch), m_launch(launch)
{
    setObjectName(QStringLiteral("RomListGenerator"));
    connectGuarded(launch.mnu_lista, this, &RomListGenerator::mnu_lista_Click);
}

RomListGenerator& RomListGenerator::of(window::Launch& launch)
{
    return window::attachedController<RomListGenerator>(launch);
}

void RomListGenerator::mnu_lista_Click()
{
    // Loaded afresh on every opening, so it starts with the default script.
    QPointer<frmLista> window = new frmLista(m_launch);
    // exec() runs an event loop in which the dialog may be destroyed; the QPointer is then null
    // and the delete does nothing.
    window->exec();
    delete window.data();
}

} // namespace quillon::tools
