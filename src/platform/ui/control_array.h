#pragma once
// Control arrays: controls sharing one name, addressed by index, whose events
// carry the index. Element 0 (or whichever indexes the design has) is added
// with add(); Load(i) makes a new element as a copy of the lowest one (same
// container, geometry, caption settings are up to the caller), hidden, as the
// original's Load statement does. Unload(i) destroys it.
//
//   ControlArray<SSRibbon> KaisuBtn;
//   KaisuBtn.onEach([this](int i, SSRibbon& b) {
//       b.Click = [this, i](int v) { OnKaisuBtnClick(i, v); };
//   });
//   KaisuBtn.add(0, new SSRibbon(panel));
#include <functional>
#include <map>

#include <QPointer>
#include <QWidget>

#include "platform/vb/error.h"

namespace platform {

enum ControlArrayErrors { ErrControlArrayElementMissing = 340, ErrControlArrayElementExists = 360 };

template <class T>
class ControlArray {
public:
    using Factory = std::function<T*(QWidget* parent)>;

    ControlArray() = default;
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;
    ~ControlArray() = default; // the widgets belong to their containers

    // Wires each element's events; runs for present and future elements.
    void onEach(std::function<void(int index, T& control)> wire)
    {
        wire_ = std::move(wire);
        for (auto& [i, c] : items_)
            if (c)
                wire_(i, *c);
    }
    // How Load makes a new element (default: `new T(parent)`).
    void setFactory(Factory f) { factory_ = std::move(f); }

    // Adds a designed element. Error 360 when the index is taken.
    T& add(int index, T* control)
    {
        if (exists(index))
            throw vb::RuntimeError(ErrControlArrayElementExists);
        items_[index] = control;
        control->setIndex(index);
        if (wire_)
            wire_(index, *control);
        return *control;
    }

    // Load: a new hidden element in the container of the lowest element, at
    // its place. Error 360 when taken, 340 when the array is empty.
    T& Load(int index)
    {
        if (exists(index))
            throw vb::RuntimeError(ErrControlArrayElementExists);
        T* first = lowest();
        if (!first)
            throw vb::RuntimeError(ErrControlArrayElementMissing);
        QWidget* parent = first->parentWidget();
        T* c = factory_ ? factory_(parent) : new T(parent);
        c->setGeometry(first->geometry());
        c->hide();
        return add(index, c);
    }

    // Unload: destroys the element. Error 340 when there is none.
    void Unload(int index)
    {
        auto it = items_.find(index);
        if (it == items_.end() || !it->second)
            throw vb::RuntimeError(ErrControlArrayElementMissing);
        T* c = it->second.data();
        items_.erase(it);
        c->hide();
        c->deleteLater();
    }

    bool exists(int index) const
    {
        auto it = items_.find(index);
        return it != items_.end() && it->second;
    }
    // Element access; error 340 when the index has no element.
    T& operator()(int index) const
    {
        auto it = items_.find(index);
        if (it == items_.end() || !it->second)
            throw vb::RuntimeError(ErrControlArrayElementMissing);
        return *it->second;
    }
    T* find(int index) const
    {
        auto it = items_.find(index);
        return it == items_.end() ? nullptr : it->second.data();
    }
    // Bounds of the loaded indexes; ubound() < lbound() when empty.
    int lbound() const { prune(); return items_.empty() ? 0 : items_.begin()->first; }
    int ubound() const { prune(); return items_.empty() ? -1 : items_.rbegin()->first; }
    int Count() const { prune(); return int(items_.size()); }

    template <class F>
    void forEach(F f) const
    {
        prune();
        for (auto& [i, c] : items_)
            f(i, *c);
    }

private:
    void prune() const
    {
        for (auto it = items_.begin(); it != items_.end();)
            it = it->second ? std::next(it) : items_.erase(it);
    }
    T* lowest() const
    {
        prune();
        return items_.empty() ? nullptr : items_.begin()->second.data();
    }
    mutable std::map<int, QPointer<T>> items_;
    std::function<void(int, T&)> wire_;
    Factory factory_;
};

} // namespace platform
