/*
 * Lets the user choose between a background picture and a two-colour gradient, with a preview of
 * both. The caller gives a picture name before the first show, and showEvent then loads it once
 * and brings the controls in line with the kept mode. The option buttons write mode_, which
 * GetName reads to decide whether a path is returned. Colours are changed directly in gUpColor and
 * gDnColor, which the swatches and PreviewGrad read again after each change.
 */
#include "textures/back_form.h"

#include <QImage>

#include "model3d/store/render_values.h"
#include "platform/draw/picturebox.h"
#include "platform/io/folders.h"
#include "platform/sys/images.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "program/program_globals.h"
#include "textures/texture_select_form.h"

int16_t BackForm::mode_ = 0;
// Nonzero (-1) once a named picture could not be loaded; cleared again when the user picks a
// picture.
int16_t BackForm::pictureFailed_ = 0;

namespace {

// The mask keeps each part within 0 to 255, the range QColor accepts; 256 would become 0.
QColor colourOf(const int32_t rgb[3]) { return QColor(rgb[0] & 255, rgb[1] & 255, rgb[2] & 255); }

void paintSwatch(platform::Label* l, const int32_t rgb[3])
{
    // A label does not paint its own background by default, so without this the palette colour
    // would not show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, colourOf(rgb));
    l->setPalette(p);
}

} // namespace

BackForm::BackForm()
{
    setCaption(QStringLiteral("背景"));
    setBorderStyle(platform::vbFixedDialog);
    resize(420, 260);
    Option1[0] = new platform::OptionButton(this, QStringLiteral("画像"));
    Option1[0]->Move(120, 120, 1800, 300);
    Option1[1] = new platform::OptionButton(this, QStringLiteral("グラデーション"));
    Option1[1]->Move(3240, 120, 2400, 300);
    // Set before the Click handlers are attached below. Attached earlier, a Click raised by this
    // line could overwrite the mode kept from the last use.
    Option1[1]->setValue(true);
    Image1 = new platform::ImageBox(this);
    Image1->setStretch(true);
    Image1->Move(360, 480, 2400, 1800);
    Label1 = new platform::Label(this);
    Label1->setBorderStyle(1);
    Label1->Move(360, 2400, 2400, 300);
    Label2[0] = new platform::Label(this);
    Label2[0]->setBorderStyle(1);
    Label2[0]->Move(3480, 480, 600, 400);
    Label2[1] = new platform::Label(this);
    Label2[1]->setBorderStyle(1);
    Label2[1]->Move(3480, 1880, 600, 400);
    auto* caption = new platform::Label(this, QStringLiteral("プレビュー"));
    caption->Move(4320, 200, 1500, 260);
    Picture1 = new platform::PictureBox(this);
    Picture1->setAutoRedraw(true);
    // This is in pixels, unlike the Move calls in twips: 288 pixels at 15 twips each is 4320, the
    // left edge of the caption above it.
    Picture1->setGeometry(288, 32, 80, 120);
    SSCommand1[0] = new platform::SSCommand(this, QStringLiteral("ＯＫ"));
    SSCommand1[0]->Move(2760, 3120, 1300, 420);
    SSCommand1[1] = new platform::SSCommand(this, QStringLiteral("ｷｬﾝｾﾙ"));
    SSCommand1[1]->Move(4200, 3120, 1300, 420);

    Option1[0]->Click = [] { mode_ = 1; };
    Option1[1]->Click = [] { mode_ = 0; };
    Image1->Click = [this] { choosePicture(); };
    Label1->Click = [this] { choosePicture(); };
    Label2[0]->Click = [this] { chooseColour(0); };
    Label2[1]->Click = [this] { chooseColour(1); };
    SSCommand1[0]->Click = [this] {
        hide();
        ok_ = -1;
    };
    SSCommand1[1]->Click = [this] { hide(); };
}

// Finds name_ inside the texture folder and shows it. On failure the old picture stays in Image1,
// so a caller that wants it gone clears it.
bool BackForm::loadPicture()
{
    QImage image;
    const std::optional<QString> p = platform::resolveInFolder(gTextFolder, name_);
    const bool ok = p && platform::LoadImage(*p, image) && !image.isNull();
    if (ok)
        Image1->setPicture(image);
    return ok;
}

