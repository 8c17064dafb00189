#include "textures/face_edit_form.h"

#include "program/pending.h"

namespace {
std::unique_ptr<FaceEditForm>& slot()
{
    static std::unique_ptr<FaceEditForm> p;
    return p;
}
std::shared_ptr<FaceEditForm::Editor>& editor()
{
    static std::shared_ptr<FaceEditForm::Editor> e;
    return e;
}
} // namespace

void FaceEditForm::SetEditor(std::shared_ptr<Editor> e) { editor() = std::move(e); }

FaceEditForm& FaceEditForm::instance()
{
    if (!slot())
        slot() = std::make_unique<FaceEditForm>();
    return *slot();
}

void FaceEditForm::unload() { slot().reset(); }

void FaceEditForm::SetupPlane(int32_t face)
{
    face_ = face;
    if (editor())
        editor()->SetupPlane(face);
}

int FaceEditForm::showModal()
{
    if (editor()) {
        editor()->Show();
        return 0;
    }
    ReportPendingCommand(QStringLiteral("テクスチャ変更"));
    return 0;
}

bool FaceEditForm::GetOK() const { return editor() && editor()->GetOK(); }

void FaceEditForm::GetMapInfo(int16_t& map, int32_t& scaleU, int32_t& scaleV) const
{
    if (editor())
        editor()->GetMapInfo(map, scaleU, scaleV);
}

void FaceEditForm::ModifyPlane()
{
    if (editor())
        editor()->ModifyPlane();
}
