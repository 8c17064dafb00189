#pragma once
// The record tables keep their storage across a drawing reset and a new
// record keeps the fields its allocation does not set; the tests start each
// element from a default record.
#include "model/model_fixture.h"

template <typename Make>
int16_t freshElement(Make make, int16_t list, int16_t kind, int16_t code)
{
    const int16_t n = make(list, kind, code);
    if (n < 0)
        return n;
    const int16_t r = gDrawNode[n].RecIndex;
    auto reset = [&](auto& table) {
        auto& rec = table[r];
        const int16_t owner = rec.Owner;
        rec = std::remove_reference_t<decltype(rec)>{};
        rec.Owner = owner;
    };
    switch (kind) {
    case ObjKind::Room: reset(gRoomRec); break;
    case ObjKind::Tategu: reset(gTateguRec); break;
    case ObjKind::Kabe:
        reset(gKabeRec);
        gKabeRec[r].Heights1.redim(2);
        gKabeRec[r].Heights2.redim(2);
        break;
    case ObjKind::YanePlane: reset(gYaneRec); break;
    case ObjKind::Bihin: reset(gBihinRec); break;
    case ObjKind::Douma: reset(gDoumaRec); break;
    case ObjKind::YaneLine: reset(gYaneLineRec); break;
    case ObjKind::Entotu: reset(gEntotuRec); break;
    case ObjKind::RoofWind: reset(gRoofWindRec); break;
    case ObjKind::Kaidan: reset(gKaidanRec); break;
    case ObjKind::Buhin: reset(gBuhinRec); break;
    case ObjKind::Site:
        reset(gSiteRec);
        gSiteSub.redimPreserve(std::max<int32_t>(gSiteSub.ubound(), r));
        gSiteSub[r] = SiteSubRec{};
        break;
    default: break;
    }
    return n;
}
