// Every save of the windows leaves a file marked read-only as it was and says so,
// though its folder would let a new file take its place.
#include "core/base/safe_file.h"
#include "core/files/calibration.h"
#include "core/files/picture_file.h"
#include "core/files/profile_file.h"
#include "core/files/scene_file.h"
#include "support/app_fixture.h"
#include "support/example_viewer.h"
#include "support/pictures.h"
#include "support/scene_builder.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

#include <functional>

using namespace derovar;

namespace {

class ReadOnlyFiles : public AppFixture {
protected:
    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    // ASSERT_EQ returns only from this helper, so a failed chmod marks the test failed but the
    // caller goes on.
    void make_read_only(const std::string& file) { ASSERT_EQ(::chmod(file.c_str(), 0444), 0); }
};

TEST_F(ReadOnlyFiles, EverySaveKeepsTheFileAndSaysAccessIsDenied) {
    r_user viewer = support::example_profile();
    set_owner_name(viewer, QStringLiteral("зритель"));
    // The four files are written before start(), so they are already in the data folder when the
    // windows are created, and they stay writable until their own case runs.
    save_users({viewer}, path("users.set"));
    write_ppcm(38, path("sett.set"));
    save_objects({support::point("A", 1, 2, 3)}, path("scene.obj_i"));
    write_bmp(path("anaglyph.bmp"), scattered(3, 3, 1));
    start();

    const struct {
        const char* desc;
        const char* file;
        // The lambdas capture by reference and run only inside the loop below, while the fixture
        // and the locals are still alive.
        std::function<void()> save;  // the user's save, answering any file dialog with `file`
        QString error;
    } cases[] = {
        {"scene", "scene.obj_i",
         [&] {
             dialogs.file_answers.push_back(QString::fromStdString(path("scene.obj_i")));
             windows->ob->findChild<QAction*>(QStringLiteral("save1"))->trigger();
         },
         QStringLiteral("File access denied")},
        {"profiles", "users.set", [&] { windows->settings->B_s->click(); }, QStringLiteral("File access denied")},
        {"calibration", "sett.set", [&] { windows->monitor->b_exits->click(); }, QStringLiteral("File access denied")},
        {"anaglyph", "anaglyph.bmp",
         [&] {
             dialogs.file_answers.push_back(QString::fromStdString(path("anaglyph.bmp")));
             find<QAction>("savepicture1")->trigger();
         },
         QString::fromStdString("Cannot create file " + path("anaglyph.bmp"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        const Bytes before = read_file(path(c.file));
        make_read_only(path(c.file));
        // Clearing first keeps one case's messages out of the next, as the check below wants
        // exactly one error and no others.
        dialogs.shown.clear();
        c.save();
        EXPECT_EQ(dialogs.errors(), std::vector<QString>{c.error});
        EXPECT_EQ(read_file(path(c.file)), before);
        struct stat st {};
        ASSERT_EQ(::stat(path(c.file).c_str(), &st), 0);
        // The mask drops the file type bits of st_mode and keeps the permission bits. 0444 is read
        // for owner, group and others, so a replacement with the same bytes but mode 0644 would
        // still fail here.
        EXPECT_EQ(st.st_mode & 07777, 0444u);
    }
}

}  // namespace
