#pragma once
// Answers to modal windows that cannot hang the run. An answer runs while the
// window's modal loop waits; a failed ASSERT inside it returns early, often
// before the click that would close the window, and the loop would then wait
// for ever. answerModal runs the answer, reports its failures as they are,
// and closes the window if the answer left it open, so the loop ends and the
// test goes on to fail. A window left open by an answer whose checks all
// passed is a failure of its own (its OK or Cancel did not close it).
#include <exception>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

namespace modalguard {

// The window's name in a failure message.
inline std::string nameOf(const QWidget* w)
{
    if (!w)
        return "(none)";
    QString n = w->windowTitle();
    if (n.isEmpty())
        n = w->objectName();
    return std::string(w->metaObject()->className()) + (n.isEmpty() ? "" : " \"" + n.toStdString() + "\"");
}

// Closes `w` whatever its handlers say: a dialog is rejected, a window asked
// to close, and one that refuses (a query on closing) is hidden, which ends
// its modal loop.
inline void forceClose(QWidget* w)
{
    QPointer<QWidget> alive(w);
    if (!alive || !alive->isVisible())
        return;
    if (auto* d = qobject_cast<QDialog*>(alive.data()))
        d->reject();
    if (alive && alive->isVisible())
        alive->close();
    if (alive && alive->isVisible())
        alive->hide();
}

// Closes every modal window and pop-up menu open now, the innermost first.
// Returns how many it closed.
inline int closeAllModal()
{
    int closed = 0;
    for (int guard = 0; guard < 20; ++guard) {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w)
            break;
        forceClose(w);
        ++closed;
        if (w == QApplication::activePopupWidget() || w == QApplication::activeModalWidget())
            break;   // would not close: give up rather than spin
    }
    return closed;
}

namespace detail {
// Runs `answer`, holding back the failures it reports in `results`; returns
// what it threw, if anything.
template <class F>
std::string runHeld(F&& answer, ::testing::TestPartResultArray& results)
{
    std::string thrown;
    ::testing::ScopedFakeTestPartResultReporter held(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    try {
        answer();
    } catch (const std::exception& e) {
        thrown = e.what();
        if (thrown.empty())
            thrown = "an exception";
    } catch (...) {
        thrown = "an exception of unknown type";
    }
    return thrown;
}

// Reports again, to the test, what runHeld held back.
inline void reportAgain(const ::testing::TestPartResultArray& results)
{
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& r = results.GetTestPartResult(i);
        ::testing::internal::AssertHelper(r.type(), r.file_name() ? r.file_name() : "", r.line_number(),
                                          r.message()) = ::testing::Message();
    }
}
} // namespace detail

// Runs `answer` on the modal window `window` (the active modal window when
// null). Its failures are reported as they are; an exception it throws is
// reported as a failure. Afterwards a window still open is closed: silently
// when the answer failed, else with a failure saying it was left open (when
// `mustClose`). Returns true when the answer passed and closed the window or
// was allowed to leave it.
template <class F>
bool answerModal(QWidget* window, F&& answer, bool mustClose = true)
{
    QPointer<QWidget> w(window ? window : QApplication::activeModalWidget());
    const bool knownWindow = !w.isNull();
    const std::string name = nameOf(w);
    ::testing::TestPartResultArray results;
    const std::string thrown = detail::runHeld(answer, results);
    detail::reportAgain(results);
    bool failed = false;
    for (int i = 0; i < results.size(); ++i)
        failed = failed || results.GetTestPartResult(i).failed();
    if (!thrown.empty()) {
        ADD_FAILURE() << "the answer to " << name << " threw: " << thrown;
        failed = true;
    }
    // A close the answer set going may come a moment later.
    if (w && w->isVisible() && !failed && mustClose)
        (void)QTest::qWaitFor([&] { return !w || !w->isVisible(); }, 2000);
    // A failed answer that did not know its window: the pop-up or modal
    // window open now is the one waiting on it.
    if (!knownWindow && failed) {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        w = QApplication::activeModalWidget();
    }
    if (w && w->isVisible() && (failed || mustClose)) {
        if (!failed)
            ADD_FAILURE() << "the answer left " << name << " open; closed it";
        forceClose(w);
        return false;
    }
    return !failed;
}

// The same, where what the answer answers is whatever modal window is active
// when it starts (none: the answer just runs guarded).
template <class F>
bool answerActiveModal(F&& answer, bool mustClose = true)
{
    return answerModal(nullptr, std::forward<F>(answer), mustClose);
}

} // namespace modalguard
