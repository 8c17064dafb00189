// Fuzz target: the site file reader and the plot outline on mutated site
// files. A read either fails with a reason or gives a plot whose triangles,
// height lines and closed outline the import can use as they stand.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "elements/fixtures/shikichi_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    SiteFileData site;
    QString reason;
    if (!modShikichi::ReadSiteXml(bytes, GaiyouRec{}, site, reason)) {
        if (!reason.startsWith(QStringLiteral("line ")))
            std::abort();
        return 0;
    }
    const SiteFileRec& r0 = site.recs[0];
    if (r0.count < 3 || r0.count % 3 != 0 || r0.points.size() < std::size_t(r0.count) ||
        r0.subpoints.size() < std::size_t(r0.count / 3 * 2) || r0.outline.size() < 4 ||
        !(r0.outline.front() == r0.outline.back()))
        std::abort();
    // The record table grows only with the records present.
    if (site.recs.size() > size + 2)
        std::abort();
    return 0;
}
