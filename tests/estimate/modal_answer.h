#pragma once
// Answers a modal window of one type each time it shows: step i runs at the
// i-th showing (the last step again for later ones). A step is expected to
// close the window, as the user's button click does.
#include <algorithm>
#include <functional>
#include <vector>

#include <QTimer>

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
        steps_[i](*f);
        // Closed by the step: the next showing (perhaps at once) is new.
        busy_ = f->isVisible();
    }
    std::vector<std::function<void(Form&)>> steps_;
    QTimer timer_;
    bool busy_ = false;
};
