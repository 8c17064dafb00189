#pragma once
// One 3D part outside the model: its own vertices (with a hash), planes in
// the model's face layout, the textures they use with their mapping
// parameters, and a bounding box. Read and written as ".tdb" chunks, taken
// from the model's selected faces, and placed into the model (the dormer).
#include <array>
#include <cstdint>
#include <vector>

#include <QString>

#include "model3d/store/model_tables.h"

namespace platform {
class BinaryWriter;
}

class FileTDBClass {
public:
    struct TextureEntry {
        int32_t Map = 0;   // model texture map once stored
        QString Name;
    };
    struct MapParam {
        int16_t Mode = 0;   // real-size flag
        float ScaleU = 1.0f, ScaleV = 1.0f;   // mm per texel
    };
    static constexpr int32_t kBuckets = 1021;
    static constexpr int32_t kFirstPlane = 4;

    FileTDBClass();

    void InitHashVertex();
    int32_t SetHashVertex(int32_t x, int32_t height, int32_t y);
    // Checks every bucket ring; false when one is broken (diagnostics).
    bool PrintHashTbl() const;
    void Init();
    int32_t AddVertex(int32_t x, int32_t height, int32_t y) { return SetHashVertex(x, height, y); }
    void AddSelectPlane();
    void SaveFile(platform::BinaryWriter& w);
    // 0, or the number of the run-time error that stopped it.
    int32_t SaveSelectPlane(const QString& fname);
    // Writes the part as it is (the tool that makes our part files).
    int32_t SaveAs(const QString& fname);
    void ConvVertex(double co, double si, int32_t rx, int32_t rz);
    void GetBound(int32_t& minx, int32_t& miny, int32_t& minz, int32_t& maxx, int32_t& maxy, int32_t& maxz) const;
    // True when the file was read whole; a damaged file leaves the part empty.
    bool LoadFile(const QString& fname);

    int32_t GetKaikouPlane(int16_t cnt) const;
    void ModifyXPlane(int16_t mFlag, double ang, int32_t zbase, int32_t zoff);
    void Modify3D(const double mat[4][4], int16_t rev);
    void Store3D(int16_t dp, int16_t markt);
    std::vector<int32_t> StoreKaikouPlane() const;
    void ModelResetMappingUV();
    void SetNV(const vb::Array<int32_t>& v, int16_t& n, double nv[4]) const;
    void SetMapParam(int32_t pi, float dx, float dy);
    void AddCube(int32_t x, int32_t y, int32_t z, int16_t mpn);
    // One plane of four of the corners (a plane of its own, no next).
    void AddQuadPlane(const std::array<TDVertex, 8>& corners, int i0, int i1, int i2, int i3, int16_t texture);

    int16_t GetPlanePointCount(int32_t pn) const;
    bool GetPlanePoint(int32_t pn, int16_t i, int32_t& x, int32_t& y, int32_t& z) const;
    void GetPlaneParam(int32_t pn, double& a, double& b, double& c, double& d) const;

    // Adds a texture entry (name as stored, mode and scales); its index.
    int16_t AddTexture(const QString& name, int16_t mode = 0, float su = 1.0f, float sv = 1.0f);

    static int32_t CalcHashVertex(int32_t x, int32_t height, int32_t y);

    // Read access for tests and the placement.
    int32_t VertexCount() const { return mVertexCount; }
    int32_t PlaneCount() const { return mPlaneCount; }
    int32_t TextureCount() const { return mTextureCount; }
    const TDVertex& Vertex(int32_t i) const { return mVertex.at(size_t(i)); }
    const TDFace& Plane(int32_t i) const { return mPlane.at(size_t(i)); }
    TDFace& Plane(int32_t i) { return mPlane.at(size_t(i)); }
    const TextureEntry& Texture(int32_t i) const { return mTexture.at(size_t(i)); }
    const MapParam& Param(int32_t i) const { return mMapParam.at(size_t(i)); }
    int32_t HashHead(int32_t bucket) const { return mHashHead.at(size_t(bucket)); }
    const TDVertexLink& HashLink(int32_t v) const { return mHashLink.at(size_t(v)); }

private:
    void ClearHashTbl();
    void AddHashLink(int32_t v);
    void DelHashLink(int32_t v);
    int32_t FindHashVertex(int32_t x, int32_t height, int32_t y) const;
    void CalcBound(TDVertex& mn, TDVertex& mx) const;
    bool readChunks(const QString& path);

    std::vector<TDVertex> mVertex;
    int32_t mVertexCount = 0;
    std::vector<TDFace> mPlane;
    int32_t mPlaneCount = kFirstPlane;
    std::vector<TextureEntry> mTexture;
    int32_t mTextureCount = 0;
    std::vector<MapParam> mMapParam;
    TDVertex mBoundMin, mBoundMax;
    std::array<int32_t, 1022> mHashHead{};
    std::vector<TDVertexLink> mHashLink;
    std::vector<int32_t> mVertexMap, mPlaneMap, mKaikouPlane;
    int16_t mKaikouCount = 0;
    std::vector<int16_t> mMarkKind;
};

namespace TDXModule {
// Hands the part placement to the builders (PlacePartFile).
void InstallPartFilePlacement();
}
