/*
 * Makes menus, menu items, buttons and check boxes with their names and starting state, and
 * returns them with no command attached, for the caller to wire afterwards. The bar, menu or
 * parent widget passed in owns what is made.
 */
#include "app/controls.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace derovar {

QMenu* add_menu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

QMenu* add_menu(QMenu* menu, const char* name, const QString& caption) {
    QMenu* m = menu->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

QAction* add_item(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QAction* add_choice(QMenu* menu, QActionGroup* group, const char* name, const QString& caption) {
    QAction* a = add_item(menu, name, caption);
    a->setCheckable(true);
    // In an exclusive group, Qt's default, checking one item unchecks the others; without a group
    // the item toggles by itself.
    if (group != nullptr) group->addAction(a);
    return a;
}

QPushButton* make_button(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = named<QPushButton>(name, caption, parent);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

QCheckBox* make_check(QWidget* parent, const char* name, const QString& caption, bool checked) {
    auto* c = named<QCheckBox>(name, caption, parent);
    // Set before the caller can connect a handler, so the starting state runs no command.
    c->setChecked(checked);
    return c;
}

}  // namespace derovar
