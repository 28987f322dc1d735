#pragma once
// Making the windows' controls and menu items, and wiring commands to them. Every
// control and menu item carries its name from the design as its objectName (tests,
// the help and the translations find it by that name), so it is made here with it;
// and every command runs at the command boundary of its window (errors shown in the
// standard error box), so it is connected here that way.

#include "app/command.h"

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class QAction;
class QActionGroup;
class QCheckBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QWidget;

namespace derovar {

class Dialogs;

// A new W(args...) named `name`.
template <typename W, typename... Args>
W* named(const char* name, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)...);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A menu of the menu bar, a submenu, and a menu item, each named.
QMenu* add_menu(QMenuBar* bar, const char* name, const QString& caption);
QMenu* add_menu(QMenu* menu, const char* name, const QString& caption);
QAction* add_item(QMenu* menu, const char* name, const QString& caption);
// A checkable item, one of `group` when a group is given.
QAction* add_choice(QMenu* menu, QActionGroup* group, const char* name, const QString& caption);

// A push button and a check box with their captions; a hint becomes the tooltip.
QPushButton* make_button(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});
QCheckBox* make_check(QWidget* parent, const char* name, const QString& caption, bool checked);

// Runs `body` at `window`'s command boundary every time `sender` emits `signal`
// (whatever the signal's arguments).
template <typename Sender, typename Signal>
QMetaObject::Connection on_command(Sender* sender, Signal signal, QWidget* window, Dialogs& dialogs,
                                   std::function<void()> body) {
    return QObject::connect(sender, signal, window,
                            [window, &dialogs, body = std::move(body)] { run_command(window, dialogs, body); });
}

// The same for a handler of the window, named after its control and event.
template <typename Sender, typename Signal, typename Window>
QMetaObject::Connection on_command(Sender* sender, Signal signal, Window* window, Dialogs& dialogs,
                                   void (Window::*handler)()) {
    return on_command(sender, signal, static_cast<QWidget*>(window), dialogs,
                      [window, handler] { (window->*handler)(); });
}

}  // namespace derovar
