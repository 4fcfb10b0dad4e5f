/*
 * Brings captions, commands, pane boxes and preview in line with the selected entry.
 * attachStatusRefresh stores a hook that builds a fresh StatusRefresh per call, so nothing but the
 * preview sink lasts from one refresh to the next. run() forms the path, then guardedSteps finds
 * the class and works through the steps until one returns a Failure; the options and the archive
 * label follow either way. The order matters, because later steps switch off or on again what
 * earlier ones set.
 */
#include "browser/status_refresh.h"

#include "browser/preview_pictures.h"
#include "cart/header_fields.h"
#include "cart/patch_values.h"
#include "cart/rom_layout.h"
#include "cart/split_set.h"
#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "platform/install_layout.h"
#include "platform/user_dialogs.h"
#include "services/file_helpers.h"
#include "services/header_checks.h"
#include "services/registry_access.h"
#include "services/settings_store.h"
#include "window/launch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace quillon::browser {

namespace {

const QString kZip = QStringLiteral("ZIP");
const QString kTitlePrefix = platform::kAppTitle + QStringLiteral(" - ");
const QString kUnknownSize = QStringLiteral("Size: ??? MB");
const QString kUnknownRam = QStringLiteral("RAM: ??? bytes");
const QString kRenameOffer = QStringLiteral(
    "Multi-part volumes should have their respective order number as the file extension. "
    "Quillon can't work without this standard. Ok to rename current ROM?");

// A static inside the function is made on first use, so the sink can be set or tested at any time
// without depending on start-up order. It is empty until setPreviewSink fills it.
std::function<void(const QPixmap&)>& previewSink()
{
    static std::function<void(const QPixmap&)> sink;
    return sink;
}

// A failure of the guarded steps, as the handler tells them apart.
struct Failure
{
    enum Kind { None, Picture, Bounds, Other } kind = None;
    QString text;
};

// Null items are skipped, so a caller can name commands that the window may not have.
void enable(std::initializer_list<QAction*> items, bool on)
{
    for (QAction* item : items) {
        if (item) {
            item->setEnabled(on);
        }
    }
}

void enable(std::initializer_list<QWidget*> widgets, bool on)
{
    for (QWidget* w : widgets) {
        if (w) {
            w->setEnabled(on);
        }
    }
}

QAction* menuItem(QMenu* menu)
{
    // A submenu is switched through the action that stands for it in its parent menu.
    return menu ? menu->menuAction() : nullptr;
}

void showSingleItem(QComboBox* box, const QString& text)
{
    box->clear();
    box->addItem(text);
    box->setCurrentIndex(0);
}

// The state of one refresh; the steps below share it.
class StatusRefresh
{
public:
    StatusRefresh(Launch& launch, window::PaneStatus& panes)
        : l(launch), s(panes), p(panes.statusControls())
    {
    }

    void run();

private:
    Launch& l;
    window::PaneStatus& s;
    // Fetched once per refresh, so all steps work on the same set of controls.
    const window::PaneStatusControls p;
    platform::BinaryFile file;
    QString entry;
    QString path;
    QString cls;

