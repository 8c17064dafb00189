#pragma once
// Acts on a window once it shows (windows opened from inside a handler show
// later); gives up after a few seconds so a missing window fails the test
// instead of hanging it.
#include <functional>

#include <QTimer>
#include <gtest/gtest.h>

template <class T>
void whenShown(std::function<void(T&)> act, int tries = 500)
{
    QTimer::singleShot(10, [act, tries] {
        T* w = T::existing();
        if (w && w->isVisible()) {
            act(*w);
            return;
        }
        if (tries > 0)
            whenShown<T>(act, tries - 1);
        else
            ADD_FAILURE() << "window not shown";
    });
}
