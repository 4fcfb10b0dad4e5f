#include "tools/frm_lista.h"
#include "tools/form_guard.h"

#include "cart/copyright_info.h"
#include "cart/header_fields.h"
#include "cart/rom_layout.h"
#include "cart/split_set.h"
#include "platform/ansi.h"
#include "platform/binary_file.h"
#include "platform/user_dialogs.h"
#include "services/common_dialogs.h"
#include "services/extraction_folder.h"
#include "services/file_helpers.h"
#include "services/frm_design.h"
#include "services/settings_store.h"
#include "widgets/cmdx.h"
#include "widgets/dialog_button.h"
#include "widgets/menu_bitmaps.h"
#include "widgets/picture_effects.h"
#include "widgets/tab_order.h"
#include "widgets/wait_cursor.h"
#include "window/launch.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>

namespace quillon::tools {

using platform::BinaryFile;
using platform::MsgBox;
using services::twipsRect;

namespace {

const QString kScriptFilter = QStringLiteral("Quillon Scripts|*.qvr");
const QString kScriptDialogTitle = QStringLiteral("Save Quillon's script");
constexpr qint64 kBytesPerMegabit = 131072;

enum class ScriptPicture { New, Save, Open };

// Our own 16 x 16 menu pictures on pure green, the transparent colour.
QImage scriptPicture(ScriptPicture kind)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(0, 255, 0));
    QPainter p(&image);
    p.setPen(Qt::black);
    switch (kind) {
    case ScriptPicture::New: // a blank sheet with a folded corner
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
        p.drawLine(10, 1, 10, 4);
        p.drawLine(10, 4, 13, 4);
        break;
    case ScriptPicture::Save: // a diskette
        p.setBrush(QColor(40, 60, 140));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(4, 9, 7, 5);
        break;
    case ScriptPicture::Open: // an opened folder
        p.setBrush(QColor(230, 190, 60));
        p.drawPolygon(QPolygon({{1, 3}, {5, 3}, {7, 5}, {13, 5}, {13, 13}, {1, 13}}));
        p.setBrush(QColor(250, 220, 110));
        p.drawPolygon(QPolygon({{3, 8}, {15, 8}, {13, 13}, {1, 13}}));
        break;
    }
    return image;
}

QAction* addItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    return item;
}

QMenu* addMenu(QWidget* parent, QMenu* into, QMenuBar* bar, const char* name,
               const QString& caption)
{
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QLatin1String(name));
    QAction* action = into ? into->addMenu(menu) : bar->addMenu(menu);
    action->setObjectName(QLatin1String(name) + QStringLiteral("_item"));
    return menu;
}

