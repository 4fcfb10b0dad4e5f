#pragma once

#include <QDialog>

namespace quillon::widgets {

// A dialog that centres itself on the main window (CenterOnMainWindow) at its first show, once
// the show handling of the dialog itself has run: its size is final only then.
class CentredDialog : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* event) override;
    // Runs once, right after the centring of the first show.
    virtual void firstShown() {}

private:
    bool m_centred = false;
};

} // namespace quillon::widgets