void BackForm::OnFormLoad()
{
    centerOnScreen();
    ok_ = 0;
}

void BackForm::showEvent(QShowEvent* e)
{
    platform::DefaultForm<BackForm>::showEvent(e);
    // A show event comes each time the form appears, but the preparation must run once, or it
    // would load the picture again over later choices.
    if (prepared_)
        return;
    prepared_ = true;
    if (!name_.isEmpty()) {
        if (!loadPicture())
            pictureFailed_ = -1;
        Label1->setCaption(name_);
    }
    // The flag outlives the form, so a failure from an earlier use also leads to the gradient
    // here.
    if (pictureFailed_)
        mode_ = 0;
    showSwatches();
    // The gradient needs no counterpart, as the constructor has already set that button.
    if (mode_ == 1)
        Option1[0]->setValue(true);
    PreviewGrad();
}

void BackForm::OnFormUnload(int&) { Image1->setPicture(QPixmap()); }

QString BackForm::GetName() const
{
    return mode_ == 1 ? gTextFolder + QLatin1Char('/') + platform::toSlashes(name_) : QString();
}

void BackForm::showSwatches()
{
    paintSwatch(Label2[0], gUpColor);
    paintSwatch(Label2[1], gDnColor);
}

void BackForm::choosePicture()
{
    TextureSelectForm& t = TextureSelectForm::instance();
    // Without a name the selection starts in the 背景 folder.
    t.SetInitName(name_.isEmpty() ? QStringLiteral("背景\\") : name_);
    t.showModal();
    if (t.OK()) {
        // The name is taken before unload, which ends the form instance that holds it.
        name_ = t.GetFileName();
        TextureSelectForm::unload();
        Label1->setCaption(name_);
        if (!loadPicture())
            Image1->setPicture(QPixmap());
        pictureFailed_ = 0;
        Option1[0]->setValue(true);
        if (name_.isEmpty())
            Option1[1]->setValue(true);
    } else {
        // Cancelled with no usable picture to show, so the choice goes back to the gradient.
        if (name_.isEmpty() || pictureFailed_)
            Option1[1]->setValue(true);
        TextureSelectForm::unload();
    }
}

void BackForm::chooseColour(int index)
{
    // Points into the program's own colour arrays, so a chosen colour holds even if this form is
    // then cancelled.
    int32_t* rgb = index == 0 ? gUpColor : gDnColor;
    platform::CommonDialog dlg;
    // Red goes into the lowest byte, as the colour dialog expects: 255, 128, 0 becomes 0x0080FF.
    // The lines after the dialog unpack it in the same order.
    dlg.Color = uint32_t((rgb[0] & 255) | (rgb[1] & 255) << 8 | (rgb[2] & 255) << 16);
    dlg.Flags = platform::CC_FULLOPEN | platform::CC_RGBINIT;
    dlg.CancelError = false;
    if (!dlg.ShowColor())
        return;
    const uint32_t v = dlg.Color;
    rgb[0] = int32_t(v & 255);
    rgb[1] = int32_t((v >> 8) & 255);
    rgb[2] = int32_t((v >> 16) & 255);
    showSwatches();
    PreviewGrad();
}

// Draws one line per pixel row, mixing the colours in 256 steps. With 120 rows, row 60 gives t =
// 128, so a part going from 0 to 255 is 127 there. The last row has t = 253 and stops just short
// of the lower colour. A height of 0 never reaches the division.
void BackForm::PreviewGrad()
{
    Picture1->setScaleMode(3);
    const int h = int(Picture1->ScaleHeight());
    const double w = Picture1->ScaleWidth();
    for (int i = 0; i < h; ++i) {
        const int64_t t = int64_t(i) * 256 / h;
        int64_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = gUpColor[k] + t * (int64_t(gDnColor[k]) - gUpColor[k]) / 256;
        const int64_t colour = (c[0] & 255) | (c[1] & 255) << 8 | (c[2] & 255) << 16;
        Picture1->Line(0, i, w, i, colour);
    }
    Picture1->Refresh();
}
