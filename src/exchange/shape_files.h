#pragma once
// Shape files: the text (".tdd") and binary (".tdb", ".tds") forms of a 3D
// shape, their readers that place a shape into the model store, the import
// state the readers share, and the load and save entry points that choose a
// format by extension.
//
// Readers take outside input. A failure raises vb::RuntimeError whose
// description names the line or chunk; the faces added before it stay.
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

#include "model3d/store/model_tables.h"
#include "platform/io/binstream.h"
#include "platform/vb/array.h"

// ---- import state ----
struct ImportVertex {
    float X = 0, Height = 0, Y = 0;
};

extern int16_t gImportNoTexture;
extern vb::Array<QString> gImportNames;
extern int16_t gImportNameCount;
extern vb::Array<ImportVertex> gImportVertices;
extern int32_t gImportVertexCount;
extern int32_t gImportVertexCapacity;
extern vb::Array<TDVertexLink> gImportVertexLinks;
extern std::array<int32_t, kVertexHashSize> gImportVertexHash;
extern int32_t gImportVertexBase;

namespace TDXModule {

void ResetImportBuffers();
int32_t AddImportVertex(float& x, float& height, float& y);
int32_t FindImportVertex(float x, float height, float y);
void HashImportVertex(int32_t p);
int16_t ImportVertexHash(float x, float height, float y);
void ClearImportHash();
void SetKaikouFaceIndex(int32_t index);
int32_t GetKaikouFaceIndex();

// ---- text shape format ----
// The whole model as a text shape file (CP932, CR LF).
QByteArray WriteTddFile();
// Places the shape of a text shape file (its bytes) into the model.
void ReadTddFile(const QByteArray& content, int16_t owner, TDVertex position, float angle, int32_t pivotX,
                 int32_t pivotY, float scaleX, float scaleH, float scaleY);
// A door or window model (text shape) stretched into its opening: mirrored
// when mirror is 1, every face marked by the next mark serials, holes made
// opening faces. The model's box takes in the new points.
void LoadTategu3D(const QByteArray& content, int16_t owner, TDVertex position, float angle, int32_t pivotX,
                  int32_t pivotY, float scaleX, float scaleH, float scaleY, int16_t mirror);
// Corrects texture scales u and v for a non-uniform part scale.
void AdjustTextureScale(double dx, double dh, double dy, float cosA, float sinA, float scaleX, float scaleH,
                        float scaleY, float& scaleU, float& scaleV);

// ---- binary shape format ----
void WriteTdbFile(platform::BinaryWriter& w, uint32_t tagMask);
void ReadTdbFile(platform::BinaryReader& r, int16_t owner, TDVertex position, float angle, int32_t pivotX,
                 int32_t pivotY, float scaleX, float scaleH, float scaleY, uint32_t tagMask);
// The stored box of a binary shape file; false (outputs unchanged) without one.
bool ReadTdbBound(const QString& path, int32_t& minX, int32_t& minH, int32_t& minY, int32_t& maxX,
                  int32_t& maxH, int32_t& maxY, uint32_t tagMask);

// ---- qs3 shape format ----
// The whole model as qs3 records; error 6 beyond 32767 vertices or faces.
QByteArray WriteQs3File();
// Places a qs3 shape scaled (|scale| < 0.0001 becomes 1 in the caller's
// variable), turned and moved so that its box's minimum lands on offset.
void ReadQs3File(const QByteArray& content, float& scale, TDVertex offset, float angle, int16_t owner);
// The six numbers of the "bound" record; false (b unchanged) without one.
bool ReadQs3Bound(const QByteArray& content, float b[6]);

// ---- imports ----
// 3dv triangles (big-endian file); resets the import buffers itself.
void Read3dvFile(const QByteArray& content, float& scale);
// Boxes of a VRML 1.0 file (Separator, Transform, Cube).
void ReadWrlFile(const QByteArray& content);
// 3DFACE entities and polyface meshes; damaged groups are passed over.
void ReadDxfFile(const QString& path);
// Vertices and polygons of a Wavefront OBJ file, a texture slot per group.
void ReadObjFile(const QString& path);
void SetIdentityMatrix4(double m[4][4]);
// c := a . b (points are row vectors); c may be a, not b.
void MulMatrix4(const double a[4][4], const double b[4][4], double c[4][4]);
void AddVrmlCube(const double m[4][4], int32_t width, int32_t height, int32_t depth);
int32_t AddObjFace(const std::vector<int32_t>& vertices, int16_t map);

// ---- box of a shape file ----
// The box of a shape in its own coordinates (min x, height, y, max x,
// height, y). A missing ".tdd" gives way to its ".tdb" twin (path changes).
// Import forms keep the box in a ".i3d" cache made by loading the shape on
// a set-aside model: the caller's model is never touched. Layers below reach
// it as TDXModule::GetShapeFileBound of the model store.
bool FindShapeFileBound(QString& path, float& minX, float& minH, float& minY, float& maxX, float& maxH,
                       float& maxY);
// Where the cache of a shape lives: beside it, else (an unwritable folder)
// under the per-user cache folder.
QString ShapeBoundCachePath(const QString& shapePath);

// ---- dispatch ----
// Appends the shape of a file, its reader chosen by a three-letter
// extension; false (after a message naming the path) when it failed.
bool LoadShapeFile(const QString& path, float& scale, const QString& ext, int16_t skipTextures, int16_t owner = 0);
// Writes the whole model by the path's extension: ".tdd" text, ".tdb"
// binary, anything else qs3. The old file stays when writing fails.
bool SaveShapeFile(const QString& path);

// Grey lines of the upward faces' outlines, seen from above, into a sheet
// part set to 1:20; edges two faces share are drawn once.
void DrawTopViewOnSheet(int16_t part);
// Black lines of the outlines of the faces turned to the front (towards the
// least depth), seen from there, height upwards, into a sheet part set to
// 1:20; edges two faces share are drawn once. A door's or window's figure.
void DrawFrontViewOnSheet(int16_t part);
// The figure of a door or window model (a text shape file): its front view
// saved as the sheet part file partPath, named "建具:" and the model's name.
// The model store is emptied before and after; false when either file fails.
bool WriteFrontViewPartFile(const QString& modelPath, const QString& partPath);

// Hands the readers to the builders (start-up; tests).
void InstallShapeReaders();

} // namespace TDXModule
