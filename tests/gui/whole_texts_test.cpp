// Every text of every window is whole: at start, after a render, with the longest
// read-outs, at the main window's smallest size, and with the text scaled up.
#include "support/app_fixture.h"
#include "support/text_fit.h"

#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <QStatusBar>

#include <gmock/gmock.h>

using namespace derovar;
using testing::IsEmpty;

namespace {
using support::PrintTo;

struct Scale {
    const char* desc;
    double factor;  // of the application's font
};

class WholeTexts : public AppFixture, public testing::WithParamInterface<Scale> {
protected:
    void SetUp() override {
        original_font_ = QApplication::font();
        QFont f = original_font_;
        f.setPointSizeF(f.pointSizeF() * GetParam().factor);
        QApplication::setFont(f);
    }
    void TearDown() override {
        AppFixture::TearDown();
        QApplication::setFont(original_font_);
    }

    void expect_whole(const char* when) {
        EXPECT_THAT(support::cut_texts(), IsEmpty()) << when;
        EXPECT_THAT(support::overlapping_controls(), IsEmpty()) << when;
    }

private:
    QFont original_font_;
};

TEST_P(WholeTexts, InEveryWindowAtStartAfterARenderAndWithTheLongestReadOuts) {
    for (const char* name : {"default.obj_i", "users.set", "sett.set", "cursorb.bmp", "cursorw.bmp", "help/index.html"})
        install_data_file(QString::fromLatin1(name));
    start();
    find<QAction>("about1")->trigger();
    find<QAction>("help2")->trigger();
    expect_whole("at start");

    find<QAction>("make1")->trigger();
    ASSERT_EQ(form().status(0), QStringLiteral("рисунок построен"));
    expect_whole("after a render");

    // The cursor at its deepest, over 6-digit coordinates.
    find<QCheckBox>("CB1")->click();
    model.view.cursor_z = -32768;
    form().i_ivMouseMove(123456, 654321);
    ASSERT_EQ(form().status(1), QStringLiteral("x: 123456 y: 654321 z: -32768"));
    expect_whole("with the longest read-out");

    // The main window at its smallest: nothing cut, nothing overlapping.
    form().resize(1, 1);
    ASSERT_EQ(form().size(), form().minimumSize());
    expect_whole("at the main window's smallest size");
    EXPECT_TRUE(dialogs.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Scales, WholeTexts,
                         testing::Values(Scale{"platform_font", 1.0}, Scale{"one_and_a_half", 1.5},
                                         Scale{"double", 2.0}),
                         support::case_name);

}  // namespace