widgets::CmdX* makeButton(QWidget* parent, const char* name, const QString& caption,
                          const QString& accessKey, bool bold, QRect rect)
{
    auto* button = widgets::makeDialogButton(parent, name, caption, accessKey, rect);
    QFont font = button->Font();
    font.setFamily(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(bold);
    button->setFont(font);
    button->setGeometry(rect);
    return button;
}

// path lies inside folder (which ends in "/"): a member name with ".." never reaches out.
bool liesInside(const QString& path, const QString& folder)
{
    const QString base = QDir::cleanPath(folder) + QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(base);
}

RomListEntry readEntry(const BinaryFile& file, const QString& path, const QString& name,
                       const QString& type, const QString& script, bool overseasName)
{
    auto uses = [&script](const QString& token) { return script.contains(token); };
    RomListEntry entry;
    if (uses(kTokenFile))
        entry.file = name;
    if (uses(kTokenRomName))
        entry.romname = cart::GetGameName(file, overseasName ? 1 : 0, true);
    if (uses(kTokenNameDomestic))
        entry.namedomestic = cart::GetGameName(file, 0, true);
    if (uses(kTokenRamPresent)) {
        quint64 start = 0;
        quint64 end = 0;
        cart::GetSramRange(file, start, end);
        entry.rampresent = start != end;
    }
    if (uses(kTokenNameOverseas))
        entry.nameoverseas = cart::GetGameName(file, 1, true);
    if (uses(kTokenCountries))
        entry.countries = cart::GetCountryNames(file);
    if (uses(kTokenRomType))
        entry.romtype = cart::GetFormatName(type);
    // The totals of "%size%" add up these sizes, so they are read for it too.
    if (uses(kTokenRomSize) || uses(kTokenSize)) {
        const qint64 megabits = type == cart::kTypeSplitFirst
                                    ? cart::GetHeaderRomSize(file) / kBytesPerMegabit
                                    : cart::GetRomSizeMbits(file, path, type);
        entry.romsize = QString::number(megabits) + QStringLiteral(" Meg");
    }
    if (uses(kTokenCopyright))
        entry.copyright = cart::GetCopyrightInfo(file);
    if (uses(kTokenIo))
        entry.io = cart::GetIoDevices(file);
    if (uses(kTokenCrc))
        entry.crc = QStringLiteral("%1")
                        .arg(cart::GetHeaderChecksum(file), 4, 16, QLatin1Char('0'))
                        .toUpper();
    return entry;
}

// The whole list: header with the first image's entry, a body per image, the footer.
QString expandList(const QString& script, const std::vector<RomListEntry>& entries)
{
    const ListScriptParts parts = SplitListScript(script);
    QString header = parts.header;
    ExpandListTokens(header, entries.empty() ? RomListEntry() : entries.front(), 0, 0);
    QString text = header;
    qint32 total = 0;
    qint32 count = 0;
    for (const RomListEntry& entry : entries) {
        total += leadingNumber(entry.romsize);
        QString body = parts.body;
        ExpandListTokens(body, entry, ++count, total);
        text += body;
    }
    QString footer = parts.footer;
    ExpandListTokens(footer, RomListEntry(), count, total);
    return text + footer;
}

// Writes bytes as the whole file path; false with the message that names the system's reason.
bool writeWhole(const QString& path, const QByteArray& bytes, QString& failure)
{
    platform::ReplacingFile out(path);
    QString reason;
    if (!out.open())
        reason = out.errorString();
    else if (!bytes.isEmpty() && !out.file().write(1, bytes))
        reason = out.file().errorString();
    else if (out.commit())
        return true;
    else
        reason = out.errorString();
    failure = platform::writeFailure(path, reason);
    return false;
}

bool stopsTheList(const services::ZipExtraction& extracted)
{
    return extracted.failure == services::ZipFailure::NoSpace ||
           extracted.failure == services::ZipFailure::WriteFailed;
}

const QString kCrLf = QStringLiteral("\r\n");

// The text of every line of the box, as it is (no blank stands in for a no-break space).
QStringList boxLines(const QPlainTextEdit& box)
{
    QStringList lines;
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

// The line breaks of newLines after an edit of oldLines (whose breaks are oldBreaks): the lines
// at the start and at the end that the edit left as they were keep the breaks beside them; a
// break between changed lines is CR LF.
QStringList carriedLineBreaks(const QStringList& oldLines, const QStringList& oldBreaks,
                              const QStringList& newLines)
{
    const qsizetype n = oldLines.size();
    const qsizetype m = newLines.size();
    QStringList breaks(std::max<qsizetype>(m - 1, 0), kCrLf);
    if (oldBreaks.size() != std::max<qsizetype>(n - 1, 0))
        return breaks;
    qsizetype same = 0; // lines equal at the start
    while (same < n && same < m && oldLines[same] == newLines[same])
        ++same;
    qsizetype sameEnd = 0; // lines equal at the end, apart from those at the start
    while (sameEnd < n - same && sameEnd < m - same &&
           oldLines[n - 1 - sameEnd] == newLines[m - 1 - sameEnd])
        ++sameEnd;
    // The break behind each unchanged line at the start...
    for (qsizetype i = 0; i < same && i < m - 1 && i < n - 1; ++i)
        breaks[i] = oldBreaks[i];
    // ...and the break in front of each unchanged line at the end.
    for (qsizetype k = 1; k <= sameEnd; ++k) {
        const qsizetype to = m - k - 1;
        const qsizetype from = n - k - 1;
        if (to >= same && from >= 0)
            breaks[to] = oldBreaks[from];
    }
    return breaks;
}

} // namespace

frmLista::frmLista(window::Launch& launch)
    : CentredDialog(&launch, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_launch(launch)
{
    setObjectName(QStringLiteral("frmLista"));
    setWindowTitle(QStringLiteral("Create ROM list"));
    setModal(true);
    buildMenus();
    buildControls();
    widgets::orderTabsByPlace(this);
    Form_Load();
}

void frmLista::connectItem(QAction* item, void (frmLista::*handler)())
{
    connectGuarded(item, this, handler);
}

void frmLista::buildMenus()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setNativeMenuBar(false);

    mnu_file = addMenu(this, nullptr, menuBar, "mnu_file", QStringLiteral("&Script"));
    mnu_new = addItem(mnu_file, "mnu_new", QStringLiteral("New"));
    mnu_save = addItem(mnu_file, "mnu_save", QStringLiteral("Save..."));
    mnu_open = addItem(mnu_file, "mnu_open", QStringLiteral("Open..."));

    mnu_ins = addMenu(this, nullptr, menuBar, "mnu_ins", QStringLiteral("&Insert"));
    mnu_insbol = addItem(mnu_ins, "mnu_insbol", QStringLiteral("&Begin of List"));
    mnu_inseol = addItem(mnu_ins, "mnu_inseol", QStringLiteral("&End of List"));
    bar1 = mnu_ins->addSeparator();
    bar1->setObjectName(QStringLiteral("bar1"));
    mnu_insfile = addItem(mnu_ins, "mnu_insfile", QStringLiteral("ROM &filename"));
    mnu_instipo = addItem(mnu_ins, "mnu_instipo", QStringLiteral("ROM filet&ype"));
    mnu_inssize = addItem(mnu_ins, "mnu_inssize", QStringLiteral("ROM &size"));
    mnu_insname = addMenu(this, mnu_ins, nullptr, "mnu_insname", QStringLiteral("&Game name"));
    mnu_insnamedom = addItem(mnu_insname, "mnu_insnamedom", QStringLiteral("&Domestic"));
    mnu_insnomeover = addItem(mnu_insname, "mnu_insnomeover", QStringLiteral("&Overseas"));
    mnu_inscopy = addItem(mnu_ins, "mnu_inscopy", QStringLiteral("Copy&right"));
    mnu_inslock = addItem(mnu_ins, "mnu_inslock", QStringLiteral("Country &lock"));
    mnu_insio = addItem(mnu_ins, "mnu_insio", QStringLiteral("&I/O Support"));
    mnu_inscrc = addItem(mnu_ins, "mnu_inscrc", QStringLiteral("&Checksum"));
    mnu_insram = addItem(mnu_ins, "mnu_insram", QStringLiteral("There is R&AM?"));
    bar = mnu_ins->addSeparator();
    bar->setObjectName(QStringLiteral("bar"));
    mnu_instotalsize = addItem(mnu_ins, "mnu_instotalsize", QStringLiteral("&Total size"));
    mnu_insnumb = addItem(mnu_ins, "mnu_insnumb", QStringLiteral("&Number of ROMs"));

    mnu_opt = addMenu(this, nullptr, menuBar, "mnu_opt", QStringLiteral("&Options"));
    mnu_name = addMenu(this, mnu_opt, nullptr, "mnu_name", QStringLiteral("&Name do Include"));
    mnu_subname[0] = addItem(mnu_name, "mnu_subname_0", QStringLiteral("&Domestic"));
    mnu_subname[1] = addItem(mnu_name, "mnu_subname_1", QStringLiteral("&Overseas"));
    for (QAction* item : mnu_subname)
        item->setCheckable(true);
    mnu_subname[1]->setChecked(true);

    connectItem(mnu_new, &frmLista::mnu_new_Click);
    connectItem(mnu_save, &frmLista::mnu_save_Click);
    connectItem(mnu_open, &frmLista::mnu_open_Click);
    connectItem(mnu_insbol, &frmLista::mnu_insbol_Click);
    connectItem(mnu_inseol, &frmLista::mnu_inseol_Click);
    connectItem(mnu_insfile, &frmLista::mnu_insfile_Click);
    connectItem(mnu_instipo, &frmLista::mnu_instipo_Click);
    connectItem(mnu_inssize, &frmLista::mnu_inssize_Click);
    connectItem(mnu_insnamedom, &frmLista::mnu_insnamedom_Click);
    connectItem(mnu_insnomeover, &frmLista::mnu_insnomeover_Click);
    connectItem(mnu_inscopy, &frmLista::mnu_inscopy_Click);
    connectItem(mnu_inslock, &frmLista::mnu_inslock_Click);
    connectItem(mnu_insio, &frmLista::mnu_insio_Click);
    connectItem(mnu_inscrc, &frmLista::mnu_inscrc_Click);
    connectItem(mnu_insram, &frmLista::mnu_insram_Click);
    connectItem(mnu_instotalsize, &frmLista::mnu_instotalsize_Click);
    connectItem(mnu_insnumb, &frmLista::mnu_insnumb_Click);
    // A checkable item has already changed its mark when triggered is raised; the handler
    // works from the mark before the click.
    for (int i = 0; i < 2; ++i)
        connect(mnu_subname[i], &QAction::triggered, this, [this, i] {
            mnu_subname[i]->setChecked(!mnu_subname[i]->isChecked());
            mnu_subname_Click(i);
        });
}

void frmLista::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(twipsRect(0, 0, 5055, 3120).size());
    layout->addWidget(client);

    Text1 = new QPlainTextEdit(client);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(127, 105, 4800, 2310));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setTabChangesFocus(true);

    Command2 = makeButton(client, "Command2", QStringLiteral("&Create!"), QStringLiteral("C"), true,
                          twipsRect(120, 2580, 1395, 420));
    CmdX1 = makeButton(client, "CmdX1", QStringLiteral("Cance&l"), QStringLiteral("l"), false,
                       twipsRect(3532, 2580, 1395, 420));
    connect(Command2, &widgets::CmdX::Click, this, [this] {
        try {
            Command2_Click();
        } catch (const std::exception& e) {
            MsgBox(QString::fromLocal8Bit(e.what()), platform::kMsgCritical);
        }
    });
    connect(CmdX1, &widgets::CmdX::Click, this, &frmLista::CmdX1_Click);
    // Esc is Cancel, also while a button has the focus.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &frmLista::CmdX1_Click);

    // Canvases of the menu pictures, below the client area.
    const std::pair<QLabel**, const char*> canvases[] = {
        {&picnovo, "picnovo"}, {&picsalva, "picsalva"}, {&picabre, "picabre"}};
    int left = 120;
    for (const auto& [canvas, name] : canvases) {
        *canvas = new QLabel(client);
        (*canvas)->setObjectName(QLatin1String(name));
        (*canvas)->setGeometry(twipsRect(left, 3300, 240, 240));
        left += 360;
    }

    Line1 = new QFrame(client);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setGeometry(0, 0, twipsRect(0, 0, 5055, 0).width(), 2);
    Line1->setAutoFillBackground(true);
    QPalette palette = Line1->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Light));
    Line1->setPalette(palette);

    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(Text1->document(), &QTextDocument::contentsChanged, this, &frmLista::keepLineBreaks);
    setScriptText(defaultListScript());
    Text1->setFocus();
}

