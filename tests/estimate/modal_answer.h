#pragma once
// Answers a modal window of one type each time it shows: step i runs at the
// i-th showing (the last step again for later ones). A step is expected to
// close the window, as the user's button click does: one it leaves open (a
// failed check returned early, or its OK did not close it) is closed after
// it, so the modal loop ends and the test goes on to fail.
#include <algorithm>
#include <functional>
#include <vector>

#include <QPointer>
#include <QTimer>

#include "support/modal_guard.h"

template <typename Form>
class ModalAnswer {
public:
    explicit ModalAnswer(std::vector<std::function<void(Form&)>> steps) : steps_(std::move(steps))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    int shown = 0;

private:
    void poll()
    {
        Form* f = Form::existing();
        const bool up = f && f->isVisible() && f->inModalLoop();
        if (!up) {
            busy_ = false;
            return;
        }
        if (busy_ || steps_.empty())
            return;
        busy_ = true;
        const size_t i = std::min(size_t(shown), steps_.size() - 1);
        ++shown;
        QPointer<Form> alive(f);
        modalguard::answerModal(f, [&] { steps_[i](*f); });
        // Closed by the step: the next showing (perhaps at once) is new.
        busy_ = alive && alive->isVisible();
    }
    std::vector<std::function<void(Form&)>> steps_;
    QTimer timer_;
    bool busy_ = false;
};
