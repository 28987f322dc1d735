#include "app/control_size.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace derovar {

namespace {
QSize push_button_size(const QPushButton* b) {
    QStyleOptionButton option;
    option.initFrom(b);
    if (b->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (b->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    if (b->isFlat()) option.features |= QStyleOptionButton::Flat;
    // The text stays out of the option: with it the style widens every captioned
    // button to its customary width, which the design's small buttons never had.
    const QFontMetrics fm = b->fontMetrics();
    QSize contents = fm.size(Qt::TextShowMnemonic, b->text());
    if (!b->icon().isNull()) {
        contents.rwidth() += b->iconSize().width() + 4;
        contents.setHeight(std::max(contents.height(), b->iconSize().height()));
    }
    option.rect.setSize(contents);
    return b->style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, b);
}

QSize group_box_size(const QGroupBox* g) {
    // The box's contents and title as the box reports them; for a title at the left,
    // also the title's place as the style sets it, with as much room after it as before.
    const QSize hint = g->minimumSizeHint();
    if ((g->alignment() & (Qt::AlignHCenter | Qt::AlignRight)) != 0) return hint;
    QStyleOptionGroupBox option = group_box_style_option(g);
    option.rect.setSize(hint.expandedTo(g->size()) * 2);
    const QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    return hint.expandedTo(QSize(title.right() + 1 + title.left(), 0));
}
}  // namespace

QSize text_size(const QWidget* control) {
    if (const auto* b = qobject_cast<const QPushButton*>(control)) return push_button_size(b);
    // Check boxes, radio buttons and plain labels measure their text, indicator,
    // frame and margins in their size hint; a group box its title with the frame.
    if (qobject_cast<const QCheckBox*>(control) != nullptr || qobject_cast<const QRadioButton*>(control) != nullptr ||
        qobject_cast<const QLabel*>(control) != nullptr)
        return control->sizeHint();
    if (const auto* g = qobject_cast<const QGroupBox*>(control)) return group_box_size(g);
    return {};
}

QStyleOptionGroupBox group_box_style_option(const QGroupBox* g) {
    QStyleOptionGroupBox option;
    option.initFrom(g);
    option.text = g->title();
    option.lineWidth = 1;
    option.textAlignment = g->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat()) option.features |= QStyleOptionFrame::Flat;
    return option;
}

int label_width_for(const QLabel* label, const QStringList& texts) {
    const QFontMetrics fm = label->fontMetrics();
    // What the label adds around its text: frame, margins, indent.
    const int around = label->sizeHint().width() - fm.size(0, label->text()).width();
    int widest = 0;
    for (const QString& t : texts) widest = std::max(widest, fm.size(0, t).width());
    return widest + std::max(around, 0);
}

}  // namespace derovar
