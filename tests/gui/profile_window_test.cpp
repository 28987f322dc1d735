#include "core/base/safe_file.h"
#include "core/files/calibration.h"
#include "core/files/profile_file.h"
#include "support/app_fixture.h"
#include "support/cases.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace derovar;

namespace {

using support::PrintTo;

// Unlike a fixture that starts at once, this one leaves the start to the test body, so that
// users.set and sett.set can be written first.
class ProfileWindows : public AppFixture {
protected:
    void SetUp() override {
        // Factors are typed and shown with a decimal point, so the C locale is made the default
        // whatever the machine uses. The former default is kept and put back, as it is shared by
        // the whole process.
        saved_locale_ = QLocale();
        QLocale::setDefault(QLocale::c());
        model.data_dir = dir.path();  // files are prepared before the start
    }
    void TearDown() override {
        // The base teardown runs first, while the C locale is still in force.
        AppFixture::TearDown();
        QLocale::setDefault(saved_locale_);
    }

    // Starts the program over the data folder as the test prepared it, with the
    // screen's resolution fixed at `ppi`.
    void start_at(double ppi = 96) {
        start();
        // The resolution is replaced after the start, so it counts only for guesses made later.
        // Tests that check a guess therefore activate the calibration window or press a button
        // after this call.
        windows->monitor->set_ppi_source([ppi] { return ppi; });
    }

    // The windows exist only after start_at; calling this or mon() earlier would dereference an
    // empty pointer.
    Tfm_set& set() { return *windows->settings; }
    Tf_monitor& mon() { return *windows->monitor; }
    std::string path(const char* name) const { return model.data_file(QString::fromLatin1(name)).toStdString(); }

    // Screen distance 60 and vertical offset 2 are fixed; tests tell profiles apart by name, eye
    // distance and factor.
    static r_user profile(const QString& name, std::int32_t eye, double factor) {
        r_user u;
        set_owner_name(u, name);
        u.eye_distance = eye;
        u.screen_distance = 60;
        u.vert_offset = 2;
        set_persp_factor(u, factor);
        return u;
    }

    // Fills the form as a user would, then "новое" starts the next profile.
    void type_profile(const QString& name, int eye, int screen, int vert, const QString& factor) {
        set().e1->setText(name);
        set().se_eye->setValue(eye);
        set().se_monitor->setValue(screen);
        set().dvertival->setValue(vert);
        set().Ed_joke->setText(factor);
    }

    // A disabled button ignores click() without a sign, so a wrong state would pass unnoticed. The
    // assertion leaves only this helper: the test is marked as failed but goes on.
    void click(QPushButton* b) {
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        b->click();
    }

    // The order is previous, next, delete, save. Comparing the four as one list shows at a glance
    // which of them is in the wrong state.
    std::vector<bool> browsing_enabled() {
        return {set().Button2->isEnabled(), set().Button1->isEnabled(), set().Button4->isEnabled(),
                set().B_s->isEnabled()};
    }