void frmLista::Form_Load()
{
    adjustSize();
    const std::tuple<QLabel*, ScriptPicture, int> pictures[] = {{picnovo, ScriptPicture::New, 0},
                                                                {picsalva, ScriptPicture::Save, 1},
                                                                {picabre, ScriptPicture::Open, 2}};
    for (const auto& [canvas, kind, position] : pictures) {
        QPixmap surface(16, 16);
        surface.fill(Qt::transparent);
        {
            QPainter painter(&surface);
            widgets::DrawPictureTransparent(painter, 0, 0, 16, 16,
                                            widgets::StdPicture::bitmap(scriptPicture(kind)), 0, 0,
                                            0x00FF00);
        }
        canvas->setPixmap(surface);
        widgets::SetMenuItemBitmap(this, 0, position, surface);
    }
}

// The box shows lines; the line breaks between them (CR LF, a lone LF or a lone CR) are kept
// beside it, so a loaded script comes back byte for byte. A line break typed in the box is CR LF.
QString frmLista::scriptText() const
{
    const QStringList lines = boxLines(*Text1);
    QString script;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            script += i - 1 < m_breaks.size() ? m_breaks[i - 1] : kCrLf;
        // A line break typed with Shift stays inside the box's line.
        script += QString(lines[i]).replace(QChar::LineSeparator, kCrLf);
    }
    return script;
}

