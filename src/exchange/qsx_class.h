#pragma once
// The tab-separated 3D text export for the outside converter: per storey
// one file of rooms, fittings, openings, walls, furniture, stairs, roofs and
// dormers, then the site and the design outline, and on request a JPEG of
// each storey's plan, all in the drawings folder. The files are made in
// memory and written as one set: all of them or, after a failure, none.
#include <cstdint>
#include <functional>
#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>

#include "plan/geometry/plan_types.h"

namespace platform {
class TextWriter;
}

class QSXClass {
public:
    // Events, raised in this order: Begin, Progress 10 ... 100, Done.
    std::function<void()> Begin;
    std::function<void(int16_t&)> Progress;
    // False when a file could not be written whole: then none was written.
    std::function<void(bool&)> Done;
    // After WriteSRS: what went wrong, one line per file named, for the user.
    const QStringList& failures() const { return mFailures; }

    // Writes everything; returns when done.
    void WriteSRS();

    // True asks for the plan images (any non-zero value is true).
    int16_t PrevMode() const { return mPrevMode; }
    void setPrevMode(int32_t value) { mPrevMode = value != 0 ? -1 : 0; }
    // The plan window's dimension switch, for the plan images.
    void setDispSunpou(int16_t on) { mDispSunpou = on; }

    // Most vertices one file can number (its numbers are 16-bit).
    static constexpr int32_t kMaxVertices = 32767;

    // The plan image of storey n (1-3) as the last DrawFloorImage made it:
    // null for an empty storey.
    const QImage& floorImage() const { return mImage; }

private:
    struct Vertex {
        int32_t x, h, y;
    };
    struct Element {
        std::vector<int16_t> v;   // vertex numbers
        int16_t node = -1;
        int16_t count() const { return int16_t(v.size()); }
    };

    int16_t FindOrAddVertex(int32_t x, int32_t h, int32_t y);
    void ResetTables();
    void CollectOutlines(int16_t list, int16_t kind);
    void CollectOutlinesOfCode(int16_t list, int16_t kind, int16_t code);
    void CollectFittingSegments(int16_t list, bool openings);
    void CollectWallLines(int16_t list);
    void AddRoofPiece(int16_t node, int16_t storey);
    bool WriteSiteFile(platform::TextWriter& f);
    void DrawFloorImage(int16_t n, float q);

    // One export file, made in memory for commitFiles. False when its
    // vertices overflow (it is then empty).
    bool writeFile(const QString& name, const std::function<void(platform::TextWriter&)>& body);
    // Writes every file made, all or none. False (with the file in
    // failures()) when one cannot be written: the old files then stay.
    bool commitFiles();
    static QString pathOf(const QString& name);
    void writeVertices(platform::TextWriter& f) const;
    void beginElement(platform::TextWriter& f, int16_t count) const;
    void writeRooms(platform::TextWriter& f, int16_t n);
    void writeFittings(platform::TextWriter& f, int16_t n);
    void writeOpenings(platform::TextWriter& f, int16_t n);
    void writeWalls(platform::TextWriter& f, int16_t n);
    void writeFurniture(platform::TextWriter& f, int16_t n);
    void writeStairs(platform::TextWriter& f, int16_t n);
    void writeRoofs(platform::TextWriter& f, int16_t n);
    void writeDormers(platform::TextWriter& f, int16_t n);
    void writeOutline(platform::TextWriter& f);
    // The plan image of storey n, made for commitFiles (an empty storey's
    // old picture goes). False when it cannot be encoded.
    bool writeFloorImage(int16_t n);
    void addElement(const PointArray& pts, int16_t count, int16_t node);

    struct Staged {
        QString name;
        QByteArray bytes;
        bool remove = false;   // the old file goes (nothing to write)
    };
    std::vector<Staged> mStaged;
    QStringList mFailures;
    std::vector<Vertex> mVertex;
    std::vector<Element> mElement;
    bool mOverflow = false;
    int16_t mPrevMode = 0;
    int16_t mDispSunpou = 0;
    int16_t mStoreys = 0;
    QImage mImage;
};
