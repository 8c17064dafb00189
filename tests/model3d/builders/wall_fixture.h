/*
 * Sets up the shared drawing, texture and mark globals for one wall test and turns the faces built
 * in it into values that can be compared. SetUp saves the globals it changes after the base
 * fixture has run, and TearDown puts them back before the base fixture clears up. A test notes
 * gTDFaceCount, calls a builder, and passes the noted count to facesFrom, which reads each later
 * face through faceAt. Builders number marks from the owner and serial last set, so a test that
 * builds several times sets them again.
 */
#pragma once
// An empty drawing with its own pictures in the exterior texture slots the
// wall builders use, so each face shows which slot it took, and helpers that
// read faces back as their marks and texture names.
#include <QFile>
#include <QString>

#include <vector>

#include "model3d/builders/mark_owner.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/store_fixture.h"
#include "model3d/store/texture_maps.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "program/program_globals.h"

class WallTest : public StoreTest {
public:
    struct Face {
        int16_t markType, serial;
        QString texture;
        bool operator==(const Face&) const = default;
    };

protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        savedTable = gTextureTable;
        gTextureTable.redim(30);
        // The place in the list is the slot number: wall1 is slot 3, handrail 9, wall2 10 and band
        // 11.
        const char* names[] = {"roof", "verge", "soffit", "wall1", "", "", "", "", "", "handrail", "wall2", "band",
                               "ornament"};
        for (int slot = 0; slot < int(std::size(names)); ++slot) {
            if (!*names[slot])
                continue;
            const QString file = QString::fromLatin1(names[slot]) + QStringLiteral(".bmp");
            // QFile::copy fails when the target exists, so each slot needs a file name of its own.
            ASSERT_TRUE(QFile::copy(path("dummy.bmp"), dir.filePath(file)));
            gTextureTable[slot] = file;
        }
        savedDou[0] = gDouHeight;
        savedDou[1] = gDouWidth;
        gNoTateguModel = 0;
        Make3DModule::SetMarkOwner(owner, 0);
    }
    void TearDown() override
    {
        gTextureTable = savedTable;
        gDouHeight = savedDou[0];
        gDouWidth = savedDou[1];
        gNoTateguModel = 0;
        TDMarkModule::ClearMarks();
        StoreTest::TearDown();
    }

    static Face faceAt(int32_t f)
    {
        const TDFace& face = gTDFace[f];
        Face out{-1, -1, QString()};
        // A face with no mark, or with a mark that is not in the table, keeps -1 for type and
        // serial.
        if (const FaceMarkRec* m = face.Mark >= 0 ? gFaceMarks.find(face.Mark) : nullptr)
            out = {m->markType, m->serial, QString()};
        // The name is cut at its first dot, so wall1.bmp reads as wall1.
        if (const TextureMapRec* t = gTDTextureMap.find(face.Texture))
            out.texture = t->name.section(u'.', 0, 0);
        return out;
    }
    static std::vector<Face> facesFrom(int32_t first)
    {
        std::vector<Face> out;
        for (int32_t f = first; f < gTDFaceCount; ++f)
            out.push_back(faceAt(f));
        return out;
    }
    // A vertical rectangle along y = 0 from x 0 to 1000, bottom to top.
    static vb::Array<TDVertex> side(int32_t bottom, int32_t top, int32_t x2 = 1000)
    {
        vb::Array<TDVertex> p(3);
        p[0] = {0, bottom, 0};
        p[1] = {x2, bottom, 0};
        p[2] = {x2, top, 0};
        p[3] = {0, top, 0};
        return p;
    }

    static constexpr int16_t owner = 5;
    vb::Array<QString> savedTable;
    int16_t savedDou[2] = {0, 0};
};

// Lets a failed comparison print a face as {6,1,wall1}.
inline std::ostream& operator<<(std::ostream& os, const WallTest::Face& f)
{
    return os << "{" << f.markType << "," << f.serial << "," << f.texture.toStdString() << "}";
}