    QLocale saved_locale_;
};

const std::vector<bool> kAllEnabled{true, true, true, true};
const std::vector<bool> kAllDisabled{false, false, false, false};

// ---- the profile window ------------------------------------------------------------

TEST_F(ProfileWindows, ControlsCarryTheirCaptionsAndHints) {
    start_at();
    EXPECT_EQ(set().windowTitle(), QStringLiteral("настройки"));
    EXPECT_EQ(mon().windowTitle(), QStringLiteral("установки монитора"));
    // A null caption marks a control that is not a button, so only its hint is checked. The texts
    // are compared letter for letter, unusual spellings included.
    const struct {
        QWidget* window;
        const char* name;
        const char* caption;
        const char* hint;
    } controls[] = {
        {&set(), "e1", nullptr, "имя хозяина настроек"},
        {&set(), "Button3", "новое", "для регистрации нового пользователя"},
        {&set(), "Button2", "прдидущие", "предидущий пользователь"},
        {&set(), "Button5", "clear", "очистить бланк"},
        {&set(), "Button1", "следущие", "следущий пользователь"},
        {&set(), "Button4", "удалить", "стереть пользователя"},
        {&set(), "se_eye", nullptr, "расстояние между глазами(см.)"},
        {&set(), "se_monitor", nullptr, "расстояние между плоскостью глаз и экраном(см.)"},
        {&set(), "dvertival", nullptr, "cмещение по вертикали(см.)"},
        {&set(), "Ed_joke", nullptr, "обман при перспективе"},
        {&set(), "b_caliprate", "монитор", "настройки, монитора"},
        {&set(), "B_s", "save and exit", "сохранить пользовательские настойки"},
        {&mon(), "se_ppi", nullptr, "сколько пикселей в 1 см."},
        {&mon(), "b_auto", "autodetect", ""},
        {&mon(), "b_exits", "save and exit", "сохранить настройки монитора"},
    };
    for (const auto& c : controls) {
        // Searches inside the given window, since the main window has buttons of the same names,
        // such as Button2.
        auto* w = c.window->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        if (c.caption != nullptr) {
            // An entry with a caption must name a push button; for another kind of widget the cast
            // gives null.
            EXPECT_EQ(qobject_cast<QPushButton*>(w)->text(), QString::fromUtf8(c.caption)) << c.name;
        }
    }
    EXPECT_EQ(mon().Label1->text(), QStringLiteral("длина этой линии- 1см."));
    EXPECT_EQ(set().se_eye->parentWidget(), set().Panel1);
    EXPECT_EQ(set().b_caliprate->parentWidget(), set().Panel1);
}

TEST_F(ProfileWindows, FirstRunShowsAnEmptyFormUntilNewIsPressed) {
    start_at();
    EXPECT_TRUE(model.users.empty());
    EXPECT_EQ(set().e1->text(), QString());
    // The empty form shows a factor of 1, not 0, while the three distances show 0.
    EXPECT_EQ(set().Ed_joke->text(), QStringLiteral("1"));
    for (QSpinBox* s : {set().se_eye, set().se_monitor, set().dvertival}) EXPECT_EQ(s->text(), QStringLiteral("0"));
    EXPECT_EQ(browsing_enabled(), kAllDisabled);

    click(set().Button3);
    ASSERT_EQ(model.users.size(), 1u);
    // The new record is entirely blank, although the form displays a factor of 1 for it.
    EXPECT_EQ(model.users[0], r_user{});
    EXPECT_EQ(model.user_index, 0);
    EXPECT_EQ(browsing_enabled(), kAllEnabled);

    // Left without a name, the new profile is not saved.
    click(set().B_s);
    // The list holds one blank record and blank records at the end are not written, so nothing is
    // left to store.
    EXPECT_TRUE(read_file(path("users.set")).empty());
}

// One row of the table: which of three profiles is deleted, and how long users.set must be
// afterwards.
struct BlankCase {
    const char* desc;
    int blanked;
    // A record takes 80 bytes. Deleting the middle one keeps all three, 3 * 80 = 240; deleting the
    // last leaves two, 2 * 80 = 160.
    std::size_t file_size;
};

class BlankedProfile : public ProfileWindows, public testing::WithParamInterface<BlankCase> {};

TEST_P(BlankedProfile, KeepsItsPlaceInTheFileUnlessItIsLast) {
    const auto& c = GetParam();
    start_at();
    const QString names[3] = {QStringLiteral("Анна"), QStringLiteral("Борис"), QStringLiteral("Вера")};
    // Pressing Button3 first takes the form into the current profile and then opens a new one, so
    // each pass stores the profile typed in the pass before. The values follow the index: 6, 50,
    // 0, then 7, 51, -1, then 8, 52, -2.
    for (int i = 0; i < 3; ++i) {
        click(set().Button3);
        type_profile(names[i], 6 + i, 50 + i, -i, QStringLiteral("0.5"));
    }
    // From the third profile back to the one to blank.
    for (int i = 2; i > c.blanked; --i) click(set().Button2);
    ASSERT_EQ(model.user_index, c.blanked);
    // Deleting blanks the record in place and does not move the later ones up, which keeps their
    // positions in the file.
    click(set().Button4);
    EXPECT_EQ(set().e1->text(), QString());
    click(set().B_s);

    const Bytes bytes = read_file(path("users.set"));
    ASSERT_EQ(bytes.size(), c.file_size);
    const Bytes zero(kUserRecordSize, 0);
    // For the middle profile 1 * 80 < 240, so bytes 80 to 159 must be zero. For the last one 2 *
    // 80 = 160 is not below 160: its record is gone and there is nothing to compare.
    if (static_cast<std::size_t>(c.blanked) * kUserRecordSize < bytes.size()) {
        EXPECT_TRUE(std::equal(zero.begin(), zero.end(), bytes.begin() + c.blanked * kUserRecordSize));
    }

    // The model is emptied so that what follows can come only from the file.
    model.users.clear();
    set().load_profiles();
    ASSERT_EQ(model.users.size(), c.file_size / kUserRecordSize);
    for (std::size_t i = 0; i < model.users.size(); ++i) {
        const r_user& u = model.users[i];
        // The zero record reads back as a default profile. When the last one was deleted, the loop
        // ends at index 1 and this branch is not reached.
        if (static_cast<int>(i) == c.blanked) {
            EXPECT_EQ(u, r_user{});
            continue;
        }
        EXPECT_EQ(owner_name(u), names[i]);
        EXPECT_EQ(u.eye_distance, 6 + static_cast<int>(i));
        EXPECT_EQ(u.screen_distance, 50u + i);
        EXPECT_EQ(u.vert_offset, -static_cast<int>(i));
        // 0.5 is exact in binary, so plain equality is allowed after the trip through the file.
        EXPECT_EQ(persp_factor_value(u), 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BlankedProfile,
                         testing::Values(BlankCase{"middle_gives_zero_record", 1, 240},
                                         BlankCase{"last_is_dropped", 2, 160}),
                         support::case_name);

TEST_F(ProfileWindows, NextAndPreviousWrapAround) {
    save_users(
        {profile(QStringLiteral("a"), 1, 1), profile(QStringLiteral("b"), 2, 1), profile(QStringLiteral("c"), 3, 1)},
        path("users.set"));
    start_at();
    ASSERT_EQ(model.users.size(), 3u);
    // From index 0, previous wraps to 2 and then gives 1; next gives 2 and then wraps to 0. The
    // steps build on each other, so their order counts.
    const struct {
        QPushButton* button;
        int index;
        const char* name;
    } steps[] = {{set().Button2, 2, "c"}, {set().Button2, 1, "b"}, {set().Button1, 2, "c"}, {set().Button1, 0, "a"}};
    for (const auto& s : steps) {
        click(s.button);
        EXPECT_EQ(model.user_index, s.index) << s.name;
        EXPECT_EQ(set().e1->text(), QString::fromLatin1(s.name));
        // The eye distances were stored as 1, 2 and 3, one more than the index, so this shows that
        // the numbers change along with the name.
        EXPECT_EQ(set().se_eye->value(), s.index + 1);
    }
}

TEST_F(ProfileWindows, UneditedProfilesRoundTripByteForByte) {
    // A factor that a double does not hold exactly, and bytes nobody interprets.
    Bytes bytes(160, 0);
    // The factor is encoded as 0 here and replaced below by raw bytes, because a value passed as a
    // double could not carry all of them.
    encode_user(profile(QStringLiteral("Иван"), 6, 0), bytes.data());
    encode_user(profile(QStringLiteral("Пётр"), 7, 0), bytes.data() + 80);
    const std::uint8_t tenth[10] = {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F};
    // The factor's ten bytes begin at offset 64 of a record, so they go to 64 for the first and 80
    // + 64 = 144 for the second.
    std::copy(std::begin(tenth), std::end(tenth), bytes.begin() + 64);
    std::copy(std::begin(tenth), std::end(tenth), bytes.begin() + 144);
    // Marks single bytes outside the shown values in both records, each with its own offset. They
    // survive only if saving keeps the original record and changes just what was edited.
    for (int k : {20, 63, 75, 79, 100, 143, 159}) bytes[k] = static_cast<std::uint8_t>(k);
    write_file_atomically(path("users.set"), bytes);
    start_at();
    EXPECT_EQ(set().Ed_joke->text(), QStringLiteral("0.1"));
    // Two clicks go to the second profile and back, so both have been shown and taken from the
    // form once. If taking wrote the displayed 0.1 back as a number, the last bytes of the factor
    // would change.
    click(set().Button1);
    click(set().Button1);
    click(set().B_s);
    EXPECT_EQ(read_file(path("users.set")), bytes);
}

TEST_F(ProfileWindows, FactorZeroShowsOneAndBecomesOne) {
    save_users({profile(QStringLiteral("a"), 1, 0), profile(QStringLiteral("b"), 2, 0.5)}, path("users.set"));
    start_at();
    EXPECT_EQ(set().Ed_joke->text(), QStringLiteral("1"));
    // Showing the profile does not change it; the 1 is in the field only.
    EXPECT_EQ(persp_factor_value(model.users[0]), 0.0);
    click(set().Button1);
    EXPECT_EQ(set().Ed_joke->text(), QStringLiteral("0.5"));
    // Leaving the profile takes the displayed 1 into the record, although the user edited nothing.
    // This is the exception to unedited factors staying as they were.
    EXPECT_EQ(persp_factor_value(model.users[0]), 1.0);
}

TEST_F(ProfileWindows, BadFactorStopsAfterTheDistancesAndWritesNothing) {
    save_users({profile(QStringLiteral("a"), 1, 2), profile(QStringLiteral("b"), 2, 1)}, path("users.set"));
    const Bytes before = read_file(path("users.set"));
    start_at();
    // The distances are valid and the factor is not. The form is taken in the order distances,
    // factor, name, so what was accepted shows where it stopped.
    type_profile(QStringLiteral("renamed"), 9, -5, 3, QStringLiteral("abc"));
    for (QPushButton* b : {set().Button1, set().Button2, set().Button3, set().B_s}) {
        // The log and the selection are both cleared in each round, so the message and the marking
        // must come from the click that follows.
        dialogs.shown.clear();
        set().Ed_joke->deselect();
        click(b);
        ASSERT_EQ(dialogs.errors().size(), 1u) << b->objectName().toStdString();
        EXPECT_EQ(dialogs.errors()[0], QStringLiteral("'abc' is not a valid floating point value"));
        EXPECT_EQ(model.user_index, 0);
        // The new-profile button is among those tried, and it must not add a record when the
        // current form is refused.
        EXPECT_EQ(model.users.size(), 2u);
        // The value refused is marked for mending.
        EXPECT_EQ(set().Ed_joke->selectedText(), QStringLiteral("abc"));
        EXPECT_EQ(set().focusWidget(), set().Ed_joke);
    }
    const r_user& u = model.users[0];
    EXPECT_EQ(u.eye_distance, 9);
    // The field is unsigned: 4294967296 - 5 = 4294967291.
    EXPECT_EQ(u.screen_distance, 4294967291u);  // -5 as 32 bits
    EXPECT_EQ(u.vert_offset, 3);
    // The name comes after the factor, so "renamed" was not taken although it is valid.
    EXPECT_EQ(owner_name(u), QStringLiteral("a"));
    EXPECT_EQ(persp_factor_value(u), 2.0);
    EXPECT_EQ(read_file(path("users.set")), before);

    // The negative distance shows as itself again.
    set().Ed_joke->setText(QStringLiteral(" 2.5e0 "));
    // Blanks around the number and an exponent are accepted, and the text comes back in its plain
    // form, 2.5.
    click(set().Button1);
    click(set().Button2);
    EXPECT_EQ(set().se_monitor->value(), -5);
    EXPECT_EQ(set().Ed_joke->text(), QStringLiteral("2.5"));
    EXPECT_EQ(set().e1->text(), QStringLiteral("renamed"));
}

// A NaN or an infinity that users.set holds is refused as the same text typed:
// shown and marked, at start and when browsed to, and never drawn with.
TEST_F(ProfileWindows, StoredNaNOrInfiniteFactorIsRefusedAsATypedOne) {
    r_user nan = profile(QStringLiteral("a"), 1, 1), inf = profile(QStringLiteral("b"), 2, 1);
    nan.persp_factor = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
    inf.persp_factor = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF};
    save_users({nan, inf}, path("users.set"));
    write_ppcm(38, path("sett.set"));
    const Bytes before = read_file(path("users.set"));
    start_at();
    ASSERT_EQ(dialogs.errors(), std::vector<QString>{QStringLiteral("'NAN' is not a valid floating point value")});
    EXPECT_EQ(dialogs.error_details(), std::vector<QString>{QString::fromStdString(path("users.set"))})
        << "the box names the file the value came from";
    EXPECT_EQ(set().e1->text(), QStringLiteral("a"));
    EXPECT_EQ(set().Ed_joke->selectedText(), QStringLiteral("NAN"));
    EXPECT_EQ(set().focusWidget(), set().Ed_joke);
    EXPECT_EQ(persp_factor_value(*model.current_profile()), 0) << "the render must not draw with it";
    EXPECT_EQ(model.ppcm, 38u) << "the load goes on";

    // Leaving the field as it is refuses it as typed: nothing moves, nothing is written.
    for (QPushButton* b : {set().Button1, set().B_s}) {
        dialogs.shown.clear();
        click(b);
        EXPECT_EQ(dialogs.errors(), std::vector<QString>{QStringLiteral("'NAN' is not a valid floating point value")});
    }
    EXPECT_EQ(model.user_index, 0);
    EXPECT_EQ(read_file(path("users.set")), before);

    // Mended, the next profile's infinity is refused in turn when it is shown.
    set().Ed_joke->setText(QStringLiteral("2"));
    dialogs.shown.clear();
    click(set().Button1);
    EXPECT_EQ(dialogs.errors(), std::vector<QString>{QStringLiteral("'-INF' is not a valid floating point value")});
    EXPECT_EQ(set().e1->text(), QStringLiteral("b"));
    EXPECT_EQ(set().Ed_joke->selectedText(), QStringLiteral("-INF"));
    EXPECT_EQ(persp_factor_value(model.users[0]), 2);
    EXPECT_EQ(persp_factor_value(model.users[1]), 0);
}

TEST_F(ProfileWindows, EmptyFieldsLeaveTheProfileAsItIs) {
    save_users({profile(QStringLiteral("a"), 6, 3), profile(QStringLiteral("b"), 2, 1)}, path("users.set"));
    start_at();
    const r_user before = model.users[0];
    set().se_eye->clear();
    set().Ed_joke->clear();
    // Clearing a spin box empties its text but leaves its number, so the program has to look at
    // the text to tell an empty field from a typed value.
    click(set().Button1);
    EXPECT_EQ(model.users[0], before);
    // Without a name nothing at all is taken.
    set().e1->clear();
    set().se_eye->setValue(40);
    click(set().Button1);
    // The 40 typed beside an empty name was dropped. The click wrapped round to profile 0, so the
    // check has to name index 1.
    EXPECT_EQ(model.users[1].eye_distance, 2);
}

TEST_F(ProfileWindows, ReloadBringsAnIndexPastTheEndBackToTheLastProfile) {
    save_users({profile(QStringLiteral("a"), 1, 1), profile(QStringLiteral("b"), 2, 1)}, path("users.set"));
    start_at();
    click(set().Button3);  // a third, unnamed profile is never saved
    ASSERT_EQ(model.user_index, 2);
    // This is a button of the main window found by its name, not the previous button of the
    // profile form, which has the same name.
    find<QPushButton>("Button2")->click();  // the main window's "установки"
    EXPECT_TRUE(dialogs.errors().empty());
    // Rereading the file drops the unsaved third profile. Index 2 would then lie past the end of
    // two records, so it falls back to 1.
    ASSERT_EQ(model.users.size(), 2u);
    EXPECT_EQ(model.user_index, 1);
    EXPECT_EQ(set().e1->text(), QStringLiteral("b"));
}

TEST_F(ProfileWindows, SettingsCommandRereadsTheFiles) {
    save_users({profile(QStringLiteral("first"), 5, 1)}, path("users.set"));
    start_at();
    EXPECT_EQ(set().e1->text(), QStringLiteral("first"));
    // Rewrites the files behind the running program; the command must pick them up without a
    // restart.
    save_users({profile(QStringLiteral("late"), 5, 1)}, path("users.set"));
    write_ppcm(44, path("sett.set"));
    find<QAction>("settings1")->trigger();
    EXPECT_TRUE(set().isVisible());
    EXPECT_EQ(set().e1->text(), QStringLiteral("late"));
    EXPECT_EQ(model.ppcm, 44u);
    EXPECT_EQ(mon().se_ppi->value(), 44);
    // Unsaved edits are replaced by the file.
    set().e1->setText(QStringLiteral("edited"));
    // With a single profile, next wraps to the same one. The click still takes the edited name
    // into the model, though not into the file.
    click(set().Button1);
    ASSERT_EQ(owner_name(model.users[0]), QStringLiteral("edited"));
    find<QAction>("settings1")->trigger();
    EXPECT_EQ(owner_name(model.users[0]), QStringLiteral("late"));
}

TEST_F(ProfileWindows, BrokenCalibrationStopsTheLoadWithItsMessage) {
    start_at();
    // Set by hand after the start, so a load that cleared the scale before it failed would be
    // noticed.
    model.ppcm = 42;
    write_file_atomically(path("sett.set"), Bytes{'x', '1', 13, 10});
    find<QAction>("settings1")->trigger();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], QStringLiteral("'x1' is not a valid integer value"));
    EXPECT_EQ(model.ppcm, 42u);
}

