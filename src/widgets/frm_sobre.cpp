/*
 * Shows a fixed-size dialog with clickable pictures and a hidden animation, drawn into pixmaps
 * that its picture widgets keep. Dragging the mail label with Shift held onto the second picture
 * starts the show: one timer lowers the curtain and steps the figures, then hands over to a second
 * timer that scrolls the credits and brings the curtain down again. Both timer handlers wait in
 * PauseMs, which runs the event loop, so the box can be closed or deleted in the middle of a step.
 * A false result carries that up the calls, and each caller must then return at once without
 * touching a member.
 */
#include "widgets/frm_sobre.h"

#include "platform/desktop.h"
#include "platform/system_colors.h"
#include "widgets/caption_fit.h"
#include "widgets/cmdx.h"
#include "widgets/menu_bitmaps.h"
#include "widgets/picture_effects.h"
#include "widgets/tab_order.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QThread>
#include <QTimer>

namespace quillon::widgets {

using platform::OleTranslateColor;

// ---------------------------------------------------------------- AboutPicture

AboutPicture::AboutPicture(QWidget* parent) : QWidget(parent)
{
    // The picture starts as a single pixel and reaches the widget's size through grow(), which
    // fills the new area with this colour.
    m_background = OleTranslateColor(platform::kSysButtonFace, palette());
    m_image = QPixmap(1, 1);
    m_image.fill(m_background);
}

void AboutPicture::clear(const QColor& colour)
{
    // Stored before grow() runs, so that area added now or by a later resize has the same colour
    // as the rest.
    m_background = colour;
    grow();
    m_image.fill(colour);
    update();
}

void AboutPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_image);
}

void AboutPicture::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    grow();
}

// The picture grows and never shrinks: each side is the larger of widget and picture. Cutting the
// panel to height 0 and stretching it again, as the show does, therefore keeps what was drawn on
// it.
void AboutPicture::grow()
{
    const QSize wanted = size().expandedTo(m_image.size());
    if (wanted == m_image.size())
        return;
    QPixmap grown(wanted);
    grown.fill(m_background);
    QPainter painter(&grown);
    painter.drawPixmap(0, 0, m_image);
    painter.end();
    m_image = grown;
}

// Each press overwrites the flag, so pressing another button while the left one is down cancels
// the click.
void AboutPicture::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void AboutPicture::mouseReleaseEvent(QMouseEvent* event)
{
    // The widget holding the mouse also gets releases outside itself, hence the test against its
    // own rectangle.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit Click();
}

// ---------------------------------------------------------------- resources and version

QPixmap aboutResource(const QString& name)
{
    const QDir folder(QStringLiteral(":/about"));
    for (const QString& entry : folder.entryList(QDir::Files)) {
        if (entry.section(QLatin1Char('.'), 0, 0).compare(name, Qt::CaseInsensitive) == 0)
            return QPixmap(folder.filePath(entry));
    }
    return {};
}

// "2.5.1" gives 2, 5 and 1, and a lone "3" gives 3, 0 and 0, because a missing or non-numeric
// later part reads as 0. If the first part is no number, the structure keeps its initial values.
ProgramVersion programVersion()
{
    ProgramVersion v;
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    bool ok = false;
    const int major = parts.value(0).toInt(&ok);
    if (!ok)
        return v;
    v.major = major;
    v.minor = parts.value(1).toInt();
    v.revision = parts.value(2).toInt();
    return v;
}

// ---------------------------------------------------------------- frmsobre

namespace {

constexpr int kWidth = 337;
constexpr int kHeight = 160;
constexpr platform::OleColor kGreenKey = platform::kOleGreen;
constexpr QPoint kFigurePos(76, 61);

QWidget* lineWidget(QWidget* parent, const char* name, QRect r, platform::OleColor colour)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QLatin1String(name));
    line->setGeometry(r);
    // A plain child widget paints no background of its own, so without this the line would not
    // show its colour.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, OleTranslateColor(colour, parent->palette()));
    line->setPalette(p);
    return line;
}

QCursor magnifier()
{
    const QPixmap lupa = aboutResource(QStringLiteral("Lupa"));
    // The hot spot at (12, 12) belongs to the picture's lens cursor; without the picture a
    // standard hand takes its place.
    return lupa.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(lupa, 12, 12);
}

