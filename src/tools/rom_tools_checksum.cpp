#include "cart/header_fields.h"
#include "cart/rom_checksum.h"
#include "cart/rom_layout.h"
#include "platform/binary_file.h"
#include "platform/user_dialogs.h"
#include "services/frm_message.h"
#include "services/frm_porcento.h"
#include "tools/form_guard.h"
#include "tools/kept_checksums.h"
#include "tools/rom_tools.h"
#include "widgets/wait_cursor.h"
#include "window/launch.h"

#include <QCoreApplication>
#include <QPointer>

#include <optional>

namespace quillon::tools {

using platform::BinaryFile;
using platform::kMsgCritical;
using platform::MsgBox;

namespace {

const QString kRegistryError = QStringLiteral("Error in system registry! Is it corrupt?");

QString errorOf(const BinaryFile& file, const QString& path)
{
    const QString e = file.errorString();
    return e.isEmpty() ? QStringLiteral("The file ") + path + QStringLiteral(" cannot be read!")
                       : e;
}

// Writes the checksum into the header of the file at path (for a split set its first volume);
// a failure is told.
bool writeChecksum(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (WriteChecksum(path, bytes, &error))
        return true;
    MsgBox(error, kMsgCritical);
    return false;
}

// The main window is disabled from the start of the check to its very end, whatever ends it.
class DisabledWindow
{
public:
    explicit DisabledWindow(window::Launch& launch) : m_launch(launch) { m_launch.Ativado(false); }
    ~DisabledWindow() { m_launch.Ativado(true); }
    DisabledWindow(const DisabledWindow&) = delete;
    DisabledWindow& operator=(const DisabledWindow&) = delete;

private:
    window::Launch& m_launch;
};

// The progress dialog without its OK button, closed by the check itself.
class CheckProgress
{
public:
    explicit CheckProgress(window::Launch& launch) : m_dialog(new services::frmPorcento(&launch))
    {
        m_dialog->CmdOk->setVisible(false);
        m_dialog->show();
    }
    ~CheckProgress() { close(); }
    CheckProgress(const CheckProgress&) = delete;
    CheckProgress& operator=(const CheckProgress&) = delete;

    void tell(int percent, int volume)
    {
        if (m_dialog) {
            if (volume > 0)
                m_dialog->setWindowTitle(cart::volumeProgressCaption(volume));
            m_dialog->setProgresso(percent);
        }
        QCoreApplication::processEvents();
    }
    void close()
    {
        if (m_dialog)
            m_dialog->Unload();
        m_dialog = nullptr;
    }

private:
    QPointer<services::frmPorcento> m_dialog;
};

} // namespace

void RomTools::mnu_tool_Click()
{
    m_launch.mnu_getcrc->setEnabled(hasKeptChecksum(m_launch.selectedEntry()));
}

void RomTools::mnu_crc_Click()
{
    const QString entry = m_launch.selectedEntry();
    if (entry.isEmpty() || refusesUnheldName(selectedFile()))
        return;
    const QString path = selectedFile();
    DisabledWindow disabled(m_launch);
    auto progress = std::make_unique<CheckProgress>(m_launch);

    services::ThreeButtonQuestion question;
    question.title = QStringLiteral("CRC error!");
    question.buttons[2].caption = QStringLiteral("&Fix 'n Save");
    question.buttons[2].toolTip = QStringLiteral("Fixes CRC and backup the old one");

    auto hourglass = std::make_unique<widgets::WaitCursor>();
    // Read only: the header is opened for writing once the user has chosen a fix.
    BinaryFile file(path, BinaryFile::Mode::Read);
    if (!file.isOpen()) {
        progress.reset();
        hourglass.reset();
        MsgBox(errorOf(file, path), kMsgCritical);
        return;
    }
    const QString type = cart::GetRomType(file);
    const int stored = cart::GetHeaderChecksum(file);
    const std::optional<int> computed =
        cart::CalcRomChecksum(file, path, type, [&progress](int percent, int volume) {
            progress->tell(percent, volume);
        });
    const QString failure = computed ? QString() : errorOf(file, path);
    file.close();
    progress.reset();
    hourglass.reset();
    if (!computed) {
        MsgBox(failure, kMsgCritical);
        return;
    }

    if (*computed == stored) {
        MsgBox(QStringLiteral("The CRC ") + checksumHex(stored) + QStringLiteral(" is correct!"),
               platform::kMsgExclamation);
        return;
    }
    question.text = QStringLiteral("The CRC ") + checksumHex(stored) +
                    QStringLiteral(" is wrong! It should be ") + checksumHex(*computed) +
                    QStringLiteral(". Do you want to fix it?");
    switch (services::AskThreeButtons(question, &m_launch)) {
    case platform::kAnswerCancel: // "&Fix 'n Save"
        if (saveKeptChecksum(entry, stored) != 0)
            MsgBox(kRegistryError, kMsgCritical);
        writeChecksum(path, checksumBytes(*computed));
        break;
    case platform::kAnswerYes:
        writeChecksum(path, checksumBytes(*computed));
        break;
    default:
        break;
    }
}

void RomTools::mnu_getcrc_Click()
{
    if (refusesUnheldName(selectedFile()))
        return;
    if (MsgBox(QStringLiteral("Are you sure you want to restore the old CRC?"),
               platform::kMsgYesNoQuestion) != platform::kAnswerYes)
        return;
    const QString entry = m_launch.selectedEntry();
    const QString path = selectedFile();
    QByteArray value;
    if (readKeptChecksum(entry, value) != 0)
        MsgBox(kRegistryError, kMsgCritical);

    // The kept value is given up only once the image holds it again, synced; a value that
    // could not be read is given up at once, and the image stays as it is.
    if (!value.isEmpty() && !writeChecksum(path, value))
        return;
    removeKeptChecksum(entry);
}

} // namespace quillon::tools
