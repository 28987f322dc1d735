#include "core/files/pair_file.h"
#include "core/files/picture_file.h"
#include "core/stereo/compose.h"
#include "core/stereo/split.h"
#include "support/app_fixture.h"
#include "support/file_limit.h"
#include "support/mpo_file.h"
#include "support/pictures.h"

#include <QAction>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

using namespace derovar;

namespace {

// Stops at the first pixel of another colour. A raster without pixels passes too, so the size has
// to be checked separately, as the one caller does just before.
bool all_white(const Raster& r) {
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            if (r.pixel(x, y) != 0xFFFFFF) return false;
    return true;
}

// The program is started before each test body, so tests find its widgets by object name. The
// helpers return live objects of the running window, not copies.
class PictureFiles : public AppFixture {
protected:
    void SetUp() override { start(); }

    QString file(const QString& name) { return dir.path() + QLatin1Char('/') + name; }
    // Writes BMP data whatever the name says. The tests below use this with the names "right" and
    // "pair.png", so those loads succeed only if the reader goes by the content and not by the
    // extension.
    QString save(const QString& name, const Raster& p) {
        write_bmp(file(name).toStdString(), p);
        return file(name);
    }
    void trigger(const char* action) { find<QAction>(action)->trigger(); }
    // The size a page has at the moment of the call. A test that loads pictures must ask for it
    // after the window has reached its final size, or compare it again after the load.
    QSize page_size(int index) { return find<QTabWidget>("Pc")->widget(index)->size(); }
    // Returns a reference into the view, so the next load or save may change what it refers to.
    // Take a copy where the earlier picture is needed later, as the MPO save test does.
    Raster& picture(const char* view) { return find<PictureView>(view)->picture(); }
    QSlider* tb() { return find<QSlider>("tb"); }
    QSlider* tbv() { return find<QSlider>("tbv"); }

    // The window state a failed or cancelled command must leave alone.
    void set_pictures() {
        // Three of the pictures are 9 by 8, so size alone would not show that two views were mixed
        // up; the differing third argument makes their pixels differ.
        find<PictureView>("I_l")->set_picture(scattered(9, 8, 1));
        find<PictureView>("I_r")->set_picture(scattered(9, 8, 2));
        find<PictureView>("i_pl")->set_picture(scattered(4, 4, 3));
        find<PictureView>("i_iv")->set_picture(scattered(9, 8, 4));
    }
    void expect_pictures_unchanged() {
        // Rebuilds the pictures instead of keeping copies. The arguments must stay the same as in
        // set_pictures, or the comparison fails although no command touched a view.
        EXPECT_EQ(picture("I_l"), scattered(9, 8, 1));
        EXPECT_EQ(picture("I_r"), scattered(9, 8, 2));
        EXPECT_EQ(picture("i_pl"), scattered(4, 4, 3));
        EXPECT_EQ(picture("i_iv"), scattered(9, 8, 4));
    }
};

TEST_F(PictureFiles, PairLoadWithBothDialogsCancelledGivesWhitePictures) {
    // With nothing loaded there is no real size to take, yet the answer still matters: it decides
    // which widget gives the white pictures their size.
    for (const bool real_size : {true, false}) {
        SCOPED_TRACE(real_size ? "Yes" : "No");
        // The log of dialogs grows from one command to the next. Without this the second round
        // would find six entries and index those of the first.
        dialogs.shown.clear();
        // An empty optional is a cancelled dialog. Cancelling the left picture does not end the
        // command; the right one and the size question still follow.
        dialogs.file_answers = {std::nullopt, std::nullopt};
        dialogs.yes_no_answers = {real_size};
        trigger("N3");
        // Fatal on purpose of the indexing: the lines below read entries 0 to 2 and would go past
        // the end if a dialog were missing.
        ASSERT_EQ(dialogs.shown.size(), 3u);
        EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("загрузим левое изображение"));
        // A pair load also offers the MPO files of stereo cameras.
        EXPECT_EQ(dialogs.shown[0].request.filter,
                  QStringLiteral("bitmap|*.bmp|all|*.*|png|*.png|jpeg|*.jpg;*.jpeg|mpo|*.mpo"));
        EXPECT_EQ(dialogs.shown[0].request.folder, dir.path());
        EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("загрузим правое изображение"));
        EXPECT_EQ(dialogs.shown[2].text, QStringLiteral("реальный размер?"));
        EXPECT_EQ(dialogs.shown[2].caption, QStringLiteral("что скажите?"));

