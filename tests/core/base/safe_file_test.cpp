// Saves in whole processes: what the program's start-up setup does when a save
// meets the file size limit or is interrupted. Each case runs in a child process
// that starts with the signals' default actions, as a program does.
#include "core/base/safe_file.h"
#include "core/base/errors.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>

using namespace derovar;

namespace {

const Bytes kEarlier{'e', 'a', 'r', 'l', 'i', 'e', 'r'};

// How a child process ended: its exit status, or the signal that ended it.
struct Ending {
    bool exited = false;
    int status = -1;
    int signal = 0;
};

// Runs `body` in a child with every signal at its default action; the child exits
// with what `body` returns.
Ending in_child(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const int sig : {SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(sig, SIG_DFL);
        const rlimit no_core{0, 0};  // SIGQUIT's default action dumps core
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

void limit_file_size(rlim_t bytes) {
    rlimit lim{};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
}

// The signal raised from inside a save: a write past a small size limit raises
// SIGXFSZ, whose handler raises this one, while the temporary file is being written.
volatile std::sig_atomic_t g_interrupt = 0;
extern "C" void interrupt_now(int) { ::raise(g_interrupt); }

class PreparedProcess : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write_file_atomically(target, kEarlier);
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir dir;
    const std::string target = dir.filePath(QStringLiteral("saved")).toStdString();
};

TEST_F(PreparedProcess, FileSizeLimitFailsTheSaveInsteadOfEndingTheProcess) {
    const Ending prepared = in_child([this] {
        prepare_process_for_saves();
        limit_file_size(100);
        try {
            write_file_atomically(target, Bytes(5000, 7));
        } catch (const Error& e) {
            return std::string(e.what()) == errors::file_too_large ? 0 : 2;
        }
        return 3;
    });
    EXPECT_TRUE(prepared.exited) << "ended by signal " << prepared.signal;
    EXPECT_EQ(prepared.status, 0);
    EXPECT_EQ(read_file(target), kEarlier);
    EXPECT_EQ(files(), QStringList{QStringLiteral("saved")});

    // Without the setup the same save ends the process: the case above is real.
    const Ending unprepared = in_child([this] {
        limit_file_size(100);
        write_file_atomically(target, Bytes(5000, 7));
        return 0;
    });
    EXPECT_EQ(unprepared.signal, SIGXFSZ);
}

TEST_F(PreparedProcess, InterruptDuringASaveEndsTheProcessLeavingNoTemporaryFile) {
    // SIGHUP comes when the terminal closes, SIGQUIT from Ctrl+\.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(sig);
        // The temporary file is unnamed while it is written: even a process that
        // set nothing up, ended half-way through the write, leaves nothing.
        for (const bool prepared : {true, false}) {
            const Ending ending = in_child([&] {
                if (prepared) prepare_process_for_saves();
                g_interrupt = sig;
                std::signal(SIGXFSZ, interrupt_now);
                limit_file_size(100);
                try {
                    write_file_atomically(target, Bytes(5000, 7));
                } catch (const Error&) {
                }
                return 0;  // not reached: the interrupt ends the process
            });
            EXPECT_EQ(ending.signal, sig) << "prepared " << prepared;
            EXPECT_EQ(read_file(target), kEarlier);
            EXPECT_EQ(files(), QStringList{QStringLiteral("saved")}) << "no temporary file is left";
        }
    }
}

TEST_F(PreparedProcess, AnInterruptTheCallerIgnoresStaysIgnored) {
    const Ending ending = in_child([] {
        std::signal(SIGINT, SIG_IGN);
        prepare_process_for_saves();
        ::raise(SIGINT);
        return 0;
    });
    EXPECT_TRUE(ending.exited);
    EXPECT_EQ(ending.status, 0);
}

}  // namespace
