// Option menu commands that reset or switch program-wide settings.
#include <QFile>

#include "app/app_globals.h"
#include "app/vozur_form.h"
#include "elements/fixtures/bihin_module.h"
#include "plan/model/drawing_reset.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/menu.h"

void VozurForm::OnMnuUpdateBihinListClick()
{
    if (vb::MsgBox(QStringLiteral("備品の設定を更新します。"), vb::vbOKCancel | vb::vbInformation) == vb::vbCancel)
        return;
    // Without its cache the catalogue scans the user fixture folders again.
    if (!gTempFolder.isEmpty())
        QFile::remove(gTempFolder + QStringLiteral("/Bihin.dat"));
    BihinModule::LoadBihinIni();
}

void VozurForm::OnMnuGaihekiAtumiClick()
{
    const int16_t half = gKabeAtu[1];
    gKabeAtuHalf = gKabeAtuHalf == half ? int16_t(3 * half) : half;
    mnu(QStringLiteral("mnuGaihekiAtumi")).setChecked(gKabeAtuHalf != half);
}
