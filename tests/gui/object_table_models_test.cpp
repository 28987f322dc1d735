// The table window's OBJ commands: "импорт OBJ…" and "экспорт OBJ…".

#include "core/files/obj_model.h"
#include "core/stereo/obj_export.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

using namespace derovar;

namespace {

// Three vertices and one face, which become three points and three edges.
const char* const kTriangleModel = "v 0 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n";

// A file that cannot be opened reads as empty, the same as an empty one.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// ASSERT_TRUE needs a void function and leaves just this helper, not the test that called it.
void write_text(const QString& path, const char* text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Works on its own copy with the stamps zeroed, since imported rows carry a time that the expected
// scene does not have.
a_pole_s untimed(a_pole_s rows) {
    for (r_object& r : rows) r.time = 0;
    return rows;
}

}  // namespace

class ObjCommands : public AppFixture {
protected:
    Tob& ob() { return *windows->ob; }
    // The name is checked before use, so a missing action is reported by name instead of crashing
    // the run.
    void trigger(const char* name) {
        auto* a = ob().findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
};

TEST_F(ObjCommands, ImportShowsTheModelsRowsAsIfLoadedAndExportWritesThemBack) {
    start();
    // Named as tools on other systems name their files: the dialog's first filter
    // must offer it where names are told apart by case.
    const QString file = dir.filePath(QStringLiteral("TRIANGLE.OBJ"));
    write_text(file, kTriangleModel);
    dialogs.file_answers.push_back(file);
    trigger("importobj1");
    ASSERT_TRUE(dialogs.errors().empty()) << dialogs.errors().front().toStdString();
    EXPECT_EQ(dialogs.shown.back().kind, QStringLiteral("open"));
    EXPECT_EQ(dialogs.shown.back().request.folder, dir.path());
    // A filter is written as label|patterns, with semicolons between patterns: "объекты|*.obj_i"
    // gives "*.obj_i". Section 1 is thus the pattern list of the first filter.
    const QStringList patterns = dialogs.shown.back().request.filter.section(QLatin1Char('|'), 1, 1).split(u';');
    EXPECT_TRUE(std::any_of(patterns.begin(), patterns.end(), [](const QString& p) {
        return QRegularExpression::fromWildcard(p, Qt::CaseSensitive).match(QStringLiteral("TRIANGLE.OBJ")).hasMatch();
    })) << dialogs.shown.back().request.filter.toStdString();

    const a_pole_s expected = obj_to_scene(parse_obj(kTriangleModel), {});
    EXPECT_EQ(untimed(model.objects), expected);
    ASSERT_EQ(ob().row_count(), 7);  // 3 points and 3 edges under the titles
    // Column 5 holds a point's two-character name; the first vertex is named 00.
    EXPECT_EQ(ob().cell(5, 1), QStringLiteral("00"));
    // Row 4 is the first one after the three points, and kind 2 marks an edge.
    EXPECT_EQ(ob().cell(1, 4), QStringLiteral("2"));
    EXPECT_FALSE(ob().cell(0, 1).isEmpty());  // stamped like any row
    // The rows make the same scene again, time stamps included.
    const a_pole_s imported = model.objects;
    trigger("make1");
    EXPECT_EQ(model.objects, imported);

    const QString exported = dir.filePath(QStringLiteral("back.obj"));
    dialogs.file_answers.push_back(exported);
    trigger("exportobj1");
    ASSERT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(dialogs.shown.back().kind, QStringLiteral("save"));
    // The expected text is made from the scene as imported, so the export must work from the same
    // rows.
    EXPECT_EQ(file_bytes(exported), QByteArray::fromStdString(scene_to_obj(imported)));
}

TEST_F(ObjCommands, ABrokenOrMissingModelLeavesTheTableAsItWas) {
    start();
    ob().set_cell(1, 1, QStringLiteral("mine"));
    // Each import asks first about the typed row, which is not to be saved.
    dialogs.yes_no_cancel_answers.assign(3, Dialogs::Answer::No);
    const QString broken = dir.filePath(QStringLiteral("broken.obj"));
    write_text(broken, "v 0 0 0\nf 1 2 3\n");
    dialogs.file_answers.push_back(broken);
    trigger("importobj1");
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors().front(), QStringLiteral("line 2: vertex '2' does not exist (1 vertices so far)"));

    dialogs.file_answers.push_back(dir.filePath(QStringLiteral("missing.obj")));
    trigger("importobj1");
    EXPECT_EQ(dialogs.shown.back().text, QStringLiteral("такого файла нет"));

    dialogs.file_answers.push_back(std::nullopt);  // cancelled
    trigger("importobj1");
    EXPECT_EQ(ob().row_count(), 2);
    EXPECT_EQ(ob().cell(1, 1), QStringLiteral("mine"));
}
