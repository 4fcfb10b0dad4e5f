#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace quillon::window {
class Launch;
}

namespace quillon::browser {

using window::Launch;

// The Help menu: "&Documentation" and "About" (also the toolbar's BtnSobre), attached to the
// main window.
class MenuCommands : public QObject
{
    Q_OBJECT

public:
    explicit MenuCommands(Launch& launch);

    // The commands attached to launch, attaching them when there are none yet.
    static MenuCommands& of(Launch& launch);

    // Opens "quillon.rtf" of the program's folder (or of its installed documentation folder)
    // with its program; without one there, the program's own copy in the user's data folder.
    // When no program opens it, the same guide as "quillon.html", found the same way.
    void mnu_docs_Click();
    // The about box, modally and without owner.
    void mnu_sobre_Click();

    // The documentation file that mnu_docs_Click opens first ("" when none can be had), and
    // the file of that name.
    QString documentationFile() const;
    QString documentationFile(const QString& name) const;

    // The program's folder; tests put their own.
    QString programFolder;
    // Hands a document to its program (file, working folder); false when it cannot.
    std::function<bool(const QString& file, const QString& folder)> openDocument;

private:
    Launch& m_launch;
};

} // namespace quillon::browser
