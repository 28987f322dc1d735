#pragma once
// The text of the derovar::Error a piece of code throws, for comparing with the
// program's standard messages.

#include "core/base/errors.h"

#include <functional>
#include <string>

// What `f` throws as derovar::Error, or `none` when it throws nothing.
inline std::string error_text(const std::function<void()>& f, const char* none = "no error") {
    try {
        f();
    } catch (const derovar::Error& e) {
        return e.what();
    }
    return none;
}
