#pragma once
// The small borderless window that runs the 3D text export and shows its
// progress; the caller waits until IsDone.
#include <cstdint>
#include <memory>

#include "platform/ui/form.h"

class QSXClass;

namespace platform {
class Label;
class SSPanel;
} // namespace platform

class QSXWriteForm : public platform::DefaultForm<QSXWriteForm> {
public:
    QSXWriteForm();
    ~QSXWriteForm() override;

    // A non-empty message becomes the caption and switches the progress on;
    // an empty one switches it off and keeps the caption.
    void SetMessage(const QString& message);
    void SetJPGMode(int16_t& flag) { mJpg = flag; }
    // The plan window's dimension switch for the plan images.
    void SetDispSunpou(int16_t on) { mDispSunpou = on; }
    void WriteData();
    bool IsDone() const { return mDone; }
    // What Done carried: false when a file could not be written.
    bool Succeeded() const { return mOk; }
    // Why not, naming the folder and each file that failed, for a message
    // ("" after a success). Read before unloading the window.
    QString Failure() const;

    platform::SSPanel* SSPanel2 = nullptr;
    platform::Label* Label1 = nullptr;
    platform::SSPanel* SSPanel1 = nullptr;
    std::unique_ptr<QSXClass> gQSXObj;

protected:
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;

private:
    void OnQSXBegin();
    void OnQSXProgress(int16_t& percent);
    void OnQSXDone(bool& ok);

    bool mDone = false;
    bool mOk = false;
    bool mShowProgress = false;
    int16_t mJpg = 0;
    int16_t mDispSunpou = 0;
};