        // Yes takes the size of the whole tab widget, No that of page 1. The two differ by what
        // the tab widget puts around its pages, so a mix-up of the branches shows.
        const QSize size = real_size ? find<QTabWidget>("Pc")->size() : page_size(1);
        for (const char* view : {"I_l", "I_r", "i_iv"}) {
            EXPECT_EQ(picture(view).width(), size.width()) << view;
            EXPECT_EQ(picture(view).height(), size.height()) << view;
            EXPECT_TRUE(all_white(picture(view))) << view;
        }
        // The flat view: white at the tab's size with the notice from its centre on.
        const Raster& flat = picture("i_pl");
        // The flat view has the size of page 3 in both rounds, whatever the answer was. The check
        // is fatal because the centre computed below rests on this size.
        ASSERT_EQ(QSize(flat.width(), flat.height()), page_size(3));
        // A pixel counts as after the centre only when both coordinates reach it. In a 100 by 80
        // picture (50, 40) is after, while (60, 39) counts as before, although it lies in the
        // right half.
        bool text_after_centre = false, text_before_centre = false;
        for (int y = 0; y < flat.height(); ++y)
            for (int x = 0; x < flat.width(); ++x)
                if (flat.pixel(x, y) != 0xFFFFFF)
                    (x >= flat.width() / 2 && y >= flat.height() / 2 ? text_after_centre : text_before_centre) = true;
        EXPECT_TRUE(text_after_centre);
        EXPECT_FALSE(text_before_centre);
        EXPECT_EQ(form().status(1), QStringLiteral("рисунок загружен"));
        EXPECT_EQ(form().status(0), QStringLiteral("готово"));
        EXPECT_FALSE(model.view.busy);
    }
}

TEST_F(PictureFiles, PairLoadAtRealSizeOrStretchedToTheTabs) {
    const Raster l = scattered(7, 5, 11), r = scattered(6, 9, 12);
    const QString lf = save(QStringLiteral("left.bmp"), l), rf = save(QStringLiteral("right"), r);
    tb()->setValue(30);

    dialogs.file_answers = {lf, rf};
    dialogs.yes_no_answers = {true};
    trigger("N3");
    EXPECT_EQ(picture("I_l"), l);
    EXPECT_EQ(picture("I_r"), r);
    EXPECT_EQ(picture("i_iv"), compose(l, r, {.dx = 5}));
    // The second dialog starts with the name chosen in the first.
    EXPECT_EQ(dialogs.shown[1].request.initial_name, lf);

    dialogs.file_answers = {lf, rf};
    dialogs.yes_no_answers = {false};
    trigger("N3");
    const QSize size = page_size(1);
    for (const auto& [view, src] : {std::pair{"I_l", &l}, std::pair{"I_r", &r}}) {
        const Raster& p = picture(view);
        ASSERT_EQ(QSize(p.width(), p.height()), size) << view;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                ASSERT_EQ(p.pixel(x, y), src->pixel(x * src->width() / p.width(), y * src->height() / p.height()))
                    << view << " " << x << "," << y;
    }
    EXPECT_EQ(picture("i_iv"), compose(picture("I_l"), picture("I_r"), {.dx = 5}));
}

// A side-by-side picture is loaded as the pair of its halves.
TEST_F(PictureFiles, PairLoadFromOneSideBySidePicture) {
    const Raster l = scattered(7, 5, 11), r = scattered(7, 5, 12);
    Raster both(14, 5);
    copy_rect(both, {0, 0, 7, 5}, l, l.rect());
    copy_rect(both, {7, 0, 14, 5}, r, r.rect());
    tb()->setValue(26);
    dialogs.file_answers = {save(QStringLiteral("pair.png"), both)};
    dialogs.yes_no_answers = {true};
    trigger("sbs1");
    ASSERT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("загрузим стереопару из одного файла"));
    EXPECT_EQ(dialogs.shown[1].caption, QStringLiteral("что скажите?"));
    EXPECT_EQ(picture("I_l"), l);
    EXPECT_EQ(picture("I_r"), r);
    EXPECT_EQ(picture("i_iv"), compose(l, r, {.dx = 1}));
    EXPECT_EQ(form().status(1), QStringLiteral("рисунок загружен"));
    EXPECT_FALSE(model.view.busy);
}

