#pragma once
// The last guard against a test that waits for ever on a modal window or a
// pop-up menu nobody answers: a window that stays open longer than the limit
// while the event loop runs fails the running test and is closed, with every
// modal window over it, so its loop ends and the run goes on.
#include <chrono>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/modal_guard.h"

namespace modalwatchdog {

class Watchdog : public QObject {
public:
    explicit Watchdog(int limitMs) : limitMs_(limitMs)
    {
        clock_.start();
        qApp->installEventFilter(this);
        tick_.setInterval(100);
        QObject::connect(&tick_, &QTimer::timeout, this, [this] { check(); });
        tick_.start();
    }
    ~Watchdog() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }
    int limitMs() const { return limitMs_; }
    void setLimitMs(int ms) { limitMs_ = ms; }
    // Windows closed so far for staying open too long.
    int closed() const { return closed_; }

    static Watchdog*& instance()
    {
        static Watchdog* w = nullptr;
        return w;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) {
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) {
                if (e->type() == QEvent::Show)
                    shownAt_.insert(w, clock_.elapsed());
                else
                    shownAt_.remove(w);
            }
        }
        return false;
    }

private:
    void check()
    {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w || !shownAt_.contains(w))
            return;
        const qint64 open = clock_.elapsed() - shownAt_.value(w);
        if (open < limitMs_)
            return;
        ADD_FAILURE() << modalguard::nameOf(w) << " stayed open " << open
                      << " ms with nothing answering it (a failed check in its answer, or an answer never queued);"
                         " closed it";
        ++closed_;
        modalguard::closeAllModal();
    }

    int limitMs_;
    int closed_ = 0;
    QElapsedTimer clock_;
    QHash<QWidget*, qint64> shownAt_;
    QTimer tick_;
};

// Sets the limit for a while (a test of the watchdog itself).
class ScopedLimit {
public:
    explicit ScopedLimit(int ms)
    {
        if (Watchdog* w = Watchdog::instance()) {
            kept_ = w->limitMs();
            w->setLimitMs(ms);
        }
    }
    ~ScopedLimit()
    {
        if (Watchdog* w = Watchdog::instance())
            w->setLimitMs(kept_);
    }

private:
    int kept_ = 0;
};

} // namespace modalwatchdog
