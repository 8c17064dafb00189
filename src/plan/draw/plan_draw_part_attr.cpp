#include "plan/draw/plan_draw_part_attr.h"

#include <vector>

#include "plan/model/kind_records.h"
#include "program/program_globals.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/bihin_catalog.h"
#include "model3d/store/face_visibility.h"
#include "model3d/store/td_module.h"
#include "plan/model/object_store.h"
#include "program/settings_files.h"
#include "platform/io/folders.h"

namespace {

// The attribute file of a fixture definition: its model file name without
// the extension, ".ini", inside the data folder. "" without a definition or
// model file, or when the name would leave the data folder.
QString attributeFile(int16_t code)
{
    const int16_t d = BihinModule::FindBihinDef(code);
    const BihinDef* def = gBihinDef.find(d);
    if (!def || def->FileName.isEmpty())
        return {};
    QString name = platform::toSlashes(def->FileName);
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        name.truncate(dot);
    // A fixture the user added lives in the user's copy of the data folder.
    const auto path = FindDataFile(name + QStringLiteral(".ini"));
    return path ? *path : QString();
}

// A number read from the file; the default for text that is not one.
int32_t readNumber(const QString& file, const char* key, int32_t fallback)
{
    bool ok = false;
    const int32_t v = CommonModule::GetIniString(QStringLiteral("Attribute"), QString::fromLatin1(key),
                                                 QString::number(fallback), file)
                          .trimmed()
                          .toInt(&ok);
    return ok ? v : fallback;
}

const QString kOuterWallFolder = QStringLiteral("外構部品\\外壁部品");

} // namespace

namespace CommonVozurModule {

int16_t GetPartGaikouAttr(int16_t code)
{
    const QString file = attributeFile(code);
    if (file.isEmpty())
        return kFalse;
    return truth(readNumber(file, "GAIKOU", 1) != 0);
}

int16_t GetPartPrintAttr(int16_t code, int16_t defaultValue)
{
    const QString file = attributeFile(code);
    if (file.isEmpty())
        return defaultValue;
    switch (readNumber(file, "PRINT", 1)) {
    case 0: return kFalse;
    case 2: return kTrue;
    default: return defaultValue;
    }
}

void ShowWallPartFaces(int16_t show)
{
    std::vector<int16_t> mark(gDrawNode.size(), kFalse);
    auto walk = [&](int16_t list, auto fn) {
        const DrawLink* head = Drawlinks.find(list);
        if (!head)
            return;
        int32_t guard = int32_t(gDrawNode.size());
        for (int16_t n = head->First; IsNodeIndex(n) && guard-- > 0; n = gDrawNode[n].Next)
            fn(n, gDrawNode[n]);
    };
    walk(11, [&](int16_t n, const DrawNode& node) {
        if (IsKindOf(node, ObjKind::Buhin)) {
            const BuhinRec* r = gBuhinRec.find(node.RecIndex);
            const int16_t* sub = gBuhinSub.find(node.RecIndex);
            if (r && node.RecIndex >= 0)
                mark[std::size_t(n)] = (sub && (*sub & 1)) ? kFalse : truth(r->PartName.startsWith(kOuterWallFolder));
        } else if (IsKindOf(node, ObjKind::Site)) {
            mark[std::size_t(n)] = kTrue;
        }
    });
    for (int16_t list = 1; list <= 3; ++list)
        walk(list, [&](int16_t n, const DrawNode& node) {
            if (IsKindOf(node, ObjKind::Bihin) && BihinModule::GetBihinDefCategory(node.Code) > 1000)
                mark[std::size_t(n)] = GetPartGaikouAttr(node.Code);
        });
    TDModule::SetElementFacesVisible(mark.data(), int32_t(mark.size()), show);
}

} // namespace CommonVozurModule
