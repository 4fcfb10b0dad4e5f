#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QLabel;

namespace quillon::services {

// The preview picture window beside the main window. Creating it places it where it was last
// left ("prevX"/"prevY" of section "Settings", twips: the frame's top-left corner), else with
// its frame under the main window's frame, and shows it (at first use only once the main
// window shows, when it has not yet: its frame decides where the preview goes). It takes the size
// of each picture given to Imagem, is dragged by its picture, and does not close for the user:
// Unload (or the end of the program or session) closes it, stores its position and deletes it. Keep
// a QPointer.
class frmPic : public QWidget
{
    Q_OBJECT

public:
    explicit frmPic(QWidget* owner = nullptr);

    void Imagem(const QPixmap& picture);
    // Closes the window by code.
    void Unload();

    QLabel* Picture1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void placeAndShow(const QPoint& frameTopLeft);
    void Form_Resize();
    void Picture1_MouseDown(const QPoint& globalPos);
    QPoint defaultPosition() const;
    void savePosition();

    bool m_awaitingOwner = false;
    bool m_placed = false;
    bool m_manualDrag = false;
    QPoint m_dragStart;
    QPoint m_windowStart;
};

} // namespace quillon::services