// A users.set that cannot be read whole: after the message the window shows what
// was read (or a new blank profile), the calibration is read as usual, and a save
// asks before it replaces the file.
TEST_F(ProfileWindows, BrokenProfileFileShowsWhatWasReadAndAsksBeforeReplacingIt) {
    const struct {
        const char* desc;
        bool partial_record;  // otherwise users.set is a folder, which cannot be read at all
        const char* error;
        // Whole record plus remainder makes two profiles in the first case; in the second the
        // single blank one is there so that the form has something to show.
        std::size_t profiles;
        const char* shown_name;
    } cases[] = {
        {"one profile and a partial record", true, "Read beyond end of file", 2, "a"},
        {"unreadable", false, "File access denied", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc);
        // Both cases run in one test, so the model and the dialogs are made new each time. That
        // wipes the data folder as well, which is why it is set again.
        model = AppModel{};
        model.data_dir = dir.path();
        dialogs = ScriptedDialogs{};
        // The round before may have left a file or a folder of this name. One of the two calls
        // removes it, and the other fails without harm.
        QFile::remove(dir.filePath(QStringLiteral("users.set")));
        QDir(dir.path()).rmdir(QStringLiteral("users.set"));
        // 80 bytes for one record and one byte more, which is the start of a record that never
        // ends.
        Bytes odd(81, 0);
        encode_user(profile(QStringLiteral("a"), 6, 1), odd.data());
        if (c.partial_record)
            write_file_atomically(path("users.set"), odd);
        else
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("users.set")));
        write_ppcm(38, path("sett.set"));
        start_at();

        ASSERT_EQ(dialogs.errors(), std::vector<QString>{QString::fromUtf8(c.error)});
        EXPECT_EQ(model.users.size(), c.profiles);
        EXPECT_EQ(set().e1->text(), QString::fromUtf8(c.shown_name));
        EXPECT_EQ(browsing_enabled(), kAllEnabled);
        EXPECT_EQ(model.ppcm, 38u) << "the calibration is read as usual";
        EXPECT_EQ(mon().se_ppi->value(), 38);

        // The user names the profile shown and saves: first a "No", then a "Yes".
        set().e1->setText(QStringLiteral("b"));
        dialogs.yes_no_answers = {false};
        click(set().B_s);
        ASSERT_EQ(dialogs.shown.back().kind, QStringLiteral("question"));
        if (c.partial_record) {
            EXPECT_EQ(read_file(path("users.set")), odd) << "nothing replaced without a yes";
            dialogs.yes_no_answers = {true};
            click(set().B_s);
            const std::vector<r_user> saved = load_users(path("users.set"));
            // The remainder became a blank second profile, and as the last record it is not
            // written, so the file holds one whole record.
            ASSERT_EQ(saved.size(), 1u);
            EXPECT_EQ(owner_name(saved[0]), QStringLiteral("b"));
            // The file is whole again: the next save asks nothing.
            const std::size_t shown = dialogs.shown.size();
            click(set().B_s);
            EXPECT_EQ(dialogs.shown.size(), shown);
        } else {
            // A folder cannot be replaced by a file here, so this case ends after the No and
            // checks that the folder is still there.
            EXPECT_TRUE(QFileInfo(QString::fromStdString(path("users.set"))).isDir());
        }
        // The windows must go before the next round replaces the model they work on.
        windows.reset();
    }
}

