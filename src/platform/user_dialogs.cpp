/*
 * Puts every question to the user through one replaceable object. Callers reach it through
 * dialogs() or MsgBox, which look up g_current at the moment of the call and fall back to a Qt
 * implementation when it is null. File dialogs take a FileDialogRequest, whose filter is
 * translated to Qt's syntax before the dialog opens. The scripted implementation makes itself
 * current for its own lifetime, logs what was asked and replies from a queue, so a test must queue
 * its answers before the code under test asks.
 */
#include "platform/user_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace quillon::platform {

namespace {

QMessageBox::Icon iconOf(int style)
{
    // The mask drops the button bits, so combined styles still find their icon: 20 & 0x70 is 16
    // (critical), 36 gives 32 (question) and 52 gives 48 (warning).
    switch (style & 0x70) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case 48:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QString startPath(const FileDialogRequest& r)
{
    if (r.fileName.isEmpty())
        return r.folder;
    if (r.folder.isEmpty())
        return r.fileName;
    return r.folder + QLatin1Char('/') + r.fileName;
}

QWidget* parentOf(const FileDialogRequest& r)
{
    return r.owner ? r.owner : QApplication::activeWindow();
}

// Qt's own dialog everywhere, its name filters matching without regard to case ("*.bin" and
// "genem.exe" show GAME.BIN and GENEM.EXE), which the desktop's native dialogs do not promise.
void prepare(QFileDialog& dialog, const FileDialogRequest& r)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setWindowTitle(r.title);
    const QString filter = qtFileFilter(r.filter);
    if (!filter.isEmpty()) {
        const QStringList filters = filter.split(QStringLiteral(";;"));
        dialog.setNameFilters(filters);
        // filterIndex counts from 1, so 2 selects filters[1]. An index outside the list is ignored
        // and the dialog keeps its own initial filter.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[r.filterIndex - 1]);
    }
    if (!r.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(r.defaultSuffix);
    if (!r.folder.isEmpty())
        dialog.setDirectory(r.folder);
    if (!r.fileName.isEmpty())
        dialog.selectFile(startPath(r));
}

QStringList runOpen(const FileDialogRequest& r, QFileDialog::FileMode mode)
{
    QFileDialog dialog(parentOf(r));
    prepare(dialog, r);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mode);
    // A chosen symbolic link comes back under its own path, not that of its target.
    dialog.setOption(QFileDialog::DontResolveSymlinks);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

class QtUserDialogs : public UserDialogs
{
public:
    int message(const QString& text, int style, const QString& title) override
    {
        QMessageBox box(iconOf(style), title, text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        // The low four bits are the button set: 36 & 0x0F and 52 & 0x0F are both 4, while 16 and
        // 64 give 0 and get a single OK button.
        const bool yesNo = (style & 0x0F) == 4;
        if (yesNo) {
            box.addButton(QMessageBox::Yes);
            box.addButton(QMessageBox::No);
        } else {
            box.addButton(QMessageBox::Ok);
        }
        const int result = box.exec();
        // Any result but Yes counts as No, so dismissing the question without a choice never reads
        // as consent.
        if (yesNo)
            return result == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
        return kAnswerOk;
    }

    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                                   QLineEdit::Normal, defaultText, &ok);
        // Cancelling and confirming an empty field both satisfy isEmpty(), so a caller testing
        // that way treats them alike.
        return ok ? text : QString();
    }

    QString openFile(const FileDialogRequest& r) override
    {
        const QStringList files = runOpen(r, QFileDialog::ExistingFile);
        return files.isEmpty() ? QString() : files.first();
    }

    QStringList openFiles(const FileDialogRequest& r) override
    {
        return runOpen(r, QFileDialog::ExistingFiles);
    }

    QString saveFile(const FileDialogRequest& r) override
    {
        QFileDialog dialog(parentOf(r));
        prepare(dialog, r);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt's option is the negative of the request's field, hence the inversion:
        // confirmOverwrite true leaves Qt's own overwrite question switched on.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().first();
    }

    QString chooseFolder(const QString& title, const QString& startFolder) override
    {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, startFolder,
                                                 QFileDialog::ShowDirsOnly |
                                                     QFileDialog::DontUseNativeDialog);
    }
};

QtUserDialogs& qtDialogs()
{
    // Built on the first call and kept until the program ends, so the reference handed out by
    // dialogs() stays valid.
    static QtUserDialogs instance;
    return instance;
}

// Not owned. Null stands for the Qt implementation, which is why nothing has to be installed
// before the first question.
UserDialogs* g_current = nullptr;

} // namespace

