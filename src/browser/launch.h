#pragma once

#include <QMainWindow>
#include <QStringList>

namespace quillon::browser {

// The main window.
class Launch : public QMainWindow
{
    Q_OBJECT

public:
    explicit Launch(QWidget* parent = nullptr);
    ~Launch() override;

    // The load step; answers false when the program is to end at once (a start with a path).
    bool startUp(const QStringList& args);
};

} // namespace quillon::browser
