/*
 * Lets the user choose a line's kind or width and its colour, with a sample that follows the
 * choice. Ten options and twelve colour cells feed LineKind, LineWidth and LineColor, and
 * DrawSample carries these to the sample line. A LineWidth of 0 means a thin line of the chosen
 * kind, while 1 to 5 selects a width. SetSensyu and SetColor preset the same state from outside.
 */
#include "sheets/tools/sensyu_form.h"

#include <QApplication>
#include <QPalette>

#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/numeric.h"
#include "sheets/tools/line_sample.h"
#include "sheets/tools/owner_window.h"

namespace {
int px(int twips) { return platform::twipsToPixels(twips); }

// Places a plain widget in twips.
void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}
} // namespace

SensyuForm::SensyuForm()
{
    setCaption(QStringLiteral("線"));
    setWindowFlag(Qt::Tool);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    SSFrame1 = new platform::SSFrame(this, QStringLiteral("線種"));
    SSFrame1->Move(120, 60, 3525, 1770);
    Option1.onEach([this](int i, platform::OptionButton& o) { o.Click = [this, i] { OnOption1Click(i); }; });
    // Options 0 to 4 form the left column of line kinds, 5 to 9 the right column of widths. For
    // example, i = 7 is column 1, row 2, placed at 1860, 840 and captioned 3pt.
    for (int i = 0; i < 10; ++i) {
        const int column = i / 5, row = i % 5;
        const int left = 120 + column * 1740, top = 270 + row * 285;
        auto* o = new platform::OptionButton(SSFrame1, column ? QStringLiteral("%1pt").arg(i - 4) : QString());
        o->Move(left, top, column ? 615 : 255, 255);
        Option1.add(i, o);
        auto* sample = new SheetDialogs::LineSample(SSFrame1);
        place(sample, column ? left + 660 : left + 300, top, column ? 900 : 1260, 255);
        sample->setBorderStyle(column ? 1 : i + 1);
        sample->setBorderWidth(column ? i - 3 : 1);
        // A click on the sample line selects the option beside it.
        sample->Click = [o] { o->setValue(true); };
        Line1[std::size_t(i)] = sample;
    }
    Option1(0).setChecked(true);

    SSFrame2 = new platform::SSFrame(this, QStringLiteral("色"));
    SSFrame2->Move(120, 1860, 3525, 690);
    const QColor face = QApplication::palette().color(QPalette::Button);
    // Colours are stored with red in the low byte: black, red, blue, green. The other eight cells
    // start in the button face colour.
    const int32_t designed[4] = {0x000000, 0x0000FF, 0xFF0000, 0x00FF00};
    Label1.onEach([this](int i, platform::Label& l) {
        l.Click = [this, i] { OnLabel1Click(i); };
        l.DblClick = [this, i] { OnLabel1DblClick(i); };
    });
    for (int i = 0; i < 12; ++i) {
        auto* cell = new platform::Label(SSFrame2);
        cell->Move(150 + i * 270, 270, 285, 285);
        cell->setBorderStyle(1);
        cell->setAutoFillBackground(true);
        cellColour_[std::size_t(i)] = i < 4 ? designed[i] : int32_t(vb::fromQColor(face));
        cell->setBackColor(vb::toQColor(uint32_t(cellColour_[std::size_t(i)])));
        Label1.add(i, cell);
    }

    SSFrame3 = new platform::SSFrame(this, QStringLiteral("サンプル"));
    SSFrame3->Move(120, 2580, 3525, 690);
    Label2 = new platform::Label(SSFrame3);
    Label2->Move(330, 270, 2850, 285);
    Label2->setAutoFillBackground(true);
    Label2->setBackColor(Qt::white);
    Line2 = new SheetDialogs::LineSample(Label2);
    Line2->setGeometry(0, 0, px(2850), px(285));

    resize(px(3810), px(3510));
    setFixedSize(size());
}

SensyuForm::~SensyuForm() = default;

void SensyuForm::OnFormLoad()
{
    SheetDialogs::CentreOnOwner(*this);
    // A width set before loading is dropped here, so SetSensyu has to follow the load to keep one;
    // kind and colour stay.
    LineWidth = 0;
    DrawSample();
}

void SensyuForm::SetSensyu(int16_t kind, int16_t width)
{
    // A width from 1 to 5 wins over the kind: width 3 selects option 7 and sets the kind to 0.
    if (width >= 1 && width <= 5) {
        Option1(width + 4).setValue(true);
        // Assigned after setValue, so the fields end up right whether or not that call fires the
        // option's Click.
        LineWidth = width;
        LineKind = 0;
    } else {
        // A kind outside 0 to 4 falls back to 0.
        const int16_t k = kind >= 0 && kind <= 4 ? kind : int16_t(0);
        Option1(k).setValue(true);
        LineKind = k;
        LineWidth = 0;
    }
    DrawSample();
}

void SensyuForm::SetColor(int32_t colour)
{
    LineColor = colour;
    Line2->setBorderColor(uint32_t(colour));
}

void SensyuForm::DrawSample()
{
    // Kinds count from 0 but border styles from 1, so kind 2 is drawn as style 3, dotted.
    Line2->setBorderStyle(LineKind + 1);
    Line2->setBorderColor(uint32_t(LineColor));
    Line2->setBorderWidth(LineWidth == 0 ? 1 : LineWidth);
}

void SensyuForm::OnOption1Click(int index)
{
    if (index <= 4) {
        LineKind = int16_t(index);
        LineWidth = 0;
    } else {
        // Options 5 to 9 give widths 1 to 5.
        LineWidth = int16_t(index - 4);
    }
    DrawSample();
}

void SensyuForm::OnLabel1Click(int index)
{
    LineColor = cellColour_[std::size_t(index)];
    DrawSample();
}

// Recolours a cell through the colour dialog and makes the result the current colour.
void SensyuForm::OnLabel1DblClick(int index)
{
    platform::CommonDialog dialog;
    dialog.Color = uint32_t(cellColour_[std::size_t(index)]);
    // CC_RGBINIT makes the dialog open on the cell's present colour.
    dialog.Flags = platform::CC_RGBINIT;
    // A cancel answers the preset colour.
    const int32_t chosen = dialog.ShowColor() ? int32_t(dialog.Color & 0xFFFFFF) : cellColour_[std::size_t(index)];
    // Stored in the cell too, so a later single click picks the new colour.
    cellColour_[std::size_t(index)] = chosen;
    Label1(index).setBackColor(vb::toQColor(uint32_t(chosen)));
    LineColor = chosen;
    DrawSample();
}
