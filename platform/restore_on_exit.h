#pragma once
// Keeps a variable's value and puts it back when the scope ends, however it ends: for fields that
// printing or measuring changes for a moment (an object's place, a text's look).
#include <utility>

template <typename T>
class TRestoreOnExit {
public:
    explicit TRestoreOnExit(T& place) : place_(place), saved_(place) {}
    ~TRestoreOnExit() { place_ = std::move(saved_); }
    TRestoreOnExit(const TRestoreOnExit&) = delete;
    TRestoreOnExit& operator=(const TRestoreOnExit&) = delete;

private:
    T& place_;
    T saved_;
};
