#pragma once
// The wait window (message and progress bar; the other windows are disabled
// while it is loaded) and the progress dialog.
#include <cstdint>

#include <QList>
#include <QPointer>

#include "platform/ui/form.h"

namespace platform {
class Label;
class SSPanel;
class Timer;
} // namespace platform

class WaitForm : public platform::DefaultForm<WaitForm> {
public:
    WaitForm();
    void SetMessage(const QString& text);
    // The maximum as a 16-bit integer (error 6 beyond it); the count restarts.
    void SetMax(double maximum);
    void CountUp();
    void SetValue(int16_t value);
    // What the bar was last given, in percent (the bar shows it clamped to 0..100).
    double BarValue() const { return barValue_; }
    int16_t Count() const { return count_; }
    int16_t Max() const { return max_; }
    // Enables or disables every loaded window but this one. Disabling
    // remembers the windows it disabled; enabling gives back only those.
    void EnableAllForms(bool enabled);

    platform::Label* Label1 = nullptr;
    platform::Label* Label2 = nullptr;
    platform::SSPanel* SSPanel2 = nullptr;
    platform::Timer* Timer1 = nullptr;

protected:
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;

private:
    void setBar(double percent);
    int16_t max_ = 0;
    int16_t count_ = 0;
    double barValue_ = 0;
    QList<QPointer<QWidget>> disabled_;
};

class ProgressDlg : public platform::DefaultForm<ProgressDlg> {
public:
    ProgressDlg();
    void setMsg(const QString& text);
    int32_t Max() const { return max_; }
    void setMax(int32_t max);
    int32_t Value() const { return value_; }
    void setValue(int32_t value);
    int Percent() const;
    void setParentForm(QWidget* form);

    platform::Label* Label1 = nullptr;
    platform::SSPanel* ProgPanel = nullptr;

protected:
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;

private:
    int32_t max_ = 1;
    int32_t value_ = 0;
    QPointer<QWidget> parentForm_;
};
