/*
 * Decides what a fitting shows in the 3D model, a registered picture or a model file, and fits
 * such a model into its opening. Lookups go from the node to its fitting record, and the name in
 * the record comes before any default. BeginTateguBuild has to run before a build, since it
 * empties the cache of master textures and sizes the arrays kept per record. Missing nodes,
 * records or files end in 0, an empty name or nothing placed, not in an error.
 */
#include "model3d/builders/fitting_textures.h"

#include <cmath>

#include <QFileInfo>
#include <QHash>

#include "elements/fittings/tategu_module.h"
#include "estimate/sheet_tategu.h"
#include "model3d/builders/build_driver.h"
#include "model3d/store/shape_readers.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "platform/io/folders.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace Make3DModule {

// One entry per fitting record, sized anew by BeginTateguBuild.
vb::Array<int32_t> gTateguPartsBuilt;

namespace {
// The fitting master's Texture by sheet id, asked once per build: every wall
// face asks again for every fitting near it.
QHash<int16_t, QString> gMasterTextures;
} // namespace

// Failed lookups are cached as empty names too, so the master is asked again for a sheet id only
// after this call.
void ForgetTateguMasterTextures() { gMasterTextures.clear(); }

void BeginTateguBuild()
{
    ForgetTateguMasterTextures();
    // A negative count is raised to 0, so the arrays always have at least entry 0.
    const int16_t n = std::max<int16_t>(gTateguRec.Count, 0);
    gTateguMarkSerial.redim(n);
    gTateguPartsBuilt.redim(n);
}

namespace {

const TateguRec* recordOf(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    return d ? gTateguRec.find(d->RecIndex) : nullptr;
}

// Variants repeat in fours: 4 gives 4, 5 gives 1 again.
QString variantDigit(int16_t variant)
{
    // VB Mod keeps the dividend's sign: 0 gives "0".
    return QString::number((int(variant) - 1) % 4 + 1);
}

} // namespace

// Without a stored top height, a fitting under 1800 gets its head at 2000, so one of 1100 starts
// at 900. From 1800 up the head equals the height and the fitting starts at 0.
int32_t TateguHeadHeight(int32_t topHeight, int16_t height)
{
    if (topHeight != 0)
        return topHeight;
    return height < 1800 ? 2000 : height;
}

// Unknown types, and type 7 with a variant other than 1 to 3, give an empty name, which
// GetTateguTextureId turns into 0.
QString DefaultTateguPicture(int16_t type, int16_t variant)
{
    QString name;
    switch (type) {
    case 0: name = QStringLiteral("高窓") + variantDigit(variant) + QStringLiteral(".bmp"); break;
    case 1: name = QStringLiteral("掃出障子") + variantDigit(variant) + QStringLiteral(".bmp"); break;
    case 2:
    case 3:
    case 8: name = QStringLiteral("mado") + variantDigit(variant) + QStringLiteral(".bmp"); break;
    case 4: name = QStringLiteral("玄関引戸.bmp"); break;
    case 5: name = variant == 7 ? QStringLiteral("片袖スリット.jpg") : QStringLiteral("玄関ﾄﾞｱｰ.bmp"); break;
    case 6: name = QStringLiteral("片開戸.bmp"); break;
    case 7:
        if (variant == 1)
            name = QStringLiteral("玄関親子1.bmp");
        else if (variant == 2)
            name = QStringLiteral("両開戸.bmp");
        else if (variant == 3)
            name = QStringLiteral("玄関親子3.bmp");
        break;
    case 9: name = QStringLiteral("door") + variantDigit(variant) + QStringLiteral(".bmp"); break;
    case 10: name = QStringLiteral("ｼｬｯﾀｰ.bmp"); break;
    case 11: name = QStringLiteral("開口.bmp"); break;
    case 12: name = QStringLiteral("FIX窓.bmp"); break;
    case 13: name = QStringLiteral("開き窓.bmp"); break;
    case 14: name = QStringLiteral("上下窓.bmp"); break;
    case 15: name = QStringLiteral("ｼﾞｬﾛｼﾞｰ窓.bmp"); break;
    default: break;
    }
    // The folder is added only to a name that was found; otherwise the result would never be empty
    // and callers could not tell that there is no picture.
    return name.isEmpty() ? name : QStringLiteral("建具\\") + name;
}

