/* Rastel: the renderer's per-scan-line pixel loops and the special-folder
 * lookup, as a plain C library (libRastel.so).
 *
 * The parameter blocks are our own ABI between our own programs. Their fields
 * keep the order of the original 32-bit layout; fields that held an address
 * are pointer-sized here (so on 64-bit Linux the offsets after the first
 * address move), and each block carries the cell counts of its rows so that
 * the library never reads or writes outside a row or a texture: a pixel whose
 * cell or texel lies outside is skipped. Rows are passed as the address of
 * cell 0; "cells" is the number of cells from that address.
 *
 * Arithmetic that wraps at 32 bits in the original wraps here too (done in
 * unsigned arithmetic); a division by zero or an overflowing division skips
 * the statement (for the span routines: the pixel), and the span goes on.
 */
#ifndef RASTEL_RASTEL_H
#define RASTEL_RASTEL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define RASTEL_API __attribute__((visibility("default")))

/* Value of an empty depth cell. */
#define RASTEL_DEPTH_EMPTY 0x3FFFFFFF

/* Pixel array of a texture map: the first element and the element count.
 * Laid out like an automation array descriptor (dimension count, features,
 * element size, lock count, data address, then the bound). */
typedef struct RastelPixelArray {
    uint16_t dims;
    uint16_t features;
    uint32_t elementSize;
    uint32_t locks;
    uint32_t* data;     /* texels, 0x00RRGGBB, row after row from the top */
    uint32_t count;     /* number of texels at data */
    int32_t lowerBound;
} RastelPixelArray;

/* Texture-map record. The library reads the ring links, the size and the
 * pixel array; the other fields belong to the model store. */
typedef struct RastelTextureMap {
    int16_t nextLevel;   /* next smaller mip level; itself when it has none */
    int16_t prevLevel;   /* previous level of the ring (base: its smallest) */
    int16_t width;
    int16_t height;
    int32_t sizeX;
    int32_t sizeY;
    int16_t hasSize;
    int16_t loaded;
    int32_t keyColor;
    int32_t widthRatio;
    int32_t heightRatio;
    const void* fileName;             /* not read by the library */
    const RastelPixelArray* pixels;   /* null: no pixels */
} RastelTextureMap;

/* Parameter block of MapLineEx and MapLineSdwEx. */
typedef struct MapLineRec {
    int16_t xLast;
    int16_t xFirst;
    int32_t keyColor;   /* texel value not drawn; -1 for none */
    int32_t uDiv;
    int32_t vDiv;       /* becomes vDiv / (uMask + 1) in every textured call */
    int32_t uMask;
    int32_t vMask;      /* becomes vMask * (uMask + 1) in every textured call */
    int32_t wAcc;       /* advanced by wStep per pixel */
    int32_t zNum;
    int32_t uStep;
    int32_t vStep;
    int32_t uOffset;
    int32_t vOffset;
    int32_t uAcc;       /* advanced by uStep per pixel (textured paths) */
    int32_t vAcc;       /* advanced by vStep per pixel (textured paths) */
    int32_t wStep;
    int16_t mipFactor;
    int16_t mapIndex;
    int32_t faceId;
    int16_t rowOffset;
    int16_t reserved;
    uint32_t* colorRow;              /* advanced by rowOffset (MapLineEx) or xFirst (MapLineSdwEx) */
    const RastelTextureMap* mapTable;
    int32_t* faceRow;
    int32_t* depthRow;               /* left one cell past the last pixel */
    int32_t alpha;                   /* 255 opaque, anything else half-transparent */
    int16_t mipShift;                /* low byte used */
    int16_t flatMode;
    /* Bounds, ours: cells from each row address above, records in mapTable.
     * Updated together with the row addresses. */
    int32_t colorCells;
    int32_t faceCells;
    int32_t depthCells;
    int32_t mapCount;
} MapLineRec;

/* Edge record of the edge-list routines (80 bytes, no addresses). */
typedef struct RastelEdge {
    int32_t reserved0;
    int32_t firstRow;     /* key of the y list */
    int32_t reserved8;
    int32_t xLast;        /* x at the last row */
    int32_t reserved16;
    int32_t attrLast;     /* second attribute at the last row */
    int16_t rowsLeft;
    int16_t rowCount;
    int16_t reserved28;
    int16_t xHead;        /* x-list head the edge is sorted under: 0, 1 or 2 */
    int32_t reserved32;
    int16_t stepMark;     /* cleared at each row step */
    int16_t reserved38;
    int32_t reserved40;
    int32_t x;            /* current x; key of the x lists */
    int32_t xFixed;       /* 15 fraction bits */
    int32_t xStep;
    int32_t attr;
    int32_t attrFixed;
    int32_t attrStep;
    int16_t yPrev;
    int16_t yNext;
    int16_t xPrev;        /* x list, or the ring of edges sharing a first row */
    int16_t xNext;
    int32_t reserved76;
} RastelEdge;

/* Side record beside an edge (48 bytes), e.g. the edge's shade. */
typedef struct RastelEdgeSide {
    int16_t value;
    int16_t valueLast;
    int32_t fixed;        /* 15 fraction bits */
    int32_t step;
    int32_t reserved[9];
} RastelEdgeSide;

/* What CopyPict reads in place of a device context: a pixel reader that
 * answers a 0x00BBGGRR colour, or 0xFFFFFFFF for a pixel it cannot report. */
typedef struct RastelPixelSource {
    void* context;
    uint32_t (*getPixel)(void* context, int32_t x, int32_t y);
} RastelPixelSource;

/* Textured spans. A pixel is drawn only when its depth, colour and face
 * cells lie inside their rows and its texel inside the map's pixel array;
 * otherwise it is skipped whole and the accumulators step on. A pixel whose
 * depth division has a zero divisor is skipped the same way. */
