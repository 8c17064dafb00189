#pragma once
// Mesa's llvmpipe drawing the textured house beside our renderer: one child
// on one thread on the core where ours draws its one-thread picture, and one
// on as many threads as ours draws on by default, both forked before
// anything warms up. Each round times a picture of each side on each count
// of threads; the figures are the medians of the rounds.
#include <string>
#include <vector>

#include <QImage>
#include <QSet>

#include "house_model.h"
#include "osmesa_reference.h"
#include "textured_house.h"
#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"

inline std::vector<QImage> HousePictures()
{
    std::vector<QImage> pictures;
    for (int i = 0; i < TexturedHouse::kTextures; ++i)
        pictures.push_back(TexturedHouse::TexturePicture(i));
    return pictures;
}

struct HouseAnchors {
    OsMesaReference::GlScene gl = OsMesaReference::glScene(MakeHouseQuads(), TexturedHouse::kTextures);
    std::vector<QImage> pictures = HousePictures();
    OsMesaReference::Llvmpipe one{1, gl, pictures};
    OsMesaReference::Llvmpipe all{OsMesaReference::OurThreads(), gl, pictures};
};

// llvmpipe's view of the renderer's present camera, lit and fogged as ours.
inline OsMesaReference::GlView HouseView(int width, int height)
{
    OsMesaReference::GlView view;
    view.width = width;
    view.height = height;
    TexturedHouse::LlvmpipeEye(view.eye, view.target);
    view.lit = gTDLightingOn != 0;
    // Ours darkens a pixel by 1.5^-u, u its depth past (eye distance - fog
    // start) in fog ranges, and not at all without a range; llvmpipe's
    // linear fog to black from there takes off a third at one range too.
    const int32_t from = (gTDSoftShading != 0 ? 8000 : gTDEyeDistance) - gTDFogStart;
    view.fog = gTDFogOn != 0 && gTDFogRange != 0;
    view.fogStart = from;
    view.fogEnd = from + 3 * gTDFogRange;
    return view;
}

// The colours of every fourth pixel of every fourth row: a shaded picture
// of the house has many, a line view two, an empty picture one.
inline int SampledColours(const QImage& picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

// The per-round figures of ours beside llvmpipe's, on one thread and on
// every thread.
struct HouseRounds {
    OsMesaReference::Pairing one{"1thread"}, all{"allcores"};
    OsMesaReference::Frame last;
    int rounds = 0;

    // Each side once on each count of threads, not counted.
    template <typename Frame>
    static void warmUp(HouseAnchors& mesa, const OsMesaReference::GlView& view, Frame&& frame)
    {
        {
            const OsMesaReference::OurOneThread threads;
            mesa.one.draw(view);
            frame();
        }
        mesa.all.draw(view);
        frame();
    }

    // One round: frame() times one picture of ours (in milliseconds, -1 when
    // it failed), first on one thread on llvmpipe's core, then on every
    // thread, each beside llvmpipe's picture on as many threads. Returns
    // ours on every thread.
    template <typename Frame>
    double round(HouseAnchors& mesa, const OsMesaReference::GlView& view, Frame&& frame)
    {
        const int n = rounds++;
        double oursOne = -1, oursAll = -1;
        OsMesaReference::Frame mesaOne, mesaAll;
        {
            const OsMesaReference::OurOneThread threads;
            OsMesaReference::InTurn(n, [&] { mesaOne = mesa.one.draw(view); }, [&] { oursOne = frame(); });
        }
        OsMesaReference::InTurn(n, [&] { mesaAll = mesa.all.draw(view); }, [&] { oursAll = frame(); });
        one.add(oursOne, mesaOne.ms);
        all.add(oursAll, mesaAll.ms);
        last = mesaOne;
        return oursAll;
    }

    // Both pairings (OsMesaReference::Pairing), the threads of the many-thread
    // one, the triangles each side was given, the faces ours kept and the
    // samples llvmpipe wrote.
    template <typename State>
    void put(State& state) const
    {
        if (last.ms < 0)
            state.SkipWithError("llvmpipe drew nothing (no OSMesa context on llvmpipe)");
        one.put(state.counters);
        all.put(state.counters);
        state.counters["threads"] = OsMesaReference::OurThreads();
        state.counters["rounds"] = double(one.ratio.v.size());
        double triangles = 0, kept = 0;
        for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
            const TDFace& f = gTDFace[i];
            if (f.VertexMax >= 3 && !(f.Flags & kFaceHidden))
                triangles += f.VertexMax - 2;
            if (f.ClipCount > 0)
                ++kept;
        }
        state.counters["ours_triangles"] = triangles;
        state.counters["ours_faces_drawn"] = kept;
        state.counters["llvmpipe_triangles"] = last.triangles;
        state.counters["llvmpipe_samples"] = last.samples;
    }
};
