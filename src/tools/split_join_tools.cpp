/*
 * Runs the three menu commands: they talk to the user, while the functions of split_join do the
 * file work and hand back their errors as text. Split and Join derive a base name from the
 * selected entry, and from that the volume and target paths, and settle whether existing files may
 * be replaced before they write. Join Files makes a missing destination first and then asks for
 * the files to append. New content stays in a replacement until it is committed, and a success
 * ends with a call to MontaFile() on the main window.
 */
#include "tools/split_join_tools.h"
#include "tools/form_guard.h"

#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "platform/user_dialogs.h"
#include "services/common_dialogs.h"
#include "services/file_helpers.h"
#include "tools/frm_splittam.h"
#include "tools/split_join.h"
#include "widgets/wait_cursor.h"
#include "window/launch.h"

#include <QAction>
#include <QFile>
#include <QPointer>

#include <exception>
#include <vector>

namespace quillon::tools {

using platform::BinaryFile;
using platform::kMsgCritical;
using platform::MsgBox;
using platform::ReplacingFile;

// As a child of launch this object is deleted along with the window, so a plain reference to it is
// enough.
SplitJoinTools::SplitJoinTools(window::Launch& launch) : QObject(&launch), m_launch(launch)
{
    setObjectName(QStringLiteral("SplitJoinTools"));
    connectItem(launch.mnu_split, &SplitJoinTools::mnu_split_Click);
    connectItem(launch.mnu_join, &SplitJoinTools::mnu_join_Click);
    connectItem(launch.mnu_joinany, &SplitJoinTools::mnu_joinany_Click);
}

SplitJoinTools& SplitJoinTools::of(window::Launch& launch)
{
    return window::attachedController<SplitJoinTools>(launch);
}

void SplitJoinTools::connectItem(QObject* item, void (SplitJoinTools::*handler)())
{
    connectGuarded(item, this, handler);
}

QString SplitJoinTools::selectedFile() const
{
    return services::GetCurrentFolder(m_launch.Diret()) + m_launch.selectedEntry();
}

// ---------------------------------------------------------------- Split

void SplitJoinTools::mnu_split_Click()
{
    // The entry is tested by itself because selectedFile() would still hold the folder when
    // nothing is selected.
    if (m_launch.selectedEntry().isEmpty() || refusesUnheldName(selectedFile()))
        return;
    // A fresh dialog each time: the size starts at "1 MegaBit" and the result at 0.
    QPointer<frmsplittam> dialog = new frmsplittam(selectedFile(), &m_launch);
    // exec() runs an event loop in which the dialog, a child of the main window, may be deleted.
    // The QPointer is then null, megabits becomes 0 and the delete below does nothing.
    dialog->exec();
    const int megabits = dialog ? dialog->resultado() : 0;
    delete dialog.data();
    if (megabits <= 0)
        return;
    splitSelected(megabits);
}

void SplitJoinTools::splitSelected(int megabits)
{
    const widgets::WaitCursor hourglass;
    const QString base =
        splitBaseName(services::GetCurrentFolder(m_launch.Diret()), m_launch.selectedEntry());
    BinaryFile source(selectedFile(), BinaryFile::Mode::Read);
    if (!source.isOpen()) {
        MsgBox(source.errorString(), kMsgCritical);
        m_launch.MontaFile();
        return;
    }

    // A choice of 4 gives 4 * 131072 = 524288 data bytes per volume. The length passed includes
    // the header, which planSplit() takes off before comparing.
    const SplitPlan plan = planSplit(source.length(), qint64(megabits) * kMegabitBytes);
    if (!plan.splits()) {
        MsgBox(QStringLiteral("You just can split ROMs in parts smaller than it."), kMsgCritical);
    } else {
        // Every question is answered before anything is written, so a "No" leaves all files
        // as they were; the files agreed to are replaced together, once every volume is written.
        bool go = true;
        for (int n = 1; go && n <= plan.volumeCount(); ++n) {
            const QString path = volumePath(base, n);
            if (platform::FileOrDirExists(path, true))
                go = MsgBox(QStringLiteral("The file '") + path +
                                QStringLiteral("' exists! Overwrite?"),
                            platform::kMsgYesNoQuestion) == platform::kAnswerYes;
        }
        // WriteSplitVolumes() does not call replaceRefusal(), so write-protected volumes have to
        // be found here, after the questions and before the first write.
        for (int n = 1; go && n <= plan.volumeCount(); ++n) {
            if (const QString refusal = replaceRefusal(volumePath(base, n)); !refusal.isEmpty()) {
                MsgBox(refusal, kMsgCritical);
                go = false;
            }
        }
        if (go) {
            QString error;
            // A failure answers -1, which never equals the count of a plan that splits, and error
            // then holds the text to show.
            const int written = WriteSplitVolumes(source, base, plan, &error);
            if (written == plan.volumeCount())
                MsgBox(QStringLiteral("The ROM was splitted in ") + QString::number(written) +
                           QStringLiteral(" files"),
                       platform::kMsgInformation);
            else
                MsgBox(error, kMsgCritical);
        }
    }
    // The volumes are copied straight from source, so it has to stay open until the write is over.
    source.close();
    m_launch.MontaFile();
}

// ---------------------------------------------------------------- Join

void SplitJoinTools::mnu_join_Click()
{
    if (refusesUnheldName(selectedFile()))
        return;
    // Each volume of a set leads to the same base: "game.1" and "game.2" both give "game.", and
    // from that the target "game.smd".
    const QString base =
        splitBaseName(services::GetCurrentFolder(m_launch.Diret()), m_launch.selectedEntry());
    const QString target = joinTargetPath(base);
    const widgets::WaitCursor hourglass;

    const QString first = volumePath(base, 1);
    // Without volume 1 JoinSplitSet() would append nothing and answer 0, which counts as a success
    // below and would commit an empty file.
    if (!platform::FileOrDirExists(first, true)) {
        MsgBox(QStringLiteral("The file ") + platform::fileNameOf(first) +
                   QStringLiteral(" doesn't exist! Nothing was joined."),
               kMsgCritical);
        return;
    }
    // The target must not be the selected file or a volume: it would be read while replaced.
    if (isJoinSource(target, selectedFile(), base)) {
        MsgBox(QStringLiteral("The file ") + platform::fileNameOf(target) +
                   QStringLiteral(" is one of the files to be joined and cannot be replaced!"),
               kMsgCritical);
        return;
    }

    // A Yes deletes nothing at this point; it only lets the command go on.
    if (platform::FileOrDirExists(target, true) &&
        MsgBox(QStringLiteral("The file ") + platform::fileNameOf(target) +
                   QStringLiteral(" exists! Do you want to delete it?"),
               platform::kMsgYesNoCritical) != platform::kAnswerYes)
        return;

    // The joined file replaces an old one only once it is complete.
    ReplacingFile joined(target);
    QString error;
    if (!openReplacing(joined, target, &error)) {
        MsgBox(error, kMsgCritical);
        return;
    }
    const int count = JoinSplitSet(base, joined.file(), target, &error);
    // commit() runs only when the count is not negative, and the second branch is reached only
    // after it succeeded. With -1 neither branch runs and error still holds the message of
    // JoinSplitSet(). Both kinds of failure end at discard() below.
    if (count >= 0 && !joined.commit())
        error = writeFailure(target, joined.errorString());
    else if (count >= 0) {
        MsgBox(QString::number(count) + QStringLiteral(" file(s) joined"),
               platform::kMsgInformation);
        m_launch.MontaFile();
        return;
    }
    joined.discard();
    MsgBox(error, kMsgCritical);
}

// ---------------------------------------------------------------- Join Files

void SplitJoinTools::mnu_joinany_Click()
{
    const QString destination =
        services::ShowSaveDialog(QStringLiteral("Choose a destination file"),
                                 QStringLiteral("All files"), &m_launch, QString(), QString());
    if (destination.isEmpty() || refusesUnheldName(destination))
        return;

    // The destination exists, empty, from here on, also when no file is chosen to append.
    const bool created = !platform::FileOrDirExists(destination, true);
    // created records that the file is this command's own, which decides below whether a failure
    // removes it; a destination that was there before is not removed.
    if (created) {
        BinaryFile file(destination, BinaryFile::Mode::CreateNew);
        if (!file.isOpen()) {
            MsgBox(writeFailure(destination, file.errorString()), kMsgCritical);
            return;
        }
    }

    const QString answer = services::ShowOpenDialog(
        QStringLiteral("Choose multiple files to be appended"), QStringLiteral("All files|*.*"),
        services::kOfnAllowMultiSelect, &m_launch, m_launch.Diret());
    if (answer.isEmpty())
        return;
    const QStringList files = selectedFilesOf(answer);
    // The names are checked before the replacement is opened, so a refusal here has nothing to
    // discard.
    for (const QString& file : files)
        if (refusesUnheldName(file))
            return;

    ReplacingFile out(destination);
    QString error;
    // AppendFiles() runs only on a replacement that did open, so error keeps the text of the step
    // that failed first.
    bool ok = openReplacing(out, destination, &error) &&
              AppendFiles(files, out.file(), destination, &error);
    if (ok && !out.commit()) {
        ok = false;
        error = writeFailure(destination, out.errorString());
    }
    if (!ok) {
        out.discard();
        // A failed join leaves no destination behind that this command made.
        if (created)
            QFile::remove(destination);
        MsgBox(error, kMsgCritical);
        return;
    }
    MsgBox(QString::number(files.size()) + QStringLiteral(" files were joined!"), kMsgCritical);
    m_launch.MontaFile();
}

} // namespace quillon::tools