void frmLista::setScriptText(const QString& script)
{
    m_lines.clear();
    m_breaks.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        m_lines << script.mid(start, i - start);
        const bool crLf = c == QLatin1Char('\r') && i + 1 < script.size() &&
                          script.at(i + 1) == QLatin1Char('\n');
        m_breaks << (crLf ? kCrLf : QString(c));
        if (crLf)
            ++i;
        start = i + 1;
    }
    m_lines << script.mid(start);
    Text1->setPlainText(m_lines.join(QLatin1Char('\n')));
}

// After every change of the box: the breaks next to the lines the change left as they were are
// kept, the others are CR LF.
void frmLista::keepLineBreaks()
{
    const QStringList lines = boxLines(*Text1);
    m_breaks = carriedLineBreaks(m_lines, m_breaks, lines);
    m_lines = lines;
}

// ---------------------------------------------------------------- script editing

void frmLista::insertToken(const QString& token)
{
    Text1->insertPlainText(token);
}

void frmLista::mnu_insbol_Click()
{
    insertToken(kBeginOfList);
}
void frmLista::mnu_inseol_Click()
{
    insertToken(kEndOfList);
}
void frmLista::mnu_insfile_Click()
{
    insertToken(kTokenFile);
}
void frmLista::mnu_instipo_Click()
{
    insertToken(kTokenRomType);
}
void frmLista::mnu_inssize_Click()
{
    insertToken(kTokenRomSize);
}
void frmLista::mnu_insnamedom_Click()
{
    insertToken(kTokenNameDomestic);
}
void frmLista::mnu_insnomeover_Click()
{
    insertToken(kTokenNameOverseas);
}
void frmLista::mnu_inscopy_Click()
{
    insertToken(kTokenCopyright);
}
void frmLista::mnu_inslock_Click()
{
    insertToken(kTokenCountries);
}
void frmLista::mnu_insio_Click()
{
    insertToken(kTokenIo);
}
void frmLista::mnu_inscrc_Click()
{
    insertToken(kTokenCrc);
}
void frmLista::mnu_insram_Click()
{
    insertToken(kTokenRamPresent);
}
void frmLista::mnu_instotalsize_Click()
{
    insertToken(kTokenSize);
}
void frmLista::mnu_insnumb_Click()
{
    insertToken(kTokenRoms);
}