void drawTransparent(AboutPicture* box, const char* resource, int w, int h)
{
    // Painting goes straight into the box's kept picture, outside any paint event, so the box
    // needs the update() below to show it.
    QPainter painter(&box->image());
    DrawPictureTransparent(painter, 0, 0, w, h,
                           StdPicture::bitmap(aboutResource(QLatin1String(resource))), 0, 0,
                           kGreenKey);
    painter.end();
    box->update();
}

} // namespace

const QString frmsobre::kCaption = QStringLiteral("About Quillon");
const QString frmsobre::kMailAddress = QStringLiteral("quillon@example.org");
const QString frmsobre::kMakerPage = QStringLiteral("https://www.sega.com/");
const QString frmsobre::kBrazilPage = QStringLiteral("https://en.wikipedia.org/wiki/Brazil");
const QString frmsobre::kClosingLine = QStringLiteral("Now it's time to play some ROMs!!!");

// Order matters here: tmrTexto_Timer scrolls lines with an even index leftwards and lines with an
// odd index rightwards, so adding or removing a single line turns round the direction of all that
// follow.
const QStringList& frmsobre::credits()
{
    static const QStringList lines = {
        QStringLiteral("Quillon"),
        QStringLiteral("2026 by the Quillon developers"),
        QStringLiteral("The Quillon team thanks..."),
        QStringLiteral("My family"),
        QStringLiteral("Our web host..."),
        QStringLiteral("...for free web space"),
        QStringLiteral("The author of KGen..."),
        QStringLiteral("...for KGen"),
        QStringLiteral("The author of Genecyst..."),
        QStringLiteral("...for Genecyst"),
        QStringLiteral("The author of GenEm..."),
        QStringLiteral("...for GenEm"),
        QStringLiteral("Every fellow ROM hacker..."),
        QStringLiteral("...for help in hacking"),
        QStringLiteral("Qt, libzip, SQLite, libsodium..."),
        QStringLiteral("...for the libraries we build on"),
        QStringLiteral("Our two artists..."),
        QStringLiteral("...for graphics"),
        QStringLiteral("This is my Easter Egg!"),
        QStringLiteral("Don't bother me if you hate it... :)"),
    };
    return lines;
}

// The link handlers call through this replaceable function instead of calling the desktop
// directly.
std::function<void(const QString&)> frmsobre::openLink = [](const QString& link) {
    // The result is not reported: without a mail program or browser nothing happens.
    platform::Desktop::open(link);
};

frmsobre::frmsobre(QWidget* parent, ProgramVersion version) : QDialog(parent), m_version(version)
{
    setObjectName(QStringLiteral("frmsobre"));
    setWindowTitle(kCaption);
    setFixedSize(kWidth, kHeight);
    buildControls();
    // The design's places are the least the captions get in the program's font.
    fitCaptions(this);
    orderTabsByPlace(this);
    // The keyboard closes the box as OK does, whichever control has the focus.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, &frmsobre::Command1_Click);
    }
    // Comes last because it needs the controls in existence and takes the panel's and curtain's
    // sizes as they are after the captions were fitted. It also replaces the plain window title
    // with one that holds the version.
    Form_Load();
}

frmsobre::~frmsobre()
{
    m_closed = true;
}

