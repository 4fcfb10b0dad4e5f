#pragma once

#include <QObject>
#include <QString>

namespace quillon::window {
class Launch;
}

namespace quillon::browser {

using window::Launch;

// The File menu's copy, move, delete and rename of the selected file.
class FileCommands : public QObject
{
    Q_OBJECT

public:
    explicit FileCommands(Launch& launch);

    void mnu_copy_Click();
    void mnu_move_Click();
    void mnu_delete_Click();
    void mnu_ren_Click();

private:
    QString selectedFile() const;
    void copyOutOfZip(const QString& chosen);
    void copyFile(const QString& chosen);

    Launch& m_launch;
};

// The first character of name that a file name may not hold ("\", "/", "*", "?", the double
// quote, "<", ">", "|", in this order), or a null QChar.
QChar refusedFileNameCharacter(const QString& name);

} // namespace quillon::browser