TEST_F(ProfileWindows, ClearEmptiesTheFormAndTheScaleFieldOnly) {
    save_users({profile(QStringLiteral("a"), 6, 3)}, path("users.set"));
    start_at();
    mon().FormActivate();
    // Establishes that the field is not 0 beforehand; otherwise the check for 0 below would prove
    // nothing.
    ASSERT_EQ(mon().se_ppi->value(), 37);
    click(set().Button5);
    EXPECT_EQ(set().e1->text(), QString());
    EXPECT_EQ(set().se_eye->value(), 0);
    EXPECT_EQ(set().Ed_joke->text(), QStringLiteral("1"));
    EXPECT_EQ(mon().se_ppi->value(), 0);
    // The sample line follows the scale field, so clearing the field brings its width to 0 as
    // well.
    EXPECT_EQ(mon().S->width(), 0);
    // Only the form was emptied: the profile keeps its name, unlike after the delete button.
    EXPECT_EQ(owner_name(model.users[0]), QStringLiteral("a"));
}

TEST_F(ProfileWindows, CloseBoxesAreRefused) {
    start_at();
    for (QWidget* w : std::initializer_list<QWidget*>{&set(), &mon()}) {
        // close() sends a close event that the window may refuse. Staying visible is the proof
        // that it did.
        w->close();
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    }
}

