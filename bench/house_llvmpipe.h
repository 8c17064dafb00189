#pragma once
// Mesa's llvmpipe drawing the textured house beside our renderer: one child
// with one thread (the like-for-like figure when ours uses one core) and one
// with every core, both forked before anything warms up. Each round times a
// picture of each; the figures are the medians of the rounds.
#include <string>
#include <vector>

#include <QImage>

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
    OsMesaReference::Llvmpipe one{"1", gl, pictures};
    OsMesaReference::Llvmpipe all{nullptr, gl, pictures};
};

// llvmpipe's view of the renderer's present camera.
inline OsMesaReference::GlView HouseView(int width, int height)
{
    OsMesaReference::GlView view;
    view.width = width;
    view.height = height;
    TexturedHouse::LlvmpipeEye(view.eye, view.target);
    return view;
}

// The per-round figures of ours beside llvmpipe's.
struct HouseRounds {
    OsMesaReference::Rounds ours, one, all, ratio, allRatio;
    OsMesaReference::Frame last;

    void add(double oursMs, const OsMesaReference::Frame& a, const OsMesaReference::Frame& b)
    {
        ours.add(oursMs);
        one.add(a.ms);
        all.add(b.ms);
        if (a.ms > 0)
            ratio.add(oursMs / a.ms);
        if (b.ms > 0)
            allRatio.add(oursMs / b.ms);
        last = a;
    }

    // ours_ms, llvmpipe_1thread_ms, llvmpipe_allcores_ms (medians with
    // their range), "ratio" (median of ours / llvmpipe one thread per
    // round), the triangles each side was given, the faces ours kept and
    // the samples llvmpipe wrote.
    template <typename State>
    void put(State& state) const
    {
        if (last.ms < 0)
            state.SkipWithError("llvmpipe drew nothing (OSMesa context failed)");
        ours.put(state.counters, "ours");
        one.put(state.counters, "llvmpipe_1thread");
        all.put(state.counters, "llvmpipe_allcores");
        state.counters["ratio"] = ratio.median();
        state.counters["ratio_allcores"] = allRatio.median();
        state.counters["rounds"] = double(ours.v.size());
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
