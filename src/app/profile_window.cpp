#include "app/profile_window.h"

#include "app/command.h"
#include "app/control_size.h"
#include "app/controls.h"
#include "app/dialogs.h"
#include "app/monitor_window.h"
#include "core/base/errors.h"
#include "core/base/file_path.h"
#include "core/files/calibration.h"
#include "core/files/profile_file.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace derovar {

Tfm_set::Tfm_set(AppModel& model, Dialogs& dialogs, Tf_monitor* monitor)
    : QWidget(nullptr), model_(model), dialogs_(dialogs), monitor_(monitor) {
    setObjectName(QStringLiteral("Tfm_set"));
    setWindowTitle(QStringLiteral("настройки"));
    move(319, 209);

    // Each control is given its design rectangle: its size is the smallest it takes,
    // the layout below keeps the design's order and gaps.
    auto button = [this](QWidget* parent, QPushButton*& b, const char* name, const QString& caption,
                         const QString& hint, QRect geometry, void (Tfm_set::*handler)()) {
        b = make_button(parent, name, caption, hint);
        design_sizes_.emplace_back(b, geometry.size());
        on_command(b, &QPushButton::clicked, this, dialogs_, handler);
    };
    auto spin = [](QWidget* parent, QSpinBox*& s, const char* name, const QString& hint, QRect geometry) {
        s = named<QSpinBox>(name, parent);
        s->setToolTip(hint);
        s->setMinimumSize(geometry.size());
        s->setRange(INT_MIN, INT_MAX);
        s->setValue(0);
    };

    e1 = named<QLineEdit>("e1", this);
    e1->setToolTip(QStringLiteral("имя хозяина настроек"));
    e1->setMinimumSize(155, 21);

    button(this, Button3, "Button3", QStringLiteral("новое"), QStringLiteral("для регистрации нового пользователя"),
           {48, 34, 73, 25}, &Tfm_set::Button3Click);
    button(this, Button2, "Button2", QStringLiteral("прдидущие"), QStringLiteral("предидущий пользователь"),
           {1, 64, 60, 25}, &Tfm_set::Button2Click);
    button(this, Button5, "Button5", QStringLiteral("clear"), QStringLiteral("очистить бланк"), {64, 64, 41, 25},
           &Tfm_set::Button5Click);
    button(this, Button1, "Button1", QStringLiteral("следущие"), QStringLiteral("следущий пользователь"),
           {109, 64, 57, 25}, &Tfm_set::Button1Click);
    button(this, Button4, "Button4", QStringLiteral("удалить"), QStringLiteral("стереть пользователя"),
           {48, 94, 75, 25}, &Tfm_set::Button4Click);

    Panel1 = named<QFrame>("Panel1", this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setMinimumSize(129, 137);
    spin(Panel1, se_eye, "se_eye", QStringLiteral("расстояние между глазами(см.)"), {9, 8, 112, 22});
    spin(Panel1, se_monitor, "se_monitor", QStringLiteral("расстояние между плоскостью глаз и экраном(см.)"),
         {9, 30, 112, 22});
    spin(Panel1, dvertival, "dvertival", QStringLiteral("cмещение по вертикали(см.)"), {9, 51, 112, 22});
    Ed_joke = named<QLineEdit>("Ed_joke", Panel1);
    Ed_joke->setToolTip(QStringLiteral("обман при перспективе"));
    Ed_joke->setMinimumSize(111, 21);
    button(Panel1, b_caliprate, "b_caliprate", QStringLiteral("монитор"), QStringLiteral("настройки, монитора"),
           {8, 104, 113, 25}, &Tfm_set::b_caliprateClick);

    button(this, B_s, "B_s", QStringLiteral("save and exit"), QStringLiteral("сохранить пользовательские настойки"),
           {5, 272, 156, 25}, &Tfm_set::B_sClick);

    lay_out();
    fit_to_texts();
}

void Tfm_set::lay_out() {
    auto* fields = new QVBoxLayout(Panel1);
    fields->setContentsMargins(8, 8, 8, 8);
    fields->setSpacing(0);
    for (QWidget* w : std::initializer_list<QWidget*>{se_eye, se_monitor, dvertival}) fields->addWidget(w);
    fields->addSpacing(2);
    fields->addWidget(Ed_joke);
    fields->addSpacing(7);
    fields->addWidget(b_caliprate);

    auto* browse = new QHBoxLayout;
    browse->setSpacing(3);
    browse->addWidget(Button2);
    browse->addWidget(Button5);
    browse->addSpacing(1);
    browse->addWidget(Button1);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(1, 8, 2, 13);
    form->setSpacing(5);
    auto* name = new QHBoxLayout;
    name->setContentsMargins(5, 0, 5, 0);
    name->addWidget(e1);
    form->addLayout(name);
    form->addWidget(Button3, 0, Qt::AlignHCenter);
    form->addLayout(browse);
    form->addWidget(Button4, 0, Qt::AlignHCenter);
    form->addSpacing(4);
    form->addWidget(Panel1, 0, Qt::AlignHCenter);
    form->addStretch(1);
    auto* save = new QHBoxLayout;
    save->setContentsMargins(4, 0, 5, 0);
    save->addWidget(B_s);
    form->addLayout(save);
}

void Tfm_set::fit_to_texts() {
    for (const auto& [b, design] : design_sizes_) {
        // The buttons that span their row grow in width with it; the others keep theirs.
        if (b == B_s || b == b_caliprate)
            b->setMinimumSize(at_least(design, b));
        else
            b->setFixedSize(at_least(design, b));
    }
    // The window is not resizable: the design's client area, or what the texts need.
    setFixedSize(layout()->sizeHint().expandedTo(QSize(168, 310)));
}

void Tfm_set::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit_to_texts();
}

