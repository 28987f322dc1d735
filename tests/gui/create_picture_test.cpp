// "create picture" from the window: a scene typed into the object table, the
// current profile and calibration, the four views, the depth map and the status.
#include "support/app_fixture.h"

#include "core/base/date_time.h"
#include "core/files/calibration.h"
#include "core/files/profile_file.h"
#include "core/files/table_codec.h"
#include "core/stereo/render.h"
#include "support/example_viewer.h"

#include <QDateTime>
#include <QLocale>

#include <QAction>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

using namespace derovar;

namespace {

// The profile and screen scale are the example viewer's, at the window's view size.
constexpr std::uint32_t kD = support::example::kViewDistance;

class CreatePicture : public AppFixture {
protected:
    void with_profile() {
        r_user u = support::example_profile();
        set_owner_name(u, QStringLiteral("зритель"));
        save_users({u}, (dir.path() + QStringLiteral("/users.set")).toStdString());
        write_ppcm(support::example::kPpcm, (dir.path() + QStringLiteral("/sett.set")).toStdString());
    }

    // A line of size 2 at depth 100 and a labelled point, typed as a user would.
    void type_scene() {
        Tob& ob = *windows->ob;
        ob.set_row_count(5);
        const QStringList rows[4] = {
            {"0", "100", "50", "100", "a ", "  ", "  ", "", "", "0"},
            {"0", "200", "50", "100", "b ", "  ", "  ", "", "", "0"},
            {"2", "a ", "  ", "  ", "b ", "  ", "  ", "", "", "2"},
            {"0", "60", "150", "20", "c ", "  ", "  ", "La", "be", "12"},
        };
        const QString stamp = date_time_text(QDateTime::currentDateTime(), QLocale());
        for (int r = 0; r < 4; ++r) ob.set_cell(0, r + 1, stamp);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < rows[r].size(); ++c) ob.set_cell(c + 1, r + 1, rows[r][c]);
    }

    // The same render done directly by the core, from what the window shows.
    RenderResult expected(WornGlasses glasses = {}) {
        RenderOptions o;
        o.glasses = glasses;
        o.viewer = support::example_viewer(
            {.width = form().i_iv->picture().width(), .height = form().i_iv->picture().height()});
        o.ppi = windows->monitor->ppi();
        RenderProgress none;
        return render_scene(model.objects, o, none);
    }

    static int count(const Raster& r, std::uint32_t v) {
        int n = 0;
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) n += static_cast<std::uint32_t>(r.pixel(x, y)) == v;
        return n;
    }
};

TEST_F(CreatePicture, RendersTheTypedSceneIntoTheFourViews) {
    with_profile();
    start();
    type_scene();
    form().tb->setValue(30);
    find<QPushButton>("b_create")->click();

    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(form().status(0), QStringLiteral("рисунок построен"));
    EXPECT_EQ(form().status(1), QStringLiteral("готов"));
    EXPECT_TRUE(form().status(2).startsWith(QStringLiteral("время построения: 00:00:0")))
        << form().status(2).toStdString();
    EXPECT_FALSE(model.view.busy);
    EXPECT_EQ(form().tb->value(), 25);
    EXPECT_EQ(form().tbv->value(), 20);
    EXPECT_EQ(form().pb->value(), form().pb->maximum());
    EXPECT_EQ(form().pb->maximum(), (form().i_iv->picture().width() - 1) / 10);
    EXPECT_TRUE(model.view.under_cursor.empty());

    const QSize page = form().Pc->widget(0)->contentsRect().size();
    EXPECT_EQ(form().i_iv->picture().width(), page.width());
    EXPECT_EQ(form().i_iv->picture().height(), page.height());
    ASSERT_EQ(model.objects.size(), 4u);
    const RenderResult want = expected();
    EXPECT_EQ(form().i_iv->picture(), want.anaglyph);
    EXPECT_EQ(form().I_l->picture(), want.left);
    EXPECT_EQ(form().I_r->picture(), want.right);
    EXPECT_EQ(form().i_pl->picture(), want.flat);
    EXPECT_EQ(model.view.depth_map, want.depth_map);
    // The line shows in all three anaglyph colours, with its depth code 100 + D.
    EXPECT_GT(count(want.anaglyph, kAqua), 0);
    EXPECT_GT(count(want.anaglyph, kRed), 0);
    EXPECT_GT(count(want.anaglyph, kBlack), 0);
    EXPECT_GT(count(model.view.depth_map, kD + 100), 100);
    EXPECT_GT(count(model.view.depth_map, kD + 20), 10) << "the label carries its depth code";
    EXPECT_EQ(form().i_pl->picture().pixel(150, 50), 0);
}

