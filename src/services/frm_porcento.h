#pragma once

#include "widgets/centred_dialog.h"
#include <QColor>

#include <QDialog>
#include <QRect>

#include <functional>

class QLabel;

namespace quillon::widgets {
class CmdX;
}

namespace quillon::services {

// The contrast of two colours by their relative luminance, from 1 (same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);
// The colour of text drawn over under: its inverse, or black or white where the inverse would
// read at less than 4.5:1.
QColor readableInverse(const QColor& under);

// The modeless progress window of a long image operation. The caller disables the main window,
// shows this, writes Progresso as the work advances and 100 at the end; the user leaves with
// OK, usable from 100 on, which closes the window and calls enableMainWindow. The window
// cannot be closed before that (the main window would stay disabled); once OK is usable, a
// close acts as OK. It deletes itself when it closes: keep a QPointer.
class frmPorcento : public widgets::CentredDialog
{
    Q_OBJECT

public:
    explicit frmPorcento(QWidget* parent = nullptr, std::function<void()> enableMainWindow = {});

    // The last percentage drawn; -1 before the first.
    int Progresso() const { return m_percent; }
    // Draws p (0 to 100) when it differs from the last one drawn.
    void setProgresso(int p);

    // Closes the window by code without touching the main window (for callers that hid OK).
    void Unload();

    QLabel* sonic1 = nullptr;
    QLabel* picBarra = nullptr;
    QLabel* Picture2 = nullptr;
    widgets::CmdX* CmdOk = nullptr;

    void cmdOk_Click();

    // How often the bar has been drawn.
    int drawCount() const { return m_draws; }
    // Where the percentage text goes in picBarra, in its pixels.
    QRect textRect() const { return m_textRect; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void drawBar(int p);

    std::function<void()> m_enableMainWindow;
    QRect m_textRect;
    int m_percent = -1;
    int m_draws = 0;
};

} // namespace quillon::services
