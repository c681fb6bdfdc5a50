// The frame every DDI function and export runs its body in: no exception
// leaves it towards the engine. The body keeps the call's result up to date
// as it goes (a drawing call presets TRUE once it has found its device), so
// an exception answers the result as far as the body got.
#pragma once

#include <utility>

template <class Result, class Body>
Result runInDdiFrame(Result initial, Body&& body) noexcept {
    Result result = initial;
    try {
        std::forward<Body>(body)(result);
    } catch (...) {
    }
    return result;
}

template <class Body>
void runInDdiFrame(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}
