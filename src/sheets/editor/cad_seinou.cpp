// The performance sheet's bar: storey buttons of each figure family under
// their labels, chosen by the book's name; the form-object bar.
#include <cmath>

#include <QWidget>

#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/view_codes.h"
#include "sheets/editor/cad_form.h"

namespace {

// Slots (1-based) of the storey buttons and of the label placeholders.
constexpr int kStoreySlots[14] = {2, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15, 16, 18, 19};
// Each label slot precedes its group of storey slots: 1 heads 2 to 4, 5 heads 6 to 8, and the
// last, 17, heads 18 and 19.
constexpr int kLabelSlots[5] = {1, 5, 9, 13, 17};

// One row per book name. Keys have no slot of their own: the position in the list decides it,
// through kStoreySlots.
struct BookButtons {
    const char16_t* book;
    std::initializer_list<const char16_t*> labels;
    std::initializer_list<const char*> keys;
};

// Keys must stay in step with the labels in groups of three. In the first row the T keys take
// slots 2 to 4 under label 1, and kXm and kYm take 14 and 15 under the fourth label at 13.
// OnToolbar5ButtonClick matches the storey keys by spelling, so rename them in both places.
const BookButtons kBooks[] = {
    {u"壁量計算", {u"剛心", u"柱補強", u"充足", u"見付"},
     {"kT1F", "kT2F", "kT3F", "kC1F", "kC2F", "kC3F", "kJ1F", "kJ2F", "kJ3F", "kXm", "kYm"}},
    {u"Ｑ値計算", {}, {}},
    {u"単純開口率", {u"開口"}, {"kK1F", "kK2F", "kK3F"}},
    {u"収納率", {u"収納"}, {"kS1F", "kS2F", "kS3F"}},
    {u"換気計算", {u"換気"}, {"k1F", "k2F", "k3F"}},
    {u"建具表", {u"配置図"}, {"kTa1F", "kTa2F", "kTa3F"}},
};

} // namespace

// Rebuilds the bar for the book that holds the working part. Without such a book it returns early
// and leaves the bar as it was.
void CADForm::SetupSeinouButtons()
{
    const int16_t book = CADModule::FindBookOfPart(WorkLayer);
    if (book < 0 || !CADModule::gCadBook.find(book))
        return;
    const QString name = CADModule::gCadBook[book].Name;
    std::vector<QString> labels;
    std::vector<QString> keys;
    // The name must match exactly. For an unlisted book both lists stay empty, and the steps below
    // then hide the labels and buttons.
    for (const BookButtons& b : kBooks)
        if (name == QString::fromUtf16(b.book)) {
            for (const char16_t* l : b.labels)
                labels.push_back(QString::fromUtf16(l));
            for (const char* k : b.keys)
                keys.push_back(QString::fromLatin1(k));
            break;
        }
    for (int i = 0; i < 5; ++i) {
        if (i < int(labels.size()))
            SSPanel11[i]->setCaption(labels[std::size_t(i)]);
        SSPanel11[i]->setVisible(i < int(labels.size()));
    }
    // Every key goes before any is given: a book's keys may be another
    // slot's keys of the book before.
    for (int slot : kStoreySlots) {
        platform::ToolbarButton& b = Toolbar5->Buttons(slot);
        b.setVisible(false);
        b.setKey(QString());
    }
    if (keys.size() > 1) {
        for (std::size_t i = 0; i < keys.size() && i < std::size(kStoreySlots); ++i) {
            platform::ToolbarButton& b = Toolbar5->Buttons(kStoreySlots[i]);
            const QString& k = keys[i];
            b.setKey(k);
            b.setVisible(true);
            QString image;
            // The picture follows from a character in the key, so families share images: kTa2F
            // gets k2F and kXm gets kX. The tests are not exclusive; a key with two of these
            // characters would take the later image.
            if (k.contains(QLatin1Char('1')))
                image = QStringLiteral("k1F");
            if (k.contains(QLatin1Char('2')))
                image = QStringLiteral("k2F");
            if (k.contains(QLatin1Char('3')))
                image = QStringLiteral("k3F");
            if (k.contains(QLatin1Char('X')))
                image = QStringLiteral("kX");
            if (k.contains(QLatin1Char('Y')))
                image = QStringLiteral("kY");
            if (!image.isEmpty())
                b.setImage(image);
        }
    }
    // The labels over their placeholders, right-aligned in them.
    for (int i = 0; i < 5; ++i) {
        const platform::ToolbarButton& slot = Toolbar5->Buttons(kLabelSlots[i]);
        // The label takes 80 percent of the slot and ends 25 twips before its right edge. In a
        // slot 1000 wide, p is 800 and the label runs from 175 to 975.
        const int32_t p = vb::CLng(double(slot.Width()) * 0.8);
        const int left = slot.Left() + slot.Width() - p - 25;
        // Centres a label 285 twips high: a slot of height 405 leaves 60 above it.
        const int top = slot.Top() + (slot.Height() - 285) / 2;
        // Slot positions are in twips relative to the toolbar; they become pixels and then
        // SSPanel10's coordinates before the label is placed.
        const QPoint at = Toolbar5->mapTo(SSPanel10, QPoint(platform::twipsToPixels(left), platform::twipsToPixels(top)));
        SSPanel11[i]->setGeometry(at.x(), at.y(), platform::twipsToPixels(p), platform::twipsToPixels(285));
        SSPanel11[i]->raise();
    }
}

