/*
 * Builds the About box in its constructor as a column of title, description and button, with the
 * controls and the layout owned by the dialog as their Qt parent.
 */
#include "app/about_window.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace derovar {

Tmen::Tmen(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tmen"));
    setWindowTitle(QStringLiteral("about"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<b>Derovar 2.01</b>"), this);
    title->setObjectName(QStringLiteral("ProductName"));
    auto* text = new QLabel(QStringLiteral("Стереоскопические рисунки из точек, линий, треугольников и надписей:\n"
                                           "анаглиф для красно-голубых очков, стереопара и карта глубины."),
                            this);
    text->setObjectName(QStringLiteral("Comments"));
    text->setWordWrap(true);
    OKButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    connect(OKButton, &QPushButton::clicked, this, &Tmen::OKButtonClick);
}

// close() hides the dialog without deleting it, since Qt::WA_DeleteOnClose is not set here, so the
// same object can be shown again and its owner still has to delete it.
void Tmen::OKButtonClick() { close(); }

}  // namespace derovar