    Failure guardedSteps();
    Failure openSelected();
    Failure offerSplitRename();
    void classCommands();
    void headerSteps(bool readOnly);
    Failure previewStep();
    void patchBoxStep();
    void archiveLabel();
};

void StatusRefresh::run()
{
    // An empty list switches the file commands off. A filled list with nothing selected, handled
    // next, leaves the window as it stands.
    if (l.List1->count() == 0) {
        l.EnableFileCommands(false);
        return;
    }
    entry = l.selectedEntry();
    if (entry.isEmpty()) {
        return;
    }
    path = services::GetCurrentFolder(l.Diret()) + entry;

    const Failure failure = guardedSteps();
    switch (failure.kind) {
    case Failure::Picture:
        platform::MsgBox(QStringLiteral("Preview picture is in a invalid file format!"),
                         platform::kMsgCritical);
        break;
    case Failure::Other:
        platform::MsgBox(failure.text, platform::kMsgPlain);
        l.setWindowTitle(platform::kAppTitle);
        break;
    case Failure::Bounds:
    case Failure::None:
        break;
    }
    // Options and archive label run after any failure, each on its own, so neither leads back
    // into the handler.
    if (!s.LoadCartOptions()) {
        s.LoadGeneralOptions();
    }
    archiveLabel();
    file.close();
}

Failure StatusRefresh::openSelected()
{
    const QFileInfo info(path);
    // Only regular files: opening a FIFO or a device could block or read something endless.
    if (!info.exists()) {
        return {Failure::Other, QStringLiteral("File not found: ") + path};
    }
    if (!info.isFile()) {
        return {Failure::Other, QStringLiteral("Not a regular file: ") + path};
    }
    // Read-write is tried first and reading alone second, so a write-protected image can still be
    // shown. The error text reported is that of the second attempt.
    if (!file.open(path, platform::BinaryFile::Mode::ReadWrite) &&
        !file.open(path, platform::BinaryFile::Mode::Read)) {
        return {Failure::Other, file.errorString()};
    }
    return {};
}

Failure StatusRefresh::guardedSteps()
{
    if (l.isZipMode()) {
        // In ZIP mode no file is opened and the class is this marker, so steps that read from file
        // must not run for it.
        cls = kZip;
    } else {
        if (Failure f = openSelected(); f.kind != Failure::None) {
            return f;
        }
        cls = cart::GetRomType(file);
    }
    // The marker is private to this source, so the format name is asked for under kTypeNoRom
    // instead.
    l.txtTipo->setText(cart::GetFormatName(cls == kZip ? cart::kTypeNoRom : cls));
    // Comes before the class steps, which then switch single commands off again.
    l.EnableFileCommands(true);

    if (cls == cart::kTypeSplitFirst) {
        enable({l.mnu_join}, true);
        enable({menuItem(l.mnu_conv), l.mnu_split}, false);
        // After an accepted rename, entry, path and file all refer to the new name, and the steps
        // below rely on that.
        if (Failure f = offerSplitRename(); f.kind != Failure::None) {
            return f;
        }
    } else {
        enable({l.mnu_split}, true);
        enable({l.mnu_join}, false);
    }
    classCommands();
    // Without an image there is no header, preview or patch to look at; classCommands has already
    // put placeholders in the fields.
    if (cls == cart::kTypeNoRom) {
        return {};
    }
    if (cls == kZip) {
        l.setWindowTitle(kTitlePrefix + QStringLiteral(" ZIP directory"));
        // The patches of a ZIP member apply to the extracted copy, which the program owns.
        window::setReadOnlyMarker(p.chkIPS, QString());
    } else {
        const bool readOnly = isReadOnlyFile(path);
        // Must follow classCommands, which has just enabled these header and checksum commands for
        // any image.
        if (readOnly) {
            enable({l.mnu_header, l.mnu_crc, l.mnu_getcrc}, false);
            enable({static_cast<QWidget*>(l.btnheader), l.btncrc, p.chkIPS}, false);
        }
        // patchBoxStep reads this marker later to decide whether the box may be enabled, so it has
        // to be set or cleared on each refresh.
        window::setReadOnlyMarker(p.chkIPS, readOnly ? QStringLiteral("read") : QString());
        headerSteps(readOnly);
    }
    if (Failure f = previewStep(); f.kind != Failure::None) {
        return f;
    }
    patchBoxStep();
    return {};
}

Failure StatusRefresh::offerSplitRename()
{
    // With "game.002" the extension is "002" and the new name "game.1". Without a dot the whole
    // name counts as the extension: "game" becomes "game.1", while a file named just "1" is left
    // alone.
    const qsizetype dot = entry.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? entry : entry.mid(dot + 1);
    if (extension.compare(QStringLiteral("1"), Qt::CaseInsensitive) == 0) {
        return {};
    }
    if (platform::MsgBox(kRenameOffer, platform::kMsgYesNoCritical) != platform::kAnswerYes) {
        return {};
    }
    // Windows does not rename a file that is held open, so it is closed here and opened again
    // under its new name at the end.
    file.close();
    // A name without a "." gets ".1" appended rather than becoming "1".
    const QString newName = dot < 0 ? entry + QStringLiteral(".1") : entry.left(dot + 1) + '1';
    const QString newPath = services::GetCurrentFolder(l.Diret()) + newName;
    QFile volume(path);
    // QFile::rename refuses an existing target: a ".1" volume already there is never replaced.
    if (!volume.rename(newPath)) {
        return {Failure::Other, volume.errorString()};
    }
    // The list has to be rebuilt first, or the new name would not be there to select.
    l.MontaFile();
    l.SelectRomByName(newName);
    entry = newName;
    path = newPath;
    return openSelected();
}

void StatusRefresh::classCommands()
{
    // A later volume of a split set gets the same disabled commands as no image, yet guardedSteps
    // goes on with it and headerSteps replaces the title.
    const bool noImage = cls == cart::kTypeNoRom || cls == cart::kTypeSplitLater;
    if (noImage) {
        l.setWindowTitle(kTitlePrefix + QStringLiteral("No valid roms selected"));
        enable({menuItem(l.mnu_conv), l.mnu_savthiscart, l.mnu_del, menuItem(l.mnu_tool),
                l.mnu_previmg, l.mnu_addfav},
               false);
        enable({static_cast<QWidget*>(p.chkIPS), l.btncrc, l.btnheader, l.BtnImagem}, false);
    } else {
        enable({l.mnu_previmg, l.mnu_crc, l.mnu_header}, true);
        enable({static_cast<QWidget*>(l.BtnImagem), l.btncrc, l.btnheader}, true);
        enable({menuItem(l.mnu_conv)}, cls != cart::kTypeSplitFirst);
    }
    const bool zip = cls == kZip;
    // These commands change or replace a file on disk, which a ZIP member is not; outside ZIP mode
    // they are enabled again.
    enable({l.mnu_move, l.mnu_delete, l.mnu_ren, l.mnu_patch, l.mnu_ips2dyn, l.mnu_tirapatch},
           !zip);
    enable({static_cast<QWidget*>(l.btnDeleta)}, !zip);
    if (zip) {
        enable({menuItem(l.mnu_conv), l.mnu_crc, l.mnu_header, l.mnu_join, l.mnu_split}, false);
        enable({static_cast<QWidget*>(l.btncrc), l.btnheader}, false);
    }
    // headerSteps does not run for these two classes, so the values of the entry shown before are
    // cleared here.
    if (cls == cart::kTypeNoRom || zip) {
        l.txtbits->setText(kUnknownSize);
        l.txtRAM->setText(kUnknownRam);
        showSingleItem(p.cmbSave, window::kNoSavedGames);
        p.cmdDeletaSave->setEnabled(false);
        showSingleItem(p.cmbCartLang, cart::kNotFound);
    }
    // Overrides the earlier settings of this item: splitting ends up enabled for kTypeSmd and for
    // no other class.
    enable({l.mnu_split}, cls == cart::kTypeSmd);
}

void StatusRefresh::headerSteps(bool readOnly)
{
    s.JogosSalvos();
    services::CheckSmdHeaders(file, entry, readOnly, &l);
    if (cls == cart::kTypeSplitLater) {
        l.setWindowTitle(kTitlePrefix + QStringLiteral("Splitted volume"));
        l.txtRAM->setText(kUnknownRam);
        showSingleItem(p.cmbCartLang, cart::kNotFound);
    } else {
        // The first title item, when present and checked, selects game name 1; otherwise name 0 is
        // shown.
        const bool overseas = l.mnuTitle[0] && l.mnuTitle[0]->isChecked();
        l.setWindowTitle(kTitlePrefix + cart::GetGameName(file, overseas ? 1 : 0, false));
        s.FillCountryCombo(file);
        services::CheckRomSizeAgainstHeader(file, readOnly, &l);
        s.FillCountryCombo(file);
        quint64 start = 0;
        quint64 end = 0;
        cart::GetSramRange(file, start, end);
        // The size is the plain difference: 2097152 to 2105344 gives 8192 bytes. The signed
        // conversion turns an end below the start into a negative number, 100 to 40 giving -60,
        // instead of a huge one.
        l.txtRAM->setText(QStringLiteral("RAM: ") + QString::number(qint64(end - start)) +
                          QStringLiteral(" bytes"));
    }
    // Shared by both branches, so a later volume shows its size although its RAM is unknown.
    l.txtbits->setText(QStringLiteral("Size: ") +
                       QString::number(cart::GetRomSizeMbits(file, path, cls)) +
                       QStringLiteral(" Mb"));
}

Failure StatusRefresh::previewStep()
{
    if (!l.mnu_preview || !l.mnu_preview->isChecked()) {
        return {};
    }
    QString picture = PreviewPictureOf(entry);
    if (!platform::FileOrDirExists(picture, true)) {
        // The shipped picture, when there is one: shippedFile answers only existing files.
        picture = platform::shippedFile(QCoreApplication::applicationDirPath(),
                                        platform::ShippedKind::Data, QStringLiteral("quillon.jpg"));
    }
    QPixmap shown;
    // With no picture at all the pixmap stays null and still goes to the sink, so the window does
    // not keep the previous entry's picture.
    if (!picture.isEmpty() && !shown.load(picture)) {
        return {Failure::Picture, {}};
    }
    if (previewSink()) {
        previewSink()(shown);
    }
    return {};
}

void StatusRefresh::patchBoxStep()
{
    QStringList names;
    services::RegListValueNames(services::HKEY_CURRENT_USER,
                                services::SettingsSectionKey(QStringLiteral("PATCH")), names);
    // The box starts disabled, and the first patch value that belongs to the entry enables it,
    // unless the marker says "read".
    p.chkIPS->setEnabled(false);
    for (const QString& name : names) {
        if (cart::patchBelongsTo(name, entry)) {
            p.chkIPS->setEnabled(window::readOnlyMarker(p.chkIPS) != QStringLiteral("read"));
            return;
        }
    }
}

void StatusRefresh::archiveLabel()
{
    // In ZIP mode the path names no file on disk, and after a failure the file may be missing;
    // both leave the label as it was.
    if (cls == kZip || !QFileInfo::exists(path)) {
        return;
    }
    const bool readOnly = isReadOnlyFile(path);
    l.txtarquivo->setText(readOnly ? window::kReadOnlyArchive : window::kNormalArchiveCaption);
    QPalette palette = l.txtarquivo->palette();
    // The normal colour is set explicitly, since the label may still carry the red of an earlier
    // read-only file.
    palette.setColor(QPalette::WindowText,
                     readOnly ? QColor(255, 0, 0) : l.palette().color(QPalette::ButtonText));
    l.txtarquivo->setPalette(palette);
}

} // namespace

void UpdateRomStatus(Launch& launch, window::PaneStatus& panes)
{
    StatusRefresh(launch, panes).run();
}

void attachStatusRefresh(Launch& launch, window::PaneStatus& panes)
{
    // Both objects are captured by reference, so they must live as long as the hook can be called.
    launch.browserHooks.updateRomStatus = [&launch, &panes] { UpdateRomStatus(launch, panes); };
}

void setPreviewSink(std::function<void(const QPixmap& picture)> sink)
{
    // An empty function turns the delivery off, as previewStep tests the sink before calling it.
    previewSink() = std::move(sink);
}

bool isReadOnlyFile(const QString& path)
{
    const QFileInfo info(path);
    // Goes by the owner's write permission: mode 0444 answers true, 0644 false. A path that does
    // not exist is not read-only.
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

} // namespace quillon::browser
