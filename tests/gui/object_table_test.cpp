#include "core/base/cp1251.h"
#include "core/base/date_time.h"
#include "core/base/errors.h"
#include "core/files/table_codec.h"
#include "support/app_fixture.h"
#include "support/scene_builder.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include <bit>

using namespace derovar;

namespace {

// Gives an empty array for a file that cannot be opened, so two missing files would compare equal;
// a size check beside the comparison rules that out.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// A scene as the program writes it: time stamps in whole seconds, every kind of row,
// Cyrillic names and padding bytes that must survive.
a_pole_s three_records() {
    const double stamp = ole_date(QDate(2024, 3, 5), QTime(14, 7, 9));
    r_object point = support::label(QStringLiteral("Яб"), 10, -20, 300, 5, QStringLiteral("ла"));
    point.time = stamp;
    point.padding = {1, 2, 3, 4};
    r_object line = point;
    line.time = ole_date(QDate(2024, 3, 6), QTime(0, 0));
    line.kind = kLine;
    line.x1 = point.x2;
    line.z3 = 2;
    r_object triangle = line;
    triangle.time = ole_date(QDate(1999, 12, 31), QTime(23, 59, 59));
    triangle.kind = kTriangle;
    triangle.z3 = pair_code(QStringLiteral("15"));
    triangle.padding = {};
    return {point, line, triangle};
}

}  // namespace

class ObjectTable : public AppFixture {
protected:
    Tob& ob() { return *windows->ob; }

    template <typename T>
    T* control(const char* name) {
        // ASSERT cannot be used in a function that returns a value, so a missing control is
        // recorded with ADD_FAILURE.
        T* w = ob().findChild<T*>(QString::fromLatin1(name));
        if (w == nullptr) ADD_FAILURE() << "no control " << name;
        return w;
    }
    void trigger(const char* action) { control<QAction>(action)->trigger(); }
    void click(const char* button) { control<QPushButton>(button)->click(); }

    // Throws when the cell is not a time stamp.
    double stamp_of(int row) { return parse_date_time(ob().cell(0, row), QLocale()); }

    // The texts start at column 1, which leaves the time stamp alone; a list shorter than ten
    // leaves the remaining cells as they are.
    void fill_row(int row, const QStringList& texts) {
        for (int c = 0; c < texts.size(); ++c) ob().set_cell(c + 1, row, texts[c]);
    }
};

TEST_F(ObjectTable, StartsWithTitlesAndOneStampedRowThatMakesAnUnnamedPoint) {
    start();
    EXPECT_EQ(ob().windowHandle()->title(), QStringLiteral("объекты"));
    ASSERT_EQ(ob().row_count(), 2);
    const QStringList titles = {"time объекта", "what item", "x1", "y1", "z1",        "x2",
                                "y2",           "z2",        "x3", "y3", "z3(размер)"};
    for (int c = 0; c < 11; ++c) EXPECT_EQ(ob().cell(c, 0), titles[c]);
    const double now = ole_date(QDateTime::currentDateTime());
    EXPECT_NEAR(stamp_of(1), now, 2.0 / 86400);
    // The design's sizes are the smallest; titles that need more get more.
    EXPECT_GE(ob().sg->horizontalHeader()->sectionSize(0), 44);
    EXPECT_GE(ob().sg->verticalHeader()->sectionSize(0), 20);

    model.objects.assign(5, r_object{});
    trigger("make1");
    EXPECT_TRUE(dialogs.errors().empty());
    ASSERT_EQ(model.objects.size(), 1u);
    const r_object& o = model.objects[0];
    EXPECT_EQ(o.time, stamp_of(1));
    EXPECT_EQ(o.kind, 0);
    EXPECT_EQ(o.x1, 0);
    EXPECT_EQ(o.y1, 0);
    EXPECT_EQ(o.z1, 0);
    EXPECT_EQ(o.z3, 0);
    for (std::int16_t code : {o.x2, o.y2, o.z2, o.x3, o.y3}) EXPECT_EQ(code, kBlankPair);
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(ob().cell(c, 1), c >= 5 && c <= 9 ? "  " : "") << c;
}