void frmLista::mnu_new_Click()
{
    Text1->clear();
}

void frmLista::mnu_subname_Click(int index)
{
    MsgBox(QStringLiteral("  Warning! This option isn't anymore supported! It's still avaliable "
                          "for compatibility with old scripts, that uses the %romname% command! "
                          "It's better to remove this command from your script!"),
           platform::kMsgInformation);
    mnu_subname[1 - index]->setChecked(mnu_subname[index]->isChecked());
    mnu_subname[index]->setChecked(!mnu_subname[index]->isChecked());
}

// ---------------------------------------------------------------- script files

void frmLista::mnu_open_Click()
{
    const QString path =
        services::ShowOpenDialog(kScriptDialogTitle, kScriptFilter, 0, this, m_launch.Diret());
    if (path.isEmpty())
        return;
    BinaryFile file(path, BinaryFile::Mode::Read);
    if (!file.isOpen()) {
        MsgBox(QStringLiteral("Could not read ") + path, platform::kMsgCritical);
        return;
    }
    setScriptText(scriptFromFileBytes(file.read(1, file.length())));
}

void frmLista::mnu_save_Click()
{
    const QString path = services::ShowSaveDialog(kScriptDialogTitle, kScriptFilter, this,
                                                  QStringLiteral("*.qvr"), QString());
    if (path.isEmpty())
        return;
    QString failure;
    if (!writeWhole(path, scriptFileBytes(scriptText()), failure))
        MsgBox(failure, platform::kMsgCritical);
}

// ---------------------------------------------------------------- Create and Cancel

void frmLista::CmdX1_Click()
{
    reject();
}

