// The menu "glasses": the choice of glasses and of the method for pairs is
// remembered between runs and used by the recomposition of the anaglyph from the
// stereo views.
#include "core/files/picture_file.h"
#include "core/stereo/compose.h"
#include "core/stereo/split.h"
#include "support/app_fixture.h"
#include "support/pictures.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QSlider>

using namespace derovar;

namespace {

// red/cyan as named, the colour method
const std::vector<bool> kDefault{true, false, false, false, true, false, false, false};

class GlassesMenu : public AppFixture {
protected:
    QAction* action(const char* name) { return find<QAction>(name); }
    // The window closed and opened again, as by a new run over the same settings.
    void restart() {
        windows.reset();
        model = AppModel{};
        start();
    }
    [[nodiscard]] std::vector<bool> checked() {
        std::vector<bool> out;
        for (const char* name :
             {"redcyan1", "greenmagenta1", "amberblue1", "swapped1", "colour1", "grey1", "halfcolour1", "dubois1"})
            out.push_back(action(name)->isChecked());
        return out;
    }
};

TEST_F(GlassesMenu, StartsWithTheProgramsOwnGlasses) {
    start();
    const QMenu* menu = find<QMenu>("glasses1");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(shown(menu->title()), QStringLiteral("glasses"));
    EXPECT_EQ(shown(action("redcyan1")->text()), QStringLiteral("red/cyan"));
    EXPECT_EQ(shown(action("greenmagenta1")->text()), QStringLiteral("green/magenta"));
    EXPECT_EQ(shown(action("amberblue1")->text()), QStringLiteral("amber/blue"));
    EXPECT_EQ(shown(action("swapped1")->text()), QStringLiteral("swapped"));
    EXPECT_EQ(shown(find<QMenu>("method1")->title()), QStringLiteral("pair method"));
    EXPECT_EQ(shown(action("colour1")->text()), QStringLiteral("colour"));
    EXPECT_EQ(shown(action("grey1")->text()), QStringLiteral("grey"));
    EXPECT_EQ(shown(action("halfcolour1")->text()), QStringLiteral("half-colour"));
    EXPECT_EQ(shown(action("dubois1")->text()), QStringLiteral("Dubois"));
    EXPECT_EQ(checked(), kDefault);
    EXPECT_EQ(model.glasses, WornGlasses{});
    EXPECT_EQ(model.method, Method::Colour);
}

TEST_F(GlassesMenu, ChoiceIsRememberedAcrossARestartAndRecomposesThePair) {
    start();
    const Raster left = scattered(9, 8, 1), right = scattered(9, 8, 2);
    form().I_l->set_picture(left);
    form().I_r->set_picture(right);
    form().tb->setValue(27);  // recomposes with the right picture 2 columns on
    action("greenmagenta1")->trigger();
    action("swapped1")->trigger();
    const WornGlasses chosen{Glasses::GreenMagenta, true};
    EXPECT_EQ(model.glasses, chosen);
    EXPECT_EQ(form().i_iv->picture(), compose(left, right, {.glasses = chosen, .dx = 2})) << "remade at once";
    EXPECT_NE(form().i_iv->picture(), compose(left, right, {.dx = 2})) << "and not as before";
    action("dubois1")->trigger();
    EXPECT_EQ(model.method, Method::Dubois);
    EXPECT_EQ(form().i_iv->picture(), compose(left, right, {.glasses = chosen, .method = Method::Dubois, .dx = 2}));

    restart();
    EXPECT_EQ(checked(), (std::vector<bool>{false, true, false, true, false, false, false, true}));
    EXPECT_EQ(model.glasses, chosen);
    EXPECT_EQ(model.method, Method::Dubois);
    form().I_l->set_picture(left);
    form().I_r->set_picture(right);
    form().tb->setValue(24);
    EXPECT_EQ(form().i_iv->picture(), compose(left, right, {.glasses = chosen, .method = Method::Dubois, .dx = -1}));

    // Back to the defaults: remembered just the same.
    action("redcyan1")->trigger();
    action("swapped1")->trigger();
    action("colour1")->trigger();
    restart();
    EXPECT_EQ(checked(), kDefault);
    EXPECT_EQ(model.glasses, WornGlasses{});
    EXPECT_EQ(model.method, Method::Colour);
}

// After a render the stereo views no longer hold the depth order, so a new choice
// leaves the rendered anaglyph alone; the next render takes it.
TEST_F(GlassesMenu, ChoiceLeavesARenderedAnaglyphAlone) {
    start();
    const Raster rendered = scattered(9, 8, 3);
    form().I_l->set_picture(scattered(9, 8, 1));
    form().I_r->set_picture(scattered(9, 8, 2));
    form().i_iv->set_picture(rendered);
    action("amberblue1")->trigger();
    EXPECT_EQ(form().i_iv->picture(), rendered);
}

// The anaglyph load splits the picture by the channels each eye's filter passes.
TEST_F(GlassesMenu, AnaglyphLoadSplitsForTheChosenGlasses) {
    start();
    action("amberblue1")->trigger();
    action("swapped1")->trigger();
    const WornGlasses chosen{Glasses::AmberBlue, true};
    const Raster a = scattered(9, 8, 4);
    const QString name = dir.path() + QStringLiteral("/anaglyph.bmp");
    write_bmp(name.toStdString(), a);
    dialogs.file_answers = {name};
    dialogs.yes_no_answers = {true};
    find<QAction>("N5")->trigger();
    ASSERT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(form().I_l->picture(), split_eye(a, Eye::Left, chosen));
    EXPECT_EQ(form().I_r->picture(), split_eye(a, Eye::Right, chosen));
    EXPECT_NE(form().I_l->picture(), split_eye(a, Eye::Left)) << "not red/cyan's split";
    EXPECT_EQ(form().i_iv->picture(), compose(form().I_l->picture(), form().I_r->picture(), {.glasses = chosen}));
}

TEST_F(GlassesMenu, StoredValuesItDoesNotKnowReadAsTheDefault) {
    {
        QSettings s(dir.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("anaglyph/glasses"), QStringLiteral("purple-orange"));
        s.setValue(QStringLiteral("anaglyph/swapped"), QStringLiteral("perhaps"));
        s.setValue(QStringLiteral("anaglyph/method"), QStringLiteral("sepia"));
    }
    start();
    EXPECT_EQ(checked(), kDefault);
    EXPECT_EQ(model.glasses, WornGlasses{});
    EXPECT_EQ(model.method, Method::Colour);
}

}  // namespace