TEST_F(ObjectTable, ControlsAndMenuItemsRunTheirCommands) {
    start();
    for (const char* name : {"b_a_row", "b_d_row", "Button1"})
        EXPECT_FALSE(control<QPushButton>(name)->toolTip().isEmpty()) << name;
    EXPECT_EQ(control<QTableView>("sg")->toolTip(), QStringLiteral("поле для ввода кординат"));

    // "create next row" is the save command: it asks for a file name.
    dialogs.file_answers.push_back(std::nullopt);
    trigger("createnextrow1");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, QStringLiteral("save"));
    EXPECT_EQ(dialogs.shown[0].request.folder, dir.path());
    EXPECT_EQ(dialogs.shown[0].request.filter, QStringLiteral("объекты|*.obj_i"));

    // "exit" does nothing at all.
    trigger("exit1");
    EXPECT_TRUE(ob().isVisible());
    EXPECT_EQ(dialogs.shown.size(), 1u);

    click("b_a_row");
    click("b_a_row");
    EXPECT_EQ(ob().row_count(), 4);
    EXPECT_EQ(ob().sg->currentIndex().row() + 1, 3);
    trigger("deleelastrow1");
    EXPECT_EQ(ob().row_count(), 3);
    ob().set_cell(1, 2, QStringLiteral("2"));
    for (const char* how : {"ok1", "Button1"}) {
        model.objects.clear();
        if (QString::fromLatin1(how) == QStringLiteral("Button1"))
            click(how);
        else
            trigger(how);
        ASSERT_EQ(model.objects.size(), 2u) << how;
        EXPECT_EQ(model.objects[1].kind, 2) << how;
    }
    dialogs.yes_no_cancel_answers.push_back(Dialogs::Answer::No);  // the rows typed are not to be saved
    trigger("deleteall1");
    EXPECT_EQ(ob().row_count(), 2);
    EXPECT_EQ(ob().cell(1, 1), QString());
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_F(ObjectTable, MakeStopsAtTheFirstBadCellKeepingWhatItDid) {
    start();
    click("b_a_row");
    click("b_a_row");
    // Row 1 is a line, whose cells from x1 on are names; row 2 is a point with a bad number in its
    // last cell. The third row is there to show where make stops.
    fill_row(1, {"2", "A", "", "", "B"});
    fill_row(2, {"0", "1", "2", "3", "P", "", "", "", "", "abc"});
    model.objects.assign(7, r_object{});

    // Called directly, make throws; run from the menu, the same error is caught and shown, so one
    // message is recorded.
    EXPECT_THROW(ob().make1Click(), Error);
    trigger("make1");
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], QStringLiteral("'abc' is not a valid integer value"));
    // The list already has one object for each row, although the third was never read: it is
    // resized before the rows are parsed.
    ASSERT_EQ(model.objects.size(), 3u);
    EXPECT_EQ(model.objects[0].kind, 2);
    // The cell is padded first and coded after that, so A is stored as the pair "A ".
    EXPECT_EQ(model.objects[0].x1, pair_code(QStringLiteral("A ")));
    EXPECT_EQ(model.objects[1].x1, 1);
    EXPECT_EQ(model.objects[1].z3, 0);  // the failing cell's field is left as it was
    EXPECT_EQ(ob().cell(2, 1), QStringLiteral("A "));
    EXPECT_EQ(ob().cell(3, 1), QStringLiteral("  "));
    EXPECT_EQ(ob().cell(5, 2), QStringLiteral("P "));  // padded before the failing cell
    EXPECT_EQ(ob().cell(9, 2), QStringLiteral("  "));
    EXPECT_EQ(ob().cell(5, 3), QString());  // the row after it is not reached

    // A bad time stamp is named the same way, and a save after a failed make writes nothing.
    ob().set_cell(10, 2, QStringLiteral("0x1F"));
    ob().set_cell(0, 3, QStringLiteral("never"));
    const QString target = dir.filePath(QStringLiteral("never.obj_i"));
    dialogs.file_answers.push_back(target);
    trigger("save1");
    ASSERT_EQ(dialogs.errors().size(), 2u);
    EXPECT_EQ(dialogs.errors()[1], QStringLiteral("'never' is not a valid date and time"));
    EXPECT_EQ(model.objects[1].z3, 31);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(ObjectTable, DefaultSceneLoadsAtStartAndSavesBackByteForByte) {
    const QString default_file = dir.filePath(QStringLiteral("default.obj_i"));
    // Written before start(), because the default scene is loaded while the program starts.
    save_objects(three_records(), default_file.toStdString());
    start();
    ASSERT_EQ(ob().row_count(), 4);
    ASSERT_EQ(model.objects, three_records());
    EXPECT_EQ(ob().cell(5, 1), QStringLiteral("Яб"));
    // The same two letters as the point's name, here in the x1 cell of the line that refers to it.
    EXPECT_EQ(ob().cell(2, 2), QStringLiteral("Яб"));
    EXPECT_EQ(ob().cell(10, 3), QStringLiteral("15"));
    EXPECT_EQ(ob().cell(0, 2), date_time_text(QDateTime(QDate(2024, 3, 6), QTime(0, 0)), QLocale()));

    const QString copy = dir.filePath(QStringLiteral("copy"));  // no extension is added
    dialogs.file_answers.push_back(copy);
    trigger("save1");
    EXPECT_TRUE(dialogs.errors().empty());
    // Three records of 32 bytes. The size also makes sure that the next comparison is not between
    // two empty arrays.
    EXPECT_EQ(file_bytes(copy).size(), 96);
    EXPECT_EQ(file_bytes(copy), file_bytes(default_file));
}

