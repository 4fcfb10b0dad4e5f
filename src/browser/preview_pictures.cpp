/*
 * Ties the preview actions to the settings and the preview window. Choosing or deleting a picture
 * changes only the setting, then calls UpdateRomStatus; the status refresh looks the picture up
 * and passes it to the sink, which puts it in the window. That sink is shared by the whole
 * process, so one PreviewPictures object at a time receives pictures.
 */
#include "browser/preview_pictures.h"

#include "browser/status_refresh.h"
#include "services/common_dialogs.h"
#include "services/file_helpers.h"
#include "services/frm_pic.h"
#include "services/settings_store.h"
#include "window/launch.h"

#include <QFileInfo>
#include <QImageReader>

namespace quillon::browser {

namespace {

const QString kCartridge = QStringLiteral("Cartridge");
const QString kPictureSuffix = QStringLiteral(".pic");

// The formats the design offers, in its order; those Qt cannot read here are left out.
const char* const kDesignFormats[] = {"jpeg", "bmp", "emf", "wmf", "ico", "rle"};

// A format and its file name patterns; "jpg" is the same format as "jpeg".
QStringList patternsOf(const QByteArray& format)
{
    if (format == "jpeg")
        return {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")};
    return {QStringLiteral("*.") + QString::fromLatin1(format)};
}

} // namespace

QString PreviewPictureOf(const QString& entry)
{
    return services::GetSetting(kCartridge, entry + kPictureSuffix);
}

// Lower-cases the names and folds "jpg" into "jpeg" before dropping duplicates. For example "PNG",
// "jpg", "JPEG", "bmp" become png, jpeg, bmp, are ordered as jpeg, bmp, png, and give "Supported
// formats (jpeg,bmp,png)|*.jpg;*.jpeg;*.bmp;*.png".
QString previewPictureFilter(const QList<QByteArray>& readableFormats)
{
    QList<QByteArray> formats;
    for (QByteArray f : readableFormats) {
        f = f.toLower();
        if (f == "jpg")
            f = "jpeg";
        if (!formats.contains(f))
            formats << f;
    }
    QList<QByteArray> ordered;
    for (const char* f : kDesignFormats) {
        if (formats.contains(f))
            ordered << f;
    }
    for (const QByteArray& f : formats) {
        if (!ordered.contains(f))
            ordered << f;
    }
    QStringList names, patterns;
    for (const QByteArray& f : ordered) {
        names << QString::fromLatin1(f);
        patterns << patternsOf(f);
    }
    return QStringLiteral("Supported formats (%1)|%2")
        .arg(names.join(QLatin1Char(',')), patterns.join(QLatin1Char(';')));
}

PreviewPictures::PreviewPictures(Launch& launch) : QObject(&launch), m_launch(launch)
{
    connect(launch.mnu_preview, &QAction::triggered, this, &PreviewPictures::mnu_preview_Click);
    connect(launch.mnu_previmg, &QAction::triggered, this, &PreviewPictures::mnu_previmg_Click);
    connect(launch.mnu_delprevimg, &QAction::triggered, this,
            &PreviewPictures::mnu_delprevimg_Click);
    // The check mark is tested at each delivery, so a picture arriving with the preview off makes
    // no window.
    setPreviewSink([this](const QPixmap& picture) {
        if (m_launch.mnu_preview->isChecked())
            ensureWindow()->Imagem(picture);
    });
}

PreviewPictures::~PreviewPictures()
{
    // The sink captured this object; left in place, the next refresh would call into a destroyed
    // one.
    setPreviewSink({});
}

services::frmPic* PreviewPictures::ensureWindow()
{
    // The QPointer turns null when the window is deleted, so the next call makes a new one.
    if (!m_window)
        m_window = new services::frmPic(&m_launch);
    return m_window;
}

// The item is checkable: its check mark has already been inverted when this runs.
void PreviewPictures::mnu_preview_Click()
{
    if (m_launch.mnu_preview->isChecked()) {
        ensureWindow()->show();
        // The refresh delivers the current entry's picture, which the sink accepts because the
        // item is already checked.
        m_launch.UpdateRomStatus();
        services::SaveSetting(QStringLiteral("Settings"), QStringLiteral("showprev"),
                              QStringLiteral("True"));
    } else {
        // Tested directly, since ensureWindow would make a window merely to unload it.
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
    const QString picture = services::ShowOpenDialog(
        QStringLiteral("Choose a image file for preview"),
        previewPictureFilter(QImageReader::supportedImageFormats()), 0, &m_launch, folder);
    if (picture.isEmpty())
        return;
    // The key is the entry name plus the suffix, "game.bin" giving "game.bin.pic". It holds no
    // folder, so entries of the same name in different folders share one picture.
    services::SaveSetting(kCartridge, entry + kPictureSuffix, picture);
    m_launch.UpdateRomStatus();
}

void PreviewPictures::mnu_delprevimg_Click()
{
    const QString entry = m_launch.selectedEntry();
    if (!entry.isEmpty())
        services::DeleteSetting(kCartridge, entry + kPictureSuffix);
    // With the setting gone, the refresh falls back to the shipped picture if there is one.
    m_launch.UpdateRomStatus();
}

} // namespace quillon::browser
