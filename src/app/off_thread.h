#pragma once
// Work on a picture file, run off the window thread. Reading or writing a
// camera's picture takes a noticeable time; meanwhile the window repaints,
// follows the window manager's moves and resizes, and its progress bar shows how
// far the work has come. Input waits until the work is done, so that no command
// starts in between and the pictures the work reads stay as they are.

#include "core/base/work_progress.h"

#include <functional>

class QProgressBar;

namespace derovar {

// Runs `work` on a thread of its own and returns once it is done, rethrowing
// what it threw. `bar` shows the progress the work reports (a busy bar where it
// reports none) and gets back its range and value afterwards.
void run_off_thread(const std::function<void(WorkProgress&)>& work, QProgressBar* bar);

}  // namespace derovar
