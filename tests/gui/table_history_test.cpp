// The object table as a desktop editor: every change undone and redone, nothing
// replaced without a question, the file and its unsaved mark in the titles, files
// dropped on the windows, recent files, and the keyboard.
#include "app/help_window.h"
#include "core/files/picture_file.h"
#include "core/files/scene_file.h"
#include "support/app_fixture.h"
#include "support/pictures.h"
#include "support/scene_builder.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QUndoStack>

#include <functional>

using namespace derovar;

namespace {
using support::PrintTo;

// Two named points and a line between them, as a file would hold them.
a_pole_s two_points_and_a_line() {
    a_pole_s scene = {support::point(QStringLiteral("P1"), 40, 60, -100),
                      support::point(QStringLiteral("P2"), 300, 60, -100),
                      support::line(QStringLiteral("P1"), QStringLiteral("P2"), 3)};
    for (std::size_t i = 0; i < scene.size(); ++i) scene[i].time = 45356.5 + static_cast<double>(i);
    return scene;
}

// Types `keys` into whatever has the keyboard, a key at a time, Tab as the key.
void type(const QString& keys) {
    for (const QChar ch : keys) {
        QWidget* into = QApplication::focusWidget();
        ASSERT_NE(into, nullptr);
        if (ch == u'\t')
            QTest::keyClick(into, Qt::Key_Tab);
        else
            QTest::keyClicks(into, QString(ch));
    }
}

class TableEditor : public AppFixture {
protected:
    Tob& ob() { return *windows->ob; }

    QAction* action(const char* name) {
        auto* a = ob().findChild<QAction*>(QString::fromLatin1(name));
        if (a == nullptr) ADD_FAILURE() << "no action " << name;
        return a;
    }

    // Every cell of every data row, as the table shows them.
    QStringList rows() {
        QStringList out;
        for (int r = 1; r < ob().row_count(); ++r) {
            QStringList cells;
            for (int c = 0; c < 11; ++c) cells << ob().cell(c, r);
            out << cells.join(u'|');
        }
        return out;
    }

    QString scene_file(const char* name, const a_pole_s& scene = two_points_and_a_line()) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        save_objects(scene, path.toStdString());
        return path;
    }

    QString model_file(const char* name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("v 0 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n");
        return path;
    }

    static QString shown_title(QWidget& w) { return w.windowHandle()->title(); }

    // A drag of `files` let go over `window`.
    static bool drop(QWidget& window, const QStringList& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        const QPoint at = window.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop_event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop_event);
        return drop_event.isAccepted();
    }
};

// --- Undo and redo ----------------------------------------------------------------

struct ChangeCase {
    const char* desc;
    std::function<void(TableEditor&, Tob&, ScriptedDialogs&)> change;
};

class EveryChange : public TableEditor, public testing::WithParamInterface<ChangeCase> {
public:
    // The test's own helpers, for the cases' functions.
    using TableEditor::model_file;
    using TableEditor::scene_file;
};

