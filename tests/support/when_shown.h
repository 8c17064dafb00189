#pragma once
// Acts on a window once it shows (windows opened from inside a handler show
// later); gives up after a few seconds so a missing window fails the test
// instead of hanging it. The act runs guarded: a failed check or an
// exception inside it still ends a modal window's loop (see modal_guard.h),
// and a modal window the act leaves open fails the test and is closed.
#include <functional>

#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/modal_guard.h"

template <class T>
void whenShown(std::function<void(T&)> act, int tries = 500)
{
    QTimer::singleShot(10, [act, tries] {
        T* w = T::existing();
        if (w && w->isVisible()) {
            modalguard::answerModal(w, [&] { act(*w); }, w->windowModality() != Qt::NonModal);
            return;
        }
        if (tries > 0)
            whenShown<T>(act, tries - 1);
        else
            ADD_FAILURE() << "window not shown";
    });
}