TEST_F(CreatePicture, BlackBackgroundInvertsTheViews) {
    with_profile();
    start();
    type_scene();
    find<QRadioButton>("rg_item0")->click();  // "чёрный"
    find<QPushButton>("b_create")->click();
    Raster inverted = expected().anaglyph;
    inverted.invert();
    EXPECT_EQ(form().i_iv->picture(), inverted);
    EXPECT_EQ(model.view.depth_map, expected().depth_map);
}

// The menu "glasses" chooses the colours of the next render; the depth map does
// not depend on them.
TEST_F(CreatePicture, RendersForTheGlassesChosenInTheMenu) {
    with_profile();
    start();
    type_scene();
    find<QAction>("amberblue1")->trigger();
    find<QAction>("swapped1")->trigger();
    find<QPushButton>("b_create")->click();
    const RenderResult want = expected({Glasses::AmberBlue, true});
    EXPECT_EQ(form().i_iv->picture(), want.anaglyph);
    EXPECT_EQ(model.view.depth_map, expected().depth_map);
    EXPECT_GT(count(want.anaglyph, 0xFF0000), 0) << "blue: the right image alone";
    EXPECT_GT(count(want.anaglyph, 0x00FFFF), 0) << "yellow: the left image alone";
}

// A second "create picture" that runs while the first lets events run finishes
// first; the outer one then completes with the same result.
TEST_F(CreatePicture, NestedCreatePictureLeavesACompleteRender) {
    with_profile();
    start();
    type_scene();
    int runs = 0;
    QTimer::singleShot(0, &form(), [&] {
        ++runs;
        form().b_create->click();
    });
    find<QPushButton>("b_create")->click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(form().i_iv->picture(), expected().anaglyph);
    EXPECT_EQ(model.view.depth_map, expected().depth_map);
    EXPECT_EQ(form().status(0), QStringLiteral("рисунок построен"));
    EXPECT_FALSE(model.view.busy);
}

TEST_F(CreatePicture, WithoutAProfileTellsTheUserAndChangesNothing) {
    start();
    ASSERT_TRUE(model.users.empty());
    type_scene();
    form().tb->setValue(30);  // runs the recomposition, which writes its own status texts
    const QString before[3] = {form().status(0), form().status(1), form().status(2)};
    find<QPushButton>("b_create")->click();

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("message"));
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("настройки")));
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_FALSE(model.view.busy);
    EXPECT_EQ(form().tb->value(), 30);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(form().status(i), before[i]) << i;
    EXPECT_TRUE(form().I_l->picture().empty());
    EXPECT_TRUE(form().i_pl->picture().empty());
}

TEST_F(CreatePicture, APlainRenderThatFailsShowsTheRowBelowTheStandardText) {
    with_profile();
    start();
    type_scene();
    // Point b in the plane of the eyes: the line of row 3 cannot be projected.
    windows->ob->set_cell(4, 2, QString::number(-static_cast<long long>(kD)));
    find<QCheckBox>("cb_an")->setChecked(false);
    find<QPushButton>("b_create")->click();
    ASSERT_EQ(dialogs.errors(), std::vector<QString>{QStringLiteral("Floating point division by zero")});
    EXPECT_EQ(dialogs.error_details(),
              std::vector<QString>{QStringLiteral("row 3: Floating point division by zero (a point of it lies in or "
                                                  "behind the plane of the eyes)")});
    EXPECT_FALSE(model.view.busy);
}

}  // namespace