// An MPO file holds both pictures: chosen for the left picture it ends the
// dialogs, and the one-file load reads it by its MP index too.
TEST_F(PictureFiles, PairLoadFromAnMpoFile) {
    const Bytes left = encode_picture(scattered(24, 16, 1), PictureFormat::Jpeg);
    const Bytes right = encode_picture(scattered(16, 8, 2), PictureFormat::Jpeg);
    const Bytes mpo = support::mpo::make_mpo(left, right, true);
    const QString name = file(QStringLiteral("camera.MPO"));
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(mpo.data()), static_cast<qint64>(mpo.size()));
    }
    for (const char* command : {"N3", "sbs1"}) {
        SCOPED_TRACE(command);
        dialogs.shown.clear();
        dialogs.file_answers = {name};
        dialogs.yes_no_answers = {true};
        trigger(command);
        ASSERT_TRUE(dialogs.errors().empty());
        ASSERT_EQ(dialogs.shown.size(), 2u) << "one file dialog, then the question";
        EXPECT_EQ(picture("I_l"), decode_picture(left));
        EXPECT_EQ(picture("I_r"), decode_picture(right));
        EXPECT_EQ(picture("i_iv"), compose(picture("I_l"), picture("I_r")));
    }
}

TEST_F(PictureFiles, FailedPairLoadChangesNothingAndClearsBusy) {
    const QString garbage = file(QStringLiteral("garbage.bmp"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first two letters are the BMP signature, the rest is no valid header. That leads to
        // the bitmap error expected below and not to a complaint about the kind of file.
        f.write("BM this is not a picture at all");
    }
    const QString missing = file(QStringLiteral("missing.bmp"));
    // Camera files as they come: a cut-off photograph, an MPO file whose pictures are no pair.
    const Bytes jpeg = encode_picture(scattered(64, 48, 3), PictureFormat::Jpeg);
    const QString cut = file(QStringLiteral("cut.jpg")), no_pair = file(QStringLiteral("no_pair.mpo"));
    // Half of the bytes still begins as a proper JPEG, so the reader starts decoding and reports
    // the premature end.
    write_file_atomically(cut.toStdString(), Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)));
    // The same picture twice, with entry types that do not form a stereo pair: the pictures
    // themselves can be read, and the refusal comes from the index alone.
    write_file_atomically(no_pair.toStdString(),
                          support::mpo::make_mpo(jpeg, jpeg, false, support::mpo::kPrimary, support::mpo::kUndefined));
    // The box keeps the standard text; its detail says which picture, which file and,
    // where the text stands for a more particular reason, that reason.
    const struct {
        // An empty optional cancels that dialog. With the left one cancelled the load goes on to
        // the right file, which is how a failure of the right picture is reached without a valid
        // left one.
        std::optional<QString> left, right;
        QString error, detail;
    } cases[] = {{missing, std::nullopt, QStringLiteral("Cannot open file ") + missing,
                  QStringLiteral("левое изображение: ") + missing + QStringLiteral("\nFile not found")},
                 {std::nullopt, garbage, QStringLiteral("Bitmap image is not valid"),
                  QStringLiteral("правое изображение: ") + garbage},
                 {std::nullopt, cut, QStringLiteral("JPEG image is not valid: premature end of JPEG file"),
                  QStringLiteral("правое изображение: ") + cut},
                 {no_pair, std::nullopt, QStringLiteral("MPO file is not a stereo pair"), no_pair}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        // The views and the status are set anew in each round, so a change made by one case cannot
        // hide behind the next.
        set_pictures();
        form().set_status(1, QStringLiteral("прежний"));
        dialogs.shown.clear();
        dialogs.file_answers = {c.left, c.right};
        trigger("N3");
        ASSERT_EQ(dialogs.errors().size(), 1u);
        // The detail names the side for single pictures. For the MPO file, which stands for both,
        // it is the file name alone.
        EXPECT_EQ(dialogs.errors()[0], c.error);
        EXPECT_EQ(dialogs.error_details()[0], c.detail);
        // The load ends at the failing file: no further dialog, no question.
        ASSERT_EQ(dialogs.shown.size(), c.left ? 2u : 3u);
        // With a left file given the log is open, error; with the left cancelled it is open, open,
        // error. The index picks the dialog whose file failed.
        EXPECT_EQ(dialogs.shown[c.left ? 0 : 1].kind, QStringLiteral("open"));
        EXPECT_EQ(dialogs.shown.back().kind, QStringLiteral("error"));
        expect_pictures_unchanged();
        EXPECT_EQ(form().status(1), QStringLiteral("прежний"));
        EXPECT_FALSE(model.view.busy);
        // When the left file fails, the answer meant for the right one is still queued, so it is
        // dropped here.
        dialogs.file_answers.clear();
    }
}

