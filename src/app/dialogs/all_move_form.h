#pragma once
// "全階層移動": the whole drawing of all storeys to the top left of the
// drawing area or to its centre.
#include "platform/ui/form.h"

namespace platform {
class CommandButton;
class Label;
} // namespace platform

class AllMoveForm : public platform::DefaultForm<AllMoveForm> {
public:
    AllMoveForm();
    platform::Label* Label1 = nullptr;              // "全階層を"
    platform::CommandButton* cmdTopLeft = nullptr;  // "作画領域の左上へ移動"
    platform::CommandButton* cmdCentre = nullptr;   // "作画領域の中心に移動"
    platform::CommandButton* cmdCancel = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void move(int16_t mode, const QString& done);
};
