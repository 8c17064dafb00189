#pragma once
// The texture maps of the model: one table of pictures, each stored once per
// name at a power-of-two size (2 to 1024) as 0x00RRGGBB texels, with the
// material attributes of its ".atd" file beside it. Entries from the base-map
// count up to gTDMipNext - 1 are mip levels (texture_mipmaps.h).
#include <cstdint>
#include <vector>

#include <QImage>
#include <QString>

#include "platform/vb/array.h"
#include "rastel/rastel.h"

struct TextureMapRec {
    int16_t nextSmaller = 0;   // mip ring, towards the smaller levels; itself without levels
    int16_t nextLarger = 0;    // the same ring the other way
    int16_t width = 0;         // texels, a power of two
    int16_t height = 0;
    int32_t sizeX = 0;         // real size in mm
    int32_t sizeY = 0;
    int16_t sizeKnown = 0;     // 1: sizeX and sizeY hold the real size
    int16_t loaded = 0;        // -1 once a picture is in; 0: listed by a drawing, not loaded
    int32_t transe = 0;        // colour key 0x00RRGGBB, -1 none
    int32_t scaleU = 0;        // width x 32768 / width of the picture file, rounded
    int32_t scaleV = 0;
    QString name;              // as registered, after the category resolution
    // 1: the real size came from the picture's material file; 0: sizeKnown
    // holds the 4 mm per texel a picture without one gets.
    int16_t sizeFromMaterial = 0;
    // Rows top first, each `width` texels; ((width + 3) & ~3) x height + 1
    // entries for a base map, width x height + 1 for a level.
    std::vector<uint32_t> pixels;
};

// Material bits of MapAttrRec::flags.
inline constexpr int16_t MAT_TRANSLUCENT = 0x1;
inline constexpr int16_t MAT_NOSHADE = 0x2;
inline constexpr int16_t MAT_SPECULAR = 0x4;
inline constexpr int16_t MAT_AREALIGHT = 0x10;
inline constexpr int16_t MAT_SHADOWLESS = 0x40;
inline constexpr int16_t MAT_NOSHADOW = 0x80;

struct MapAttrRec {
    int16_t flags = 0;
    float diffuse = 0;         // x 1024
    float ambient = 0;         // x 1024
    float specular = 0;
    float roughness = 0;
    float transparency = 0;
    float fade_power = 0;
    float fade_distance = 0;
    float colorLevel = 0;
};

extern vb::Array<TextureMapRec> gTDTextureMap;   // 0..gTDTextureMapMax
extern vb::Array<MapAttrRec> gTDMapAttr;         // parallel to gTDTextureMap
extern vb::Array<QString> gTDMapPath;            // the picture file last loaded into each entry
extern int16_t gTDTextureMapCount;               // base maps
extern int16_t gTDTextureMapMax;                 // capacity: the table's upper bound
extern int16_t gTDMipNext;                       // next free mip entry, 0 with mip-maps off

namespace TDModule {

// The index of the map named `name`, loading its picture when needed. An
// empty folder means gTextFolder (written back). A name the drawing carries
// only loads from inside the folder, gTextFolder, gDataFolder or the current
// folder; "x.bmp" also finds "x.jpg"; nothing loadable gives "dummy.bmp" of
// the data folder, and without that a grey 2 x 2 map. appendOnly != 0 always
// takes a new entry.
int16_t RegisterTextureMap(const QString& name, QString& folder, int16_t appendOnly);
int16_t RegisterTextureMap(const QString& name, const QString& folder, int16_t appendOnly);

// The value of key in section "Attribute" of atdFile, else of defaultFile,
// else defaultValue.
QString GetAtdValue(const QString& key, const QString& atdFile, const QString& defaultFile,
                    const QString& defaultValue);
// Reads the ".atd" attributes of a map (beside the picture in gTDMapPath).
void LoadMapAttributes(int16_t map);
// Copies `rows` rows of `width` texels of a 32-bit picture into pixels, top
// row first, as 0x00RRGGBB.
void GetBitmapPixels(const QImage& picture, int32_t width, int32_t rows, std::vector<uint32_t>& pixels);

// Empties the map table, its attributes and paths; mip-maps end.
void ClearTextureMaps();
// Frees the entry at the base-map count for a new base map: the mip level
// there moves to gTDMipNext, its ring mended.
void AddTextureMapSlot();

// The table as the Rastel library reads it, texels in place; rebuilt when
// the table changed. count receives the number of records.
const RastelTextureMap* RastelMapTable(int32_t& count);
// To call after writing gTDTextureMap directly.
void TextureMapsChanged();

} // namespace TDModule
