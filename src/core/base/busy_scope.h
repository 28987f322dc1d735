#pragma once
// The busy flag of the long operations, set for the life of a scope and left as
// the operation's kind requires on every way out, exceptions included.

namespace derovar {

class BusyScope {
public:
    enum Mode {
        ClearOnExit,    // the long commands: the flag is false afterwards
        RestoreOnExit,  // the recomposition, which also runs inside other commands: the value found comes back
    };
    BusyScope(bool& flag, Mode mode) : flag_(flag), found_(flag), mode_(mode) { flag_ = true; }
    ~BusyScope() { flag_ = mode_ == ClearOnExit ? false : found_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
    bool found_;
    Mode mode_;
};

}  // namespace derovar
