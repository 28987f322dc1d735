// The real derovar-cli process, started as a shell starts it (every signal at its
// default action), under a file size limit: the save fails with one line and the
// process ends normally instead of being killed half-way through the write.
#include "core/files/picture_file.h"
#include "support/pictures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

using namespace derovar;

namespace {

TEST(CliProcess, FileSizeLimitIsFailedWorkNotADeadProcess) {
    QTemporaryDir dir;
    const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)).toStdString(); };
    write_bmp(path("l.bmp"), scattered(64, 64, 1));
    write_bmp(path("r.bmp"), scattered(64, 64, 2));
    write_bmp(path("out.bmp"), scattered(2, 2, 3));
    const Bytes earlier = read_file(path("out.bmp"));

    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const int sig : {SIGXFSZ, SIGINT, SIGTERM}) std::signal(sig, SIG_DFL);
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = 4096;  // the 64 x 64 anaglyph needs 12 342 bytes
        ::setrlimit(RLIMIT_FSIZE, &lim);
        const int err = ::open(path("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, 2);
        ::execl(DEROVAR_CLI_BINARY, "derovar-cli", "compose", path("l.bmp").c_str(), path("r.bmp").c_str(), "-o",
                path("out.bmp").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(path("stderr.txt"));
    std::stringstream text;
    text << err.rdbuf();
    EXPECT_EQ(text.str(), "derovar-cli compose: " + path("out.bmp") + ": File too large\n");
    EXPECT_EQ(read_file(path("out.bmp")), earlier);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(left, (QStringList{"l.bmp", "out.bmp", "r.bmp", "stderr.txt"})) << "no temporary file is left";
}

}  // namespace
