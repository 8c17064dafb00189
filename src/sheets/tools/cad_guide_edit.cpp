// The setback distance typed in place: a click on a guide label lays the
// text box over it, and every accepted keystroke rebuilds the setback
// outline from the values of all labels.
#include <QRegularExpression>

#include "elements/fixtures/shikichi_module.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/vb/error.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"

using namespace CADModule;

namespace {

const QString kGuide = QStringLiteral("GuideLabel");
constexpr int32_t kMaxSetback = 5000;

// The distance a caption holds; 0 when it holds none.
int32_t captionValue(const QString& caption)
{
    bool ok = false;
    const int32_t v = caption.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

bool CADForm::PressOnGuideLabel(float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    for (int16_t i = 0; i < GuideCount; ++i) {
        if (!pic.hasOverlay(kGuide, i))
            continue;
        const platform::OverlayLabel& g = pic.Label(kGuide, i);
        if (g.Visible && x >= g.Left && x <= g.Left + g.Width && y >= g.Top && y <= g.Top + g.Height) {
            OnGuideLabelClick(i);
            return true;   // the label takes the press, whatever the tool
        }
    }
    return false;
}

void CADForm::OnGuideLabelClick(int16_t index)
{
    if (ToolState != 11)
        return;
    platform::PictureBox& pic = *Picture1;
    if (!pic.hasOverlay(kGuide, index))
        return;
    if (EditGuideIndex != -1 && pic.hasOverlay(kGuide, EditGuideIndex))
        pic.Label(kGuide, EditGuideIndex).Visible = true;
    EditGuideIndex = index;
    platform::OverlayLabel& g = pic.Label(kGuide, index);
    g.Visible = false;
    Text1->Tag.clear();
    Text1->setText(g.Caption.trimmed());
    const QPointF a = pic.toPixel(g.Left, g.Top);
    const QPointF b = pic.toPixel(g.Left + g.Width, g.Top + g.Height);
    Text1->setGeometry(QRectF(a, b).toRect());
    Text1->Tag = QString::number(index);
    // A new opening takes its own snapshot at its first change.
    guideEditSnapshot_ = false;
    Text1->setVisible(true);
    Text1->raise();
    Text1->setSelStart(0);
    Text1->setSelLength(int(Text1->Text().size()));
    Text1->SetFocus();
    pic.Refresh();
}

void CADForm::OnText1Change()
{
    if (Text1->Tag.isEmpty())
        return;
    bool ok = false;
    const int16_t index = int16_t(Text1->Tag.toInt(&ok));
    platform::PictureBox& pic = *Picture1;
    if (!ok || !pic.hasOverlay(kGuide, index))
        return;
    platform::OverlayLabel& label = pic.Label(kGuide, index);
    // Only digits can be typed; a pasted negative or over-long number is
    // refused like any distance above the limit.
    const QString text = Text1->Text().trimmed();
    qlonglong value = 0;
    bool refuse = false;
    if (!text.isEmpty()) {
        const qlonglong v = text.toLongLong(&ok);
        if (ok)
            value = v;
        static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
        refuse = ok ? (v < 0 || v > kMaxSetback) : number.match(text).hasMatch();
        if (!ok)
            value = 0;
    }
    if (refuse) {
        vb::Beep();
        Text1->setText(label.Caption.trimmed());
        return;
    }
    try {
        label.Caption = QLatin1Char(' ') + QString::number(value) + QLatin1Char(' ');
        vb::Array<int32_t> distances;
        distances.redim(0, std::max<int>(GuideCount - 1, 0));
        for (int16_t i = 0; i < GuideCount; ++i)
            distances[i] = pic.hasOverlay(kGuide, i) ? captionValue(pic.Label(kGuide, i).Caption) : 0;
        const int16_t outline = GetGroupMemberInfo(SetbackGroup, 1);
        const int16_t setback = GetGroupMemberInfo(SetbackGroup, 2);
        if (outline == -1 || setback == -1)
            return;
        // One snapshot for the whole edit of this box.
        if (!guideEditSnapshot_) {
            SaveUndo();
            guideEditSnapshot_ = true;
        }
        ShikichiModule::SetShikichiSetbacks(outline, setback, distances);
        AllDraw();
    } catch (const vb::RuntimeError&) {
        // What was applied stays.
    }
}

void CADForm::OnText1GotFocus() {}

void CADForm::OnText1KeyPress(int& keyAscii)
{
    if (keyAscii == 13 || keyAscii == 10) {
        keyAscii = 0;
        return;
    }
    if (keyAscii < 32 || (keyAscii >= '0' && keyAscii <= '9'))
        return;
    vb::Beep();
    keyAscii = 0;
}

void CADForm::OnText1LostFocus()
{
    bool ok = false;
    const int index = Text1->Tag.toInt(&ok);
    if (GuideCount != 0 && ok && Picture1->hasOverlay(kGuide, index))
        Picture1->Label(kGuide, index).Visible = true;
    Text1->setVisible(false);
    Text1->Tag.clear();
    EditGuideIndex = -1;
    Picture1->Refresh();
}
