#include "support/caption_faults.h"

#include "widgets/caption_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>

#include <algorithm>

namespace quillon::test {

namespace {

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// The width a control needs to show caption whole: the program's own measure, which the fitter
// widens controls by.
int neededWidth(const QWidget* w, const QString& caption)
{
    return widgets::captionWidth(w, caption);
}

// The captions a control shows; empty for a control without one.
QStringList captionsOf(const QWidget* w)
{
    QStringList captions;
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (!label->wordWrap() && !Qt::mightBeRichText(label->text()))
            captions << label->text();
    } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        captions << static_cast<const QAbstractButton*>(w)->text();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        if (!combo->isEditable()) {
            for (int i = 0; i < combo->count(); ++i)
                captions << combo->itemText(i);
        }
    }
    captions.removeAll(QString());
    return captions;
}

// The part of a control that must lie inside its container: a caption control's caption, any
// other control whole.
QRect shownRect(const QWidget* w)
{
    const QStringList captions = captionsOf(w);
    if (captions.isEmpty() || qobject_cast<const QComboBox*>(w))
        return w->geometry();
    int widest = 0;
    for (const QString& c : captions)
        widest = std::max(widest, neededWidth(w, c));
    return QRect(w->pos(), QSize(std::min(widest, w->width()), w->height()));
}

QString fault(const QWidget* w, const QString& caption, int needed)
{
    return QStringLiteral("%1 \"%2\" needs %3 px, has %4")
        .arg(nameOf(w), caption)
        .arg(needed)
        .arg(w->width());
}

// Containers whose children are the design's controls, not a widget's own parts.
bool isPane(const QWidget* w)
{
    const QMetaObject* meta = w->metaObject();
    const QString cls = QString::fromLatin1(meta->className());
    if (w->inherits("quillon::widgets::CmdX"))
        return false;
    // The main window's client area holds the frame strips, placed by the frame's own sums.
    if (const auto* main = qobject_cast<const QMainWindow*>(w->parentWidget()))
        if (main->centralWidget() == w)
            return false;
    return cls == QLatin1String("QWidget") || cls == QLatin1String("QFrame") ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const QDialog*>(w) ||
           qobject_cast<const QMainWindow*>(w) || cls.startsWith(QLatin1String("quillon::"));
}

bool isDesignControl(const QWidget* w)
{
    return !w->isWindow() && !w->isHidden() && !w->inherits("QMenuBar") &&
           !w->inherits("QStatusBar") && !w->inherits("QSizeGrip") && !w->inherits("QFocusFrame") &&
           !w->inherits("QRubberBand") && !w->inherits("quillon::interface::SizeFrame");
}

bool isLine(const QWidget* w)
{
    return w->width() <= 2 || w->height() <= 2;
}

// The lines of a bevel meet at its corners, and a tab strip's box holds its panes.
bool sharesPlaceByDesign(const QWidget* a, const QWidget* b)
{
    if (isLine(a) && isLine(b))
        return true;
    auto holds = [](const QWidget* box, const QWidget* pane) {
        return box->inherits("quillon::widgets::PictureBox") &&
               box->geometry().contains(pane->geometry());
    };
    return holds(a, b) || holds(b, a);
}

} // namespace

QStringList captionFaults(const QWidget* root)
{
    QStringList faults;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        for (const QString& caption : captionsOf(w)) {
            const int needed = neededWidth(w, caption);
            if (needed > w->width())
                faults << fault(w, caption, needed);
        }
    }
    return faults;
}

QStringList overlapFaults(const QWidget* root)
{
    QStringList faults;
    QList<const QWidget*> panes = {root};
    for (const QWidget* w : root->findChildren<QWidget*>())
        panes << w;
    for (const QWidget* pane : panes) {
        // A hidden pane is laid out when it shows.
        if (!isPane(pane) || (pane != root && !pane->isVisible()))
            continue;
        QList<const QWidget*> controls;
        for (const QObject* child : pane->children()) {
            const auto* w = qobject_cast<const QWidget*>(child);
            if (w && isDesignControl(w))
                controls << w;
        }
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const QRect a = controls[i]->geometry();
            // A canvas placed wholly outside is never seen; one partly outside is cut.
            const QRect shown = shownRect(controls[i]);
            if (!pane->isWindow() && pane->rect().intersects(shown) &&
                !pane->rect().contains(shown))
                faults << QStringLiteral("%1 (%2,%3 %4x%5) reaches out of %6 (%7x%8)")
                              .arg(nameOf(controls[i]))
                              .arg(a.x())
                              .arg(a.y())
                              .arg(a.width())
                              .arg(a.height())
                              .arg(nameOf(pane))
                              .arg(pane->width())
                              .arg(pane->height());
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                if (a.intersects(controls[j]->geometry()) &&
                    !sharesPlaceByDesign(controls[i], controls[j]))
                    faults << QStringLiteral("%1 overlaps %2 in %3")
                                  .arg(nameOf(controls[i]), nameOf(controls[j]), nameOf(pane));
            }
        }
    }
    return faults;
}

std::string faultLines(const QStringList& faults)
{
    return faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace quillon::test
