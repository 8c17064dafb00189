#pragma once
// Mesa's llvmpipe drawing the textured house from the camera the renderer
// has now: with one thread (the fair figure, ours uses one core) and with
// all cores.
#include <vector>

#include <QImage>

#include "house_model.h"
#include "osmesa_reference.h"
#include "textured_house.h"

struct LlvmpipeTimes {
    double oneThread = -1;
    double allCores = -1;
};

inline LlvmpipeTimes LlvmpipeHouseTimes(const std::vector<QImage>& pictures, int width, int height)
{
    OsMesaReference::GlView view;
    view.width = width;
    view.height = height;
    view.pictures = pictures;
    TexturedHouse::LlvmpipeEye(view.eye, view.target);
    const OsMesaReference::GlScene gl = OsMesaReference::glScene(MakeHouseQuads(), TexturedHouse::kTextures);
    LlvmpipeTimes t;
    t.oneThread = OsMesaReference::llvmpipeInChild("1", gl, view);
    t.allCores = OsMesaReference::llvmpipeInChild(nullptr, gl, view);
    return t;
}
