#pragma once
// The hidden work window, loaded for the program's lifetime: the scratch
// pictures of the image and export code live here, and it answers the other
// instances (a second start activates the plan window through it).
#include "platform/ui/form.h"

namespace platform {
class PictureBox;
struct LocalMessage;
} // namespace platform

class WorkForm : public platform::DefaultForm<WorkForm> {
public:
    WorkForm();
    platform::PictureBox* Picture1 = nullptr;
    // A message from another start of the program.
    void OnLocalMessage(const platform::LocalMessage& message);
};
