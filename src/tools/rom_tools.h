#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace quillon::window {
class Launch;
}
namespace quillon::platform {
class BinaryFile;
class ReplacingFile;
} // namespace quillon::platform
namespace quillon::services {
class frmPorcento;
}

namespace quillon::tools {

// The image tools of the Convert and Tools menus, attached to the main window: layout
// conversion, the header checksum check, fix and restore, and IPS patches. It connects itself
// to the window's menu items (the toolbar's "Check CRC" runs mnu_crc through its item) and
// lives as a child of the window.
class RomTools : public QObject
{
    Q_OBJECT

public:
    explicit RomTools(window::Launch& launch);

    // The tools attached to launch, attaching them when there are none yet.
    static RomTools& of(window::Launch& launch);

    // ---- Convert menu ----
    void mnu_conv_Click();
    void mnu_convBIN_Click();
    void mnu_convSMD_Click();
    void mnu_convMD_Click();

    // ---- Tools menu ----
    // The menu opens: "R&estore CRC" is usable exactly while a kept checksum of the selected
    // entry can be read.
    void mnu_tool_Click();
    void mnu_crc_Click();
    void mnu_getcrc_Click();
    void mnu_criaIPS_Click();
    void mnu_aplicaIPS_Click();

    // The progress dialog of the last conversion while it is open (nullptr otherwise).
    services::frmPorcento* progressDialog() const;

    // Free bytes of a drive root; tests put their own figure here.
    std::function<qint64(const QString& root)> diskFreeBytes;

private:
    QString selectedFile() const;
    bool OpenConversionFiles(const QString& extension, platform::BinaryFile& source,
                             std::unique_ptr<platform::ReplacingFile>& target);
    void convertTo(const QString& extension);
    void connectItem(QObject* item, void (RomTools::*handler)());

    window::Launch& m_launch;
    QPointer<services::frmPorcento> m_progress;
};

} // namespace quillon::tools