// Stored time stamps the table cannot show exactly (milliseconds, a value no date
// can show) go back to the file bit for bit as long as their cells are unchanged;
// a changed stamp is read from its text.
TEST_F(ObjectTable, UneditedStampsKeepTheirStoredValues) {
    a_pole_s records = three_records();
    // Four tenths of a second, which a text in whole seconds cannot hold.
    records[0].time += 0.4 / 86400.0;
    // A NaN with a payload. It is unequal even to itself, so the test compares the bytes of the
    // files and not the records.
    records[1].time = std::bit_cast<double>(std::uint64_t{0x7FF8'0000'DEAD'BEEF});
    const QString scene = dir.filePath(QStringLiteral("stamps.obj_i"));
    save_objects(records, scene.toStdString());
    start();
    dialogs.file_answers.push_back(scene);
    trigger("load1");
    ASSERT_EQ(ob().row_count(), 4);
    EXPECT_EQ(ob().cell(0, 2), QString()) << "no date shows this value";

    const QString copy = dir.filePath(QStringLiteral("copy.obj_i"));
    dialogs.file_answers.push_back(copy);
    trigger("save1");
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(file_bytes(copy), file_bytes(scene));

    // Setting a cell gives up the stored value: after make the extra 0.4 seconds and the NaN are
    // gone, and the stamps are exactly those of the texts.
    ob().set_cell(0, 1, date_time_text(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), QLocale()));
    ob().set_cell(0, 2, date_time_text(QDateTime(QDate(2024, 3, 6), QTime(0, 0)), QLocale()));
    trigger("make1");
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(model.objects[0].time, ole_date(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(model.objects[1].time, ole_date(QDate(2024, 3, 6), QTime(0, 0)));
}

TEST_F(ObjectTable, LoadShowsTheFileOrSaysItIsMissing) {
    start();
    const QString scene = dir.filePath(QStringLiteral("scene.obj_i"));
    save_objects(three_records(), scene.toStdString());

    dialogs.file_answers.push_back(scene);
    trigger("load1");
    EXPECT_TRUE(dialogs.errors().empty());
    ASSERT_EQ(ob().row_count(), 4);
    EXPECT_EQ(ob().cell(1, 3), QStringLiteral("3"));
    EXPECT_EQ(dialogs.shown.back().request.folder, dir.path());

    // The same file once more: make then save under a new name gives the same bytes.
    trigger("make1");
    dialogs.file_answers.push_back(dir.filePath(QStringLiteral("again.obj_i")));
    trigger("save1");
    EXPECT_EQ(file_bytes(dir.filePath(QStringLiteral("again.obj_i"))), file_bytes(scene));

    ob().set_cell(1, 1, QStringLiteral("edited"));
    dialogs.yes_no_cancel_answers.assign(2, Dialogs::Answer::No);  // the edit is not to be saved
    dialogs.file_answers.push_back(dir.filePath(QStringLiteral("missing.obj_i")));
    trigger("load1");
    const auto& box = dialogs.shown.back();
    EXPECT_EQ(box.kind, QStringLiteral("message"));
    EXPECT_EQ(box.text, QStringLiteral("такого файла нет"));
    EXPECT_EQ(box.caption, QStringLiteral("внимание"));
    EXPECT_EQ(box.icon, Dialogs::Icon::Warning);
    EXPECT_EQ(ob().cell(1, 1), QStringLiteral("edited"));
    EXPECT_EQ(model.objects.size(), 3u);

    // A broken file fails the load and the table is not refreshed.
    const QString broken = dir.filePath(QStringLiteral("broken.obj_i"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(40, '\0'));
    }
    dialogs.file_answers.push_back(broken);
    trigger("load1");
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], QStringLiteral("Read beyond end of file"));
    EXPECT_EQ(ob().row_count(), 4);
    EXPECT_EQ(ob().cell(1, 1), QStringLiteral("edited"));
}

TEST_F(ObjectTable, DeletingTheLastRowLeavesOneFreshRow) {
    start();
    click("b_a_row");
    fill_row(2, {"3", "x"});
    click("b_d_row");
    // With another row left, delete just removes the last one.
    ASSERT_EQ(ob().row_count(), 2);

    fill_row(1, {"0", "1", "2", "3", "N"});
    // An old date, so that the check against 2020 can tell a fresh stamp from one that was kept.
    ob().set_cell(0, 1, date_time_text(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QLocale()));
    model.objects.assign(4, r_object{});
    click("b_d_row");
    ASSERT_EQ(ob().row_count(), 2);
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(ob().cell(c, 1), QString()) << c;
    EXPECT_GT(stamp_of(1), ole_date(QDate(2020, 1, 1), QTime(0, 0)));
    // Deleting changes the table; the list follows at the next make.
    EXPECT_EQ(model.objects.size(), 4u);  // the list is not touched
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_F(ObjectTable, RefreshOfAnEmptyListLeavesTheTitlesThenNextRowAddsAStampedRow) {
    start();
    fill_row(1, {"5"});
    model.objects.clear();
    // Refresh goes by the list and not by the cells, so the typed row disappears and the titles
    // alone remain.
    trigger("refresh1");
    EXPECT_EQ(ob().row_count(), 1);
    EXPECT_EQ(ob().cell(1, 0), QStringLiteral("what item"));
    click("b_a_row");
    ASSERT_EQ(ob().row_count(), 2);
    // stamp_of throws on a blank or unreadable cell, so this checks that the added row has a
    // stamp.
    EXPECT_NO_THROW(stamp_of(1));
    EXPECT_EQ(ob().cell(1, 1), QString());
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_F(ObjectTable, DraggingARowByItsFixedCellReordersTheScene) {
    start();
    click("b_a_row");
    click("b_a_row");
    for (int r = 1; r <= 3; ++r) {
        // Each row gets its own date and its own x1, to show that stamp and cells move together.
        ob().set_cell(0, r, date_time_text(QDateTime(QDate(2024, 1, r), QTime(0, 0)), QLocale()));
        fill_row(r, {"0", QString::number(r)});
    }
    // The header counts from 0 without the titles, so 2 is table row 3.
    ob().sg->verticalHeader()->moveSection(2, 0);  // the last row dragged to the top
    // The header's own order is back to normal after the drag: the contents have moved instead, so
    // a row number means the same to the header, to cell() and to make. The rows 1, 2, 3 now read
    // 3, 1, 2.
    EXPECT_EQ(ob().sg->verticalHeader()->visualIndex(0), 0);
    const char* expected[] = {"3", "1", "2"};
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(ob().cell(2, r), QString::fromLatin1(expected[r - 1])) << r;
    ob().make1Click();
    ASSERT_EQ(model.objects.size(), 3u);
    EXPECT_EQ(model.objects[0].x1, 3);
    EXPECT_EQ(model.objects[0].time, ole_date(QDate(2024, 1, 3), QTime(0, 0)));
    EXPECT_EQ(model.objects[2].x1, 2);
}

TEST_F(ObjectTable, ResizingSharesTheWidthEquallyAsFarAsTheTitlesAllow) {
    start();
    // A width set by hand, which the next resize must override.
    ob().sg->setColumnWidth(3, 150);
    ob().resize(1200, 400);
    QApplication::sendPostedEvents();
    // The new size reaches the grid through events, so measuring right after resize() could still
    // find the old width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ob().sg->width() > 1000; }));
    // The time stamps need more than a share; the ten columns beside them share the rest,
    // the width set by the user lost.
    const int stamps = ob().sg->verticalHeader()->width();
    // The stamps stand in the vertical header, which the viewport's width leaves out.
    const int inner = ob().sg->viewport()->width() + stamps;
    const int share = ob().sg->columnWidth(0);
    for (int c = 1; c < 10; ++c) EXPECT_EQ(ob().sg->columnWidth(c), share) << c;
    EXPECT_GE(stamps, share);
    EXPECT_LE(stamps + 10 * share, inner);
    // Shares are whole pixels, so up to 10 pixels may be left over at the right, but no more.
    EXPECT_GT(stamps + 10 * share, inner - 11);
}

namespace {
// needs is the smallest width for each column's text, widths the expected result for the given
// total.
struct ColumnCase {
    const char* desc;
    int total;
    std::vector<int> needs;
    std::vector<int> widths;
};
using support::PrintTo;
}  // namespace

class ColumnWidths : public testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnWidths, ShareTheTotalEquallyUnlessATextNeedsMore) {
    EXPECT_EQ(column_widths(GetParam().total, GetParam().needs), GetParam().widths);
}

// 113 over 11 columns is 10 each, with 3 pixels unused. In the third case 50 is above the even
// share of 20 and is taken out; the other four would get 50 / 4 = 12, so the 14 is taken out as
// well, and 36 / 3 leaves 12 for the rest. In the last case the needs add up to 30 and win over
// the total of 20.
INSTANTIATE_TEST_SUITE_P(
    Table, ColumnWidths,
    testing::Values(ColumnCase{"equal_truncated_shares", 113, std::vector<int>(11, 5), std::vector<int>(11, 10)},
                    ColumnCase{
                        "a_wide_title_takes_its_need", 100, {40, 5, 5, 5, 5, 5, 5}, {40, 10, 10, 10, 10, 10, 10}},
                    ColumnCase{"a_need_above_the_share_left_over", 100, {50, 14, 4, 4, 4}, {50, 14, 12, 12, 12}},
                    ColumnCase{"too_narrow_for_all_every_column_its_need", 20, {10, 10, 10}, {10, 10, 10}}),
    support::case_name);
TEST_F(ObjectTable, NextRowTakesTheTypingIntoTheNewRowsWhatItemCellInSight) {
    start();
    for (int i = 0; i < 12; ++i) ob().b_a_row->click();  // more rows than the grid shows
    // Without an active window there is no focus widget, and the keys would have nowhere to go.
    QApplication::setActiveWindow(&ob());
    QTest::mouseClick(ob().b_a_row, Qt::LeftButton);  // the button takes the focus
    for (const QChar ch : QStringLiteral("0\t40\t60\t")) {
        // Asked anew for every key, because the focus moves: typing opens an editor in the cell,
        // and Tab goes on to the next one.
        QWidget* typing_into = QApplication::focusWidget();
        ASSERT_NE(typing_into, nullptr);
        if (ch == QLatin1Char('\t'))
            QTest::keyClick(typing_into, Qt::Key_Tab);
        else
            QTest::keyClicks(typing_into, QString(ch));
    }
    // row_count() includes the titles, so this is the last row, the one added by the mouse click.
    const int row = ob().row_count() - 1;
    EXPECT_EQ(ob().cell(1, row), QStringLiteral("0"));
    EXPECT_EQ(ob().cell(2, row), QStringLiteral("40"));
    EXPECT_EQ(ob().cell(3, row), QStringLiteral("60"));
    // The grid's model has neither the titles row nor the stamp column, so row - 1 and 0 are the
    // new row's "what item" cell. It must lie wholly inside the viewport, which means the grid
    // scrolled down to it.
    const QRect new_row = ob().sg->visualRect(ob().sg->model()->index(row - 1, 0));
    EXPECT_TRUE(ob().sg->viewport()->rect().contains(new_row));
}
