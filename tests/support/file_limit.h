#pragma once
// Makes writes fail partway without needing a full disk: while a FileSizeLimit is
// alive, no file of this process can grow past `bytes` (writes fail with EFBIG,
// which the program reports as "Disk full"). Works as root, where permission bits
// stop nothing.
//
// A process that passes the limit gets SIGXFSZ, which ends it unless it was set up
// as the program sets itself up at start: so this sets the test process up the same
// way (prepare_process_for_saves). That the setup is what keeps a process alive is
// tested on its own, in processes that start with the signal's default action.

#include "core/base/safe_file.h"

#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        derovar::prepare_process_for_saves();
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lim = saved_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};
