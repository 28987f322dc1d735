#include "app/about_window.h"
#include "app/help_window.h"
#include "core/base/busy_scope.h"
#include "core/base/errors.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

using namespace derovar;

class MainWindow : public AppFixture {};

TEST_F(MainWindow, StartsInTheDesignState) {
    start();
    TForm1& f = form();
    EXPECT_EQ(f.windowHandle()->title(), QStringLiteral("Derovar 2.01"));
    EXPECT_EQ(f.status(0), QStringLiteral("рисунка нет"));
    EXPECT_EQ(f.status(1), QStringLiteral("готов"));
    EXPECT_EQ(f.status(2), QStringLiteral("затрченное время: 0"));
    EXPECT_EQ(find<QSlider>("tb")->value(), 25);
    EXPECT_EQ(find<QSlider>("tbv")->value(), 20);
    EXPECT_TRUE(find<QCheckBox>("cb_an")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("CB1")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("cb_per")->isChecked());
    EXPECT_EQ(f.rg_index(), 1);
    EXPECT_EQ(find<QTabWidget>("Pc")->currentIndex(), 0);
    EXPECT_EQ(find<QProgressBar>("pb")->value(), 0);
    for (const char* name : {"i_iv", "I_l", "I_r", "i_pl"})
        EXPECT_TRUE(find<PictureView>(name)->picture().empty()) << name;
    // The depth map takes the anaglyph view's size at the first show.
    const PictureView* iv = find<PictureView>("i_iv");
    EXPECT_GT(iv->width(), 0);
    EXPECT_EQ(model.view.depth_map.width(), iv->width());
    EXPECT_EQ(model.view.depth_map.height(), iv->height());
    EXPECT_EQ(model.view.depth_map.pixel(0, 0), 0xFFFFFF);
    EXPECT_FALSE(model.view.busy);
    // Side windows are up, the About box is not.
    EXPECT_TRUE(windows->ob->isVisible());
    EXPECT_TRUE(windows->monitor->isVisible());
    EXPECT_TRUE(windows->settings->isVisible());
    EXPECT_FALSE(windows->about->isVisible());
}

