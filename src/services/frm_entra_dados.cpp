/*
 * Runs a modal one-line entry whose outcome stays in the Text field, where the caller finds it
 * once exec returns. Both buttons end in done, which hides the dialog without a close event, and
 * Cancel empties the field on the way. closeEvent hands each close request to Form_QueryUnload,
 * which lets through only those marked by platform::closeByCode, the route Unload takes.
 */
#include "services/frm_entra_dados.h"

#include "platform/close_by_code.h"
#include "services/frm_design.h"
#include "widgets/menu_bitmaps.h"
#include "widgets/tab_order.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillon::services {

frmEntraDados::frmEntraDados(QWidget* parent)
    : CentredDialog(parent ? parent : widgets::mainWindow())
{
    setObjectName(QStringLiteral("frmEntraDados"));
    setModal(true);

    Title = new QLabel(QStringLiteral("Type your password"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setGeometry(twipsRect(120, 45, 3195, 210));

    Text = new QLineEdit(this);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setGeometry(twipsRect(120, 330, 3195, 330));

    Command1 = new QPushButton(QStringLiteral("&Ok"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(120, 765, 1035, 330));
    Command2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipsRect(2265, 765, 1035, 330));
    connect(Command1, &QPushButton::clicked, this, &frmEntraDados::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmEntraDados::Command2_Click);

    // The field's right edge and the buttons' bottom, each plus a 120-twip margin: 3435 by 1215
    // twips, summed before the conversion to pixels.
    setFixedSize(twipsToPixels(120 + 3195 + 120), twipsToPixels(765 + 330 + 120));
    widgets::orderTabsByPlace(this);
    Form_Load();
}

void frmEntraDados::Form_Load()
{
    // Centring waits for the first show, when the dialog's size is final.
}

void frmEntraDados::showEvent(QShowEvent* event)
{
    CentredDialog::showEvent(event);
    Form_Activate();
}

void frmEntraDados::Form_Activate()
{
    // Done at each show, so a dialog that is run again starts in the field and not on the last
    // button used.
    Text->setFocus(Qt::ActiveWindowFocusReason);
}

void frmEntraDados::Command1_Click()
{
    // Hidden, not closed: the caller reads Text afterwards.
    done(QDialog::Accepted);
}

void frmEntraDados::Command2_Click()
{
    // Emptied before done lets exec return. OK on an empty field leaves the same text, so only
    // exec's result tells the two apart.
    Text->setText(QString());
    done(QDialog::Rejected);
}

// QDialog calls this for Esc. Its own version would hide the dialog with the typed text still in
// the field.
void frmEntraDados::reject()
{
    Command2_Click();
}

void frmEntraDados::Unload()
{
    platform::closeByCode(this);
}

void frmEntraDados::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload(event);
}

void frmEntraDados::Form_QueryUnload(QCloseEvent* event)
{
    if (platform::isClosingByCode(this)) {
        event->accept();
        return;
    }
    Text->setText(QString());
    event->ignore();
}

} // namespace quillon::services
