/*
 * Detects changes since the last save or backup by comparing live counters with two snapshots.
 * Bumping moves one counter, marking copies them all, and a query stops at the first mismatch.
 */
#include "program/change_stamps.h"

vb::Array<int32_t> gChangeStamp(kChangeStampCount - 1);
vb::Array<int32_t> gChangeStampSaved(kChangeStampCount - 1);
vb::Array<int32_t> gChangeStampBackup(kChangeStampCount - 1);

namespace CommonModule {

void BumpChangeStamp(int16_t tag)
{
    int32_t& s = gChangeStamp[tag];
    // Unsigned, so a stamp read from a damaged file cannot overflow.
    s = int32_t((uint32_t(s) + 1u) & 0x3FFFFFFFu);
    // Zero is skipped on wrap: 0x3FFFFFFF plus 1 masks to 0 and becomes 1, so a bumped stamp never
    // looks like a reset one.
    if (s == 0)
        s = 1;
}

namespace {
int16_t differs(const vb::Array<int32_t>& copy)
{
    for (int32_t t = 0; t < kChangeStampCount; ++t) {
        // A tag the copy does not hold counts as a difference.
        const int32_t* c = copy.find(t);
        if (!c || *c != gChangeStamp[t])
            return -1;
    }
    return 0;
}
void copyStamps(vb::Array<int32_t>& to)
{
    to.redim(kChangeStampCount - 1);
    for (int32_t t = 0; t < kChangeStampCount; ++t)
        to[t] = gChangeStamp[t];
}
} // namespace

int16_t IsModifiedSinceSave() { return differs(gChangeStampSaved); }
int16_t IsModifiedSinceBackup() { return differs(gChangeStampBackup); }
void MarkSaved() { copyStamps(gChangeStampSaved); }
void MarkBackedUp() { copyStamps(gChangeStampBackup); }

uint32_t gStampResets = 0;

void ResetChangeStamps()
{
    ++gStampResets;
    copyStamps(gChangeStampSaved);
    copyStamps(gChangeStampBackup);
    for (int32_t t = 0; t < kChangeStampCount; ++t)
        gChangeStamp[t] = 0;
}

} // namespace CommonModule