TEST_P(EveryChange, IsUndoneAndRedoneByTheEditMenuAndItsKeys) {
    start();
    ob().set_cell(1, 1, QStringLiteral("0"));
    ob().set_cell(2, 1, QStringLiteral("7"));
    ob().b_a_row->click();
    const QStringList before = rows();
    GetParam().change(*this, ob(), dialogs);
    EXPECT_TRUE(dialogs.errors().empty());
    const QStringList after = rows();
    ASSERT_NE(after, before);

    action("undo1")->trigger();
    EXPECT_EQ(rows(), before);
    action("redo1")->trigger();
    EXPECT_EQ(rows(), after);

    // The keys, from the table: Ctrl+Z, then Ctrl+Shift+Z and Ctrl+Y.
    QApplication::setActiveWindow(&ob());
    ob().sg->setFocus();
    QTest::keyClick(ob().sg, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows(), before);
    QTest::keyClick(ob().sg, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rows(), after);
    QTest::keyClick(ob().sg, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(ob().sg, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(rows(), after);

    // Back to the rows the window opened with, and no further.
    while (action("undo1")->isEnabled()) action("undo1")->trigger();
    EXPECT_EQ(ob().row_count(), 2);
    EXPECT_EQ(ob().cell(1, 1), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Table, EveryChange,
    testing::Values(ChangeCase{"typed_cell", [](TableEditor&, Tob& ob, ScriptedDialogs&) { ob.set_cell(3, 2, "12"); }},
                    ChangeCase{"cell_typed_into_the_grid",
                               [](TableEditor&, Tob& ob, ScriptedDialogs&) {
                                   ob.sg->model()->setData(ob.sg->model()->index(0, 1), QStringLiteral("-5"));
                               }},
                    ChangeCase{"next_row", [](TableEditor&, Tob& ob, ScriptedDialogs&) { ob.b_a_row->click(); }},
                    ChangeCase{"delete_last_row", [](TableEditor&, Tob& ob, ScriptedDialogs&) { ob.b_d_row->click(); }},
                    ChangeCase{"delete_all",
                               [](TableEditor&, Tob& ob, ScriptedDialogs& d) {
                                   d.yes_no_cancel_answers.push_back(Dialogs::Answer::No);
                                   ob.deleteall1->trigger();
                               }},
                    ChangeCase{
                        "row_dragged_to_the_top",
                        [](TableEditor&, Tob& ob, ScriptedDialogs&) { ob.sg->verticalHeader()->moveSection(1, 0); }},
                    ChangeCase{"load",
                               [](TableEditor& t, Tob& ob, ScriptedDialogs& d) {
                                   d.yes_no_cancel_answers.push_back(Dialogs::Answer::No);
                                   d.file_answers.push_back(static_cast<EveryChange&>(t).scene_file("scene.obj_i"));
                                   ob.load1->trigger();
                               }},
                    ChangeCase{"import",
                               [](TableEditor& t, Tob& ob, ScriptedDialogs& d) {
                                   d.yes_no_cancel_answers.push_back(Dialogs::Answer::No);
                                   d.file_answers.push_back(static_cast<EveryChange&>(t).model_file("model.obj"));
                                   ob.importobj1->trigger();
                               }},
                    ChangeCase{"refresh", [](TableEditor&, Tob& ob, ScriptedDialogs&) { ob.refresh1->trigger(); }}),
    support::case_name);

TEST_F(TableEditor, AnUndoneLoadComesBackAsTheRowsBeforeItWithTheirFileAndMark) {
    const QString first = scene_file("first.obj_i");
    start();
    dialogs.file_answers.push_back(first);
    action("load1")->trigger();
    ob().set_cell(1, 3, QStringLiteral("1"));
    dialogs.yes_no_cancel_answers.push_back(Dialogs::Answer::No);
    dialogs.file_answers.push_back(scene_file("second.obj_i", {support::point(QStringLiteral("Q"), 1, 2, 3)}));
    action("load1")->trigger();
    ASSERT_EQ(ob().row_count(), 2);
    EXPECT_EQ(shown_title(ob()), QStringLiteral("объекты — second.obj_i"));

    action("undo1")->trigger();
    ASSERT_EQ(ob().row_count(), 4);
    EXPECT_EQ(ob().cell(1, 3), QStringLiteral("1"));
    EXPECT_EQ(shown_title(ob()), QStringLiteral("объекты — first.obj_i*"));
    // The make of the rows undone to gives their scene again, the edit included.
    ob().make1Click();
    a_pole_s expected = two_points_and_a_line();
    expected[2].kind = kDot;
    EXPECT_EQ(model.objects, expected);
}

// --- The question before rows are replaced -----------------------------------------

struct ReplaceCase {
    const char* desc;
    const char* command;
    Dialogs::Answer answer;
    std::optional<const char*> save_as;  // the save dialog's answer after Yes; nullopt: cancelled
    bool replaced;
    bool saved;
};

class ReplacingRows : public TableEditor, public testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplacingRows, AsksWhetherToSaveTypedRowsFirst) {
    const ReplaceCase& c = GetParam();
    const QString scene = scene_file("scene.obj_i");
    const QString model = model_file("model.obj");
    start();
    // Saved rows are replaced without a question (an unscripted one fails the test).
    dialogs.file_answers.push_back(scene);
    ob().load1->trigger();
    ASSERT_EQ(ob().row_count(), 4);

    ob().set_cell(2, 1, QStringLiteral("41"));
    const QStringList typed = rows();
    dialogs.yes_no_cancel_answers.push_back(c.answer);
    if (c.answer == Dialogs::Answer::Yes)
        dialogs.file_answers.push_back(c.save_as ? std::optional(dir.filePath(QString::fromLatin1(*c.save_as)))
                                                 : std::nullopt);
    const QString command = QString::fromLatin1(c.command);
    if (c.replaced && command != QStringLiteral("deleteall1"))
        dialogs.file_answers.push_back(command == QStringLiteral("load1") ? scene : model);
    action(c.command)->trigger();

    ASSERT_TRUE(dialogs.yes_no_cancel_answers.empty());
    const auto question = std::find_if(dialogs.shown.begin(), dialogs.shown.end(),
                                       [](const ScriptedDialogs::Shown& s) { return s.kind == "question"; });
    ASSERT_NE(question, dialogs.shown.end());
    EXPECT_EQ(question->text, QStringLiteral("строки таблицы «объекты» не сохранены. сохранить их?"));
    EXPECT_TRUE(dialogs.file_answers.empty());
    EXPECT_EQ(rows() != typed, c.replaced);
    EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("typed.obj_i"))), c.saved);
    if (c.saved) {
        a_pole_s saved;
        load_objects(saved, dir.filePath(QStringLiteral("typed.obj_i")).toStdString());
        ASSERT_EQ(saved.size(), 3u);
        EXPECT_EQ(saved[0].x1, 41);
    }
    EXPECT_TRUE(dialogs.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplacingRows,
    testing::Values(
        ReplaceCase{"load_yes_saves_then_loads", "load1", Dialogs::Answer::Yes, "typed.obj_i", true, true},
        ReplaceCase{"load_yes_with_the_save_cancelled_keeps_the_rows", "load1", Dialogs::Answer::Yes, std::nullopt,
                    false, false},
        ReplaceCase{"load_no_loads_without_saving", "load1", Dialogs::Answer::No, {}, true, false},
        ReplaceCase{"load_cancel_keeps_the_rows", "load1", Dialogs::Answer::Cancel, {}, false, false},
        ReplaceCase{"import_yes_saves_then_imports", "importobj1", Dialogs::Answer::Yes, "typed.obj_i", true, true},
        ReplaceCase{"import_cancel_keeps_the_rows", "importobj1", Dialogs::Answer::Cancel, {}, false, false},
        ReplaceCase{"delete_all_yes_saves_then_deletes", "deleteall1", Dialogs::Answer::Yes, "typed.obj_i", true, true},
        ReplaceCase{"delete_all_cancel_keeps_the_rows", "deleteall1", Dialogs::Answer::Cancel, {}, false, false}),
    support::case_name);

