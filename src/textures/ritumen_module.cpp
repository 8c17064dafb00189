/*
 * Keeps the pattern pictures that stand in for the model's textures in the elevation.
 * gMonoTextures holds each loaded pattern and gMonoTextureIndex gives a material's entry in it,
 * with -1 for openings. LoadMonoTextures rebuilds both from the attribute files, and
 * AddMonoTexture reuses or loads one pattern and points a material at it. Entry 0 is meant for the
 * plain pattern and is the answer when a picture cannot be loaded.
 */
#include "textures/ritumen_module.h"

#include <algorithm>
#include <cmath>

#include <QImage>

#include "model3d/store/face_marks.h"
#include "model3d/store/model_access.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/sys/images.h"
#include "program/program_globals.h"

int16_t gMonoTextureMode = 0;
vb::Array<TextureMapRec> gMonoTextures;
int16_t gMonoTextureCount = 0;
vb::Array<int16_t> gMonoTextureIndex;

namespace RitumenModule {

namespace {

const QString kPlain = QStringLiteral("模様\\無地.bmp");

// The smallest power of two from 2 up to 1024 that holds n.
int16_t texels(int n)
{
    // 100 gives 128, 1 gives 2, and 3000 stops at 1024.
    int16_t t = 2;
    while (t < n && t < 1024)
        t = int16_t(t * 2);
    return t;
}

// Drops the last three characters, the extension, and the case: "A.BMP" and "a.jpg" both become
// "a." and share one entry.
QString stem(const QString& name) { return name.left(std::max<qsizetype>(0, name.size() - 3)).toLower(); }

void recordFor(int16_t map, int16_t entry)
{
    if (map < 0)
        return;
    if (map >= gMonoTextureIndex.ubound())
        gMonoTextureIndex.redimPreserve(map + 5);
    gMonoTextureIndex[map] = entry;
}

} // namespace

QString MonoTextureFolder() { return gDataFolder + QStringLiteral("/立面/テクスチャ"); }

QString AttributeFileOf(const QString& picture)
{
    const int slash = std::max(picture.lastIndexOf(u'/'), picture.lastIndexOf(u'\\'));
    const int dot = picture.lastIndexOf(u'.');
    // A dot counts only behind the last separator, so one in a folder name is not taken for the
    // extension: "v1.2/x.bmp" gives "v1.2/x.atd".
    if (dot > slash)
        return picture.left(dot + 1) + QStringLiteral("atd");
    return picture.left(std::max<qsizetype>(0, picture.size() - 3)) + QStringLiteral("atd");
}

void LoadMonoTextures(int16_t on)
{
    // Resetting the count is enough to empty the table, also when the mode is switched off and
    // nothing is loaded.
    gMonoTextureCount = 0;
    gMonoTextureMode = on;
    if (on == 0)
        return;
    const int16_t maps = TDModule::GetTextureMapCount();
    gMonoTextureIndex.redim(std::max<int16_t>(maps, 0));
    // Entry 0 exists even when the plain pattern cannot be loaded.
    gMonoTextures.redim(5);
    // Has to be the first call after the reset, so that the plain pattern takes index 0, the
    // fallback AddMonoTexture returns.
    AddMonoTexture(kPlain, 0);
    for (int16_t k = 0; k < maps; ++k) {
        const TextureMapRec* map = gTDTextureMap.find(k);
        const QString name = map ? map->name : QString();
        // Openings get no pattern; -1 marks them, and no attribute file is read.
        if ((gTextFolder + QLatin1Char('/') + name).contains(QStringLiteral("開口."))) {
            recordFor(k, -1);
            continue;
        }
        // Names from the model stay inside the text folder.
        QString image;
        if (const auto atd = platform::resolveInFolder(gTextFolder, AttributeFileOf(name)))
            image = platform::GetPrivateProfileString(QStringLiteral("Attribute"), QStringLiteral("mimage"),
                                                      QString(), *atd);
        AddMonoTexture(image.isEmpty() ? kPlain : image, k);
    }
}

int16_t AddMonoTexture(const QString& image, int16_t map)
{
    if (map >= gMonoTextureIndex.ubound())
        gMonoTextureIndex.redimPreserve(map + 5);
    const QString key = stem(image);
    for (int16_t i = 0; i < gMonoTextureCount; ++i) {
        if (stem(gMonoTextures[i].name) == key) {
            recordFor(map, i);
            return i;
        }
    }
    QImage picture;
    const auto file = platform::resolveInFolder(MonoTextureFolder(), image);
    // On failure the material's slot is not written. The INT16_MAX test keeps the 16-bit count
    // from overflowing.
    if (!file || !platform::LoadImage(*file, picture) || picture.isNull() || gMonoTextureCount == INT16_MAX)
        return 0;
    const int16_t index = gMonoTextureCount;
    ++gMonoTextureCount;
    // Keeps the new index within the bounds: with a bound of 5, index 4 raises the count to 5 and
    // the bound to 10.
    if (gMonoTextureCount >= gMonoTextures.ubound())
        gMonoTextures.redimPreserve(gMonoTextureCount + 5);
    recordFor(map, index);

    const int16_t w = texels(picture.width()), h = texels(picture.height());
    const QImage stretched =
        picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
    TextureMapRec& e = gMonoTextures[index];
    e = TextureMapRec{};
    e.nextSmaller = e.nextLarger = index;
    e.width = w;
    e.height = h;
    e.sizeX = 4 * w;
    e.sizeY = 4 * h;
    e.sizeKnown = 1;
    e.loaded = -1;
    e.transe = -1;
    // 32768 stands for no stretching. A picture 100 wide is stretched to 128 texels and gets 32768
    // * 1.28, rounded to 41943.
    e.scaleU = int32_t(std::nearbyint(32768.0 * w / picture.width()));
    e.scaleV = int32_t(std::nearbyint(32768.0 * h / picture.height()));
    e.name = image;
    e.pixels.assign(std::size_t(w) * std::size_t(h), 0);
    TDModule::GetBitmapPixels(stretched, w, h, e.pixels);
    return index;
}

bool GetMarkFitMode(int32_t mark, int16_t& mode)
{
    // The range is checked against the count before the lookup; a mark outside it, or without a
    // record, gives mode 0 and false.
    const FaceMarkRec* m = mark >= 0 && mark < gFaceMarkCount ? gFaceMarks.find(mark) : nullptr;
    if (!m) {
        mode = 0;
        return false;
    }
    mode = m->fit;
    return true;
}

} // namespace RitumenModule
