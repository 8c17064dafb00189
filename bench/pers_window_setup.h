#pragma once
// The perspective window open on the textured three-storey house, its
// picture at the given size: what the perspective window's benches start from.
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include "textured_house.h"
#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/pers_view_module.h"
#include "model3d/store/td_class.h"
#include "model3d/store/td_module.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "views/pers_form.h"

// The house is loaded as it stands, not built from a plan: building it
// keeps it, and it is its own interior (the window asks for both when the
// view mode changes).
namespace LoadedHouse {
inline void build(TDClass& driver, int16_t&)
{
    gModelBuilt = -1;
    driver.raiseDone(true);
}
inline void interior(TDClass&) { gNaikanExists = -1; }
} // namespace LoadedHouse

struct OpenPersWindow {
    QTemporaryDir dir;
    std::vector<QImage> pictures;
    PersForm* form = nullptr;

    OpenPersWindow(int width, int height)
    {
        pictures = TexturedHouse::Load(dir);
        TDClass::SetBuildProcedures(LoadedHouse::build, LoadedHouse::interior);
        gModelBuilt = -1;
        PersViewModule::InitPersViews();
        form = &PersForm::instance();
        form->show();
        QApplication::processEvents();
        form->Picture2->resize(width, height);
        TDModule::ResizeViewTarget(form->Picture2);
    }
};

// The first message box shown so far ("" for none): a box would stop the
// user, so a bench that raised one did not do what it times.
inline const char* FirstMessageBox()
{
    static std::string text;
    auto* recorder = dynamic_cast<platform::RecordingUiHandler*>(&platform::uiHandler());
    if (!recorder || recorder->msgBoxPrompts().isEmpty())
        return "";
    text = "message box: " + recorder->msgBoxPrompts().first().toStdString();
    return text.c_str();
}
