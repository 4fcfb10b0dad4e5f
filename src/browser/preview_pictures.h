#pragma once

#include "services/frm_pic.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

namespace quillon::window {
class Launch;
}

namespace quillon::browser {

using window::Launch;

// The open dialog's filter for the pictures the preview can show: of readableFormats (image
// format names as QImageReader gives them), first those the design names (jpeg, bmp, ico),
// then the others in the order given.
QString previewPictureFilter(const QList<QByteArray>& readableFormats);

// The picture stored for entry, "" when none is.
QString PreviewPictureOf(const QString& entry);

// The "&Picture Preview" submenu: the preview window on and off, and the picture chosen for
// the selected entry (section "Cartridge", "<entry>.pic"). The status refresh shows the
// picture; the window is made when the first picture arrives with the preview on.
class PreviewPictures : public QObject
{
    Q_OBJECT

public:
    explicit PreviewPictures(Launch& launch);
    ~PreviewPictures() override;

    void mnu_preview_Click();
    void mnu_previmg_Click();
    void mnu_delprevimg_Click();

    // The preview window while the preview is on, else nullptr.
    services::frmPic* window() const { return m_window; }

private:
    services::frmPic* ensureWindow();

    Launch& m_launch;
    QPointer<services::frmPic> m_window;
};

} // namespace quillon::browser