void frmsobre::buildControls()
{
    auto picture = [this](QWidget* parent, const char* name, QRect r, const QString& tip) {
        auto* box = new AboutPicture(parent);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(r);
        box->setToolTip(tip);
        return box;
    };
    Picture1 = picture(this, "Picture1", {8, 4, 55, 60}, QStringLiteral("Link to SEGA web page"));
    Picture2 =
        picture(this, "Picture2", {270, 4, 48, 48}, QStringLiteral("Web pages about Brazil"));
    Line2 = lineWidget(this, "Line2", {40, 75, 262, 1}, platform::kSysButtonShadow);
    Line3 = lineWidget(this, "Line3", {39, 75, 1, 45}, platform::kSysButtonShadow);
    Line1 = lineWidget(this, "Line1", {40, 120, 262, 1}, platform::kSysButtonHighlight);
    Line4 = lineWidget(this, "Line4", {301, 76, 1, 45}, platform::kSysButtonHighlight);

    Label6 =
        new QLabel(QStringLiteral("Quillon is freeware, made by the Quillon developers."), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setGeometry(43, 81, 257, 18);
    Label6->setAlignment(Qt::AlignCenter);

    Label5 = new QLabel(kMailAddress, this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(95, 100, 130, 13);
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setToolTip(QStringLiteral("Send me mail!"));
    QFont mailFont = font();
    mailFont.setPointSizeF(8.25);
    mailFont.setBold(true);
    mailFont.setItalic(true);
    mailFont.setUnderline(true);
    Label5->setFont(mailFont);
    QPalette blue = Label5->palette();
    blue.setColor(QPalette::WindowText, OleTranslateColor(0x00C00000));
    Label5->setPalette(blue);
    // A QLabel has no click signal of its own, so eventFilter() turns the label's mouse events
    // into clicks and drags.
    Label5->installEventFilter(this);

    picmail = picture(this, "picmail", {76, 99, 14, 15}, QStringLiteral("Send me mail!"));

    Command1 = new CmdX(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(8, 130, 321, 25);
    Command1->setCaption(QStringLiteral("OK"));

    picFundo = picture(this, "picFundo", {0, 0, kWidth, kHeight}, QString());
    picFundo->hide();
    picCortina = picture(picFundo, "picCortina", {0, 0, 33, kHeight}, QString());
    picCortina->clear(OleTranslateColor(platform::kSysWindow, palette()));
    picCortina->hide();
    // While disabled the curtain gets no mouse clicks; finishCredits() enables it once the closing
    // line stands on it.
    picCortina->setEnabled(false);
    // Unlike the logo and the text label, this one is not hidden, so it appears with the panel; it
    // stays empty until tmrAnim_Timer gives it a picture.
    imgMario = new QLabel(picFundo);
    imgMario->setObjectName(QStringLiteral("imgMario"));
    imgMario->setGeometry(210, 61, 42, 78);
    picSEGA = new QLabel(picFundo);
    picSEGA->setObjectName(QStringLiteral("picSEGA"));
    picSEGA->setGeometry(183, 17, 96, 31);
    picSEGA->hide();
    lblTexto = new QLabel(picFundo);
    lblTexto->setObjectName(QStringLiteral("lblTexto"));
    QFont creditsFont = font();
    creditsFont.setPointSize(18);
    creditsFont.setBold(true);
    lblTexto->setFont(creditsFont);
    QPalette white = lblTexto->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lblTexto->setPalette(white);
    lblTexto->setAttribute(Qt::WA_TranslucentBackground);
    lblTexto->setGeometry(0, 64, 8, 29);
    lblTexto->hide();

    // The timers only get their intervals here. Picture2_DragDrop() starts the first, and the
    // first starts the second when the logo has come down.
    tmrAnim = new QTimer(picFundo);
    tmrAnim->setObjectName(QStringLiteral("tmrAnim"));
    tmrAnim->setInterval(2000);
    tmrTexto = new QTimer(picFundo);
    tmrTexto->setObjectName(QStringLiteral("tmrTexto"));
    tmrTexto->setInterval(3000);

    connect(Command1, &CmdX::Click, this, &frmsobre::Command1_Click);
    connect(picmail, &AboutPicture::Click, this, &frmsobre::picmail_Click);
    connect(Picture1, &AboutPicture::Click, this, &frmsobre::Picture1_Click);
    connect(Picture2, &AboutPicture::Click, this, &frmsobre::Picture2_Click);
    connect(picCortina, &AboutPicture::Click, this, &frmsobre::picCortina_Click);
    connect(tmrAnim, &QTimer::timeout, this, &frmsobre::tmrAnim_Timer);
    connect(tmrTexto, &QTimer::timeout, this, &frmsobre::tmrTexto_Timer);
}

void frmsobre::Form_Load()
{
    CenterOnMainWindow(*this);
    QString title = kCaption + QStringLiteral(" version ") + QString::number(m_version.major) +
                    QLatin1Char('.') + QString::number(m_version.minor);
    // Version 2.5.0 ends the title with "version 2.5", while 2.5.1 ends it with "version 2.5
    // revision 1".
    if (m_version.revision != 0)
        title += QStringLiteral(" revision ") + QString::number(m_version.revision);
    setWindowTitle(title);

    drawTransparent(Picture1, "SONIC3D", 55, 60);
    drawTransparent(Picture2, "BRASIL", 64, 64);
    drawTransparent(picmail, "CARTA", 16, 16);

    const QCursor lupa = magnifier();
    for (QWidget* w : {static_cast<QWidget*>(picmail), static_cast<QWidget*>(Label5),
                       static_cast<QWidget*>(Picture1), static_cast<QWidget*>(Picture2)})
        w->setCursor(lupa);

    picFundo->move(0, 0);
    // With scaled contents the figure is squashed simply by making its label lower, as
    // tmrAnim_Timer does.
    imgMario->setScaledContents(true);
    const QPixmap curtain = aboutResource(QStringLiteral("cortina"));
    picSEGA->setPixmap(aboutResource(QStringLiteral("segao")));

    lblTexto->setFixedHeight(QFontMetrics(lblTexto->font()).height());
    lblTexto->move(0, (picFundo->height() - lblTexto->height()) / 2);
    lblTexto->resize(picFundo->width(), lblTexto->height());
    lblTexto->adjustSize();
    // tmrTexto_Timer measures a blank in the panel's font to work out the padding, so that font
    // must equal the label's.
    picFundo->setFont(lblTexto->font());

    // One strip of curtain, repeated across the panel.
    const int w0 = picCortina->width();
    // The strip's width has to be read before this line widens the curtain. At 337 wide with a
    // 33-wide strip the loop runs to i = 10, and the last copy starts at 330 and covers the
    // remainder.
    picCortina->resize(picFundo->width(), picCortina->height());
    QPainter painter(&picCortina->image());
    painter.drawPixmap(0, 0, w0, curtain.height(), curtain);
    for (int i = 1; i <= picCortina->width() / w0; ++i)
        painter.drawPixmap(i * w0, 0, w0, curtain.height(), curtain);
    painter.end();
    picCortina->update();
}

void frmsobre::done(int result)
{
    // Set before anything else, so a PauseMs() still waiting further up the stack returns false
    // when control gets back to it.
    m_closed = true;
    tmrAnim->stop();
    tmrTexto->stop();
    QDialog::done(result);
}

void frmsobre::Command1_Click()
{
    done(QDialog::Accepted);
}

void frmsobre::Label5_Click()
{
    // The desktop's mail program takes the address alone; no working folder applies.
    openLink(QStringLiteral("mailto:") + kMailAddress);
}

void frmsobre::picmail_Click()
{
    Label5_Click();
}

void frmsobre::Picture1_Click()
{
    openLink(kMakerPage);
}

void frmsobre::Picture2_Click()
{
    openLink(kBrazilPage);
}

void frmsobre::Label5_MouseMove(int button, int shift)
{
    constexpr int kShiftMask = 1;
    // A drag begins only when Shift is down with a button held; once begun, letting go of Shift
    // does not end it.
    if (button != 0 && (shift & kShiftMask) && !m_dragging) {
        m_dragging = true;
        Label5->setCursor(Qt::DragMoveCursor);
    }
}

void frmsobre::Label5_MouseUp(int x, int y)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    Label5->setCursor(magnifier());
    // The release point is in label coordinates and may lie far outside the label. At the design
    // places, (185, -80) on the label at (95, 100) becomes (280, 20) in the dialog, which is
    // inside Picture2.
    QWidget* target = childAt(Label5->mapTo(this, QPoint(x, y)));
    if (target && (target == Picture2 || Picture2->isAncestorOf(target)))
        Picture2_DragDrop(Label5);
}

void frmsobre::Picture2_DragDrop(QWidget* source)
{
    auto* label = qobject_cast<QLabel*>(source);
    // Accepts only a label that carries the mail text; any other source leaves the dialog as it
    // is.
    if (!label || label->text() != Label5->text())
        return;
    setWindowTitle(QStringLiteral("Quillon's Easter Egg"));
    // The panel starts with no height, and LowerCurtain() stretches it along with the curtain's
    // lower edge, so the dialog's controls stay in view until the curtain passes them.
    picFundo->resize(picFundo->width(), 0);
    picFundo->show();
    picFundo->raise();
    tmrAnim->start();
}

void frmsobre::picCortina_Click()
{
    if (!tmrAnim->isActive())
        done(QDialog::Accepted);
}

// Waits while events go on being handled, and returns false once the box is closed or deleted. The
// loop body comes first, so events run at least once even when pauseScale makes the wait zero.
bool frmsobre::PauseMs(int ms)
{
    // A monotonic clock: no wrap can keep a pause from ending.
    QPointer<frmsobre> self(this);
    QElapsedTimer clock;
    clock.start();
    const qint64 until = qint64(ms * pauseScale);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The guarded pointer is tested first, since m_closed cannot be read after the box has
        // been deleted by an event.
        if (!self || m_closed)
            return false;
        // Gives the processor up between rounds instead of spinning for the whole pause.
        QThread::msleep(1);
    } while (clock.elapsed() <= until);
    return true;
}

// Moves the curtain down 2 pixels per step from just above the panel until its top passes 0. A
// 160-high curtain goes from -160 to 2 in 81 steps. False means the box was closed on the way.
bool frmsobre::LowerCurtain()
{
    picCortina->move(0, -picCortina->height());
    picCortina->show();
    picCortina->raise();
    while (picCortina->y() <= 0) {
        picCortina->move(0, picCortina->y() + 2);
        // At y = -158 a 160-high curtain gives the panel a height of 2, and at y = 0 the full 160;
        // after that the panel stays as it is.
        if (picFundo->height() < picCortina->height())
            picFundo->resize(picFundo->width(), picCortina->y() + picCortina->height());
        if (!PauseMs(30))
            return false;
    }
    return true;
}

void frmsobre::paintFigure(const char* resource)
{
    const QPixmap figure = aboutResource(QLatin1String(resource));
    QPainter painter(&picFundo->image());
    // Black goes down first, because the transparent parts of the new figure would otherwise let
    // the previous one show through.
    painter.fillRect(QRect(kFigurePos, figure.size()), Qt::black);
    painter.drawPixmap(kFigurePos, figure);
    painter.end();
    picFundo->update();
}

// Runs the show as steps kept in m_animState: 0 lowers and lifts the curtain, 1 makes the figures
// look up, and any other value lets the logo fall 4 pixels a tick. Value 5, set when the figure is
// nearly flat, takes the same branch as 2.
void frmsobre::tmrAnim_Timer()
{
    if (m_closed)
        return;
    if (m_animState == 0) {
        // Parks the logo just above the panel's top edge, so its lower edge starts at 0 when it
        // begins to fall.
        picSEGA->move(picSEGA->x(), -picSEGA->height());
        picSEGA->show();
        // Stopped before the waits below, since they handle events and a tick would enter this
        // function again.
        tmrAnim->stop();
        if (!LowerCurtain() || !PauseMs(200))
            return;
        // The scene is changed while the curtain is down, before the loop below lifts it.
        picFundo->clear(Qt::black);
        paintFigure("sonic-parado");
        imgMario->setPixmap(aboutResource(QStringLiteral("mario")));
        // The lift stops once less than 20 pixels show: a 160-high curtain ends at -142, leaving
        // an 18-pixel edge in view at the top.
        while (picCortina->y() >= 20 - picCortina->height()) {
            picCortina->move(0, picCortina->y() - 2);
            if (!PauseMs(30))
                return;
        }
        tmrAnim->start(2000);
        m_animState = 1;
    } else if (m_animState == 1) {
        paintFigure("sonicima");
        m_lookingUp = true;
        imgMario->setPixmap(aboutResource(QStringLiteral("mariocima")));
        // The timer is running, so the shorter interval takes effect at once and sets the pace of
        // the fall.
        tmrAnim->setInterval(70);
        m_animState = 2;
    } else {
        picSEGA->move(picSEGA->x(), picSEGA->y() + 4);
        const int logoBottom = picSEGA->y() + picSEGA->height();
        const int figureBottom = imgMario->y() + imgMario->height();
        // At the design sizes the figure spans 61 to 139. The logo's lower edge first touches it
        // at 64, leaves it 15 high at 124, where the logo's picture changes, and ends the fall at
        // 140.
        if (logoBottom >= figureBottom) {
            paintFigure("sonic-comemora");
            tmrAnim->stop();
            m_animState = 0;
            m_lookingUp = false;
            tmrTexto->start();
        } else if (logoBottom >= imgMario->y()) {
            if (m_lookingUp) {
                paintFigure("sonic-parado");
                m_lookingUp = false;
            }
            // Squashed from above; the feet stay where they are.
            const int d = logoBottom - imgMario->y();
            // Top and height change by the same amount, so figureBottom comes out the same on
            // every tick.
            imgMario->setGeometry(imgMario->x(), imgMario->y() + d, imgMario->width(),
                                  imgMario->height() - d);
            if (imgMario->height() <= 18) {
                m_animState = 5;
                picSEGA->setPixmap(aboutResource(QStringLiteral("segaosangue")));
            }
        }
    }
}

void frmsobre::showCredit(const QString& text)
{
    lblTexto->setText(text);
    lblTexto->adjustSize();
}

void frmsobre::tmrTexto_Timer()
{
    // One line after the other: a tick while a line still moves starts nothing.
    if (m_closed || m_scrolling)
        return;
    // The timer keeps ticking while PauseMs() handles events, and a long line takes more than the
    // 3 seconds between ticks at 50 ms a character.
    m_scrolling = true;
    lblTexto->show();
    const int index = m_creditsLine;
    const int blankWidth = QFontMetrics(picFundo->font()).horizontalAdvance(QLatin1Char(' '));
    // Enough blanks are put before the line to span the panel: at 6 pixels a blank, 337 pixels
    // take 56. The whole string therefore has its words starting at about the right edge.
    QString t =
        QString(picFundo->width() / qMax(1, blankWidth), QLatin1Char(' ')) + credits().value(index);
    quint8 length = quint8(t.size());
    bool open = true;
    if (index % 2 == 0) {
        // Enters at the right, leaves at the left.
        for (;;) {
            // Dropping one leading character a step pulls the words left, first using up the
            // blanks and then the words themselves, until nothing remains.
            t.remove(0, 1);
            showCredit(t);
            if (t.isEmpty() || !(open = PauseMs(50)))
                break;
        }
    } else {
        // Grows out of the left edge until it stands whole.
        for (;;) {
            // Shows ever longer tails of the string: first its last character, then the last two,
            // and so on. The words come in at the left and are pushed right by the blanks that
            // follow, up to the whole string at length 1.
            showCredit(t.mid(length - 1));
            --length;
            if (length == 0 || !(open = PauseMs(50)))
                break;
        }
    }
    // The box may be gone by now, so not even m_scrolling is reset.
    if (!open)
        return;
    m_scrolling = false;
    showCredit(QString());
    ++m_creditsLine;
    if (m_creditsLine >= credits().size())
        finishCredits();
}

void frmsobre::finishCredits()
{
    // Stopped before LowerCurtain() handles events, so no tick can begin the credits again from
    // the first line.
    tmrTexto->stop();
    m_creditsLine = 0;
    if (!LowerCurtain())
        return;
    QFont closing = font();
    closing.setPointSize(16);
    const QFontMetrics metrics(closing);
    QPainter painter(&picCortina->image());
    painter.setFont(closing);
    painter.setPen(QColor(255, 255, 255));
    const int x = (picCortina->width() - metrics.horizontalAdvance(kClosingLine)) / 2;
    const int y = (picCortina->height() - lblTexto->height()) / 2;
    // drawText() takes the baseline, so the ascent is added to the top of the centred row.
    painter.drawText(x, y + metrics.ascent(), kClosingLine);
    painter.end();
    picCortina->update();
    picCortina->setCursor(Qt::UpArrowCursor);
    picCortina->setEnabled(true);
}

bool frmsobre::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Label5)
        return QDialog::eventFilter(watched, event);
    // Only a mouse event may be taken as one.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseMove: {
        // Held buttons add up as bits: left 1, right 2, middle 4, so left and right together make
        // 3.
        int button = 0;
        if (mouse->buttons() & Qt::LeftButton)
            button |= 1;
        if (mouse->buttons() & Qt::RightButton)
            button |= 2;
        if (mouse->buttons() & Qt::MiddleButton)
            button |= 4;
        Label5_MouseMove(button, (mouse->modifiers() & Qt::ShiftModifier) ? 1 : 0);
        return true;
    }
    case QEvent::MouseButtonPress:
        m_labelPressed = mouse->button() == Qt::LeftButton;
        return true;
    case QEvent::MouseButtonRelease: {
        const QPoint at = mouse->position().toPoint();
        // Saved first because Label5_MouseUp() clears m_dragging; without it the end of a drag
        // over the label would also open the mail link.
        const bool wasDragging = m_dragging;
        Label5_MouseUp(at.x(), at.y());
        if (!wasDragging && m_labelPressed && Label5->rect().contains(at))
            Label5_Click();
        m_labelPressed = false;
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

} // namespace quillon::widgets
