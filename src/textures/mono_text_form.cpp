/*
 * Lets the user pick a bitmap from one sub-folder of the pattern library and keeps it as the
 * pattern of a face's material. SetFromPlane looks up the face's texture, derives the folder and
 * the drawing style from its name, fills the list through SetPath and previews the texture itself.
 * Choosing a file previews it and enables OK, which stores the choice in the loaded pattern table
 * and in the material's attribute file. SetMode has to come before SetFromPlane, which reads the
 * mode to choose folder and style.
 */
#include "textures/mono_text_form.h"

#include <algorithm>
#include <cmath>

#include <QListWidgetItem>
#include <QPainter>

#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "platform/draw/picturebox.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/sys/images.h"
#include "platform/ui/controls.h"
#include "platform/ui/filelists.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "textures/ritumen_module.h"

namespace {

// Turns the picture into black lines where a pixel's colour differs from its
// left or upper neighbour; runs of one colour become white.
void edgeDrawing(QImage& img)
{
    // The comparison reads this copy, since img is replaced by a blank image. RGB32 holds one
    // 32-bit word per pixel, which lets the rows be walked as uint32_t.
    const QImage src = img.convertToFormat(QImage::Format_RGB32);
    img = QImage(src.size(), QImage::Format_RGB32);
    const uint32_t white = 0xFFFFFFFFu, black = 0xFF000000u;
    for (int y = 0; y < src.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
        const auto* up = y > 0 ? reinterpret_cast<const uint32_t*>(src.constScanLine(y - 1)) : nullptr;
        auto* out = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const uint32_t c = row[x] & 0xFFFFFFu;
            // The first column and row count as equal to their absent neighbours, so no frame
            // appears. Colours A A B B in the top row give white, white, black, white: a line is
            // one pixel wide and lies on the right or lower side of the change.
            const bool sameLeft = x == 0 || (row[x - 1] & 0xFFFFFFu) == c;
            const bool sameUp = !up || (up[x] & 0xFFFFFFu) == c;
            out[x] = sameLeft && sameUp ? white : black;
        }
    }
}

} // namespace

MonoTextForm::MonoTextForm()
{
    setCaption(QStringLiteral("白黒テクスチャ"));
    setBorderStyle(platform::vbFixedDialog);
    resize(420, 300);
    Label1 = new platform::Label(this);
    Label1->Move(120, 120, 2400, 300);
    File1 = new platform::FileListBox(this);
    File1->setPattern(QStringLiteral("*.bmp"));
    File1->Move(120, 480, 2400, 3000);
    Picture1 = new platform::PictureBox(this);
    Picture1->setAutoRedraw(true);
    Picture1->setGeometry(184, 32, 220, 200);
    Command1[0] = new platform::CommandButton(this, QStringLiteral("OK"));
    Command1[0]->Move(3360, 3720, 1300, 420);
    Command1[1] = new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ"));
    Command1[1]->Move(4800, 3720, 1300, 420);
    Command1[1]->setCancel(true);

    // A chosen file, not a current row: the list takes one, unselected, when
    // it gets the focus.
    connect(File1, &QListWidget::itemSelectionChanged, this, [this] { OnFile1Click(); });
    Command1[0]->Click = [this] { OnOKClick(); };
    // Cancel leaves ok_, the pattern table and the attribute file as they were.
    Command1[1]->Click = [this] { hide(); };
}

void MonoTextForm::OnFormLoad()
{
    centerOnScreen();
    ok_ = 0;
    // Stays off until OnFile1Click has a file name, because OnOKClick builds the stored value from
    // it.
    Command1[0]->setEnabled(false);
}

void MonoTextForm::SetPath(const QString& folder)
{
    folder_ = folder;
    Label1->setCaption(folder);
    // A folder that cannot be resolved becomes an empty path and then error 76, so it ends in the
    // same handler as a runtime error from setPath.
    const QString path =
        platform::resolveInFolder(RitumenModule::MonoTextureFolder(), folder).value_or(QString());
    try {
        if (path.isEmpty())
            throw vb::RuntimeError(76);
        File1->setPath(path);
    } catch (const vb::RuntimeError&) {
        File1->clear();   // no such library folder: nothing to pick
    }
}

