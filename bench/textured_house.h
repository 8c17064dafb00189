#pragma once
// The three-storey house of house_model.h in the model store with every face
// textured by one of four checker pictures, as the picture benchmarks draw it,
// and the llvmpipe eye that matches the renderer's camera.
#include <cmath>
#include <vector>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "house_model.h"
#include "model3d/render/render_state.h"
#include "model3d/store/td_module.h"
#include "plan/geometry/view_mapping.h"
#include "platform/sys/images.h"
#include "program/program_globals.h"

namespace TexturedHouse {

constexpr int kTextures = 4, kTexSide = 256;

inline QImage TexturePicture(int i)
{
    QImage img(kTexSide, kTexSide, QImage::Format_RGB32);
    for (int y = 0; y < kTexSide; ++y)
        for (int x = 0; x < kTexSide; ++x) {
            const int c = ((x / 32 + y / 32) % 2) ? 200 : 120;
            img.setPixel(x, y, qRgb(c, (c + 40 * i) % 256, 255 - c));
        }
    return img;
}

// Points the data and text folders at dir, starts an empty model and adds
// the house's quads with mip-mapped textures; the pictures for llvmpipe.
inline std::vector<QImage> Load(const QTemporaryDir& dir)
{
    QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/heimen.ini"), dir.filePath(QStringLiteral("heimen.ini")));
    QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/dummy.bmp"), dir.filePath(QStringLiteral("dummy.bmp")));
    gDataFolder = gTextFolder = dir.path();
    CommonModule::InitHypotTable();
    TDModule::ClearTextureMaps();
    TDModule::InitModel();
    std::vector<QImage> pictures;
    std::vector<int16_t> maps;
    for (int i = 0; i < kTextures; ++i) {
        pictures.push_back(TexturePicture(i));
        const QString name = QStringLiteral("house%1.bmp").arg(i);
        platform::SaveImage(pictures.back(), dir.filePath(name));
        maps.push_back(TDModule::RegisterTextureMap(name, QString(), 0));
    }
    TDMarkModule::SetMipmapMode(-1);
    vb::Array<TDVertex> corners(3);
    for (const HouseQuad& q : MakeHouseQuads()) {
        for (int k = 0; k < 4; ++k)
            corners[k] = q.corners[std::size_t(k)];
        const int32_t f = TDModule::AddQuadFace(corners, 0, 1, 2, 3, maps[std::size_t(q.texture)], 0);
        gTDFace[f].TextureScaleU = gTDFace[f].TextureScaleV = 455 * 32768 / kTexSide;
    }
    return pictures;
}

// The eye sits gTDEyeDistance behind the aimed point along the view axis.
inline void LlvmpipeEye(int eye[3], int target[3])
{
    const double yaw = gTDViewAngle, pitch = gTDViewPitch, e = gTDEyeDistance;
    target[0] = gTDCameraX, target[1] = gTDCameraHeight, target[2] = gTDCameraY;
    eye[0] = int(gTDCameraX - e * std::cos(pitch) * std::sin(yaw));
    eye[1] = int(gTDCameraHeight + e * std::sin(pitch));
    eye[2] = int(gTDCameraY + e * std::cos(pitch) * std::cos(yaw));
}

} // namespace TexturedHouse
