/*
 * Offers a list and hands the text of one picked entry back through m_escolha. Both buttons end in
 * accept, so exec's result does not tell them apart; only the string does. Nothing is taken out of
 * List1 here: the Remove button just reports which entry was meant.
 */
#include "services/frm_listagem.h"

#include "services/frm_design.h"
#include "widgets/cmdx.h"
#include "widgets/menu_bitmaps.h"
#include "widgets/tab_order.h"

#include <QListWidget>

namespace quillon::services {

frmListagem::frmListagem(QWidget* parent) : CentredDialog(parent ? parent : widgets::mainWindow())
{
    setObjectName(QStringLiteral("frmListagem"));
    setModal(true);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twipsRect(120, 120, 2565, 2400));

    CmdRemove = new widgets::CmdX(this);
    CmdRemove->setObjectName(QStringLiteral("CmdRemove"));
    CmdRemove->ReadProperties({{QStringLiteral("Caption"), QStringLiteral("&Remove!")},
                               {QStringLiteral("AcessKeys"), QStringLiteral("R")},
                               {QStringLiteral("Borda"), 2},
                               {QStringLiteral("MaskColor"), 0}});
    CmdRemove->setGeometry(twipsRect(2790, 120, 870, 330));

    CmdDone = new widgets::CmdX(this);
    CmdDone->setObjectName(QStringLiteral("CmdDone"));
    CmdDone->ReadProperties({{QStringLiteral("Caption"), QStringLiteral("Done")},
                             {QStringLiteral("AcessKeys"), QStringLiteral("D")},
                             {QStringLiteral("Borda"), 2},
                             {QStringLiteral("MaskColor"), 0}});
    CmdDone->setGeometry(twipsRect(2790, 600, 870, 330));

    connect(CmdRemove, &widgets::CmdX::Click, this, &frmListagem::CmdRemove_Click);
    connect(CmdDone, &widgets::CmdX::Click, this, &frmListagem::CmdDone_Click);

    // The Remove button's right edge and the list's bottom plus 120 twips each: 3780 by 2640
    // twips.
    setFixedSize(twipsToPixels(2790 + 870 + 120), twipsToPixels(120 + 2400 + 120));
    widgets::orderTabsByPlace(this);
    Form_Load();
}

void frmListagem::Form_Load()
{
    // Centring waits for the first show, when the dialog's size is final.
}

void frmListagem::CmdRemove_Click()
{
    QListWidgetItem* item = List1->currentItem();
    // An item can be current without being selected, for instance after the list merely gets the
    // focus. The click then does nothing and the dialog stays open.
    if (!item || !item->isSelected())
        return;
    // Only the text is kept, so two entries with the same text cannot be told apart by the caller.
    m_escolha = item->text();
    accept();
}

void frmListagem::CmdDone_Click()
{
    // Drops a choice left from an earlier run of the same instance.
    m_escolha.clear();
    accept();
}

} // namespace quillon::services
