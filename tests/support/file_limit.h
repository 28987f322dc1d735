#pragma once
// Makes writes fail partway without needing a full disk: while a FileSizeLimit is
// alive, no file of this process can grow past `bytes` (writes fail with EFBIG,
// which the program reports as "File too large"). Works as root, where permission
// bits stop nothing.
//
// A process that passes the limit also gets SIGXFSZ, whose default action ends it.
// For the in-process tests of what a failed write leaves and says, the test process
// ignores the signal while the limit is on, and only then. Whether the programs
// themselves outlive the limit is not for these tests to show: that is tested by
// starting the built programs as processes of their own, with the signal at its
// default action (tests/cli/process_cli_test.cpp, scripts/save_limit_test.py).

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &saved_action_);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lim = saved_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        sigaction(SIGXFSZ, &saved_action_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    struct sigaction saved_action_ {};
};