TEST_F(PictureFiles, AnaglyphLoadSplitsIntoGreyPicturesAndRecomposes) {
    Raster a(4, 3, kWhite);
    a.set_pixel(0, 0, kRed);
    a.set_pixel(1, 0, kAqua);
    a.set_pixel(2, 0, kBlack);
    a.set_pixel(3, 0, 10 | 21 << 8 | 40 << 16);
    const QString name = save(QStringLiteral("anaglyph.bmp"), a);
    find<QTabWidget>("Pc")->setCurrentIndex(3);
    dialogs.file_answers = {name};
    dialogs.yes_no_answers = {true};
    trigger("N5");
    ASSERT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("загрузим анаглифное изображение"));
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("реальный размер?"));
    EXPECT_EQ(dialogs.shown[1].caption, QStringLiteral("что скажете?"));

    const std::int32_t left[] = {0xFFFFFF, 0, 0, 0x0A0A0A}, right[] = {0, 0xFFFFFF, 0, 0x1E1E1E};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(picture("I_l").pixel(x, 0), left[x]) << x;
        EXPECT_EQ(picture("I_r").pixel(x, 0), right[x]) << x;
        EXPECT_EQ(picture("I_l").pixel(x, 2), 0xFFFFFF);
    }
    EXPECT_EQ(picture("i_iv"), compose(split_eye(a, Eye::Left), split_eye(a, Eye::Right)));
    EXPECT_EQ(picture("i_iv").pixel(3, 0), 10 | 30 << 8 | 30 << 16);
    EXPECT_EQ(QSize(picture("i_pl").width(), picture("i_pl").height()), page_size(3));
    EXPECT_EQ(find<QTabWidget>("Pc")->currentIndex(), 3);
    EXPECT_EQ(form().status(1), QStringLiteral("готов"));
    EXPECT_EQ(form().status(0), QStringLiteral("рисунок построен"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^время построения: \\d+:\\d\\d:\\d\\d$")).match(form().status(2)).hasMatch())
        << form().status(2).toStdString();
    EXPECT_FALSE(model.view.busy);
}

TEST_F(PictureFiles, AnaglyphLoadProgressFollowsTheColumnsAndStretchFillsTab0) {
    // The maximum is the number of full tens of columns: 1 / 10 = 0, 25 / 10 = 2, 31 / 10 = 3. The
    // bar must also end at its maximum, including the case where that is 0.
    for (const auto& [width, maximum] : {std::pair{1, 0}, std::pair{25, 2}, std::pair{31, 3}}) {
        SCOPED_TRACE(width);
        const QString name = save(QStringLiteral("a%1.bmp").arg(width), scattered(width, 4, 5));
        dialogs.file_answers = {name};
        dialogs.yes_no_answers = {true};
        trigger("N5");
        EXPECT_EQ(find<QProgressBar>("pb")->maximum(), maximum);
        EXPECT_EQ(find<QProgressBar>("pb")->value(), maximum);
        EXPECT_EQ(picture("I_l").width(), width);
    }
    // Uses the 25-column file written in the loop above, this time with the answer No.
    dialogs.file_answers = {file(QStringLiteral("a25.bmp"))};
    dialogs.yes_no_answers = {false};
    trigger("N5");
    // Stretching here goes by page 0, for the eye pictures as well, whereas the pair load goes by
    // page 1.
    EXPECT_EQ(QSize(picture("i_iv").width(), picture("i_iv").height()), page_size(0));
    EXPECT_EQ(picture("I_r").width(), page_size(0).width());
}

TEST_F(PictureFiles, CancelledOrFailedAnaglyphLoadChangesNoPicture) {
    set_pictures();
    form().set_status(1, QStringLiteral("прежний"));
    dialogs.file_answers = {std::nullopt};
    trigger("N5");
    expect_pictures_unchanged();
    EXPECT_EQ(form().status(1), QStringLiteral("прежний"));

    dialogs.file_answers = {file(QStringLiteral("absent.bmp"))};
    trigger("N5");
    // The log covers both commands of this test, so one error in all also shows that the cancelled
    // load reported none.
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], QStringLiteral("Cannot open file ") + file(QStringLiteral("absent.bmp")));
    EXPECT_EQ(dialogs.error_details()[0], file(QStringLiteral("absent.bmp")) + QStringLiteral("\nFile not found"));
    expect_pictures_unchanged();
    // A failed file leaves the status of the work that had begun, unlike a cancelled dialog, and
    // unlike the pair load, which keeps the former text when it fails.
    EXPECT_EQ(form().status(1), QStringLiteral("строю рисунок"));
    EXPECT_FALSE(model.view.busy);
}