void MonoTextForm::SetFromPlane(int32_t face)
{
    const TDFace* f = gTDFace.find(face);
    // An unknown face gives -1; AddMonoTexture then records no material for it.
    map_ = f ? f->Texture : int16_t(-1);
    const TextureMapRec* m = gTDTextureMap.find(map_);
    mapName_ = m ? m->name : QString();
    QString folder;
    if (mode_ == 1) {
        folder = QStringLiteral("色");
        fitted_ = true;
    } else {
        // The first part of the texture name decides: "外壁/a.bmp" lists 外壁, while a name starting
        // with any other folder than the three lists 模様. Only 建具 is also shown whole instead of
        // tiled.
        const QString first = platform::toSlashes(mapName_).section(QLatin1Char('/'), 0, 0);
        fitted_ = first == QStringLiteral("建具");
        folder = first == QStringLiteral("建具") || first == QStringLiteral("外壁") || first == QStringLiteral("屋根")
                     ? first
                     : QStringLiteral("模様");
    }
    SetPath(folder);
    // The material's own picture keeps its colours, hence false. The preview is cleared here
    // because DrawPicture is not called when the name does not resolve.
    const auto own = platform::resolveInFolder(gTextFolder, mapName_);
    if (!own || !DrawPicture(*own, false)) {
        Picture1->Cls();
        Picture1->Refresh();
    }
}

bool MonoTextForm::DrawPicture(const QString& file, bool blackAndWhite)
{
    QImage loaded;
    picture_ = platform::LoadImage(file, loaded) ? loaded : QImage();
    Picture1->Cls();
    if (picture_.isNull()) {
        Picture1->Refresh();
        return false;
    }
    QImage& canvas = Picture1->Image();
    const int pw = canvas.width(), ph = canvas.height();
    const double W = picture_.width(), H = picture_.height();
    {
        // The inner block ends the painter before edgeDrawing replaces the canvas image; a
        // QPainter must not be active on it then.
        QPainter p(&canvas);
        if (fitted_) {
            // Fits the whole picture, centred, into nine tenths of the canvas. On a 220 by 200
            // canvas, 400 by 200 gives s = 0.9 * 0.55 = 0.495, so 198 by 99 pixels at (11, 50).
            const double s = 0.9 * std::min(pw / W, ph / H);
            const int w = int(std::nearbyint(W * s)), h = int(std::nearbyint(H * s));
            if (w > 0 && h > 0)
                p.drawImage(QRect((pw - w) / 2, (ph - h) / 2, w, h), picture_);
        } else {
            // A picture of one pixel would step by nothing: one pixel at least.
            const int sx = std::max(1, int(std::nearbyint(W / 2))), sy = std::max(1, int(std::nearbyint(H / 2)));
            // Tiles are drawn at half size. Fast scaling blends no colours, which edgeDrawing
            // would otherwise turn into extra lines.
            const QImage tile = picture_.scaled(sx, sy, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            // Starts a quarter of the picture, half a tile, outside the canvas: a height of 64
            // gives tiles of 32 from -16, so the first row is cut and the next begins at 16.
            for (int y = int(std::nearbyint(-H / 4)); y < ph; y += sy)
                for (int x = int(std::nearbyint(-W / 4)); x < pw; x += sx)
                    p.drawImage(x, y, tile);
        }
    }
    // Runs on the finished canvas, so the lines are one preview pixel wide whatever the size of
    // the file.
    if (mode_ != 1 && blackAndWhite)
        edgeDrawing(canvas);
    Picture1->Refresh();
    return true;
}

void MonoTextForm::OnFile1Click()
{
    // The signal also arrives when the selection is cleared, with nothing to show.
    const QList<QListWidgetItem*> chosen = File1->selectedItems();
    if (chosen.isEmpty())
        return;
    file_ = chosen.first()->text();
    DrawPicture(File1->Path() + QLatin1Char('/') + file_, true);
    Command1[0]->setEnabled(true);
}

void MonoTextForm::OnOKClick()
{
    ok_ = -1;
    const QString value = folder_ + QLatin1Char('\\') + file_;
    // Updates the table at once; the attribute entry serves later loads. LoadMonoTextures reads
    // back "mimage" only, not the "dimage" of colour mode.
    RitumenModule::AddMonoTexture(value, map_);
    // Attribute files of the model's pictures live beside them in the text
    // folder, where the elevation reads them again.
    if (const auto atd = platform::resolveInFolder(gTextFolder, RitumenModule::AttributeFileOf(mapName_)))
        platform::WritePrivateProfileString(QStringLiteral("Attribute"),
                                            mode_ == 1 ? QStringLiteral("dimage") : QStringLiteral("mimage"), value,
                                            *atd);
    hide();
}
