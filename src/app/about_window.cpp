#include "app/about_window.h"

#include "app/controls.h"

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
    auto* title = named<QLabel>("ProductName", QStringLiteral("<b>Derovar 2.01</b>"), this);
    auto* text = named<QLabel>("Comments",
                               QStringLiteral("Стереоскопические рисунки из точек, линий, треугольников и надписей:\n"
                                              "анаглиф для красно-голубых очков, стереопара и карта глубины."),
                               this);
    text->setWordWrap(true);
    OKButton =
        named<QPushButton>("OKButton", style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    connect(OKButton, &QPushButton::clicked, this, &Tmen::OKButtonClick);
}

// close() hides the dialog without deleting it, since Qt::WA_DeleteOnClose is not set here, so the
// same object can be shown again and its owner still has to delete it.
void Tmen::OKButtonClick() { close(); }

}  // namespace derovar
