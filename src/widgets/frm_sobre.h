#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QTimer;

namespace quillon::widgets {

class CmdX;

// A box that keeps a persistent image: drawing goes into image(), the box shows it.
class AboutPicture : public QWidget
{
    Q_OBJECT

public:
    explicit AboutPicture(QWidget* parent = nullptr);
    QPixmap& image()
    {
        grow();
        return m_image;
    }
    // Fills the whole image with colour.
    void clear(const QColor& colour);

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The image covers the box (it never shrinks).
    void grow();

    QPixmap m_image;
    QColor m_background;
    bool m_pressed = false;
};

// The program's version as the about box shows it.
struct ProgramVersion
{
    int major = 1;
    int minor = 0;
    int revision = 0;
};
// The application's version ("major.minor.revision"), 1.0.0 when none is set.
ProgramVersion programVersion();

// The about box: name and version, links, and the easter egg (drag the mail address with
// Shift onto the flag badge) with its animation and credits.
class frmsobre : public QDialog
{
    Q_OBJECT

public:
    explicit frmsobre(QWidget* parent = nullptr, ProgramVersion version = programVersion());
    ~frmsobre() override;

    static const QString kCaption;
    static const QString kMailAddress;
    static const QString kMakerPage;
    static const QString kBrazilPage;
    static const QStringList& credits();
    static const QString kClosingLine;

    // Opens a link; the program hands it to the desktop. Tests put a recorder here.
    static std::function<void(const QString& link)> openLink;

    AboutPicture* Picture1 = nullptr;
    AboutPicture* Picture2 = nullptr;
    QWidget* Line1 = nullptr;
    QWidget* Line2 = nullptr;
    QWidget* Line3 = nullptr;
    QWidget* Line4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    AboutPicture* picmail = nullptr;
    CmdX* Command1 = nullptr;
    AboutPicture* picFundo = nullptr;
    AboutPicture* picCortina = nullptr;
    QLabel* imgMario = nullptr;
    QLabel* picSEGA = nullptr;
    QLabel* lblTexto = nullptr;
    QTimer* tmrAnim = nullptr;
    QTimer* tmrTexto = nullptr;

    void Command1_Click();
    void Label5_Click();
    void picmail_Click();
    void Picture1_Click();
    void Picture2_Click();
    void Label5_MouseMove(int button, int shift);
    // x, y in Label5's pixels; a drag in progress drops where the pointer is.
    void Label5_MouseUp(int x, int y);
    void Picture2_DragDrop(QWidget* source);
    void picCortina_Click();
    void tmrAnim_Timer();
    void tmrTexto_Timer();

    // Pauses are this many times their design length (tests make them short).
    double pauseScale = 1.0;

    int animationState() const { return m_animState; }
    bool lookingUp() const { return m_lookingUp; }
    int creditsLine() const { return m_creditsLine; }
    bool isDragging() const { return m_dragging; }
    // True once the box has been closed; waiting steps end without touching it.
    bool isClosed() const { return m_closed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void buildControls();
    void Form_Load();
    // Both answer false when the box was closed meanwhile.
    bool LowerCurtain();
    bool PauseMs(int ms);
    void paintFigure(const char* resource);
    void showCredit(const QString& text);
    void finishCredits();

    ProgramVersion m_version;
    int m_animState = 0;
    bool m_lookingUp = false;
    int m_creditsLine = 0;
    bool m_dragging = false;
    bool m_closed = false;
    bool m_scrolling = false;
    bool m_labelPressed = false;
};

// A picture of the about box by its resource name, matched without regard to case.
QPixmap aboutResource(const QString& name);

} // namespace quillon::widgets