// ---- the calibration window --------------------------------------------------------

TEST_F(ProfileWindows, CalibrationFromTheScreenResolution) {
    start_at(96);
    mon().FormActivate();
    // 96 dots per inch are 96 / 2.54 = 37.8 per centimetre. Activating the window rounds this down
    // to 37, while the autodetect button rounds to the nearest and gives 38.
    EXPECT_EQ(mon().se_ppi->value(), 37);
    EXPECT_EQ(mon().S->width(), 37);
    mon().b_auto->click();
    EXPECT_EQ(mon().se_ppi->value(), 38);
    EXPECT_EQ(mon().S->width(), 38);
    // Neither the guess nor autodetect changes the model; the scale is stored only by the save
    // button.
    EXPECT_EQ(model.ppcm, 0u);
    mon().b_exits->click();
    EXPECT_EQ(model.ppcm, 38u);
    EXPECT_EQ(read_file(path("sett.set")), (Bytes{'3', '8', 13, 10}));
    EXPECT_TRUE(dialogs.errors().empty());

    // The field does not go below 0, so a negative number is brought up to 0.
    mon().se_ppi->setValue(-3);
    EXPECT_EQ(mon().se_ppi->value(), 0);
}

TEST_F(ProfileWindows, EveryActivationShowsTheSavedScale) {
    // 120 dots per inch would give a guess of 47, so the 42 expected below can only be the saved
    // scale.
    start_at(120);
    model.ppcm = 42;
    mon().se_ppi->setValue(50);
    mon().FormActivate();
    EXPECT_EQ(mon().se_ppi->value(), 42);
    EXPECT_EQ(mon().S->width(), 42);

    // The same through a real activation of the window.
    mon().se_ppi->setValue(51);
    set().raise();
    set().activateWindow();
    // The other window must be active first: activating a window that is already active sends no
    // event, and the field would keep its 51.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&set()));
    mon().raise();
    mon().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mon()));
    EXPECT_EQ(mon().se_ppi->value(), 42);
}

TEST_F(ProfileWindows, EmptiedScaleFieldKeepsTheScale) {
    start_at();
    model.ppcm = 42;
    mon().se_ppi->clear();
    mon().b_exits->click();
    // An empty field counts as no entry and not as 0, so the earlier scale stays and is the one
    // written to the file.
    EXPECT_EQ(model.ppcm, 42u);
    EXPECT_EQ(read_file(path("sett.set")), (Bytes{'4', '2', 13, 10}));
}

TEST_F(ProfileWindows, StoredZeroScaleMeansTheGuess) {
    write_ppcm(0, path("sett.set"));
    start_at(96);
    // Differs from the file, so the 0 below shows that the button reads sett.set again and
    // replaces the value in memory.
    model.ppcm = 42;
    set().b_caliprate->click();
    EXPECT_EQ(model.ppcm, 0u);
    // The stored 0 stays in the model, while the field shows the guess, 96 / 2.54 rounded down to
    // 37.
    EXPECT_EQ(mon().se_ppi->value(), 37);
}

}  // namespace