int16_t GetTateguTextureId(int16_t node)
{
    const TateguRec* r = recordOf(node);
    if (!r)
        return 0;
    const QString own = TateguModule::GetTateguNameLine1(r->Name);
    if (!own.isEmpty()) {
        // A name that would leave the text folder counts as a missing picture.
        const QString name = platform::staysInFolder(own) ? own : QStringLiteral("dummy.bmp");
        return TDModule::RegisterTextureMap(name, QString(), 0);
    }
    const QString def = DefaultTateguPicture(r->TypeCode, r->PanelCount);
    if (def.isEmpty())
        return 0;
    return TDModule::RegisterTextureMap(def, QString(), 0);
}

// Takes the record's own name or, if that is empty, the master's texture, and returns it only if
// it ends in one of the two model extensions and stays in the folder. An own name that is a
// picture therefore gives an empty result without asking the master.
QString GetTateguModelFile(int16_t node)
{
    if (gNoTateguModel != 0)
        return QString();
    const TateguRec* r = recordOf(node);
    if (!r)
        return QString();
    QString name = TateguModule::GetTateguNameLine1(r->Name);
    if (name.isEmpty()) {
        // Keyed by sheet id, so fittings that share a sheet cost one lookup per build.
        auto it = gMasterTextures.constFind(r->SheetId);
        if (it == gMasterTextures.constEnd()) {
            QString texture;
            try {
                texture = SheetModule::GetTateguTextureOf(r->SheetId);
            } catch (const vb::RuntimeError&) {
                // No fitting master to ask: the fitting shows its picture.
            }
            it = gMasterTextures.insert(r->SheetId, texture);
        }
        name = *it;
    }
    // Three characters or fewer cannot hold a name as well as an extension.
    if (name.size() <= 3)
        return QString();
    const QString ext = name.right(3).toLower();
    if (ext != QLatin1String("tdd") && ext != QLatin1String("tdp"))
        return QString();
    if (!platform::staysInFolder(name))
        return QString();
    return name;
}

void PlaceTateguModel3D(int16_t node, int16_t storey, PlanPoint p0, PlanPoint p1, const QString& model,
                        int16_t side)
{
    const DrawNode* d = gDrawNode.find(node);
    const TateguRec* r = d ? gTateguRec.find(d->RecIndex) : nullptr;
    if (!r || model.isEmpty() || !platform::staysInFolder(model))
        return;
    const bool part = model.endsWith(QLatin1String(".tdp"), Qt::CaseSensitive);
    // A path that cannot be resolved becomes empty and is turned away by the bounds check below.
    QString path = platform::resolveInFolder(gDataFolder, model).value_or(QString());
    std::array<float, 6> b{};
    if (!part) {
        auto& bound = TDXModule::ShapeReaders().ShapeFileBound;
        if (path.isEmpty() || !bound || !bound(path, b))
            return;
    }
    const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y;
    const double len = std::hypot(dx, dy);
    if (len < 1)
        return;
    const int32_t L = vb::CLng(len);
    const float angle = float(CommonETCModule::Atan2(dx / L, dy / L));
    // A node outside the layer table counts as layer 0.
    const int16_t layer = gNodeLayer.inRange(node) ? gNodeLayer[node] : int16_t(0);
    const int32_t head = TateguHeadHeight(r->TopHeight, r->Height) + FileIOModule::GetStoreyTableValue(storey, layer);
    // Part models are shaped by their own reader; nothing is placed here.
    if (part)
        return;
    // The model hangs on one end of the opening: p1 for side 1, p0 for any other value.
    const PlanPoint anchor = side == 1 ? p1 : p0;
    // The foot is the head less the fitting's height: a head of 2000 and a height of 1200 put it
    // 800 above the storey base.
    const TDVertex at{anchor.x, CommonETCModule::GetStoreyBaseLevel(storey) + head - r->Height, anchor.y};
    // A model of no extent along an axis keeps its own size on it.
    const float spanX = b[3] - b[0], spanH = b[4] - b[1];
    // The model is stretched to the opening: a span of 900 in an opening of 1800 gives 2. Depth is
    // passed as 1 and keeps its size.
    const float sx = spanX != 0 ? float(L) / spanX : 1.0f;
    const float sh = spanH != 0 ? float(r->Height) / spanH : 1.0f;
    if (!QFileInfo(path).isReadable())
        return;
    auto& load = TDXModule::ShapeReaders().LoadTategu3D;
    if (!load)
        return;   // no shape readers handed over (a bare test set-up): the opening keeps its picture
    try {
        load(path, node, at, angle, 0, gKabeAtu[0], sx, sh, 1.0f, side);
    } catch (const std::exception&) {
        // A model that cannot be read leaves the opening as it is.
    }
}

} // namespace Make3DModule
