// The options menu's ﾃｸｽﾁｬ設定 opens the exterior texture settings; cancel
// leaves the texture table as it was.
#include <QTest>
#include <QTimer>

#include "canvas_input_fixture.h"
#include "support/when_shown.h"
#include "model3d/store/material_categories.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "textures/set_texture_form.h"

namespace {

using TextureSettingsMenuTest = PlanWindowTest;

TEST_F(TextureSettingsMenuTest, OpensTheExteriorTextureSettingsAndCancelKeepsTheTable)
{
    // The table must reach at least index 30; redimPreserve grows a shorter one and keeps its
    // entries.
    if (gTextureTable.ubound() < 30)
        gTextureTable.redimPreserve(30);
    gTextureTable[0] = QStringLiteral("外観\\屋根.jpg");
    QString caption;
    // Set up before the menu item is chosen, since the dialog is worked while chooseItem is still
    // running.
    whenShown<SetTextureForm>([&](SetTextureForm& dlg) {
        SetTextureForm* d = &dlg;
        caption = d->windowTitle();
        // Gives the dialog an edit to lose: if cancel stored the labels, entry 0 would come back
        // empty.
        d->Label1[0]->setCaption(QString());
        EXPECT_USER_CLICK(d->SSCommand1[1]);
    });
    chooseItem("mnuPersSetting");
    EXPECT_EQ(caption, QStringLiteral("テクスチャ初期設定"));
    EXPECT_EQ(gTextureTable[0], QStringLiteral("外観\\屋根.jpg"));
    EXPECT_EQ(SetTextureForm::existing(), nullptr);
}

} // namespace
