/*
 * Drives the wait window and the progress dialog through known values and checks the bar, the
 * error for a maximum out of range, and which other windows are disabled meanwhile. The forms are
 * shared instances, so each test ends with unload() to keep its state out of the next.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/wait_form.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"

namespace {
class Plain : public platform::DefaultForm<Plain> {};
} // namespace

TEST(WaitForm, ProgressByCountAndByValue)
{
    WaitForm& w = WaitForm::instance();
    w.SetMessage(QStringLiteral("３次元データ作成中．．．"));
    w.SetMax(3);
    std::vector<double> bars;
    for (int i = 0; i < 3; ++i) {
        w.CountUp();
        bars.push_back(w.BarValue());
    }
    // One to three counts of 3 are 33.3, 66.7 and 100 percent; the fraction is cut off, so the
    // second is 66, not 67.
    EXPECT_EQ(bars, (std::vector<double>{33, 66, 100}));
    w.SetMax(100);
    w.SetValue(150);
    EXPECT_EQ(w.BarValue(), 150);
    EXPECT_EQ(w.Count(), 150);
    // A maximum of 0 never divides: the bar keeps its value.
    w.SetMax(0);
    w.CountUp();
    w.SetValue(5);
    EXPECT_EQ(w.BarValue(), 150);
    EXPECT_THROW(w.SetMax(40000), vb::RuntimeError);
    WaitForm::unload();
}

TEST(WaitForm, EnablesOnlyTheWindowsItDisabled)
{
    Plain& a = Plain::instance();
    a.setEnabled(false);   // disabled for its own reasons
    {
        auto other = std::make_unique<Plain>();
        other->load();
        // Getting the instance is enough to disable other; unload() enables it again.
        WaitForm& w = WaitForm::instance();
        EXPECT_FALSE(other->isEnabled());
        (void)w;
        WaitForm::unload();
        EXPECT_TRUE(other->isEnabled());
        other->unloadForm();
    }
    EXPECT_FALSE(a.isEnabled());
    Plain::unload();
}

TEST(ProgressDlg, PercentRoundsHalvesToEven)
{
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    ProgressDlg& d = ProgressDlg::instance();
    EXPECT_EQ(d.Max(), 1);
    d.setMax(8);
    d.setValue(1);
    // 1 of 8 is 12.5 percent and the half goes to the even 12; below, 1 of 40 is 2.5 and gives 2.
    EXPECT_EQ(d.Percent(), 12);
    d.setMax(40);
    d.setValue(1);
    EXPECT_EQ(d.Percent(), 2);
    d.setValue(30);
    EXPECT_EQ(d.Percent(), 75);
    d.setMax(0);
    d.setValue(1);
    EXPECT_EQ(d.Percent(), 0);   // setting Max emptied the bar; Max 0 leaves it
    d.setMax(4);
    d.setValue(3);
    d.setMax(0);
    EXPECT_EQ(d.Percent(), 0);
    d.setParentForm(&d);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("Progress Parent Form")});
    ProgressDlg::unload();
}
