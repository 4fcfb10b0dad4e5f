/*
 * Runs the centring and then firstShown on the first show event; m_centred bars repeats.
 */
#include "widgets/centred_dialog.h"

#include "widgets/menu_bitmaps.h"

namespace quillon::widgets {

void CentredDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    CenterOnMainWindow(*this);
    firstShown();
}

} // namespace quillon::widgets
