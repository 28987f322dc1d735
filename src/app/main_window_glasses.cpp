// The menu "&glasses" of the main window: which anaglyph glasses the pictures are
// made for, worn as named or swapped, and the method by which the recomposition
// puts a pair of pictures into one anaglyph. The choice is remembered between runs.
#include "app/main_window.h"

#include "app/controls.h"
#include "app/settings.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace derovar {

void TForm1::build_glasses_menu() {
    QMenu* menu = add_menu(menuBar(), "glasses1", QStringLiteral("glasses"));
    auto* types = new QActionGroup(menu);
    redcyan1 = add_choice(menu, types, "redcyan1", QStringLiteral("&red/cyan"));
    greenmagenta1 = add_choice(menu, types, "greenmagenta1", QStringLiteral("&green/magenta"));
    amberblue1 = add_choice(menu, types, "amberblue1", QStringLiteral("&amber/blue"));
    menu->addSeparator();
    swapped1 = add_choice(menu, nullptr, "swapped1", QStringLiteral("&swapped"));
    menu->addSeparator();

    QMenu* methods = add_menu(menu, "method1", QStringLiteral("&pair method"));
    auto* method_group = new QActionGroup(methods);
    colour1 = add_choice(methods, method_group, "colour1", QStringLiteral("&colour"));
    grey1 = add_choice(methods, method_group, "grey1", QStringLiteral("g&rey"));
    halfcolour1 = add_choice(methods, method_group, "halfcolour1", QStringLiteral("&half-colour"));
    dubois1 = add_choice(methods, method_group, "dubois1", QStringLiteral("&Dubois"));

    const std::unique_ptr<QSettings> settings = open_settings(model_);
    model_.glasses = read_glasses(*settings);
    model_.method = read_method(*settings);
    show_glasses_choice();
    for (QAction* a : {redcyan1, greenmagenta1, amberblue1, swapped1, colour1, grey1, halfcolour1, dubois1})
        on_command(a, &QAction::triggered, this, dialogs_, &TForm1::glassesClick);
}

void TForm1::show_glasses_choice() {
    const Glasses type = model_.glasses.type;
    redcyan1->setChecked(type == Glasses::RedCyan);
    greenmagenta1->setChecked(type == Glasses::GreenMagenta);
    amberblue1->setChecked(type == Glasses::AmberBlue);
    swapped1->setChecked(model_.glasses.swapped);
    const Method m = model_.method;
    colour1->setChecked(m == Method::Colour);
    grey1->setChecked(m == Method::Grey);
    halfcolour1->setChecked(m == Method::HalfColour);
    dubois1->setChecked(m == Method::Dubois);
}

void TForm1::glassesClick() {
    WornGlasses& g = model_.glasses;
    g.type = greenmagenta1->isChecked() ? Glasses::GreenMagenta
             : amberblue1->isChecked()  ? Glasses::AmberBlue
                                        : Glasses::RedCyan;
    g.swapped = swapped1->isChecked();
    model_.method = grey1->isChecked()         ? Method::Grey
                    : halfcolour1->isChecked() ? Method::HalfColour
                    : dubois1->isChecked()     ? Method::Dubois
                                               : Method::Colour;
    const std::unique_ptr<QSettings> settings = open_settings(model_);
    write_glasses(*settings, g);
    write_method(*settings, model_.method);
    // A rendered anaglyph takes the new glasses at the next "create picture": the
    // stereo views no longer hold its depth order. A recomposed one is remade now.
    if (anaglyph_recomposed_) tbChange();
}

}  // namespace derovar
