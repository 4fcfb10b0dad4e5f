/*
 * Finds out how wide a control must be for its captions and changes geometry, and as a last resort
 * the font, so that they fit. fitPane works from the inside out and from left to right: it fits
 * nested holders, then widens each control into free room, condenses its font if that fell short
 * and pushes the labels after it along. captionsOf decides which texts count, including those left
 * by setShownCaptions, which must therefore be called before fitCaptions.
 */
#include "widgets/caption_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace quillon::widgets {

namespace {

const char* const kShownCaptions = "quillonShownCaptions";

// Wrapped and rich text labels and editable combo boxes give no captions at all, not even the ones
// set through setShownCaptions, so they are not widened.
QStringList captionsOf(const QWidget* w)
{
    QStringList captions = w->property(kShownCaptions).toStringList();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap() || Qt::mightBeRichText(label->text()))
            return {};
        captions << label->text();
    } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        captions << static_cast<const QAbstractButton*>(w)->text();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        if (combo->isEditable())
            return {};
        for (int i = 0; i < combo->count(); ++i)
            captions << combo->itemText(i);
    }
    captions.removeAll(QString());
    return captions;
}

int widestCaption(const QWidget* w)
{
    int widest = 0;
    for (const QString& caption : captionsOf(w))
        widest = std::max(widest, captionWidth(w, caption));
    return widest;
}

// A plain widget that holds controls of its own (a label over a list, a slider's captions).
bool isHolder(const QWidget* w)
{
    return qstrcmp(w->metaObject()->className(), "QWidget") == 0 && !w->children().isEmpty();
}

QList<QWidget*> controlsOf(QWidget* pane)
{
    QList<QWidget*> controls;
    for (QObject* child : pane->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // isHidden is false for children of a pane that is not shown yet, so fitting works before
        // the first show.
        if (w && !w->isWindow() && !w->isHidden())
            controls << w;
    }
    // fitPane relies on this order: it pushes only controls that come later in the list.
    std::stable_sort(controls.begin(), controls.end(),
                     [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    return controls;
}

bool sameRows(const QRect& a, const QRect& b)
{
    // QRect edges are inclusive: rows 10 to 29 and 29 to 40 overlap, 10 to 29 and 30 to 40 do not.
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// How far right a holder's contents reach: captions count as far as they show.
int contentsRight(QWidget* holder)
{
    int right = 0;
    for (QWidget* w : controlsOf(holder)) {
        const int caption = widestCaption(w);
        const int shown = caption > 0 && !qobject_cast<QComboBox*>(w)
                              ? std::min(caption, w->width())
                              : w->width();
        right = std::max(right, w->x() + shown);
    }
    return right;
}

bool pushedAlong(const QWidget* mover, const QWidget* other)
{
    return qobject_cast<const QLabel*>(mover) && qobject_cast<const QLabel*>(other);
}

// Grows w toward needed pixels into the room its neighbours leave; the container's edge
// bounds it only when edgeBound.
void widen(QWidget* w, int needed, const QList<QWidget*>& siblings, int edge, bool edgeBound)
{
    const QRect g = w->geometry();
    if (g.width() >= needed)
        return;
    // Without edgeBound the right side is open, because a holder can be widened afterwards to
    // contain its contents; the left edge then stays where it is.
    int rightLimit = edgeBound ? edge : INT_MAX;
    int leftLimit = edgeBound ? 0 : g.left();
    for (const QWidget* s : siblings) {
        const QRect o = s->geometry();
        if (s == w || !sameRows(g, o))
            continue;
        if (o.left() > g.right()) {
            if (!pushedAlong(w, s))
                rightLimit = std::min(rightLimit, o.left());
        } else if (o.right() < g.left()) {
            leftLimit = std::max(leftLimit, o.right() + 1);
        }
    }
    // Example: left 50, width 40, needed 90, free from 20 up to 120. right becomes min(120, 140) =
    // 120 and left max(20, 120 - 90) = 30. The outer max and min keep the control from shrinking.
    const int right = std::max(g.left() + g.width(), std::min(rightLimit, g.left() + needed));
    const int left = std::min(g.left(), std::max(leftLimit, right - needed));
    w->setGeometry(left, g.top(), right - left, g.height());
}

// A caption that found no room enough takes the condensed face of its font, where that fits.
void condenseIfShort(QWidget* w)
{
    const int needed = widestCaption(w);
    if (needed <= w->width())
        return;
    const QFont font = w->font();
    QFont condensed = font;
    condensed.setStretch(QFont::Condensed);
    // widestCaption measures with the font the control has, so the condensed one is set first and
    // taken back if it is still too wide.
    w->setFont(condensed);
    if (widestCaption(w) > w->width())
        w->setFont(font);
}

void fitPane(QWidget* pane, bool edgeBound)
{
    const QList<QWidget*> controls = controlsOf(pane);
    // Holders go first: contentsRight below measures their controls as already widened.
    for (QWidget* w : controls) {
        if (isHolder(w))
            fitPane(w, false);
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget* w = controls[i];
        const int needed = isHolder(w) ? contentsRight(w) : widestCaption(w);
        if (needed > 0)
            widen(w, needed, controls, pane->width(), edgeBound);
        if (!isHolder(w)) {
            condenseIfShort(w);
        } else {
            // Its own resize handler may have fitted its contents to it.
            for (QWidget* inner : controlsOf(w)) {
                if (!isHolder(inner))
                    condenseIfShort(inner);
            }
        }
        // Labels after it in its row keep clear of it.
        const QRect g = w->geometry();
        // A label now ending at 109 moves one that starts at 100 to 110; that one pushes the next
        // when its own turn comes.
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget* s = controls[j];
            if (pushedAlong(w, s) && s->x() <= g.right() && sameRows(g, s->geometry()))
                s->move(g.right() + 1, s->y());
        }
    }
}

} // namespace

void setShownCaptions(QWidget* control, const QStringList& captions)
{
    control->setProperty(kShownCaptions, captions);
}

int captionWidth(const QWidget* control, const QString& caption)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        const int margins = label->width() - label->contentsRect().width();
        return QFontMetrics(label->font()).horizontalAdvance(caption) + margins;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        // Width minus field is what frame and arrow take. A combo box 100 wide with a field of 76
        // needs 50 + 2 + 24 = 76 for a caption 50 wide.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.currentText = caption;
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        // The style draws the text one pixel in from each side of the field.
        return QFontMetrics(combo->font()).horizontalAdvance(caption) + 2 + combo->width() -
               field.width();
    }
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    const bool radio = qobject_cast<const QRadioButton*>(control);
    if (!button || (!radio && !qobject_cast<const QCheckBox*>(control)))
        return 0;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = caption;
    const QRect contents = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
    // contents.left() is the room before the text; TextShowMnemonic leaves the "&" marker out of
    // the measure.
    return contents.left() +
           QFontMetrics(button->font()).size(Qt::TextShowMnemonic, caption).width();
}

void fitCaptions(QWidget* pane)
{
    if (pane)
        fitPane(pane, true);
}

} // namespace quillon::widgets
