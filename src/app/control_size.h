#pragma once
// Sizes of controls from their texts. The design's pixel sizes were made for another
// platform's smaller fonts; here they are the smallest sizes, and a control grows to
// what its text needs in its own font, with the style's margins, so that every text
// is whole at any font size.

#include <QSize>
#include <QStringList>
#include <QStyleOption>

class QGroupBox;
class QLabel;
class QWidget;

namespace derovar {

// What a push button, check box, radio button, label or group box needs to show its
// whole caption in its font, with the margins its style draws around it. A push button
// is not widened to the style's customary 80 pixels: the design's sizes rule there.
[[nodiscard]] QSize text_size(const QWidget* control);

// The design's size, grown where the control's text needs more.
[[nodiscard]] inline QSize at_least(QSize design, const QWidget* control) {
    return design.expandedTo(text_size(control));
}

// The option a group box's style draws its frame, title and check box with, over
// the box's own rectangle: where the style puts the title is asked with it.
[[nodiscard]] QStyleOptionGroupBox group_box_style_option(const QGroupBox* g);

// The width a label needs to show the widest of `texts` whole, in its font, with its
// frame, margin and indent: for a label whose text changes while the program runs.
[[nodiscard]] int label_width_for(const QLabel* label, const QStringList& texts);

}  // namespace derovar
