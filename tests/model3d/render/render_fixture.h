#pragma once
// The store fixture plus a clean render state and a target picture.
#include <memory>

#include "../store/store_fixture.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "platform/draw/picturebox.h"
#include "platform/vb/clock.h"

class RenderTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        TDModule::ResetRenderStateForTests();
    }
    void TearDown() override
    {
        TDModule::ResetRenderStateForTests();
        vb::SetTickSourceForTests({});
        StoreTest::TearDown();
    }
    // A picture box of w x h pixels in pixel scale.
    static std::unique_ptr<platform::PictureBox> picture(int w, int h)
    {
        auto box = std::make_unique<platform::PictureBox>();
        box->resize(w, h);
        box->setScaleMode(3);
        box->setAutoRedraw(true);
        return box;
    }
};
