#pragma once
// The small borderless window in front of the plan window while the whole
// 3D model is built: it creates the build driver, registers it, runs the
// rebuild check and shows the build's progress as a flood bar. Every window
// that was enabled is disabled from load to unload.
#include <cstdint>
#include <memory>

#include <QList>
#include <QPointer>

#include "platform/ui/form.h"

class TDClass;

namespace platform {
class Label;
class SSPanel;
} // namespace platform

class MakeAll3DForm : public platform::DefaultForm<MakeAll3DForm> {
public:
    MakeAll3DForm();
    void SetMessage(const QString& text);
    // all is handed on to the rebuild check unchanged. True when the model
    // stands built afterwards (false after a failed build).
    bool MakeAllData(int16_t& all);
    // The next MakeAllData builds the exterior only.
    void GaikanOnly();
    int16_t IsGaikanOnly() const { return mGaikanOnly; }
    QString Message() const { return mMessage; }

    platform::SSPanel* SSPanel1 = nullptr;
    platform::SSPanel* SSPanel2 = nullptr;
    platform::Label* Label1 = nullptr;

protected:
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;

private:
    void OnG3DBegin();
    void OnG3DProgress(int16_t& percent);
    void OnG3DDone(bool& ok);
    void EnableAllForms(bool enabled);

    std::shared_ptr<TDClass> g3D;
    QString mMessage;
    int16_t mGaikanOnly = 0;
    QList<QPointer<QWidget>> mDisabled;
};