TEST_F(PictureFiles, AnaglyphIsSavedWithoutTheCursor) {
    const Raster clean = scattered(20, 15, 6);
    Raster with_cursor = clean;
    // A white block of 4 by 3 pixels with its corner at (5, 4) stands in for the cursor drawn into
    // the picture.
    with_cursor.fill_rect({5, 4, 9, 7}, kWhite);
    find<PictureView>("i_iv")->set_picture(with_cursor);
    // The model keeps the pixels the cursor covers. Block, saved pixels and position must agree,
    // or the restore would put the right pixels in the wrong place.
    model.view.under_cursor = Raster(4, 3);
    copy_rect(model.view.under_cursor, {0, 0, 4, 3}, clean, {5, 4, 9, 7});
    model.view.cursor_x = 5;
    model.view.cursor_y = 4;

    dialogs.file_answers = {file(QStringLiteral("anaglyph"))};
    trigger("savepicture1");
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("сохраним анаглиф"));
    EXPECT_EQ(read_picture(file(QStringLiteral("anaglyph")).toStdString()), clean);
    EXPECT_EQ(picture("i_iv"), clean);
    // The save takes the cursor off the picture but keeps its position and the saved pixels. The
    // cancelled save below depends on that, as it restores from them a second time.
    EXPECT_EQ(model.view.cursor_x, 5);
    EXPECT_EQ(model.view.under_cursor.width(), 4);

    // Cancelled: the cursor is off the picture all the same.
    find<PictureView>("i_iv")->set_picture(with_cursor);
    dialogs.file_answers = {std::nullopt};
    trigger("savepicture1");
    EXPECT_EQ(picture("i_iv"), clean);
}

