#pragma once
// "階段情報変更": the step counts of a stair's parts and the stair's bottom
// and top levels, edited on a small plan of the whole stair.
#include <array>
#include <cstdint>

#include "platform/ui/form.h"
#include "platform/vb/array.h"

namespace platform {
class CheckBox;
class CommandButton;
class Label;
class PictureBox;
class TextBox;
} // namespace platform

// The dialog's working copy of one part; confirmed edits reach the drawing.
struct KaidanPart {
    int16_t Node = 0;
    int16_t Steps = 0;
    int16_t Flags = 0;
    int16_t Code = 0;
};

class KaidanEditForm : public platform::DefaultForm<KaidanEditForm> {
public:
    KaidanEditForm();

    // Loads the stair of that part (any part of the ring) and draws it.
    void SetCurData(int16_t node);
    // Clears the mask bits in every part's code word; a confirm writes them.
    void AllFlagOff(int16_t mask);

    int16_t SelectedPart() const { return selected_; }
    int16_t HeadNode() const { return head_; }
    int16_t PartCount() const { return count_; }
    const KaidanPart& Part(int16_t i) const { return parts_[i]; }

    platform::PictureBox* Picture1 = nullptr;   // the preview
    platform::Label* lblSteps = nullptr;        // "段数"
    platform::TextBox* txtSteps = nullptr;
    // Index 0 the end ("終点高", top level), 1 the start ("起点高", bottom level).
    std::array<platform::Label*, 2> lblLevel{};
    std::array<platform::TextBox*, 2> txtLevel{};
    platform::CommandButton* cmdSet = nullptr;      // "設定"
    platform::CommandButton* cmdCancel = nullptr;   // "ｷｬﾝｾﾙ"
    platform::CheckBox* chkNo3D = nullptr;          // "３次元化しない", hidden
    platform::Label* lblKind = nullptr;             // kind of the selected part, hidden

protected:
    void OnFormLoad() override;

private:
    void DrawPreview();
    int16_t FindPart(int16_t node) const;
    void ShowPartInfo();
    int16_t HitTestPart(float x, float y) const;
    void ShowAutoLevel(int16_t index);
    void checkStepBox();
    void OnPicture1MouseDown(int button, int shift, float x, float y);
    void OnSetClick();

    int16_t head_ = -1;
    int16_t selected_ = -1;
    vb::Array<KaidanPart> parts_;
    int16_t count_ = 0;
    QString stepsAtFocus_;
};
