#pragma once

#include <QString>
#include <QStringList>

class QWidget;

#include <deque>
#include <vector>

namespace quillon::platform {

// Message box styles and answers. A style is a button set (0 OK, 4 Yes and No) plus an icon
// (16 critical, 32 question, 48 exclamation, 64 information).
constexpr int kMsgPlain = 0;
constexpr int kMsgCritical = 16;
constexpr int kMsgYesNoCritical = 20;
constexpr int kMsgYesNoQuestion = 36;
constexpr int kMsgExclamation = 48;
constexpr int kMsgYesNoExclamation = 52;
constexpr int kMsgInformation = 64;
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

inline const QString kAppTitle = QStringLiteral("Quillon");

// What a file dialog shows: filter as description and patterns between "|",
// "Text|*.a;*.b|Text|*.c".
struct FileDialogRequest
{
    QString title;
    QString folder;
    QString fileName;
    QString filter;
    int filterIndex = 1;
    QString defaultSuffix;        // appended to a name typed without an extension
    bool confirmOverwrite = true; // save: ask before an existing file is chosen
    QWidget* owner = nullptr;     // parent of the dialog; nullptr: the active window
};

// A filter "Text|*.a;*.b|All|*.*" in Qt's form "Text (*.a *.b);;All (*)". "*.*"
// becomes "*"; a description without patterns matches everything.
QString qtFileFilter(const QString& filter);

// The one way the program asks the user something: message boxes, text entry, file and folder
// choosers. The program installs the Qt implementation; tests install ScriptedUserDialogs.
class UserDialogs
{
public:
    virtual ~UserDialogs() = default;
    // Answers kAnswerOk, kAnswerYes or kAnswerNo.
    virtual int message(const QString& text, int style = kMsgPlain,
                        const QString& title = kAppTitle) = 0;
    // "" when cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title = kAppTitle,
                             const QString& defaultText = QString()) = 0;
    // The chosen path, "" when cancelled.
    virtual QString openFile(const FileDialogRequest& request) = 0;
    // Several existing files; empty when cancelled. By default the one file of openFile.
    virtual QStringList openFiles(const FileDialogRequest& request);
    virtual QString saveFile(const FileDialogRequest& request) = 0;
    virtual QString chooseFolder(const QString& title, const QString& startFolder) = 0;
};

UserDialogs& dialogs();
// Installs d (not owned) as the current dialogs; nullptr puts the Qt implementation back.
void setDialogs(UserDialogs* d);

// Shorthand for dialogs().message(...).
int MsgBox(const QString& text, int style = kMsgPlain, const QString& title = kAppTitle);

// Answers from a script and records every question, for tests.
class ScriptedUserDialogs : public UserDialogs
{
public:
    struct Message
    {
        QString text;
        int style;
        QString title;
    };
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder };
    struct Request
    {
        Kind kind;
        QString text;  // message text, prompt or dialog title
        QString title; // message title
        FileDialogRequest file;
    };

    ScriptedUserDialogs();
    ~ScriptedUserDialogs() override;

    // Answers are used in order, whatever was asked; with none left a message answers its
    // default (OK, or No for a question) and a chooser answers "".
    void answer(int messageAnswer);
    void answerText(const QString& text);

    int message(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString openFile(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;

    std::vector<Message> messages;
    std::vector<Request> requests;
    QStringList messageTexts() const;
    QString lastMessage() const;

private:
    struct Answer
    {
        bool isText;
        int code;
        QString text;
    };
    std::deque<Answer> m_answers;
    UserDialogs* m_previous;
    QString nextText();
};

} // namespace quillon::platform
