// The message of the DataError a piece of code throws, empty when it throws none.
#pragma once

#include <functional>
#include <string>

#include "Errors.h"

namespace testutil {

inline std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const zorv::DataError& e) {
        return e.what();
    }
    return "";
}

}  // namespace testutil