TEST_F(PictureFiles, PairAndFlatSavesWriteTheirViews) {
    set_pictures();
    // The first two names answer the dialogs of save1 and the third that of N2, so the log entries
    // 0 to 2 run across both commands.
    dialogs.file_answers = {file(QStringLiteral("l.bmp")), file(QStringLiteral("r.bmp")), file(QStringLiteral("flat"))};
    trigger("save1");
    trigger("N2");
    ASSERT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("сохраним левое изображение"));
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("сохраним правое изображение"));
    EXPECT_EQ(dialogs.shown[1].request.initial_name, file(QStringLiteral("l.bmp")));
    EXPECT_EQ(dialogs.shown[2].text, QStringLiteral("сохраним плоское изображение"));
    EXPECT_EQ(read_picture(file(QStringLiteral("l.bmp")).toStdString()), picture("I_l"));
    EXPECT_EQ(read_picture(file(QStringLiteral("r.bmp")).toStdString()), picture("I_r"));
    EXPECT_EQ(read_picture(file(QStringLiteral("flat")).toStdString()), picture("i_pl"));

    // The left picture's dialog also offers an MPO file for the pair; the right one's does not.
    EXPECT_EQ(dialogs.shown[0].request.filter,
              QStringLiteral("bitmap|*.bmp|all|*.*|png|*.png|jpeg|*.jpg;*.jpeg|mpo|*.mpo"));
    EXPECT_EQ(dialogs.shown[1].request.filter, QStringLiteral("bitmap|*.bmp|all|*.*|png|*.png|jpeg|*.jpg;*.jpeg"));

    // The name's extension chooses the format.
    dialogs.file_answers = {file(QStringLiteral("l.png")), file(QStringLiteral("r.JPG"))};
    trigger("save1");
    QFile png(file(QStringLiteral("l.png"))), jpeg(file(QStringLiteral("r.JPG")));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    // PNG files begin with the byte 0x89 and the letters PNG. The escape ends before the P because
    // P is no hexadecimal digit.
    EXPECT_EQ(png.read(4), QByteArray("\x89PNG"));
    // These three bytes open a JPEG file. The picture is not read back for comparison, as lossy
    // coding would change its pixels.
    EXPECT_EQ(jpeg.read(3), QByteArray("\xFF\xD8\xFF"));
    EXPECT_EQ(read_picture(file(QStringLiteral("l.png")).toStdString()), picture("I_l")) << "lossless";

    // Cancelling the left dialog still offers the right one.
    dialogs.file_answers = {std::nullopt, file(QStringLiteral("r2.bmp"))};
    trigger("save1");
    EXPECT_EQ(read_picture(file(QStringLiteral("r2.bmp")).toStdString()), picture("I_r"));
}

// A camera's picture is written and read off the window thread: meanwhile the
// window's own events go on (here a timer's) and its progress bar shows the
// work, which gets its range back afterwards. The file is the one the core
// writes, and the load gives its pixels.
TEST_F(PictureFiles, LargePicturesAreSavedAndLoadedOffTheWindowThread) {
    const Raster big = scattered(2000, 1500, 11);
    find<PictureView>("I_l")->set_picture(big);
    auto* pb = find<QProgressBar>("pb");
    pb->setRange(0, 40);
    pb->setValue(7);
    int ticks = 0;
    bool bar_showed_the_work = false;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++ticks;
        if (pb->maximum() != 40) bar_showed_the_work = true;
    });
    const QString name = file(QStringLiteral("big.png"));
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "save" : "load");
        ticks = 0;
        bar_showed_the_work = false;
        probe.start();
        if (save) {
            dialogs.file_answers = {name, std::nullopt};
            trigger("save1");
        } else {
            find<PictureView>("I_l")->set_picture(Raster(3, 3));
            dialogs.file_answers = {name, std::nullopt};
            dialogs.yes_no_answers = {true};
            trigger("N3");
        }
        probe.stop();
        ASSERT_TRUE(dialogs.errors().empty());
        EXPECT_GT(ticks, 0);
        EXPECT_TRUE(bar_showed_the_work);
        EXPECT_EQ(pb->maximum(), 40);
        EXPECT_EQ(pb->value(), 7);
    }
    EXPECT_EQ(read_file(name.toStdString()), encode_picture(big, PictureFormat::Png));
    EXPECT_EQ(picture("I_l"), big);
}

// An MPO name for the left picture saves the pair as one camera file, which
// loads back as the pair; the right picture's dialog is not shown.
TEST_F(PictureFiles, PairSaveAsAnMpoFileLoadsBackAsThePair) {
    set_pictures();
    // Copies, because the load further down replaces the pictures in the views.
    const Raster left = picture("I_l"), right = picture("I_r");
    const QString name = file(QStringLiteral("pair.Mpo"));
    dialogs.file_answers = {name};
    trigger("save1");
    ASSERT_TRUE(dialogs.errors().empty());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const StereoPair pair = read_mpo(name.toStdString());
    // Encodes the same pictures again to get the expected result. This holds only while the save
    // uses the same JPEG settings as encode_picture.
    const Bytes l = encode_picture(left, PictureFormat::Jpeg), r = encode_picture(right, PictureFormat::Jpeg);
    EXPECT_EQ(pair.left, decode_picture(l));
    EXPECT_EQ(pair.right, decode_picture(r));

    dialogs.shown.clear();
    dialogs.file_answers = {name};
    dialogs.yes_no_answers = {true};
    trigger("N3");
    ASSERT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(picture("I_l"), pair.left);
    EXPECT_EQ(picture("I_r"), pair.right);
}