// Walks the "|" separated parts two at a time, description then patterns. "Text|*.a; *.b|All" has
// three parts: the first pair becomes "Text (*.a *.b)", and the lone "All" gets "*", giving "Text
// (*.a *.b);;All (*)".
QString qtFileFilter(const QString& filter)
{
    if (filter.isEmpty())
        return {};
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns;
        // With an odd number of parts the last description has no partner, and reading parts[i +
        // 1] would run past the end.
        if (i + 1 < parts.size()) {
            for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString pattern = p.trimmed();
                if (!pattern.isEmpty())
                    patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
            }
        }
        // A trailing "|" leaves an empty last part, as in "Text|*.a|"; it is dropped here instead
        // of becoming a nameless filter. filterIndex counts the entries that remain.
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        // Passing both strings to one arg() call fills them in a single pass, so a "%1" or "%2"
        // inside a description is not replaced by the patterns.
        entries << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return entries.join(QStringLiteral(";;"));
}

// ScriptedUserDialogs inherits this version, so a multiple choice there is logged as
// Kind::OpenFile, uses up one queued answer and yields at most one file.
QStringList UserDialogs::openFiles(const FileDialogRequest& request)
{
    const QString file = openFile(request);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

UserDialogs& dialogs()
{
    return g_current ? *g_current : qtDialogs();
}

void setDialogs(UserDialogs* d)
{
    g_current = d;
}

int MsgBox(const QString& text, int style, const QString& title)
{
    return dialogs().message(text, style, title);
}

// m_previous must take g_current before setDialogs overwrites it. Nested instances thus form a
// chain, and a saved null brings the Qt implementation back.
ScriptedUserDialogs::ScriptedUserDialogs() : m_previous(g_current)
{
    setDialogs(this);
}

ScriptedUserDialogs::~ScriptedUserDialogs()
{
    // Restores only while this object is still the current one; dialogs installed in the meantime
    // stay in place.
    if (g_current == this)
        setDialogs(m_previous);
}

void ScriptedUserDialogs::answer(int messageAnswer)
{
    m_answers.push_back({false, messageAnswer, {}});
}

void ScriptedUserDialogs::answerText(const QString& text)
{
    m_answers.push_back({true, 0, text});
}

int ScriptedUserDialogs::message(const QString& text, int style, const QString& title)
{
    // Messages go into both lists, other questions only into requests, so requests alone shows the
    // order across all kinds.
    messages.push_back({text, style, title});
    requests.push_back({Kind::Message, text, title, {}});
    if (!m_answers.empty()) {
        // The answer is copied first because pop_front destroys the element that front() refers
        // to.
        const Answer a = m_answers.front();
        m_answers.pop_front();
        return a.code;
    }
    return (style & 0x0F) == 4 ? kAnswerNo : kAnswerOk;
}

// Shared by all the text-returning questions. An entry queued with answer() has empty text, so
// here it acts as a cancel.
QString ScriptedUserDialogs::nextText()
{
    if (m_answers.empty())
        return {};
    const Answer a = m_answers.front();
    m_answers.pop_front();
    return a.text;
}

QString ScriptedUserDialogs::inputBox(const QString& prompt, const QString& title,
                                      const QString& defaultText)
{
    // The default text is logged in file.fileName, since Request has no field of its own for it.
    FileDialogRequest shown;
    shown.title = title;
    shown.fileName = defaultText;
    requests.push_back({Kind::Input, prompt, title, shown});
    return nextText();
}

QString ScriptedUserDialogs::openFile(const FileDialogRequest& request)
{
    requests.push_back({Kind::OpenFile, request.title, {}, request});
    return nextText();
}

QString ScriptedUserDialogs::saveFile(const FileDialogRequest& request)
{
    requests.push_back({Kind::SaveFile, request.title, {}, request});
    return nextText();
}

QString ScriptedUserDialogs::chooseFolder(const QString& title, const QString& startFolder)
{
    FileDialogRequest shown;
    shown.title = title;
    shown.folder = startFolder;
    requests.push_back({Kind::Folder, title, {}, shown});
    return nextText();
}

QStringList ScriptedUserDialogs::messageTexts() const
{
    QStringList texts;
    for (const Message& m : messages)
        texts << m.text;
    return texts;
}

QString ScriptedUserDialogs::lastMessage() const
{
    // back() on an empty vector is undefined, so the empty case is answered first.
    return messages.empty() ? QString() : messages.back().text;
}

} // namespace quillon::platform
