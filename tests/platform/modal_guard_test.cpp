// The answers tests give to modal windows: a check that fails inside one, an
// exception, or an answer that forgets to close its window ends the test as
// a failure with the window closed, instead of leaving its modal loop waiting
// for ever; a window nobody answers is closed by the watchdog.
#include <functional>
#include <memory>
#include <stdexcept>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "estimate/modal_answer.h"
#include "platform/ui/form.h"
#include "support/modal_guard.h"
#include "support/modal_watchdog.h"
#include "support/user_input.h"
#include "support/when_shown.h"

namespace {

// A small modal window with an OK button; it may refuse to close, as a
// window that asks before closing does.
class AskForm : public platform::Form {
public:
    AskForm()
    {
        setWindowTitle(QStringLiteral("確認"));
        resize(240, 120);
        ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setGeometry(80, 40, 80, 30);
        QObject::connect(ok, &QPushButton::clicked, this, [this] { hide(); });
        current() = this;
    }
    ~AskForm() override { current() = nullptr; }
    static AskForm*& current()
    {
        static AskForm* f = nullptr;
        return f;
    }
    static AskForm* existing() { return current(); }
    QPushButton* ok = nullptr;
    bool refuseClose = false;

protected:
    void OnFormQueryUnload(int& cancel, int) override { cancel = refuseClose ? 1 : 0; }
};

// How each case answers the window: through which helper, and what goes
// wrong inside the answer.
enum class Via { WhenShown, ModalAnswerSteps, GuardedTimer };
enum class Fault { FatalCheck, NonfatalCheck, LeftOpen, Throws };

Via gVia = Via::WhenShown;
Fault gFault = Fault::FatalCheck;
bool gRefuse = false;
bool gWasOpenAfter = true;
bool gLoopEnded = false;

void faultyAnswer(AskForm& f)
{
    switch (gFault) {
    case Fault::FatalCheck:
        ASSERT_TRUE(f.windowTitle().isEmpty()) << "planted check";
        break;
    case Fault::NonfatalCheck:
        EXPECT_TRUE(f.windowTitle().isEmpty()) << "planted check";
        return;   // without pressing OK
    case Fault::LeftOpen:
        return;
    case Fault::Throws:
        throw std::runtime_error("planted exception");
    }
    EXPECT_USER_CLICK(f.ok);
}

// Opens the window modally with the faulty answer queued; returns once its
// modal loop has ended.
void openWithFaultyAnswer()
{
    AskForm f;
    f.refuseClose = gRefuse;
    std::unique_ptr<ModalAnswer<AskForm>> steps;
    switch (gVia) {
    case Via::WhenShown:
        whenShown<AskForm>(faultyAnswer);
        break;
    case Via::ModalAnswerSteps:
        steps = std::make_unique<ModalAnswer<AskForm>>(std::vector<std::function<void(AskForm&)>>{faultyAnswer});
        break;
    case Via::GuardedTimer:
        QTimer::singleShot(0, [] { modalguard::answerActiveModal([] { faultyAnswer(*AskForm::existing()); }); });
        break;
    }
    f.showModal();
    gLoopEnded = true;
    gWasOpenAfter = f.isVisible();
}

void openUnanswered()
{
    AskForm f;
    f.showModal();
    gLoopEnded = true;
    gWasOpenAfter = f.isVisible();
}

class ModalGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLoopEnded = false;
        gWasOpenAfter = true;
        gRefuse = false;
    }
};

const struct {
    Via via;
    const char* name;
} kVias[] = {{Via::WhenShown, "whenShown"}, {Via::ModalAnswerSteps, "ModalAnswer"}, {Via::GuardedTimer, "answerActiveModal"}};

TEST_F(ModalGuardTest, AFailedAssertInsideAnAnswerFailsTheTestAndClosesTheWindow)
{
    gFault = Fault::FatalCheck;
    for (const bool refuse : {false, true})
        for (const auto& v : kVias) {
            SCOPED_TRACE(std::string(v.name) + (refuse ? ", a window that refuses to close" : ""));
            gVia = v.via;
            gRefuse = refuse;
            gLoopEnded = false;
            EXPECT_FATAL_FAILURE(openWithFaultyAnswer(), "planted check");
            EXPECT_TRUE(gLoopEnded);
            EXPECT_FALSE(gWasOpenAfter);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
}

TEST_F(ModalGuardTest, AFailedExpectationThatLeavesTheWindowOpenFailsOnceAndClosesIt)
{
    gFault = Fault::NonfatalCheck;
    for (const auto& v : kVias) {
        SCOPED_TRACE(v.name);
        gVia = v.via;
        gLoopEnded = false;
        EXPECT_NONFATAL_FAILURE(openWithFaultyAnswer(), "planted check");
        EXPECT_TRUE(gLoopEnded);
        EXPECT_FALSE(gWasOpenAfter);
    }
}

TEST_F(ModalGuardTest, AnAnswerThatPassesButLeavesTheWindowOpenFails)
{
    gFault = Fault::LeftOpen;
    for (const auto& v : kVias) {
        SCOPED_TRACE(v.name);
        gVia = v.via;
        gLoopEnded = false;
        EXPECT_NONFATAL_FAILURE(openWithFaultyAnswer(), "\"確認\" open; closed it");
        EXPECT_TRUE(gLoopEnded);
        EXPECT_FALSE(gWasOpenAfter);
    }
}

TEST_F(ModalGuardTest, AnExceptionInsideAnAnswerFailsTheTestAndClosesTheWindow)
{
    gFault = Fault::Throws;
    for (const auto& v : kVias) {
        SCOPED_TRACE(v.name);
        gVia = v.via;
        gLoopEnded = false;
        EXPECT_NONFATAL_FAILURE(openWithFaultyAnswer(), "planted exception");
        EXPECT_TRUE(gLoopEnded);
        EXPECT_FALSE(gWasOpenAfter);
    }
}

TEST_F(ModalGuardTest, AnAnswerThatPressesOkPassesQuietly)
{
    AskForm f;
    bool answered = false;
    whenShown<AskForm>([&](AskForm& w) {
        answered = true;
        EXPECT_USER_CLICK(w.ok);
    });
    f.showModal();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(ModalGuardTest, TheWatchdogClosesAModalWindowNobodyAnswers)
{
    modalwatchdog::ScopedLimit limit(300);
    EXPECT_NONFATAL_FAILURE(openUnanswered(), "stayed open");
    EXPECT_TRUE(gLoopEnded);
    EXPECT_FALSE(gWasOpenAfter);
}

} // namespace
