#pragma once
// Finds the texts that the windows cut. For every visible control of every visible
// window it measures the text in the control's own font and compares it with the room
// the style gives that text inside the control (the button's label area, the check
// box's area beside its indicator, a header section less its margins, a tab less its
// padding, ...), and checks that no parent clips the control. It also finds named
// controls that overlap a sibling. Used at start, after a render, with the longest
// read-outs and at larger text scales.

#include "app/control_size.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <ostream>
#include <string>
#include <vector>

namespace support {

struct CutText {
    std::string where;  // window / control [/ part]
    std::string text;
    QSize needed;  // what the text needs
    QSize room;    // what it gets
};

inline void PrintTo(const CutText& c, std::ostream* os) {
    *os << c.where << " \"" << c.text << "\": needs " << c.needed.width() << "x" << c.needed.height() << ", gets "
        << c.room.width() << "x" << c.room.height();
}

namespace detail {

inline std::string name_of(const QWidget* w) {
    std::string name = w->window()->objectName().toStdString() + " / ";
    name += w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
    return name;
}

class Finder {
public:
    std::vector<CutText> found;

    void check(const QString& where_part, const QWidget* w, const QString& text, QSize needed, QRect room) {
        if (text.isEmpty()) return;
        if (needed.width() <= room.width() && needed.height() <= room.height()) return;
        std::string where = name_of(w);
        if (!where_part.isEmpty()) where += " / " + where_part.toStdString();
        found.push_back({where, text.toStdString(), needed, room.size()});
    }

    void label(const QLabel* l) {
        if (l->text().isEmpty() || l->wordWrap()) return;
        const QFontMetrics fm = l->fontMetrics();
        QSize needed;
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            doc.setDocumentMargin(0);
            doc.setHtml(l->text());
            needed = QSize(static_cast<int>(doc.idealWidth() + 0.999), fm.height());
        } else {
            needed = fm.size(0, l->text());
        }
        QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        int indent = l->indent();
        if (indent < 0 && l->frameWidth() > 0) indent = fm.horizontalAdvance(QLatin1Char('x')) / 2 - l->margin();
        if (indent > 0 && (l->alignment() & (Qt::AlignLeft | Qt::AlignRight)) != 0)
            room.setWidth(room.width() - indent);
        check({}, l, l->text(), needed, room);
    }

    void button(const QAbstractButton* b) {
        const QFontMetrics fm = b->fontMetrics();
        QSize needed = fm.size(Qt::TextShowMnemonic, b->text());
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        option.icon = b->icon();
        option.iconSize = b->iconSize();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(b) != nullptr) contents = QStyle::SE_CheckBoxContents;
        if (qobject_cast<const QRadioButton*>(b) != nullptr) contents = QStyle::SE_RadioButtonContents;
        if (!b->icon().isNull() && contents == QStyle::SE_PushButtonContents)
            needed.rwidth() += b->iconSize().width() + 4;
        check({}, b, b->text(), needed, b->style()->subElementRect(contents, &option, b));
    }

    // A button in the corner of a table, showing the fixed column's title as a header.
    void corner(const QAbstractButton* b) {
        QStyleOptionHeader option;
        option.initFrom(b);
        option.rect = b->rect();
        option.text = b->text();
        check({}, b, b->text(), b->fontMetrics().size(0, b->text()),
              b->style()->subElementRect(QStyle::SE_HeaderLabel, &option, b));
    }

    void group_box(const QGroupBox* g) {
        const QStyleOptionGroupBox option = derovar::group_box_style_option(g);
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
        // The style gives the title the room of its ink (the bounding rectangle, which
        // may be narrower than the advance) and clips the drawing to it: the ink must
        // fit what is left of that room inside the box.
        const QFontMetrics fm = g->fontMetrics();
        check(QStringLiteral("title"), g, g->title(),
              QSize(fm.boundingRect(g->title()).width(), fm.size(Qt::TextShowMnemonic, g->title()).height()),
              label.intersected(g->rect()));
    }