void Tfm_set::load_profiles() {
    const QString users_path = model_.data_file(QStringLiteral("users.set"));
    model_.file_stamps.read(users_path);
    if (QFileInfo::exists(users_path)) {
        users_file_unread_ = false;
        try {
            load_users(model_.users, native_path(users_path));
        } catch (const Error& e) {
            // The load goes on after the message: the window shows the profiles that
            // could be read (or a new blank one) instead of an empty form whose save
            // would overwrite profile 0, and the calibration is read as usual. The
            // file keeps what could not be read until a save the user confirms.
            dialogs_.error(this, QString::fromUtf8(e.what()), file_error_detail(users_path, e));
            users_file_unread_ = true;
            if (model_.users.empty()) model_.users.push_back(r_user{});
            set_browsing_enabled(true);
        }
        // The reload may leave fewer profiles than before (an unnamed new profile is
        // never saved): bring the index back into the list.
        model_.user_index = valid_user_index(model_.users.size(), model_.user_index);
    }
    show_profile();
    b_caliprateClick();
    raise();
    activateWindow();
}

void Tfm_set::show_profile() {
    if (model_.users.empty()) {
        Button5Click();
        set_browsing_enabled(false);
        model_.user_index = 0;
        return;
    }
    model_.user_index = valid_user_index(model_.users.size(), model_.user_index);
    r_user& u = model_.users[static_cast<std::size_t>(model_.user_index)];
    se_eye->setValue(u.eye_distance);
    // The field is signed and the distance unsigned: the same 32 bits either way.
    se_monitor->setValue(static_cast<std::int32_t>(u.screen_distance));
    dvertival->setValue(u.vert_offset);
    e1->setText(owner_name(u));
    Ed_joke->setText(persp_factor_text(u, QLocale()));
    try {
        check_persp_factor(u);
    } catch (const Error& e) {
        // A NaN or an infinity from the file is refused as the same text typed would
        // be: the field shows it, marked, and the profile keeps no factor (0, drawn
        // as 1) rather than one that would erase every figure. Storing the field
        // ("следущие", "save and exit", ...) refuses it again until it is mended.
        u.persp_factor = {};
        mark_factor();
        // The value came from users.set: the box says so.
        dialogs_.error(this, QString::fromUtf8(e.what()), model_.data_file(QStringLiteral("users.set")));
    }
}