RASTEL_API void MapLineEx(MapLineRec* rec);
/* Shadow-volume depth test: colorRow and faceRow are read and written as
 * the far and near depth rows, cell x being column x of the rows as passed
 * (like the depth row); colorRow is left at the cell of xFirst. */
RASTEL_API void MapLineSdwEx(MapLineRec* rec);
RASTEL_API void SetShadow(int16_t first, int16_t last, const int32_t* depthRow, int16_t* shadeRow,
                          const int32_t* farRow, const int32_t* nearRow, int32_t cells);
RASTEL_API void MapLineC(int16_t xLast, int16_t xFirst, int32_t keyColor, int32_t uDiv, int32_t vDiv,
                         int32_t uMask, int32_t vMask, int32_t wAcc, int32_t zNum, int32_t uStep,
                         int32_t vStep, int32_t uOffset, int32_t vOffset, int32_t uAcc, int32_t vAcc,
                         int32_t wStep, int32_t faceId, int16_t rowOffset, uint32_t* colorRow,
                         const uint32_t* pixels, int16_t* faceRow, int32_t* depthRow,
                         int32_t colorCells, int32_t pixelCount, int32_t faceCells, int32_t depthCells);
/* As MapLineC; colorRow and faceRow are half-width rows (cell x >> 1,
 * colour cells counted from colorRow before rowOffset); the depth row stays
 * full width. */
RASTEL_API void MapLineCAT(int16_t xLast, int16_t xFirst, int32_t keyColor, int32_t uDiv, int32_t vDiv,
                           int32_t uMask, int32_t vMask, int32_t wAcc, int32_t zNum, int32_t uStep,
                           int32_t vStep, int32_t uOffset, int32_t vOffset, int32_t uAcc, int32_t vAcc,
                           int32_t wStep, int32_t faceId, int16_t rowOffset, uint32_t* colorRow,
                           const uint32_t* pixels, int16_t* faceRow, int32_t* depthRow,
                           int32_t colorCells, int32_t pixelCount, int32_t faceCells, int32_t depthCells);

/* Row passes. "cells" counts the cells of each full-width row; a half-width
 * row holds (cells + 1) / 2 cells. */
RASTEL_API void VAntiA(int16_t first, int16_t last, const uint32_t* source, uint32_t* half, int32_t cells);
RASTEL_API void VAntiA2(int16_t first, int16_t last, const uint32_t* rowA, const uint32_t* rowB,
                        uint32_t* half, int32_t cells);
RASTEL_API void VEffect(int16_t distanceFlag, int16_t shadeFlag, int16_t cap, int16_t first, int16_t last,
                        int32_t start, int32_t offset, int32_t range, const int32_t* depthRow,
                        const int16_t* shadeRow, uint32_t* colorRow, int32_t cells);
RASTEL_API void VEffectAT(int16_t distanceFlag, int16_t shadeFlag, int16_t cap, int16_t first, int16_t last,
                          int32_t start, int32_t offset, int32_t range, const int32_t* depthRow,
                          const int16_t* shadeRow, uint32_t* colorRow, int32_t cells);
RASTEL_API void VFillLine(int16_t first, int16_t last, uint32_t color, const int32_t* depthRow,
                          uint32_t* colorRow, int32_t cells);
RASTEL_API void VShMapping(int16_t first, int16_t last, int16_t shadeFirst, int16_t shadeLast, int16_t face,
                           const int16_t* faceRow, int16_t* shadeRow, int32_t cells);
RASTEL_API void VShMapping2(int16_t first, int16_t last, int16_t shadeFirst, int16_t shadeLast, int32_t face,
                            const int32_t* faceRow, int16_t* shadeRow, int32_t cells);
/* Points are three int32 each: x, y (height), z. */
RASTEL_API void WtoV(int32_t x0, int32_t y0, int32_t z0, double c, double s, int32_t zOffset, int16_t count,
                     const int32_t* source, int32_t* target);
RASTEL_API void CopyPict(const RastelPixelSource* dc, int32_t width, int32_t height, uint32_t* out,
                         int32_t outCells);
/* first..end - 1 */
RASTEL_API void AlphaBlending(int16_t first, int16_t end, const uint32_t* source, uint32_t* dest, int32_t cells);
RASTEL_API void AddBlending(int16_t first, int16_t end, const uint32_t* source, uint32_t* dest, int32_t cells);

/* Edge lists. "count" is the number of records in the edge (and side) table.
 * Record 0 heads the y list, records 0 to 2 the x lists. A link outside the
 * table ends a walk, a walk that comes back to its head stops there, and no
 * walk runs longer than the table, so broken links cannot hang a call. */
/* entry is the record itself; the library uses table[index]. */
RASTEL_API void InsYList(int16_t index, RastelEdge* table, RastelEdge* entry, int32_t count);
RASTEL_API void InsXList(RastelEdge* table, int16_t index, int32_t count);
RASTEL_API void SortInY(RastelEdge* table, const int16_t* indexes, int16_t n, int32_t y, int32_t count);
RASTEL_API void NextY(int32_t y, RastelEdge* table, RastelEdgeSide* side, int32_t count);

/* Special folders: 5 documents, 0 (or 16) desktop. Writes the path (file
 * system bytes, NUL-terminated) when it names an existing folder and fits in
 * pathSize bytes; returns non-zero on success, 0 without touching path. */
RASTEL_API int32_t GetSpecialFolder(void* window, int32_t folder, char* path, int32_t pathSize);
RASTEL_API int32_t GetDesktopFolder(void* window, char* path, int32_t pathSize);

#ifdef __cplusplus
}
#endif

#endif