    void tab_bar(const QTabBar* bar) {
        // Scroll arrows, when shown, cover the tabs' right end.
        QRect shown = bar->rect();
        for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
            if (arrow->isVisible()) shown.setRight(std::min(shown.right(), arrow->geometry().left() - 1));
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i)) continue;
            QStyleOptionTab option;
            option.initFrom(bar);
            option.rect = bar->tabRect(i);
            option.text = bar->tabText(i);
            option.shape = bar->shape();
            option.documentMode = bar->documentMode();
            const QRect text = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
            check(QStringLiteral("tab %1").arg(i), bar, bar->tabText(i),
                  bar->fontMetrics().size(Qt::TextShowMnemonic, bar->tabText(i)), text.intersected(shown));
        }
    }

    void header(const QHeaderView* h) {
        if (h->model() == nullptr) return;
        // Qt draws the current column's title and the current row's section in bold.
        QFont bold = h->font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i)) continue;
            const QString text = h->model()->headerData(i, h->orientation(), Qt::DisplayRole).toString();
            QStyleOptionHeader option;
            option.initFrom(h);
            option.orientation = h->orientation();
            // Where the section is in the header's visible part: a section that reaches
            // past it (under a scroll bar, say) is cut there.
            const int at = h->sectionViewportPosition(i);
            option.rect = h->orientation() == Qt::Horizontal ? QRect(at, 0, h->sectionSize(i), h->height())
                                                             : QRect(0, at, h->width(), h->sectionSize(i));
            option.text = text;
            option.section = i;
            option.textAlignment = h->defaultAlignment();
            const QRect room = h->style()->subElementRect(QStyle::SE_HeaderLabel, &option, h);
            // Rows scroll: one partly or wholly out of sight is not cut. Every column
            // title must be in sight.
            if (h->orientation() == Qt::Vertical && !h->viewport()->rect().contains(room)) continue;
            check(QStringLiteral("section %1").arg(i), h, text, fm.size(0, text),
                  room.intersected(h->viewport()->rect()));
        }
    }

    // An editor's text must fit in height; its width scrolls with what is typed.
    void editor(const QWidget* e, const QString& text) {
        const QSize needed(0, e->minimumSizeHint().height());
        check({}, e, text.isEmpty() ? QStringLiteral("(editor)") : text, needed, QRect(QPoint(), e->size()));
    }

    // A control that a parent clips is cut whatever its own size.
    void clipping(const QWidget* w, const QString& text) {
        if (text.isEmpty()) return;
        const QWidget* window = w->window();
        const QRect own(w->mapTo(window, QPoint(0, 0)), w->size());
        QRect shown = own;
        for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget())
            shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        shown &= window->rect();
        if (shown != own) found.push_back({name_of(w) + " (clipped)", text.toStdString(), own.size(), shown.size()});
    }

    void widget(const QWidget* w) {
        QString text;
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            label(l);
            text = l->text();
        } else if (const auto* table = qobject_cast<const QAbstractItemView*>(w->parentWidget());
                   table != nullptr && w->inherits("QTableCornerButton")) {
            corner(static_cast<const QAbstractButton*>(w));
            text = static_cast<const QAbstractButton*>(w)->text();
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (qobject_cast<const QToolButton*>(w) != nullptr) return;
            button(b);
            text = b->text();
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            group_box(g);
            text = g->title();
        } else if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            tab_bar(bar);
            text = bar->count() > 0 ? bar->tabText(0) : QString();
        } else if (const auto* h = qobject_cast<const QHeaderView*>(w)) {
            header(h);
        } else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
            editor(s, s->text());
            text = s->text();
        } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            if (qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) != nullptr) return;
            editor(e, e->text());
            text = e->text();
        }
        clipping(w, text);
    }
};

// The windows a person sees: visible, and not tooltips or menus.
inline std::vector<QWidget*> visible_windows() {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup) out.push_back(w);
    return out;
}

}  // namespace detail

// Every text cut in a visible window; empty when all are whole.
inline std::vector<CutText> cut_texts() {
    detail::Finder finder;
    for (QWidget* window : detail::visible_windows()) {
        finder.widget(window);
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible()) finder.widget(w);
    }
    return finder.found;
}

// Pairs of visible named controls (not Qt's own parts) that overlap a sibling.
inline std::vector<std::string> overlapping_controls() {
    std::vector<std::string> out;
    const auto named = [](const QWidget* w) {
        return w->isVisible() && !w->isWindow() && !w->objectName().isEmpty() &&
               !w->objectName().startsWith(QLatin1String("qt_"));
    };
    for (QWidget* window : detail::visible_windows()) {
        QList<QWidget*> parents = window->findChildren<QWidget*>();
        parents.prepend(window);
        for (const QWidget* p : parents) {
            QList<QWidget*> children = p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (qsizetype i = 0; i < children.size(); ++i)
                for (qsizetype j = i + 1; j < children.size(); ++j)
                    if (named(children[i]) && named(children[j]) &&
                        children[i]->geometry().intersects(children[j]->geometry()))
                        out.push_back(detail::name_of(children[i]) + " overlaps " + detail::name_of(children[j]));
        }
    }
    return out;
}

}  // namespace support
