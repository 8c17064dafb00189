// Preview of a part file (a fitting's drawing pattern) fitted into a picture
// box. The part is loaded into a temporary part that is released again.
#include "program/program_globals.h"
#include "model3d/store/td_class.h"
#include "platform/draw/picturebox.h"
#include "platform/vb/error.h"
#include "sheets/document/cad_module.h"

namespace CADModule {

void DrawTateguPartPreview(platform::PictureBox& box, const QString& file)
{
    const int16_t t = CreateTempPart();
    int16_t fileNo = 0;
    if (LoadPartFile(file, t, fileNo)) {
        SetPartHoldFlag(t);
        const int16_t prev = SelectPart(t);
        PlanPoint mn, mx;
        CommonModule::ResetBounds(mn, mx);
        GetPartExtent(t, mn, mx);
        const double boxW = box.width(), boxH = box.height();
        // A part of one point has no size to fit: nothing is drawn.
        if (mx.x >= mn.x && mx.y >= mn.y && (mx.x > mn.x || mx.y > mn.y) && boxW > 0 && boxH > 0) {
            const float w = float(double(mx.x) - mn.x) * 1.1f;
            const float h = float(double(mx.y) - mn.y) * 1.1f;
            float r = float(w / boxW);
            if (r < float(h / boxH))
                r = float(h / boxH);
            box.setScaleWidth(float(r * boxW));
            box.setScaleHeight(float(r * boxH));
            box.setScaleLeft(mn.x + ((double(mx.x) - mn.x) - box.ScaleWidth()) / 2);
            box.setScaleTop(mn.y + ((double(mx.y) - mn.y) - box.ScaleHeight()) / 2);
            if (gDebug)
                box.setBackColor(0xE6F0F0);   // RGB(240, 240, 230)
            box.Cls();
            PrinterModule::SetTDClass(std::make_shared<TDClass>());
            // A part that cannot be drawn (scale 0, a failing logo) leaves
            // what was drawn of it.
            try {
                DrawSheetPart(box, t, 1.0f);
            } catch (const vb::RuntimeError&) {
            }
        }
        SelectPart(prev);
    }
    ReleasePart(t);
}

} // namespace CADModule
