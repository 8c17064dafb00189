#include "model3d/store/texture_maps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <set>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "model3d/store/material_categories.h"
#include "model3d/store/texture_mipmaps.h"
#include "plan/geometry/view_mapping.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/sys/images.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

vb::Array<TextureMapRec> gTDTextureMap;
vb::Array<MapAttrRec> gTDMapAttr;
vb::Array<QString> gTDMapPath(0);
int16_t gTDTextureMapCount = 0;
int16_t gTDTextureMapMax = 0;
int16_t gTDMipNext = 0;

namespace {

constexpr int32_t kMaxSide = 1024;
constexpr uint32_t kNoPictureTexel = 0x00808080;

// What a name from a drawing may load: BMP or JPEG by content, at most 64
// megapixels by the header.
const platform::ImageLoadLimits& pictureLimits()
{
    static const platform::ImageLoadLimits limits{{platform::ImageFormat::Bmp, platform::ImageFormat::Jpeg},
                                                  64LL * 1000 * 1000};
    return limits;
}

// The Rastel view of the table.
uint64_t sChanges = 1;
uint64_t sViewBuiltAt = 0;
std::vector<RastelTextureMap> sViewMaps;
std::vector<RastelPixelArray> sViewPixels;

// Names are compared without their last three characters and letter case,
// so "wall.bmp" and "WALL.JPG" are one map. A name shorter than that is
// compared whole.
QString searchKey(const QString& name)
{
    return (name.size() >= 3 ? name.left(name.size() - 3) : name).toLower();
}

void growMaps(int32_t capacity)
{
    if (capacity > 32767)
        throw vb::RuntimeError(vb::ErrOverflow);
    gTDTextureMap.redimPreserve(capacity);
    gTDMapAttr.redimPreserve(capacity);
    if (gTDMapPath.ubound() < capacity)
        gTDMapPath.redimPreserve(capacity);
    gTDTextureMapMax = int16_t(capacity);
}

int32_t powerOfTwoAtLeast(int32_t pixels)
{
    int32_t s = 2;
    while (s < pixels && s < kMaxSide)
        s *= 2;
    return s;
}

// The first candidate that loads: the name in the current folder, the folder
// argument, gTextFolder, gDataFolder; then ".bmp" as ".jpg"; then the data
// folder's "dummy.bmp". `path` receives the last file tried.
bool findPicture(const QString& name, const QString& folder, QImage& picture, QString& path)
{
    QString s = name;
    QStringList folders;
    if (s.isEmpty()) {
        s = QStringLiteral("dummy.bmp");
        folders << gDataFolder;
    } else {
        folders << QDir::currentPath();
    }
    folders << folder;
    if (folder != gTextFolder)
        folders << gTextFolder;
    if (gTextFolder != gDataFolder)
        folders << gDataFolder;
    auto tryIn = [&](const QString& dir, const QString& file) {
        if (dir.isEmpty())
            return false;
        const std::optional<QString> p = platform::resolveInFolder(dir, file);
        if (!p)
            return false;   // would leave its folder: never loaded
        path = *p;
        return platform::LoadImage(*p, picture, pictureLimits());
    };
    for (int round = 0; round < 2; ++round) {
        for (const QString& dir : folders)
            if (tryIn(dir, s))
                return true;
        if (!s.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
            break;
        s = s.left(s.size() - 3) + QStringLiteral("jpg");
    }
    path = gDataFolder + QStringLiteral("/dummy.bmp");
    return tryIn(gDataFolder, QStringLiteral("dummy.bmp"));
}

// The ".atd" file of a picture: the path up to its name's last "." plus
// "atd"; a name without "." loses its last three characters instead.
QString atdPathOf(const QString& picture)
{
    const int slash = std::max(picture.lastIndexOf(u'/'), picture.lastIndexOf(u'\\'));
    const int dot = picture.lastIndexOf(u'.');
    if (dot > slash)
        return picture.left(dot + 1) + QStringLiteral("atd");
    return picture.left(std::max<qsizetype>(0, picture.size() - 3)) + QStringLiteral("atd");
}

std::optional<double> numberOf(const QString& text)
{
    try {
        return vb::CDbl(text);
    } catch (const vb::RuntimeError&) {
        return std::nullopt;
    }
}

std::optional<int32_t> longOf(const QString& text)
{
    try {
        return vb::CLng(text);
    } catch (const vb::RuntimeError&) {
        return std::nullopt;
    }
}

// The file of the picture's folder that gives key: its own ".atd" when it
// has the key, else the folder's "default.atd".
QString atdSourceOf(const QString& key, const QString& atd)
{
    if (platform::profileValue(QStringLiteral("Attribute"), key, atd))
        return atd;
    return QFileInfo(atd).path() + QStringLiteral("/default.atd");
}

// A material file that is there but cannot be read as one, or a value it
// holds that cannot be used: named once, the texture then takes the
// defaults.
std::set<QString>& materialFaultsTold()
{
    static std::set<QString> told;
    return told;
}

void tellMaterialFault(const QString& what)
{
    if (materialFaultsTold().insert(what).second)
        vb::MsgBox(what + QStringLiteral("\nこのテクスチャは既定の設定で貼ります。"), vb::vbExclamation);
}

void checkMaterialFile(const QString& atd)
{
    const QFileInfo info(atd);
    if (atd.isEmpty() || !info.exists())
        return;   // no file of its own: the folder's defaults, as intended
    if (!info.isFile()) {
        tellMaterialFault(QStringLiteral("「%1」は通常のファイルではないため読み込みません。").arg(atd));
        return;
    }
    const QStringList sections = platform::GetPrivateProfileSectionNames(atd);
    const bool hasAttributes = std::any_of(sections.begin(), sections.end(), [](const QString& s) {
        return s.trimmed().compare(QLatin1String("Attribute"), Qt::CaseInsensitive) == 0;
    });
    if (!hasAttributes)
        tellMaterialFault(QStringLiteral("「%1」は読めないか壊れています（[Attribute] がありません）。").arg(atd));
}

// A real size whose texel scale (size x 32768 / texels) does not fit 32 bits
// would stop every face build that uses the texture. Such a value is
// reported once, with its file, and replaced by the 4 mm per texel of a
// picture without a material file.
void dropUnusableSizes(int16_t index)
{
    TextureMapRec& r = gTDTextureMap[index];
    if (r.sizeFromMaterial == 0 || r.width <= 0 || r.height <= 0)
        return;
    const auto fits = [](int32_t size, int32_t texels) {
        return std::fabs(double(size) * 32768.0 / texels) <= double(std::numeric_limits<int32_t>::max());
    };
    const QString* picture = gTDMapPath.find(index);
    const QString atd = atdPathOf(picture ? *picture : QString());
    static std::set<QString> told;
    int dropped = 0;
    const auto drop = [&](const char* key, int32_t& size, int32_t texels) {
        const QString file = atdSourceOf(QString::fromLatin1(key), atd);
        const QString what = QStringLiteral("「%1」の %2=%3").arg(file, QString::fromLatin1(key)).arg(size);
        if (told.insert(what).second)
            vb::MsgBox(what + QStringLiteral(
                                  " はテクスチャの実寸として大きすぎるため使いません。\nこのテクスチャは既定の大きさで貼ります。"),
                       vb::vbExclamation);
        size = 4 * texels;
        ++dropped;
    };
    if (!fits(r.sizeX, r.width))
        drop("sizeX", r.sizeX, r.width);
    if (!fits(r.sizeY, r.height))
        drop("sizeY", r.sizeY, r.height);
    if (dropped == 2)
        r.sizeFromMaterial = 0;
}

} // namespace

namespace TDModule {

void TextureMapsChanged()
{
    ++sChanges;
}

const RastelTextureMap* RastelMapTable(int32_t& count)
{
    if (sViewBuiltAt != sChanges) {
        const std::size_t n = gTDTextureMap.size();
        sViewMaps.assign(n, RastelTextureMap{});
        sViewPixels.assign(n, RastelPixelArray{});
        for (std::size_t i = 0; i < n; ++i) {
            TextureMapRec& r = gTDTextureMap.vector()[i];
            RastelPixelArray& p = sViewPixels[i];
            p.dims = 1;
            p.elementSize = sizeof(uint32_t);
            p.data = r.pixels.data();
            p.count = uint32_t(r.pixels.size());
            RastelTextureMap& m = sViewMaps[i];
            m.nextLevel = r.nextSmaller;
            m.prevLevel = r.nextLarger;
            m.width = r.width;
            m.height = r.height;
            m.sizeX = r.sizeX;
            m.sizeY = r.sizeY;
            m.hasSize = r.sizeKnown;
            m.loaded = r.loaded;
            m.keyColor = r.transe;
            m.widthRatio = r.scaleU;
            m.heightRatio = r.scaleV;
            m.fileName = nullptr;
            m.pixels = r.pixels.empty() ? nullptr : &p;
        }
        sViewBuiltAt = sChanges;
    }
    count = int32_t(sViewMaps.size());
    return sViewMaps.empty() ? nullptr : sViewMaps.data();
}

int16_t RegisterTextureMap(const QString& name, const QString& folder, int16_t appendOnly)
{
    QString f = folder;
    return RegisterTextureMap(name, f, appendOnly);
}

int16_t RegisterTextureMap(const QString& name, QString& folder, int16_t appendOnly)
{
    if (folder.isEmpty())
        folder = gTextFolder;
    if (gTDTextureMapCount >= gTDTextureMapMax)
        growMaps(int32_t(gTDTextureMapMax) + 5);   // an overflow reaches the caller
    if (name.isEmpty())
        return 0;

    QString n = name;
    if (n.startsWith(u'@')) {
        const int colon = n.indexOf(u':');
        if (colon > 0)
            n = ResolveCategoryTexture(n.mid(1, colon - 1), n.mid(colon + 1));
    }

    int32_t target = -1;
    if (appendOnly == 0) {
        const QString key = searchKey(n);
        for (int32_t i = 0; i < gTDTextureMapCount; ++i) {
            const TextureMapRec& r = gTDTextureMap[i];
            if (searchKey(r.name) != key)
                continue;
            if (r.loaded != 0)
                return int16_t(i);
            target = i;
            break;
        }
    }
    if (target < 0) {
        target = gTDTextureMapCount;
        if (gTDMipNext > gTDTextureMapCount)
            AddTextureMapSlot();
        ++gTDTextureMapCount;
    }
    TextureMapRec& map = gTDTextureMap[target];
    map.loaded = -1;

    QImage picture;
    QString path;
    const bool found = findPicture(n, folder, picture, path);

    map.sizeKnown = 0;
    map.sizeX = 0;
    map.sizeY = 0;
    map.sizeFromMaterial = 0;
    if (gTDMapPath.ubound() < target)
        gTDMapPath.redimPreserve(target);
    gTDMapPath[target] = path;
    // The sizes read are checked against this picture's texels, below.
    map.width = map.height = 0;
    LoadMapAttributes(int16_t(target));

    int32_t w = 2, h = 2;
    if (found) {
        const int32_t w0 = picture.width(), h0 = picture.height();
        w = powerOfTwoAtLeast(w0);
        h = powerOfTwoAtLeast(h0);
        if (picture.format() != QImage::Format_RGB32)
            picture = picture.convertToFormat(QImage::Format_RGB32);
        if (w != w0 || h != h0)
            picture = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        map.scaleU = int32_t(vb::RoundEven(double(w) * 32768 / w0));
        map.scaleV = int32_t(vb::RoundEven(double(h) * 32768 / h0));
    }
    map.width = int16_t(w);
    map.height = int16_t(h);
    dropUnusableSizes(int16_t(target));
    if (map.sizeKnown == 0) {
        map.sizeKnown = 1;
        map.sizeX = 4 * w;
        map.sizeY = 4 * h;
    }
    map.name = n;
    map.nextSmaller = map.nextLarger = int16_t(target);
    map.pixels.assign(std::size_t(((w + 3) & ~3) * h + 1), 0u);
    if (found)
        GetBitmapPixels(picture, w, h, map.pixels);
    else
        std::fill(map.pixels.begin(), map.pixels.begin() + w * h, kNoPictureTexel);
    TextureMapsChanged();

    if (gTDMipNext >= gTDTextureMapCount) {
        try {
            TDMarkModule::MakeTextureMipmap(int16_t(target));
        } catch (const vb::RuntimeError&) {
            // a full table keeps the map without levels
        }
    }
    return int16_t(target);
}

QString GetAtdValue(const QString& key, const QString& atdFile, const QString& defaultFile,
                    const QString& defaultValue)
{
    const QString section = QStringLiteral("Attribute");
    if (auto v = platform::profileValue(section, key, atdFile))
        return *v;
    return platform::GetPrivateProfileString(section, key, defaultValue, defaultFile);
}

void LoadMapAttributes(int16_t map)
{
    TextureMapRec& r = gTDTextureMap[map];
    MapAttrRec& a = gTDMapAttr[map];
    const QString* picture = gTDMapPath.find(map);
    const QString atd = atdPathOf(picture ? *picture : QString());
    const QString fallback = QFileInfo(atd).path() + QStringLiteral("/default.atd");
    auto value = [&](const char* key, const char* defaultValue) {
        return GetAtdValue(QString::fromLatin1(key), atd, fallback, QString::fromLatin1(defaultValue));
    };
    // A value that is not a number counts as the key's default; the keys
    // after it still apply.
    auto number = [&](const char* key, const char* defaultValue) {
        return numberOf(value(key, defaultValue)).value_or(numberOf(QString::fromLatin1(defaultValue)).value_or(0));
    };

    checkMaterialFile(atd);
    // A size past 32 bits is named and left to the default; one that is no
    // number is not given.
    auto size = [&](const char* key) -> std::optional<int32_t> {
        const QString v = value(key, "");
        if (v.isEmpty())
            return std::nullopt;
        const auto n = longOf(v);
        if (!n && numberOf(v))
            tellMaterialFault(QStringLiteral("「%1」の %2=%3 は 32 ビットの整数に収まらないため使いません。")
                                  .arg(atdSourceOf(QString::fromLatin1(key), atd), QString::fromLatin1(key), v.trimmed()));
        return n;
    };
    a.flags = 0;
    if (auto x = size("sizeX")) {
        r.sizeX = *x;
        r.sizeKnown = 1;
        r.sizeFromMaterial = 1;
    }
    if (auto y = size("sizeY")) {
        r.sizeY = *y;
        r.sizeKnown = 1;
        r.sizeFromMaterial = 1;
    }
    {
        const QString v = value("transe", "-1");
        r.transe = v.isEmpty() ? -1 : longOf(v).value_or(-1);
    }
    if (const QString v = value("transparency", ""); !v.isEmpty())
        if (auto t = numberOf(v.section(u',', 0, 0))) {
            a.flags |= MAT_TRANSLUCENT;
            a.transparency = float(*t);
        }
    if (!value("noshade", "").isEmpty())
        a.flags |= MAT_NOSHADE;
    {
        const QString v = value("diffuse", "1.0");
        const float d = v.isEmpty() ? 0.0f : float(numberOf(v).value_or(1.0));
        a.diffuse = d * 1024;
        if (std::fabs(d) < 0.00001f)
            a.flags |= MAT_NOSHADE;
    }
    {
        const QString v = value("ambient", "0.1");
        a.ambient = (v.isEmpty() ? 0.0f : float(numberOf(v).value_or(0.1))) * 1024;
    }
    if (!value("arealight", "").isEmpty()) {
        a.flags |= MAT_AREALIGHT;
        if (number("type", "0") == 1)
            a.flags &= ~MAT_AREALIGHT;
        a.fade_distance = float(number("fade_distance", "1000.0"));
        a.fade_power = float(number("fade_power", "2.0"));
        a.colorLevel = 1;
        const QStringList rgb = value("color", "").split(u',');
        if (rgb.size() >= 3) {
            const auto cr = numberOf(rgb[0]), cg = numberOf(rgb[1]), cb = numberOf(rgb[2]);
            if (cr && cg && cb)
                a.colorLevel = CommonModule::FastHypot3(float(*cr), float(*cg), float(*cb));
        }
        if (number("shadowless", "0") != 0)
            a.flags |= MAT_SHADOWLESS;
    }
    if (value("interiordec", "0").contains(QStringLiteral("no_shadow")))
        a.flags |= MAT_NOSHADOW;
    {
        const float s = float(number("specular", "0.0"));
        if (s > 0) {
            a.specular = s;
            a.flags |= MAT_SPECULAR;
        } else {
            a.specular = 0;
        }
    }
    a.roughness = float(number("roughness", "0.05"));
    if (a.flags & MAT_TRANSLUCENT) {
        if (a.specular == 0)
            a.specular = 0.5f;
        if (a.ambient == 0)
            a.ambient = 512;
    }
    dropUnusableSizes(map);
    TextureMapsChanged();
}

void GetBitmapPixels(const QImage& picture, int32_t width, int32_t rows, std::vector<uint32_t>& pixels)
{
    const int32_t w = std::min<int32_t>(width, picture.width());
    const int32_t h = std::min<int32_t>(rows, picture.height());
    if (w <= 0 || h <= 0 || int64_t(width) * h > int64_t(pixels.size()))
        return;
    const bool rgb32 = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
    const QImage source = rgb32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    for (int32_t y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(source.constScanLine(y));
        uint32_t* out = pixels.data() + std::size_t(y) * std::size_t(width);
        for (int32_t x = 0; x < w; ++x)
            out[x] = in[x] & 0x00FFFFFFu;
    }
}

void ClearTextureMaps()
{
    gTDTextureMapCount = 0;
    gTDTextureMapMax = 0;
    gTDMapAttr.erase();
    gTDTextureMap.erase();
    gTDMapPath.redim(0);
    TDMarkModule::FreeTextureMipmaps();
    TextureMapsChanged();
    // Maps read afresh: a material file that still cannot be read is named again.
    materialFaultsTold().clear();
}

void AddTextureMapSlot()
{
    const int32_t n = gTDTextureMapCount;
    if (gTDMipNext <= n)
        return;
    if (gTDMipNext >= gTDTextureMapMax)
        growMaps(int32_t(gTDTextureMapMax) + 5);
    const int16_t s = gTDMipNext;
    // The level at n moves to s; n is overwritten by the new base map next.
    gTDTextureMap[s] = std::move(gTDTextureMap[n]);
    gTDTextureMap[n] = TextureMapRec{};
    TextureMapRec& moved = gTDTextureMap[s];
    gTDTextureMap[moved.nextLarger].nextSmaller = s;
    gTDTextureMap[moved.nextSmaller].nextLarger = s;
    ++gTDMipNext;
    TextureMapsChanged();
}

} // namespace TDModule
