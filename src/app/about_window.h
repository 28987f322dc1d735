#pragma once
// Tmen, the About box: not modal, closed by its picture button.

#include <QDialog>

class QPushButton;

namespace derovar {

class Tmen : public QDialog {
    Q_OBJECT
public:
    explicit Tmen(QWidget* parent = nullptr);
    void OKButtonClick();
    QPushButton* OKButton = nullptr;
};

}  // namespace derovar