// Turns a key into a family and storey. k runs from 1, as MakeTaihekiKaikouData expects, while the
// other methods get the 0-based index.
void CADForm::OnToolbar5ButtonClick(platform::ToolbarButton& button)
{
    const int16_t s = CADModule::PageScaleCode(CurScale);
    const QString key = button.Key();
    for (int16_t k = 1; k <= 3; ++k) {
        const int16_t index = int16_t(k - 1);
        // Compares the whole key, so family "T" does not catch kTa1F, and the empty family matches
        // just k1F to k3F.
        auto is = [&](const char* family) { return key == QStringLiteral("k%1%2F").arg(QLatin1String(family)).arg(k); };
        if (is("T"))
            MakeTaihekiKaikouData(k, s, int16_t(18 + k), 1);
        else if (is("K"))
            MakeTaihekiKaikouData(k, s, int16_t(21 + k), 2);
        else if (is("S"))
            MakeSyuunouFig(index, s);
        else if (is("C"))
            MakeCyukyakuFig(index, s);
        else if (is("J"))
            MakeJyusokuFig(index, s);
        else if (is(""))
            MakeKankiFig(index, s);
        else if (is("Ta"))
            MakeTateguHaichiFig(index, s);
    }
}

void CADForm::OnToolbar7ButtonClick(platform::ToolbarButton& button)
{
    const int16_t s = CADModule::PageScaleCode(CurScale);
    for (int16_t k = 1; k <= 3; ++k)
        if (button.Key() == QStringLiteral("k%1F").arg(k))
            MakeKankiFig(int16_t(k - 1), s);
}

// Uses a template widget to size a new form object, then records it as a sheet element at the
// visible corner.
void CADForm::OnToolbar6ButtonClick(platform::ToolbarButton& button)
{
    QWidget* t = MakeCadObject(button.Key());
    if (!t)
        return;
    // Saved after the null test and before the element is added, so a key without an object leaves
    // no undo step.
    CADModule::SaveUndo();
    QFont f = t->font();
    // The size runs against the zoom, cut to two decimals: a ZoomRate of 1.5 gives 6 points, 0.7
    // gives 12.85.
    f.setPointSizeF(std::trunc(9.0 / double(ZoomRate) * 100) / 100);
    t->setFont(f);
    t->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
    // The template stands at the corner of the page part the picture shows.
    const int32_t left = vb::CLng(Picture1->ScaleLeft());
    const int32_t top = vb::CLng(Picture1->ScaleTop());
    const QPointF a = Picture1->toPixel(left, top);
    t->move(int(std::lround(a.x())), int(std::lround(a.y())));
    // Converts widget pixels to the picture's scale units: 100 pixels in a picture 600 wide with a
    // ScaleWidth of 12000 give 2000. The max keeps a picture of zero width from dividing by zero.
    const int32_t w = vb::CLng(double(t->width()) * Picture1->ScaleWidth() / std::max(1, Picture1->width()));
    const int32_t h = vb::CLng(double(t->height()) * Picture1->ScaleHeight() / std::max(1, Picture1->height()));
    t->setVisible(true);
    CADModule::AddFormObjectElement({left, top}, w, h, button.Key());
    t->setVisible(false);
    AllDraw();
}
