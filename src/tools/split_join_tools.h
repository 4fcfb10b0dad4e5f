#pragma once

#include <QObject>

namespace quillon::window {
class Launch;
}

namespace quillon::tools {

// The split and join commands of the Tools menu, attached to the main window: "&Split ROM..."
// cuts the selected SMD image into volumes of a size chosen in frmsplittam, "&Join ROMs" puts
// the split set of the selected first volume back together, "Join Files..." appends chosen
// files to a destination file.
class SplitJoinTools : public QObject
{
    Q_OBJECT

public:
    explicit SplitJoinTools(window::Launch& launch);

    // The commands attached to launch, attaching them when there are none yet.
    static SplitJoinTools& of(window::Launch& launch);

    void mnu_split_Click();
    void mnu_join_Click();
    void mnu_joinany_Click();

private:
    void connectItem(QObject* item, void (SplitJoinTools::*handler)());
    QString selectedFile() const;
    void splitSelected(int megabits);

    window::Launch& m_launch;
};

} // namespace quillon::tools