// --- Titles, drops and recent files -------------------------------------------------

TEST_F(TableEditor, TitlesShowTheScenesFileAndWhetherItsRowsAreSaved) {
    start();
    EXPECT_EQ(shown_title(ob()), QStringLiteral("объекты"));
    EXPECT_EQ(shown_title(form()), QStringLiteral("Derovar 2.01"));
    ob().set_cell(1, 1, QStringLiteral("0"));
    EXPECT_EQ(shown_title(ob()), QStringLiteral("объекты*"));
    EXPECT_EQ(shown_title(form()), QStringLiteral("Derovar 2.01*"));

    dialogs.file_answers.push_back(dir.filePath(QStringLiteral("odd [*] name.obj_i")));
    action("save1")->trigger();
    EXPECT_EQ(shown_title(ob()), QStringLiteral("объекты — odd [*] name.obj_i"));
    EXPECT_EQ(shown_title(form()), QStringLiteral("Derovar 2.01 — odd [*] name.obj_i"));
    ob().b_a_row->click();
    EXPECT_EQ(shown_title(ob()), QStringLiteral("объекты — odd [*] name.obj_i*"));
    action("undo1")->trigger();  // back to the rows as saved
    EXPECT_EQ(shown_title(form()), QStringLiteral("Derovar 2.01 — odd [*] name.obj_i"));
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_F(TableEditor, ASceneOrModelDroppedOnTheTableIsLoadedOrImported) {
    start();
    EXPECT_FALSE(drop(ob(), {scene_file("a.obj_i"), scene_file("b.obj_i")})) << "one file at a time";
    ASSERT_TRUE(drop(ob(), {scene_file("dropped.obj_i")}));
    ASSERT_EQ(ob().row_count(), 4);
    EXPECT_EQ(ob().cell(5, 2), QStringLiteral("P2"));
    EXPECT_FALSE(ob().rows_changed());
    EXPECT_EQ(shown_title(ob()), QStringLiteral("объекты — dropped.obj_i"));

    ASSERT_TRUE(drop(ob(), {model_file("dropped.OBJ")}));
    EXPECT_EQ(ob().row_count(), 7);  // 3 points and 3 edges
    EXPECT_TRUE(ob().rows_changed());
    // Imported rows are not saved: the next drop asks.
    dialogs.yes_no_cancel_answers.push_back(Dialogs::Answer::Cancel);
    ASSERT_TRUE(drop(ob(), {scene_file("dropped.obj_i")}));
    EXPECT_EQ(ob().row_count(), 7);
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_F(TableEditor, TheFileMenusOfferTheScenesModelsAndPairsUsedLately) {
    const Raster left = scattered(20, 10, 1), right = scattered(20, 10, 2);
    write_picture(dir.filePath(QStringLiteral("b-right.bmp")).toStdString(), right);
    write_picture(dir.filePath(QStringLiteral("a-left.bmp")).toStdString(), left);
    const QString scene = scene_file("recent.obj_i");
    start();
    dialogs.file_answers.push_back(scene);
    action("load1")->trigger();
    dialogs.file_answers.push_back(model_file("recent.obj"));
    dialogs.yes_no_cancel_answers.push_back(Dialogs::Answer::No);  // not asked: the rows are saved
    dialogs.yes_no_cancel_answers.clear();
    action("importobj1")->trigger();
    // A pair dropped on the main window: the left picture first by name.
    dialogs.yes_no_answers.push_back(true);  // "реальный размер?"
    ASSERT_TRUE(
        drop(form(), {dir.filePath(QStringLiteral("b-right.bmp")), dir.filePath(QStringLiteral("a-left.bmp"))}));
    EXPECT_EQ(form().I_l->picture(), left);
    EXPECT_EQ(form().I_r->picture(), right);

    // A new run offers all three again.
    windows.reset();
    model = AppModel{};
    start();
    const auto entries = [](QMenu* menu) {
        emit menu->aboutToShow();
        QStringList texts;
        for (const QAction* a : menu->actions()) texts << shown(a->text());
        return texts;
    };
    EXPECT_EQ(entries(ob().recentscenes1), QStringList{QStringLiteral("1 ") + scene});
    EXPECT_EQ(entries(ob().recentmodels1),
              QStringList{QStringLiteral("1 ") + dir.filePath(QStringLiteral("recent.obj"))});
    EXPECT_EQ(entries(form().recentpairs1), QStringList{QStringLiteral("1 %1 + %2")
                                                            .arg(dir.filePath(QStringLiteral("a-left.bmp")),
                                                                 dir.filePath(QStringLiteral("b-right.bmp")))});

    dialogs.yes_no_cancel_answers.push_back(Dialogs::Answer::No);
    ob().recentmodels1->actions()[0]->trigger();
    EXPECT_EQ(ob().row_count(), 7);
    dialogs.yes_no_cancel_answers.push_back(Dialogs::Answer::No);
    ob().recentscenes1->actions()[0]->trigger();
    EXPECT_EQ(ob().row_count(), 4);
    dialogs.yes_no_answers.push_back(true);
    form().recentpairs1->actions()[0]->trigger();
    EXPECT_EQ(form().I_r->picture(), right);
    EXPECT_TRUE(dialogs.errors().empty());
}

// --- The keyboard -------------------------------------------------------------------

TEST_F(TableEditor, TheWalkthroughGoesByKeysASecondRowIncluded) {
    for (const char* name : {"users.set", "sett.set", "help/index.html"}) install_data_file(QString::fromLatin1(name));
    start();
    QApplication::setActiveWindow(&ob());
    ob().sg->setFocus();
    // Insert adds a row from the grid; Ctrl+Enter another while a cell is being typed.
    QTest::keyClick(ob().sg, Qt::Key_Insert);
    type(QStringLiteral("0\t40\t60\t-100\tP1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    type(QStringLiteral("0\t300\t60\t-100\tP2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    type(QStringLiteral("2\tP1\t\t\tP2\t\t\t\t\t3\t"));
    ASSERT_EQ(ob().row_count(), 5);
    EXPECT_EQ(ob().cell(5, 2), QStringLiteral("P1"));
    EXPECT_EQ(ob().cell(5, 3), QStringLiteral("P2"));
    EXPECT_EQ(ob().cell(10, 4), QStringLiteral("3"));

    // F5 creates the picture; Ctrl+S saves the scene; F1 opens the help.
    QTest::keyClick(ob().sg, Qt::Key_F5);
    EXPECT_EQ(form().status(0), QStringLiteral("рисунок построен"));
    ASSERT_EQ(model.objects.size(), 4u);
    EXPECT_EQ(model.objects[3].kind, 2);
    dialogs.file_answers.push_back(dir.filePath(QStringLiteral("keys.obj_i")));
    QTest::keyClick(ob().sg, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.shown.back().kind, QStringLiteral("save"));
    EXPECT_FALSE(ob().rows_changed());
    QTest::keyClick(ob().sg, Qt::Key_F1);
    auto* help = form().findChild<HelpWindow*>(QStringLiteral("help"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // Ctrl+O asks for a scene from the main window too.
    QApplication::setActiveWindow(&form());
    dialogs.file_answers.push_back(std::nullopt);
    QTest::keyClick(&form(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs.shown.back().kind, QStringLiteral("open"));
    EXPECT_TRUE(dialogs.errors().empty());
    // Ctrl+Q ends the program.
    QTest::keyClick(&form(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form().isVisible());
}

TEST_F(TableEditor, TheDepthMapOfTheLastRenderIsSavedAsItsCodes) {
    for (const char* name : {"default.obj_i", "users.set", "sett.set"}) install_data_file(QString::fromLatin1(name));
    start();
    form().findChild<QAction*>(QStringLiteral("make1"))->trigger();
    ASSERT_EQ(form().status(0), QStringLiteral("рисунок построен"));
    const Raster& depth = model.view.depth_map;
    for (const char* name : {"depth.png", "depth.bmp", "depth"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        dialogs.file_answers.push_back(path);
        form().findChild<QAction*>(QStringLiteral("savedepth1"))->trigger();
        EXPECT_EQ(read_picture(path.toStdString()), depth) << name;
    }
    QFile png(dir.filePath(QStringLiteral("depth.png")));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(png.read(4), QByteArray("\x89PNG"));
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_F(TableEditor, TypingGoesOnCellByCellInATableOfOneRow) {
    start();
    ASSERT_EQ(ob().row_count(), 2);
    QApplication::setActiveWindow(&ob());
    ob().sg->setFocus();
    ob().sg->setCurrentIndex(ob().sg->model()->index(0, 0));
    type(QStringLiteral("0\t40\t60\t"));
    EXPECT_EQ(ob().cell(1, 1), QStringLiteral("0"));
    EXPECT_EQ(ob().cell(2, 1), QStringLiteral("40"));
    EXPECT_EQ(ob().cell(3, 1), QStringLiteral("60"));
}

}  // namespace