void frmLista::Command2_Click()
{
    const QString script = scriptText();
    if (!script.contains(kBeginOfList)) {
        MsgBox(QStringLiteral("Expected: Begin of list"), platform::kMsgPlain);
        return;
    }
    if (!script.contains(kEndOfList)) {
        MsgBox(QStringLiteral("Expected: End of list"), platform::kMsgPlain);
        return;
    }
    if (refusesUnheldNames())
        return;
    const QString output = services::ShowSaveDialog(QStringLiteral("Select list file"),
                                                    QStringLiteral("Any text file|*.txt;*.html"),
                                                    this, QStringLiteral("romlist.txt"), QString());
    if (output.isEmpty())
        return;

    std::optional<widgets::WaitCursor> wait;
    wait.emplace();
    widgets::EntryList* list = m_launch.List1;
    const int selected = m_launch.selectedEntry().isEmpty() ? -1 : list->currentRow();

    // ZIP mode works on copies in a folder of the program's own, which go again at the end
    // whatever happens; nothing else in the temporary folder is touched.
    const bool zipMode = m_launch.txtarquivo->text() == window::kZipFileCaption;
    services::ExtractionFolder extraction;
    const auto removeCopies = qScopeGuard([&extraction] { extraction.remove(); });
    QString folder = services::GetCurrentFolder(m_launch.Diret());
    const QString temp = zipMode ? services::ZipTempFolder() : QString();
    if (zipMode) {
        if (temp.isEmpty()) {
            wait.reset();
            MsgBox(services::kNoTempFolderNotice, platform::kMsgCritical);
            return;
        }
        if (!extraction.create(temp)) {
            wait.reset();
            MsgBox(QStringLiteral("Could not write ") + temp, platform::kMsgCritical);
            return;
        }
        QString failure;
        if (!extractMembers(extraction, failure)) {
            wait.reset();
            MsgBox(failure, platform::kMsgCritical);
            return;
        }
        folder = extraction.path();
    }

    // The list is not repainted while its selection walks the entries.
    list->setUpdatesEnabled(false);
    std::vector<RomListEntry> entries;
    QString failure;
    const bool written =
        readEntries(folder, script, temp, entries, failure) &&
        writeWhole(output, platform::Ansi::fromText(expandList(script, entries)), failure);
    wait.reset();
    if (written)
        MsgBox(QStringLiteral("Rom list created!"), platform::kMsgExclamation);
    else
        MsgBox(failure, platform::kMsgCritical);

    {
        const QSignalBlocker blocker(list);
        list->clearSelection();
        list->setCurrentRow(selected);
    }
    list->setUpdatesEnabled(true);
    if (written)
        accept();
}

// Every member of the list goes into the extraction folder; a member that cannot be extracted
// leaves no copy and so counts as no image, but a disk that cannot take a member stops the list.
bool frmLista::extractMembers(services::ExtractionFolder& extraction, QString& failure)
{
    QStringList members;
    for (int i = 0; i < m_launch.List1->count(); ++i)
        members << m_launch.List1->text(i);
    failure.clear();
    extraction.extractMembers(m_launch.Diret(), members,
                              [&failure](const services::ZipExtraction& extracted) {
                                  if (stopsTheList(extracted))
                                      failure = extracted.message;
                                  return failure.isEmpty();
                              });
    return failure.isEmpty();
}

// A list holding a name whose text may stand for another file is refused: a row would be
// read from the other file.
bool frmLista::refusesUnheldNames() const
{
    const QString folder = services::GetCurrentFolder(m_launch.Diret());
    for (int i = 0; i < m_launch.List1->count(); ++i)
        if (refusesUnheldName(folder + m_launch.List1->text(i)))
            return true;
    return false;
}

// The entries of the images of the list, in list order. An entry whose file has gone counts as
// no image; one that is there but cannot be read stops the list. Each row is read from its own
// file: in a ZIP archive with several members of one name, each later one is extracted into a
// folder of its own.
bool frmLista::readEntries(const QString& folder, const QString& script, const QString& zipTemp,
                           std::vector<RomListEntry>& entries, QString& failure)
{
    widgets::EntryList* list = m_launch.List1;
    const bool overseasName = mnu_subname[1]->isChecked();
    QHash<QString, int> seen;
    const QSignalBlocker blocker(list);
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i) {
        list->setCurrentRow(i);
        const QString name = list->text(i);
        const int occurrence = ++seen[name];
        QString path = folder + name;
        services::ExtractionFolder own;
        const auto removeOwn = qScopeGuard([&own] { own.remove(); });
        if (!zipTemp.isEmpty() && occurrence > 1) {
            const services::ZipExtraction extracted =
                own.create(zipTemp) ? own.extractMember(m_launch.Diret(), name, occurrence)
                                    : services::ZipExtraction{};
            if (stopsTheList(extracted)) {
                failure = extracted.message;
                return false;
            }
            path = own.path() + name;
        }
        if (!liesInside(path, zipTemp.isEmpty() || occurrence == 1 ? folder : own.path()))
            continue;
        BinaryFile file(path, BinaryFile::Mode::Read);
        if (!file.isOpen() && QFileInfo::exists(path)) {
            // A file that is there but cannot be read would leave its row out unseen.
            failure = QStringLiteral("The file ") + path + QStringLiteral(" cannot be read (") +
                      file.errorString() + QStringLiteral(")!");
            return false;
        }
        if (!file.isOpen())
            continue;
        const QString type = cart::GetRomType(file);
        if (type == cart::kTypeNoRom)
            continue;
        entries.push_back(readEntry(file, path, name, type, script, overseasName));
    }
    return true;
}

} // namespace quillon::tools
