#pragma once
// A dynamic array with an explicit upper bound, as the drawing's tables use:
// indexes run from lbound() to ubound() inclusive, growth keeps the contents
// (ReDim Preserve), and every access is checked (error 9 when out of range).
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/vb/error.h"

namespace vb {

template <typename T>
class Array {
public:
    Array() = default;
    explicit Array(int32_t ubound) { redim(ubound); }
    Array(int32_t lbound, int32_t ubound) { redim(lbound, ubound); }

    // ReDim: new bounds, contents reset to T{}. An upper bound below the lower
    // bound leaves an empty array.
    void redim(int32_t ubound) { redim(0, ubound); }
    void redim(int32_t lbound, int32_t ubound)
    {
        lbound_ = lbound;
        items_.assign(ubound >= lbound ? std::size_t(int64_t(ubound) - lbound + 1) : 0, T{});
    }

    // ReDim Preserve: keeps the elements that stay inside the new bound.
    void redimPreserve(int32_t ubound)
    {
        items_.resize(ubound >= lbound_ ? std::size_t(int64_t(ubound) - lbound_ + 1) : 0);
    }

    // Erase: back to an empty array.
    void erase() { items_.clear(); lbound_ = 0; }

    int32_t lbound() const noexcept { return lbound_; }
    int32_t ubound() const noexcept { return int32_t(int64_t(lbound_) + int64_t(items_.size()) - 1); }
    std::size_t size() const noexcept { return items_.size(); }
    bool empty() const noexcept { return items_.empty(); }
    bool inRange(int64_t i) const noexcept { return i >= lbound_ && i - lbound_ < int64_t(items_.size()); }

    T& operator[](int64_t i) { check(i); return items_[std::size_t(i - lbound_)]; }
    const T& operator[](int64_t i) const { check(i); return items_[std::size_t(i - lbound_)]; }
    T& at(int64_t i) { return (*this)[i]; }
    const T& at(int64_t i) const { return (*this)[i]; }

    // Pointer to the element or null when outside the bounds: for the
    // procedures that skip a statement instead of failing.
    T* find(int64_t i) noexcept { return inRange(i) ? &items_[std::size_t(i - lbound_)] : nullptr; }
    const T* find(int64_t i) const noexcept { return inRange(i) ? &items_[std::size_t(i - lbound_)] : nullptr; }

    T* data() noexcept { return items_.data(); }
    const T* data() const noexcept { return items_.data(); }
    auto begin() noexcept { return items_.begin(); }
    auto end() noexcept { return items_.end(); }
    auto begin() const noexcept { return items_.begin(); }
    auto end() const noexcept { return items_.end(); }

    std::vector<T>& vector() noexcept { return items_; }
    const std::vector<T>& vector() const noexcept { return items_; }

    bool operator==(const Array& o) const { return lbound_ == o.lbound_ && items_ == o.items_; }

private:
    void check(int64_t i) const
    {
        if (!inRange(i))
            throw RuntimeError(ErrSubscript);
    }

    int32_t lbound_ = 0;
    std::vector<T> items_;
};

} // namespace vb
