#pragma once

#include <QObject>
#include <QString>

namespace quillon::window {
class Launch;
}

namespace quillon::tools {

// The Tools menu commands of dynamic patches, attached to the main window: the patch editor,
// the removal of a patch and the import of an IPS file as patches of the selected image.
class DynamicPatchTools : public QObject
{
    Q_OBJECT

public:
    explicit DynamicPatchTools(window::Launch& launch);

    // The commands attached to launch, attaching them when there are none yet.
    static DynamicPatchTools& of(window::Launch& launch);

    void mnu_patch_Click();
    void mnu_tirapatch_Click();
    void mnu_ips2dyn_Click();

private:
    QString selectedFile() const;
    void connectItem(QObject* item, void (DynamicPatchTools::*handler)());

    window::Launch& m_launch;
};

} // namespace quillon::tools
