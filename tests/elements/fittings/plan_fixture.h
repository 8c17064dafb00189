/*
 * Builds small plans straight in the global drawing tables and gives tests an image to draw them
 * on. SetUp puts the tables and drawing settings in a known state; addRoom and addFitting then
 * link a node into a list, fill in its record and return the node index, from which rec finds a
 * fitting's record. SetUp makes no canvas, so makeCanvas has to run before anything is drawn or
 * read with at().
 */
#pragma once
// A fresh drawing with rooms and fittings put in by hand, and an image
// canvas whose scale is plan millimetres.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "app/app_globals.h"
#include "elements/fittings/tategu_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/canvas.h"

class FittingDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDebug = 0;
        gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
        FileIOModule::InitDrawingData();
        gKabeAtu = {120, 60};
        gTateguModifyOption = 0;
        gViewScaleX = gViewScaleY = 27.0;
        gPenStackTop = 0;
    }
    // The view scale is global and outlives the fixture, so it is put back for the tests that
    // follow.
    void TearDown() override { gViewScaleX = gViewScaleY = 27.0; }

    int16_t addRoom(int16_t list, std::vector<PlanPoint> pts, int16_t code = 0, int16_t layer = 0)
    {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        DrawNode& d = gDrawNode[n];
        d.Kind = ObjKind::Room;
        d.Code = code;
        // redimPreserve takes the last index, not the count: four points give 3.
        d.Points.redimPreserve(int32_t(pts.size()) - 1);
        for (std::size_t i = 0; i < pts.size(); ++i)
            d.Points[int32_t(i)] = pts[i];
        d.PointCount = int16_t(pts.size());
        d.RecIndex = FileIOModule::AllocRoomRec(n);
        gNodeLayer[n] = layer;
        return n;
    }
    int16_t addFitting(int16_t list, PlanPoint a, PlanPoint b, int16_t kind, int16_t maisu = 2, int16_t code = 0,
                       int16_t layer = 0)
    {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        DrawNode& d = gDrawNode[n];
        d.Kind = ObjKind::Tategu;
        d.Code = code;
        d.Points.redimPreserve(1);
        d.Points[0] = a;
        d.Points[1] = b;
        d.PointCount = 2;
        d.RecIndex = FileIOModule::AllocTateguRec();
        TateguRec& r = gTateguRec[d.RecIndex];
        // AllocTateguRec is not told the node, so the link from the record back to it is set here.
        r.Owner = n;
        r.TypeCode = kind;
        r.PanelCount = maisu;
        r.Width = 0;
        gNodeLayer[n] = layer;
        return n;
    }
    // For nodes from addFitting; a room's RecIndex counts in a different table.
    TateguRec& rec(int16_t node) { return gTateguRec[gDrawNode[node].RecIndex]; }

    // An image of w x h pixels showing the plan from (left, top) at mm per pixel.
    void makeCanvas(int w, int h, double left, double top, double mmPerPixel)
    {
        // The canvas was built on a pointer to image, so it goes before the image is replaced.
        canvas.reset();
        image = QImage(w, h, QImage::Format_RGB32);
        image.fill(0xFFFFFFFF);
        canvas = std::make_unique<platform::ImageCanvas>(&image);
        canvas->Scale(left, top, left + w * mmPerPixel, top + h * mmPerPixel);
    }
    QRgb at(int x, int y) const { return image.pixel(x, y); }

    QImage image;
    std::unique_ptr<platform::ImageCanvas> canvas;
};
