#include "print/sheet_page_services.h"

#include "elements/fixtures/bihin_module.h"
#include "elements/structure/dimensions/sunpou_module.h"
#include "estimate/formula/field_codes.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/design_outline.h"
#include "plan/model/area_table.h"
#include "print/house_views.h"
#include "platform/draw/canvas.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "sheets/document/page_renderer.h"

namespace PrinterModule {

namespace {

void beginPart(platform::Canvas& target) { BihinModule::LoadBihinDrawWidth(target); }

// The company record of the estimate database: name, address lines,
// telephone and fax. A record that cannot be read leaves the company fields
// empty, so the page is still drawn and printed; the user is told once what
// is missing (again after a read has worked, or when something else is).
QString gCompanyMissingTold;

QString companyInfo(int16_t code)
{
    try {
        QString text = CommonVozurModule::GetCompanyInfo(code);
        gCompanyMissingTold.clear();
        return text;
    } catch (const vb::RuntimeError& e) {
        const QString what =
            e.number() == vb::ErrFileNotFound
                ? QStringLiteral("見積データベース「%1」が見つかりません。")
                      .arg(gMasterDBPath.isEmpty() ? QStringLiteral("(未設定)") : gMasterDBPath)
                : QStringLiteral("見積データベースの会社情報を読めません（%1）。")
                      .arg(e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description());
        if (what != gCompanyMissingTold) {
            gCompanyMissingTold = what;
            vb::MsgBox(what + QStringLiteral("\r\n会社情報の欄は空けておきます。"), vb::vbExclamation);
        }
        return {};
    }
}

// The design outline's project name and building site.
QString projectText(int16_t k) { return k == 0 || k == 1 ? gGaiyou.Text[size_t(k)] : QString(); }

void drawDimension(platform::Canvas& target, int32_t record, float kx, int16_t highlight, float scale)
{
    SunpouModule::DrawCadSunpou(target, record, kx, highlight, scale);
}

// The text field after the name of the fixture definition with the code.
QString fixtureDefinitionText(int16_t code)
{
    const BihinDef* d = gBihinDef.find(BihinModule::FindBihinDef(code));
    return d ? d->SymbolFile : QString();
}

} // namespace

void InstallPageRendererServices()
{
    CADModule::PageRendererServices s;
    s.beginPart = beginPart;
    s.companyInfo = companyInfo;
    s.projectText = projectText;
    s.drawDimension = drawDimension;
    s.fixtureDefinitionText = fixtureDefinitionText;
    s.drawView = DrawHouseView;
    s.expandFieldCodes = FormStringModule::ExpandFieldCodes;
    CADModule::SetPageRendererServices(s);
}

} // namespace PrinterModule
