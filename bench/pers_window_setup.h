#pragma once
// The perspective window open on the textured three-storey house, its
// picture at the given size: what the perspective window's benches start from.
#include <vector>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include "textured_house.h"
#include "model3d/render/render_state.h"
#include "model3d/store/pers_view_module.h"
#include "model3d/store/td_module.h"
#include "platform/draw/picturebox.h"
#include "views/pers_form.h"

struct OpenPersWindow {
    QTemporaryDir dir;
    std::vector<QImage> pictures;
    PersForm* form = nullptr;

    OpenPersWindow(int width, int height)
    {
        pictures = TexturedHouse::Load(dir);
        PersViewModule::InitPersViews();
        form = &PersForm::instance();
        form->show();
        QApplication::processEvents();
        form->Picture2->resize(width, height);
        TDModule::ResizeViewTarget(form->Picture2);
    }
};