void Tfm_set::store_profile() {
    auto& users = model_.users;
    if (e1->text().isEmpty() || users.empty() || model_.user_index < 0 ||
        static_cast<std::size_t>(model_.user_index) >= users.size())
        return;
    r_user& u = users[static_cast<std::size_t>(model_.user_index)];
    if (!spin_empty(se_eye)) u.eye_distance = spin_value(se_eye);
    if (!spin_empty(se_monitor)) u.screen_distance = static_cast<std::uint32_t>(spin_value(se_monitor));
    if (!spin_empty(dvertival)) u.vert_offset = spin_value(dvertival);
    // A bad factor ends the command here: the distances are taken, the name is not.
    if (!Ed_joke->text().isEmpty()) {
        try {
            store_persp_factor_text(u, Ed_joke->text(), QLocale());
        } catch (const Error&) {
            mark_factor();
            throw;
        }
    }
    set_owner_name(u, e1->text());
}

void Tfm_set::mark_factor() {
    Ed_joke->selectAll();
    Ed_joke->setFocus();
}

void Tfm_set::Button1Click() {
    const auto count = static_cast<std::int64_t>(model_.users.size());
    if (count == 0) return;
    store_profile();
    model_.user_index = model_.user_index < count - 1 ? model_.user_index + 1 : 0;
    show_profile();
}

void Tfm_set::Button2Click() {
    const auto count = static_cast<std::int64_t>(model_.users.size());
    if (count == 0) return;
    store_profile();
    model_.user_index = model_.user_index > 0 ? model_.user_index - 1 : static_cast<std::int32_t>(count - 1);
    show_profile();
}

void Tfm_set::Button3Click() {
    store_profile();
    model_.user_index = static_cast<std::int32_t>(model_.users.size());
    model_.users.push_back(r_user{});
    Button5Click();
    set_browsing_enabled(true);
}

void Tfm_set::Button5Click() {
    se_eye->setValue(0);
    se_monitor->setValue(0);
    dvertival->setValue(0);
    e1->clear();
    if (monitor_ != nullptr) monitor_->se_ppi->setValue(0);
    Ed_joke->setText(QStringLiteral("1"));
}

void Tfm_set::Button4Click() {
    Button5Click();
    if (model_.users.empty()) return;
    blank_profile(model_.users[static_cast<std::size_t>(valid_user_index(model_.users.size(), model_.user_index))]);
}

void Tfm_set::b_caliprateClick() {
    const QString path = model_.data_file(QStringLiteral("sett.set"));
    model_.file_stamps.read(path);
    if (QFileInfo::exists(path)) model_.ppcm = on_file(path, [&] { return read_ppcm_file(native_path(path)); });
    if (monitor_ != nullptr) monitor_->take_focus();
}

void Tfm_set::B_sClick() {
    store_profile();
    if (users_file_unread_ &&
        !dialogs_.ask_yes_no(this,
                             QStringLiteral("users.set не удалось прочитать целиком. Заменить его профилями, "
                                            "которые показывает это окно?"),
                             QStringLiteral("внимание")))
        return;
    const QString users_path = model_.data_file(QStringLiteral("users.set"));
    if (!model_.file_stamps.may_replace(this, dialogs_, users_path)) return;
    on_file(users_path, [&] { save_users(model_.users, native_path(users_path)); });
    model_.file_stamps.read(users_path);
    users_file_unread_ = false;
    focus_main_window();
}

void Tfm_set::FormClose() { focus_main_window(); }

void Tfm_set::set_browsing_enabled(bool enabled) {
    for (QPushButton* b : {Button2, Button1, Button4, B_s}) b->setEnabled(enabled);
}

void Tfm_set::focus_main_window() {
    if (main_window_ == nullptr) return;
    main_window_->raise();
    main_window_->activateWindow();
}

void Tfm_set::closeEvent(QCloseEvent* event) {
    // The window stays open for the whole run.
    event->ignore();
    FormClose();
}

}  // namespace derovar
