#include "browser/preview_pictures.h"

#include "window/launch.h"
#include "browser/status_refresh.h"
#include "services/common_dialogs.h"
#include "services/file_helpers.h"
#include "services/frm_pic.h"
#include "services/settings_store.h"

#include <QFileInfo>

namespace quillon::browser {

namespace {

const QString kCartridge = QStringLiteral("Cartridge");
const QString kPictureSuffix = QStringLiteral(".pic");

} // namespace

PreviewPictures::PreviewPictures(Launch& launch) : QObject(&launch), m_launch(launch)
{
    connect(launch.mnu_preview, &QAction::triggered, this, &PreviewPictures::mnu_preview_Click);
    connect(launch.mnu_previmg, &QAction::triggered, this, &PreviewPictures::mnu_previmg_Click);
    connect(launch.mnu_delprevimg, &QAction::triggered, this,
            &PreviewPictures::mnu_delprevimg_Click);
    setPreviewSink([this](const QPixmap& picture) {
        if (m_launch.mnu_preview->isChecked())
            ensureWindow()->Imagem(picture);
    });
}

PreviewPictures::~PreviewPictures()
{
    setPreviewSink({});
}

services::frmPic* PreviewPictures::ensureWindow()
{
    if (!m_window)
        m_window = new services::frmPic(&m_launch);
    return m_window;
}

// The item is checkable: its check mark has already been inverted when this runs.
void PreviewPictures::mnu_preview_Click()
{
    if (m_launch.mnu_preview->isChecked()) {
        ensureWindow()->show();
        m_launch.UpdateRomStatus();
        services::SaveSetting(QStringLiteral("Settings"), QStringLiteral("showprev"),
                              QStringLiteral("True"));
    } else {
        if (m_window)
            m_window->Unload();
        services::SaveSetting(QStringLiteral("Settings"), QStringLiteral("showprev"),
                              QStringLiteral("False"));
    }
}

void PreviewPictures::mnu_previmg_Click()
{
    const QString entry = m_launch.selectedEntry();
    if (entry.isEmpty())
        return;
    // In ZIP mode the location is the archive: the dialog opens in its folder.
    QString folder = m_launch.Diret();
    if (m_launch.isZipMode())
        folder = QFileInfo(folder).path();
    const QString picture =
        services::ShowOpenDialog(QStringLiteral("Choose a image file for preview"),
                                 QStringLiteral("Supported formats (jpeg,bmp,emf,wmf,ico,rle)|"
                                                "*.jpg;*.bmp;*.emf;*.wmf;*.ico;*.rle"),
                                 0, &m_launch, folder);
    if (picture.isEmpty())
        return;
    services::SaveSetting(kCartridge, entry + kPictureSuffix, picture);
    m_launch.UpdateRomStatus();
}

void PreviewPictures::mnu_delprevimg_Click()
{
    const QString entry = m_launch.selectedEntry();
    if (!entry.isEmpty())
        services::DeleteSetting(kCartridge, entry + kPictureSuffix);
    m_launch.UpdateRomStatus();
}

} // namespace quillon::browser