TEST_F(PictureFiles, FailedSaveKeepsTheOldFileAndSaysCannotCreate) {
    const Raster old_picture = scattered(5, 5, 9);
    const QString name = save(QStringLiteral("old.bmp"), old_picture);
    // 90,000 pixels cannot fit under the 4096 bytes allowed below, while the 5 by 5 picture
    // already on disk is tiny.
    find<PictureView>("I_l")->set_picture(scattered(300, 300, 10));
    dialogs.file_answers = {name, file(QStringLiteral("never.bmp"))};
    {
        // The limit lives in this block only, around the save, and is gone before the checks read
        // files again.
        FileSizeLimit limit(4096);
        trigger("save1");
    }
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], QStringLiteral("Cannot create file ") + name);
    EXPECT_EQ(dialogs.error_details()[0],
              QStringLiteral("левое изображение: ") + name + QStringLiteral("\nFile too large"));
    // The old file is still whole after a write that broke off, so the new data must not go
    // straight over it.
    EXPECT_EQ(read_picture(name.toStdString()), old_picture);
    // A failed left picture ends the command: the right one is not offered.
    EXPECT_EQ(dialogs.file_answers.size(), 1u);
}

// Before anything was drawn the views hold no pixels: every save says so in the
// error box and writes nothing, rather than a file no reader takes back.
TEST_F(PictureFiles, SavingBeforeAnythingWasDrawnSaysThePictureIsEmpty) {
    const QString empty = QStringLiteral("picture is empty (0\u00D70)");
    // One answer for each command. If save1 went on to the right picture, it would take the name
    // meant for savepicture1.
    dialogs.file_answers = {file(QStringLiteral("l.bmp")), file(QStringLiteral("a.bmp")),
                            file(QStringLiteral("f.bmp"))};
    trigger("save1");
    trigger("savepicture1");
    trigger("N2");
    EXPECT_EQ(dialogs.errors(), (std::vector<QString>{empty, empty, empty}));
    for (const char* name : {"l.bmp", "a.bmp", "f.bmp"}) EXPECT_FALSE(QFile::exists(file(QLatin1String(name))));
    // A failed left picture ends the pair's save before the right one is asked for.
    EXPECT_TRUE(dialogs.file_answers.empty());
}

}  // namespace

TEST_F(PictureFiles, PicturesForTabsNeverShownTakeTheSizeTheTabsReallyHave) {
    // Tab 1 shown once at the start size, then the window grows while tab 0 shows; the
    // other tabs have never been shown at all.
    auto* pc = find<QTabWidget>("Pc");
    // Gives page 1 the start size, which then goes stale: a hidden page is not laid out again when
    // the window grows.
    pc->setCurrentIndex(1);
    pc->setCurrentIndex(0);
    form().resize(form().width() + 120, form().height() + 70);
    // The new size reaches the pages through events, so the event loop has to run until the shown
    // page has grown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pc->currentWidget()->width() > 345 + 100; }));
    const QSize shown = pc->currentWidget()->size();

    dialogs.file_answers = {std::nullopt, std::nullopt};
    dialogs.yes_no_answers = {false};
    trigger("N3");
    for (const char* view : {"I_l", "I_r", "i_pl"})
        EXPECT_EQ(QSize(picture(view).width(), picture(view).height()), shown) << view;
    // Checked after the load: the hidden pages themselves have been brought to the shown page's
    // size, not just the pictures.
    for (int tab = 1; tab < 4; ++tab) EXPECT_EQ(page_size(tab), shown) << tab;
}
