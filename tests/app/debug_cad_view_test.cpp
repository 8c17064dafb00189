// The debug menu's sheet view: opened modally from the plan window, its
// redraw counter redrawing the plan until the button is released.
#include <QTimer>
#include <QTest>

#include "plan_window_fixture.h"
#include "support/user_input.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "sheets/document/cad_module.h"
#include "sheets/tools/cad_info_form.h"

TEST_F(PlanWindowTest, TheDebugSheetViewRedrawsThePlanWhileItsCounterIsPressed)
{
    int shownRows = -1;
    bool counted = false;
    QTimer::singleShot(0, [&, this] {
        CADInfoForm* d = CADInfoForm::existing();
        if (!d)
            return;
        shownRows = int(d->PartArray().size());
        // Released from inside the redraw loop, after a few redraws.
        QTimer::singleShot(30, [this, d, &counted] {
            counted = rec.calls.size() > 0;
            d->SSRibbon1->setValue(false);
            d->hide();
        });
        EXPECT_USER_CLICK(d->SSRibbon1);
    });
    rec.calls.clear();
    // The item is there in the debug mode only, which shows it.
    form->mnu(QStringLiteral("mnuDebugCad")).setVisible(true);
    form->mnu(QStringLiteral("mnuDebugCad")).trigger();
    EXPECT_EQ(shownRows, int(CADModule::gCadPartCount));
    EXPECT_TRUE(counted);
    QCoreApplication::processEvents();
    EXPECT_FALSE(CADInfoForm::isInstanceLoaded());
}