TEST_F(MainWindow, EveryNamedControlAndMenuItemExists) {
    start();
    // Looked up as plain QWidget, so the test holds the names and not the exact class of each
    // control. Actions are not widgets and need the second loop.
    for (const char* name : {"Panel1", "Button2", "b_objects", "b_create", "cb_an", "CB1", "cb_per", "Button1", "rg",
                             "Pc", "tb", "tbv", "b_v", "sb", "pb"})
        EXPECT_NE(form().findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    for (const char* name :
         {"N3", "save1", "N5", "savepicture1", "N2", "exit1", "settings1", "objects1", "make1", "about1", "help2"})
        EXPECT_NE(form().findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(MainWindow, ExitAndCloseBoxEndTheProgram) {
    start();
    // Both ways out must have the same effect. The first pass leaves the windows hidden, so they
    // are shown again before the second.
    for (const bool by_menu : {true, false}) {
        form().show();
        windows->ob->show();
        windows->settings->show();
        if (by_menu)
            find<QAction>("exit1")->trigger();
        else
            form().close();
        EXPECT_FALSE(form().isVisible()) << by_menu;
        EXPECT_FALSE(windows->ob->isVisible()) << by_menu;
        EXPECT_FALSE(windows->settings->isVisible()) << by_menu;
        EXPECT_FALSE(windows->monitor->isVisible()) << by_menu;
        EXPECT_TRUE(model.view.depth_map.empty()) << by_menu;
    }
}

TEST_F(MainWindow, SideWindowsRefuseToClose) {
    start();
    // A range-for over a braced list needs one element type, so the common base QWidget* is
    // spelled out.
    for (QWidget* w :
         std::initializer_list<QWidget*>{windows->ob.get(), windows->monitor.get(), windows->settings.get()}) {
        // close() asks the window through a close event; a window that ignores the event stays
        // visible, which is what is expected here.
        w->close();
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    }
}

TEST_F(MainWindow, AnErrorEscapingACommandIsShownAndTheProgramGoesOn) {
    start();
    model.view.busy = false;
    const bool ok = form().command([&] {
        BusyScope busy(model.view.busy, BusyScope::ClearOnExit);
        throw Error(errors::read_beyond_eof);
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], QStringLiteral("Read beyond end of file"));
    EXPECT_FALSE(model.view.busy);
    EXPECT_TRUE(form().command([] {}));
    EXPECT_EQ(dialogs.errors().size(), 1u);
}

// The box the user sees: the error's text exactly as the main text (a name may
// hold what would read as markup), and the file concerned in sight below it.
TEST_F(MainWindow, TheErrorBoxShowsTheTextAndTheFileBelowIt) {
    const QString text = QStringLiteral("Cannot create file /tmp/<b>a</b>.bmp");
    const QString detail = QStringLiteral("/tmp/<b>a</b>.bmp\nFile too large");
    QString shown_text, shown_detail;
    Qt::TextFormat format = Qt::AutoText;
    // The box blocks in its own event loop, so the check is queued before the box is opened and
    // runs from inside that loop. Its accept() is what lets error() return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown_text = box->text();
        // The informative text is markup, so it is laid out as HTML and read back as plain text.
        // The detail comes back unchanged only if its <b> was escaped and its line break kept.
        QTextDocument as_shown;
        as_shown.setHtml(box->informativeText());
        shown_detail = as_shown.toPlainText();
        format = box->textFormat();
        box->accept();
    });
    QtDialogs().error(nullptr, text, detail);
    EXPECT_EQ(shown_text, text);
    EXPECT_EQ(shown_detail, detail);
    // With AutoText the <b> in the file name would turn the main text into rich text and vanish
    // from sight.
    EXPECT_EQ(format, Qt::PlainText);
}

TEST_F(MainWindow, AboutBoxOpensWithoutBlockingAndClosesByItsButton) {
    start();
    // trigger() comes back while the box is still open; a box run modally would hold the test
    // here.
    find<QAction>("about1")->trigger();
    ASSERT_TRUE(windows->about->isVisible());
    EXPECT_FALSE(windows->about->isModal());
    windows->about->OKButton->click();
    EXPECT_FALSE(windows->about->isVisible());
}

TEST_F(MainWindow, HelpOpensAtItsContentsOrSaysItIsMissing) {
    start();
    find<QAction>("help2")->trigger();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_TRUE(dialogs.errors()[0].contains(QStringLiteral("справки"))) << dialogs.errors()[0].toStdString();

    // The help file is put in place while the program runs: the same action must now find it, so a
    // first failure is not remembered.
    install_data_file(QStringLiteral("help/index.html"));
    find<QAction>("help2")->trigger();
    EXPECT_EQ(dialogs.errors().size(), 1u);
    auto* help = form().findChild<HelpWindow*>(QStringLiteral("help"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    const auto* browser = help->findChild<QTextBrowser*>(QStringLiteral("help_browser"));
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->toPlainText().isEmpty());
}

namespace {
using support::PrintTo;

// One way of closing the program with unsaved rows in the table, and what must come of it. The
// names in save_names begin with a slash because the test's folder is put in front of them.
struct ExitCase {
    const char* desc;
    bool by_menu;
    Dialogs::Answer answer;
    std::deque<std::optional<QString>> save_names;  // the table's save dialog; nullopt = cancelled
    bool ends;
    bool saved;
};

// AppFixture is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class ExitQuestion : public AppFixture, public testing::WithParamInterface<ExitCase> {};

TEST_P(ExitQuestion, TypedRowsAreSavedDroppedOrKeptAsAnswered) {
    const ExitCase& c = GetParam();
    start();
    // Typed into the table without a save, which is what makes closing ask.
    windows->ob->set_cell(1, 1, QStringLiteral("0"));
    windows->ob->set_cell(2, 1, QStringLiteral("40"));
    const QString scene = dir.path() + QStringLiteral("/typed.obj_i");
    dialogs.yes_no_cancel_answers = {c.answer};
    for (const auto& name : c.save_names) dialogs.file_answers.push_back(name ? dir.path() + *name : name);
    if (c.by_menu)
        find<QAction>("exit1")->trigger();
    else
        form().close();
    // An emptied queue shows that the question was really asked.
    ASSERT_TRUE(dialogs.yes_no_cancel_answers.empty());
    EXPECT_EQ(form().isVisible(), !c.ends);
    EXPECT_EQ(windows->ob->isVisible(), !c.ends);
    // One row is one record of 32 bytes. QFileInfo gives size 0 for a file that does not exist, so
    // 0 stands for nothing saved.
    EXPECT_EQ(QFileInfo(scene).size(), c.saved ? 32 : 0);
    EXPECT_TRUE(dialogs.file_answers.empty());
    EXPECT_TRUE(dialogs.errors().empty());
    if (c.ends) return;
    // Still running with the rows: the next close asks again.
    dialogs.yes_no_cancel_answers = {Dialogs::Answer::No};
    // The question comes back because the rows are still unsaved; the answer No then ends the
    // program.
    form().close();
    EXPECT_FALSE(form().isVisible());
}

// Yes ends the program only when the save dialog gives a name: cancelling that dialog keeps the
// program open, just as Cancel does.
INSTANTIATE_TEST_SUITE_P(
    Table, ExitQuestion,
    testing::Values(
        ExitCase{"yes_saves_and_ends", false, Dialogs::Answer::Yes, {"/typed.obj_i"}, true, true},
        ExitCase{"yes_with_the_save_dialog_cancelled_stays", false, Dialogs::Answer::Yes, {std::nullopt}, false, false},
        ExitCase{"no_ends_without_saving", true, Dialogs::Answer::No, {}, true, false},
        ExitCase{"cancel_stays", true, Dialogs::Answer::Cancel, {}, false, false}),
    support::case_name);

}  // namespace

TEST_F(MainWindow, RowsAsLoadedSavedOrOnlyPaddedByMakeEndWithoutAQuestion) {
    // An unscripted question fails the test.
    install_data_file(QStringLiteral("default.obj_i"));
    start();
    windows->ob->make1Click();  // pads short cells with spaces: no change of the rows
    form().close();
    EXPECT_FALSE(form().isVisible());
    windows.reset();

    start();
    // This row differs from the loaded one until save1Click writes it; after that, closing has
    // nothing to ask about.
    windows->ob->set_cell(1, 1, QStringLiteral("7"));
    dialogs.file_answers = {dir.path() + QStringLiteral("/saved.obj_i")};
    windows->ob->save1Click();
    form().close();
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_F(MainWindow, HelpGoesBackForwardAndToItsContents) {
    install_data_file(QStringLiteral("help/index.html"));
    start();
    find<QAction>("help2")->trigger();
    auto* help = form().findChild<HelpWindow*>(QStringLiteral("help"));
    ASSERT_NE(help, nullptr);
    auto* browser = help->findChild<QTextBrowser*>(QStringLiteral("help_browser"));
    auto* back = help->findChild<QPushButton*>(QStringLiteral("help_back"));
    auto* forward = help->findChild<QPushButton*>(QStringLiteral("help_forward"));
    auto* contents = help->findChild<QPushButton*>(QStringLiteral("help_contents"));
    ASSERT_TRUE(browser != nullptr && back != nullptr && forward != nullptr && contents != nullptr);
    const auto place = [&] { return browser->source().fragment(); };
    // Changes just the fragment, so the browser stays on the same page and gains a history entry.
    const auto follow = [&](const QString& anchor) {  // as a click on a link does
        QUrl url = browser->source();
        url.setFragment(anchor);
        browser->setSource(url);
    };

    // The window opens at the contents with no history on either side, so both buttons start
    // disabled.
    EXPECT_EQ(place(), QStringLiteral("contents"));
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    follow(QStringLiteral("cursor"));
    follow(QStringLiteral("files"));
    // The history is now contents, cursor, files: back gives cursor, forward gives files, and
    // there is nothing beyond it.
    back->click();
    EXPECT_EQ(place(), QStringLiteral("cursor"));
    ASSERT_TRUE(forward->isEnabled());
    forward->click();
    EXPECT_EQ(place(), QStringLiteral("files"));
    EXPECT_FALSE(forward->isEnabled());
    contents->click();
    EXPECT_EQ(place(), QStringLiteral("contents"));
    // The contents button added an entry of its own instead of rewinding the history, so Alt+Left
    // leads back to files. Alt+Up does the same as the contents button.
    QTest::keyClick(browser, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(place(), QStringLiteral("files"));
    QTest::keyClick(browser, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(place(), QStringLiteral("contents"));
}

// A link clicked with the mouse stays selected as the text's focus; going back and
// forward again must show the place the link led to, not scroll back to the link.
TEST_F(MainWindow, HelpForwardAfterBackShowsThePlaceALinkClickLedTo) {
    install_data_file(QStringLiteral("help/index.html"));
    start();
    find<QAction>("help2")->trigger();
    auto* help = form().findChild<HelpWindow*>(QStringLiteral("help"));
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    auto* browser = help->findChild<QTextBrowser*>(QStringLiteral("help_browser"));
    auto* back = help->findChild<QPushButton*>(QStringLiteral("help_back"));
    auto* forward = help->findChild<QPushButton*>(QStringLiteral("help_forward"));
    ASSERT_TRUE(browser != nullptr && back != nullptr && forward != nullptr);

    // The contents' link to the cursor's section, where the view shows it.
    QTextCursor link;
    for (QTextBlock b = browser->document()->begin(); b.isValid() && link.isNull(); b = b.next())
        for (auto f = b.begin(); !f.atEnd(); ++f)
            if (f.fragment().charFormat().anchorHref() == QStringLiteral("#cursor")) {
                link = QTextCursor(browser->document());
                link.setPosition(f.fragment().position() + 1);
                break;
            }
    ASSERT_FALSE(link.isNull());
    QScrollBar* bar = browser->verticalScrollBar();
    bar->setValue(bar->value() + browser->cursorRect(link).center().y() - browser->viewport()->height() / 2);
    const QPoint at = browser->cursorRect(link).center();
    ASSERT_TRUE(browser->viewport()->rect().contains(at));
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(browser->source().fragment(), QStringLiteral("cursor"));
    const int section = bar->value();
    ASSERT_GT(section, 0);

    back->click();
    EXPECT_EQ(browser->source().fragment(), QStringLiteral("contents"));
    ASSERT_TRUE(forward->isEnabled());
    forward->click();
    EXPECT_EQ(browser->source().fragment(), QStringLiteral("cursor"));
    EXPECT_EQ(bar->value(), section);
}
