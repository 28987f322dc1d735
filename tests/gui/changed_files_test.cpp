// A file the windows read and write back without a dialog (the profiles, the
// calibration) or under the name it was loaded from (the table's scene) is not
// replaced without a question when something else changed it on disk meanwhile.
#include "core/base/safe_file.h"
#include "core/files/calibration.h"
#include "core/files/profile_file.h"
#include "core/files/scene_file.h"
#include "support/app_fixture.h"
#include "support/example_viewer.h"
#include "support/scene_builder.h"

#include <QAction>
#include <QPushButton>

#include <functional>

using namespace derovar;

namespace {

class ChangedFiles : public AppFixture {
protected:
    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    std::vector<QString> questions() const {
        std::vector<QString> out;
        for (const auto& s : dialogs.shown)
            if (s.kind == "question") out.push_back(s.text);
        return out;
    }
};

TEST_F(ChangedFiles, ASaveAsksBeforeItReplacesAFileChangedSinceItWasRead) {
    r_user viewer = support::example_profile();
    set_owner_name(viewer, QStringLiteral("зритель"));
    save_users({viewer}, path("users.set"));
    write_ppcm(38, path("sett.set"));
    save_objects({support::point("A", 1, 2, 3)}, path("default.obj_i"));
    start();

    const Bytes changed{'c', 'h', 'a', 'n', 'g', 'e', 'd'};
    const struct {
        const char* file;
        std::function<void()> save;  // the user's save of that file
    } cases[] = {
        {"users.set", [&] { windows->settings->B_s->click(); }},
        {"sett.set", [&] { windows->monitor->b_exits->click(); }},
        {"default.obj_i",
         [&] {
             dialogs.file_answers.push_back(QString::fromStdString(path("default.obj_i")));
             windows->ob->findChild<QAction*>(QStringLiteral("save1"))->trigger();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString question =
            QString::fromStdString(path(c.file)) + QStringLiteral(
                                                       " изменён на диске после того, как программа его прочитала. "
                                                       "Заменить его?");
        // As it was read: saved without a question.
        dialogs.shown.clear();
        c.save();
        EXPECT_TRUE(questions().empty());
        EXPECT_TRUE(dialogs.errors().empty());
        const Bytes ours = read_file(path(c.file));

        // Changed by someone else: asked; "no" keeps their file, "yes" replaces it.
        write_file_atomically(path(c.file), changed);
        dialogs.yes_no_answers.push_back(false);
        c.save();
        EXPECT_EQ(questions(), std::vector<QString>{question});
        EXPECT_EQ(read_file(path(c.file)), changed);

        dialogs.shown.clear();
        dialogs.yes_no_answers.push_back(true);
        c.save();
        EXPECT_EQ(questions(), std::vector<QString>{question});
        EXPECT_EQ(read_file(path(c.file)), ours);

        // What it wrote is what it knows now: the next save asks nothing.
        dialogs.shown.clear();
        c.save();
        EXPECT_TRUE(questions().empty());
    }
}

}  // namespace
