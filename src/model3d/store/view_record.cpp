/*
 * Keeps the open key=value list of a view record and moves whole records to and from a binary
 * stream. Setters and getter search the list from the front and share one layout: EntryCount used
 * entries from index 0, then one spare. The writer stores the spare too, and the reader counts on
 * it. The fixed fields carry no labels in the stream, so writer and reader must keep the same
 * order and widths.
 */
#include "model3d/store/view_record.h"

#include "platform/io/binstream.h"
#include "platform/vb/numeric.h"

namespace TDModule {

namespace {

QString keyOf(const QString& entry)
{
    const int eq = entry.indexOf(u'=');
    return eq < 0 ? entry : entry.left(eq);
}

} // namespace

void SetViewSettingValue(TDViewSettings& rec, const QString& key, const QString& value)
{
    int32_t slot = -1;
    // The first setting makes entries 0 and 1: slot 0 takes the text and 1 is the spare.
    if (rec.EntryCount <= 0 || rec.Entries.empty()) {
        rec.Entries.redim(1);
        rec.EntryCount = 1;
        slot = 0;
    } else {
        for (int32_t i = 0; i < rec.EntryCount && slot < 0; ++i)
            if (const QString* e = rec.Entries.find(i); e && keyOf(*e) == key)
                slot = i;
        if (slot < 0) {
            // The spare becomes the new entry and the array grows by one. With EntryCount 1, the
            // text goes to index 1, the count becomes 2 and index 2 is the new spare.
            slot = rec.EntryCount;
            rec.EntryCount = int16_t(rec.EntryCount + 1);
            rec.Entries.redimPreserve(rec.EntryCount);
        }
    }
    rec.Entries[slot] = key + QLatin1Char('=') + value;
}

void SetViewSettingValue(TDViewSettings& rec, const QString& key, double value)
{
    SetViewSettingValue(rec, key, vb::CStr(value));
}

QString GetViewSettingValue(const TDViewSettings& rec, const QString& key, const QString& defaultValue)
{
    for (int32_t i = 0; i < rec.EntryCount; ++i) {
        const QString* e = rec.Entries.find(i);
        if (!e)
            break;
        const QStringList parts = e->split(u'=');
        // An entry without "=" counts as present and gives an empty text, not defaultValue.
        if (parts.front() == key)
            return parts.size() > 1 ? parts[1] : QString();
    }
    return defaultValue;
}

QString ViewSettingTruth(int16_t value)
{
    return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
}

void WriteViewRecord(platform::BinaryWriter& out, const TDViewSettings& r)
{
    for (int16_t v : {r.ViewX1, r.ViewY1, r.ViewX2, r.ViewY2, r.CenterX, r.CenterY, r.Scale})
        out.writeInteger(v);
    out.writeLong(r.CameraX);
    out.writeLong(r.CameraHeight);
    out.writeLong(r.CameraY);
    out.writeDouble(r.ViewAngle);
    out.writeLong(r.EyeDistance);
    out.writeInteger(r.Perspective);
    out.writeDouble(r.ParallelScale);
    out.writeInteger(r.FogOn);
    out.writeLong(r.FogStart);
    out.writeLong(r.FogRange);
    out.writeInteger(r.LightingOn);
    out.writeInteger(r.Reserved);
    for (double v : r.LightVector)
        out.writeDouble(v);
    for (double v : r.ViewLight)
        out.writeDouble(v);
    out.writeInteger(r.SoftShading);
    // A positive count with no array is stored as 0, since the reader rejects a non-zero count
    // followed by an empty list.
    const bool entries = r.EntryCount > 0 && !r.Entries.empty();
    out.writeInteger(entries ? r.EntryCount : int16_t(0));
    if (!entries) {
        out.writeInteger(0);
        return;
    }
    out.writeListHeader(int32_t(r.EntryCount) + 1);
    // Runs through EntryCount itself to include the spare, matching the count in the list header.
    for (int32_t i = 0; i <= r.EntryCount; ++i) {
        const QString* e = r.Entries.find(i);
        out.writeText(e ? *e : QString());
    }
}

bool ReadViewRecord(platform::BinaryReader& in, TDViewSettings& rec)
{
    // Filled apart from rec and moved over only on success, so a rejected record leaves the
    // caller's values alone.
    TDViewSettings r;
    r.ViewX1 = in.readInteger();
    r.ViewY1 = in.readInteger();
    r.ViewX2 = in.readInteger();
    r.ViewY2 = in.readInteger();
    r.CenterX = in.readInteger();
    r.CenterY = in.readInteger();
    r.Scale = in.readInteger();
    r.CameraX = in.readLong();
    r.CameraHeight = in.readLong();
    r.CameraY = in.readLong();
    r.ViewAngle = in.readDouble();
    r.EyeDistance = in.readLong();
    r.Perspective = in.readInteger();
    r.ParallelScale = in.readDouble();
    r.FogOn = in.readInteger();
    r.FogStart = in.readLong();
    r.FogRange = in.readLong();
    r.LightingOn = in.readInteger();
    r.Reserved = in.readInteger();
    for (double& v : r.LightVector)
        v = in.readDouble();
    for (double& v : r.ViewLight)
        v = in.readDouble();
    r.SoftShading = in.readInteger();
    r.EntryCount = in.readInteger();
    if (r.EntryCount < 0)
        return false;
    // The next Integer is either the 0 of an empty list or the start of a list header, so the
    // position is kept to read it again as a header.
    const qint64 listAt = in.pos();
    if (in.readInteger() == 0) {
        if (r.EntryCount != 0 || in.failed())
            return false;
        rec = std::move(r);
        return true;
    }
    in.seek(listAt);
    const int32_t n = in.readListHeader(2);   // a counted text is at least its count
    // Checked before the array is sized: EntryCount 3 needs n = 4, which makes indexes 0 to 3.
    if (in.failed() || n != int32_t(r.EntryCount) + 1)
        return false;
    r.Entries.redim(n - 1);
    for (int32_t i = 0; i < n; ++i)
        r.Entries[i] = in.readText();
    if (in.failed())
        return false;
    rec = std::move(r);
    return true;
}

} // namespace TDModule
