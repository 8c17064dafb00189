#pragma once
// "パース保存": saves one view of the house (perspective, storey plan, site
// plan, elevation, section, a storey's bird's-eye plan) as a 24-bit BMP or
// a JPEG at screen size, half or quarter of its pixels, or printer size.
// The caller puts the dialog into a mode and shows it modally; Exec and
// ShikichiOut save unattended to a given path.
#include <cstdint>

#include <QImage>
#include <QString>

#include "model3d/store/view_record.h"
#include "plan/geometry/plan_types.h"
#include "platform/ui/form.h"

namespace platform {
class CheckBox;
class CommandButton;
class Frame;
class Label;
class OptionButton;
class PictureBox;
class Slider;
class SSPanel;
} // namespace platform

class PersSaveForm : public platform::DefaultForm<PersSaveForm> {
public:
    enum Mode : int16_t { kPers = 0, kHeimen = 1, kRitumen = 2, kShikichi = 3, kChoukan = 4, kDanmen = 5, kTenkai = 6 };

    PersSaveForm();

    void PersMode();
    // dimensions: whether the plan window shows dimension lines, which
    // presets "寸法".
    void HeimenMode(int16_t storey, int16_t layer, int16_t dimensions = 0);
    void RitumenMode(const QString& name, int16_t direction);
    void DanmenMode(const QString& name, int16_t direction);
    void ChoukanMode(int16_t storey);
    void TenkaiMode(int16_t storey, int16_t room, int32_t sx, int32_t sy, int32_t ex, int32_t ey);
    // Saves to path without showing anything.
    void Exec(const QString& path);
    // The site plan (storey 0) saved unattended.
    void ShikichiOut(const QString& path);

    QString FileName() const { return fileName_; }
    void setFileName(const QString& name);
    platform::PictureBox* pic() const { return pic_; }
    void setPic(platform::PictureBox* picture) { pic_ = picture; }
    void GetBound(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    int16_t mode() const { return mode_; }
    QString defaultName() const { return defaultName_; }
    // The last file written; empty while none.
    QString savedFile() const { return saved_; }

    // The renderers, each at a size factor (1 screen, 1/√2, 0.5, 4 printer).
    void MakePrinterSizePers(float factor);
    void MakePrinterSizeHeimen(float factor);
    void MakePrinterSizeRitumen(float factor);
    void MakePrinterSizeChoukan(float factor);
    void MakePrinterSizeDanmen(float factor);
    void MakePrinterSizeTenkai(float factor);
    void DrawSikitizu(platform::PictureBox& picture);
    static void GetSiteExtent(PlanPoint& mn, PlanPoint& mx);

    // Whether a name is written as JPEG (".jpg", ".jpeg", any case).
    static bool isJpegName(const QString& name);
    // A width and height brought within limit pixels, keeping their ratio.
    static void limitSize(int32_t& width, int32_t& height, int32_t limit);
    // A length in mm as pixels at 1:100 on the screen, times factor.
    static int32_t pixelsAt100(double mm, double factor);

    platform::SSPanel* SSPanel5 = nullptr;          // options panel
    platform::Frame* SSFrame1 = nullptr;            // "解像度"
    platform::OptionButton* Option1[4] = {};        // 0 "画面", 1 "印刷", 2 "画面 1/4", 3 "画面 1/2"
    platform::Frame* SSFrame2 = nullptr;            // "画質（ＪＰＥＧのみ有効）"
    platform::Slider* Slider1 = nullptr;
    platform::Label* Label1[2] = {};
    platform::Frame* SSFrame3 = nullptr;            // "表示"
    platform::CheckBox* Check1[3] = {};             // "外構", "寸法", "下図"
    platform::CheckBox* Check2 = nullptr;           // "白黒"
    platform::CommandButton* Command1[2] = {};      // "OK", "ｷｬﾝｾﾙ"
    platform::SSPanel* SSPanel1 = nullptr;          // progress panel
    platform::SSPanel* SSPanel3 = nullptr;          // message line
    platform::SSPanel* SSPanel4[2] = {};
    platform::SSPanel* SSPanel2[2] = {};            // drawing and writing bars
    platform::PictureBox* WorkPicture = nullptr;    // off-screen work picture

protected:
    void OnFormKeyDown(int& keyCode, int shift) override;

private:
    void OnOkClick();
    void OnCancelClick();
    void setModeCommon(const QString& caption, int16_t mode, const QString& name, bool planOptions);
    // The work picture sized and cleared white.
    void prepareWork(int32_t width, int32_t height);
    // Puts the finished work picture into the image to save, unless aborted,
    // and empties the work picture.
    void handOver();
    void renderParallel(float factor, bool section);
    void writeFile();

    QString fileName_;
    QString defaultName_;
    QString saved_;
    bool jpeg_ = false;
    platform::PictureBox* pic_ = nullptr;
    bool abort_ = false;
    TDViewSettings viewRec_;
    int16_t mode_ = kPers;
    int16_t direction_ = 0;
    int16_t storey_ = 0;
    int16_t layer_ = -1;
    bool unattended_ = false;
    QString unattendedPath_;
    int32_t bound_[4] = {0, 0, 0, 0};
    int32_t tenkai_[4] = {0, 0, 0, 0};
    int16_t tenkaiRoom_ = -1;
    QImage image_;   // what the imaging component holds
};
