// The list pages of the preview: the page list with its tabs, and one page
// (the fitting layout plan or a page of a list table) drawn.
#include <algorithm>

#include "elements/fittings/tategu_list_module.h"
#include "plan/geometry/view_mapping.h"
#include "platform/draw/printer.h"
#include "platform/vb/numeric.h"
#include "print/lists/list_print_module.h"
#include "print/preview/preview_vozur_form.h"
#include "sheets/document/sheet_settings.h"

namespace {

// A number outside 1-3 gives an empty text, so the list title then starts without a digit.
QString storeyDigit(int16_t kai)
{
    switch (kai) {
    case 1: return QStringLiteral("１");
    case 2: return QStringLiteral("２");
    case 3: return QStringLiteral("３");
    default: return QString();
    }
}

} // namespace

// Pages, counters and tabs are emptied together, since a tab's place stands for the index of its
// page.
void PreviewVozurForm::ClearAllPage()
{
    pages_.clear();
    pageCount_ = 0;
    pageCapacity_ = 0;
    TabStrip1->ClearTabs();
    LayoutControls();
}

// kind 0 is the layout plan, 1 a fitting list page, 2 a Bihin list page. listPage counts from 0
// within a list; DrawOnePage does not read it for the plan.
void PreviewVozurForm::AddNewPage(int16_t kind, int16_t listPage)
{
    if (pageCount_ == pageCapacity_)
        pageCapacity_ = int16_t(pageCapacity_ + 4);
    pages_.push_back({kind, listPage});
    TabStrip1->AddTab(QString(), QString::number(pageCount_ + 1));
    TabStrip1->update();
    ++pageCount_;
}

void PreviewVozurForm::MakeTateguListPage()
{
    ListPrintModule::SetupTateguListColumns(*this);
    ListPrintModule::FitColumnsToWidth(*this, vb::CLng(PrintWidth));
    ClearAllPage();
    // The plan takes the first tab even if the list has no pages. With n = 2 the tabs are 1 for
    // the plan, then 2 and 3 for list pages 0 and 1.
    const int16_t n = ListPrintModule::PaginateTateguList(vb::CLng(PrintHeight));
    PlaceListPlan();
    AddNewPage(0, 1);
    for (int16_t i = 0; i < n; ++i)
        AddNewPage(1, i);
    LayoutControls();
}

// Moves the storey's rectangle to the middle of the paper without changing its size; a storey that
// is out of range or does not exist is left alone.
void PreviewVozurForm::PlaceListPlan()
{
    if (ListKai < 1 || ListKai > 3 || !(KaiExist & KaiBit[std::size_t(ListKai - 1)]))
        return;
    const std::size_t k = std::size_t(ListKai - 1);
    Rect32& r = KaiRect[k];
    const int32_t w = r.x2 - r.x1, h = r.y2 - r.y1;
    // The lower limit of 1 prevents a division by zero. A gPlanScale of 1000 gives 0.567 twips per
    // mm, so the marks' reach is 170.1 twips.
    const double twipsPerMm = 567.0 / double(std::max<int32_t>(gPlanScale, 1));
    // The circled marks reach 300 mm beyond the wall lines they stand on.
    const double reach = 300 * twipsPerMm;
    // The title stands two of its lines below the plan (further with the
    // roof lines, under storey 1's extent).
    double below = 3.0 * Titles[k].FontSize * 20;
    if (gYanesen)
        below += std::max(0.0, double(KaiExtent[0].y2 - KaiExtent[k].y2) * twipsPerMm);
    const double left = (PrintWidth - w) / 2, top = (PrintHeight - (h + below)) / 2;
    // A plan too large for the paper keeps its top left corner on it.
    r.x1 = int32_t(vb::RoundEven(std::max(left, reach)));
    r.y1 = int32_t(vb::RoundEven(std::max(top, reach)));
    r.x2 = r.x1 + w;
    r.y2 = r.y1 + h;
}

void PreviewVozurForm::MakeBihinListPage()
{
    ListPrintModule::SetupBihinListColumns(*this);
    ListPrintModule::FitColumnsToWidth(*this, vb::CLng(PrintWidth));
    ClearAllPage();
    // Unlike the fitting list there is no plan page, so an empty list leaves the preview without
    // pages and DrawOnePage returns at once.
    const int16_t n = ListPrintModule::PaginateBihinList(vb::CLng(PrintHeight));
    for (int16_t i = 0; i < n; ++i)
        AddNewPage(2, i);
    LayoutControls();
}

void PreviewVozurForm::DrawOnePage(platform::Canvas& target, int16_t page)
{
    if (pageCount_ == 0 || page < 0 || page >= pageCount_)
        return;
    const PreviewPage& p = pages_[std::size_t(page)];
    const int32_t w = vb::CLng(PrintWidth), h = vb::CLng(PrintHeight);
    if (p.kind == 1) {
        ListPrintModule::DrawTateguListPage(target, w, h, p.listPage, storeyDigit(ListKai) + QStringLiteral("階建具表"));
        return;
    }
    if (p.kind == 2) {
        ListPrintModule::DrawBihinListPage(target, w, h, p.listPage, storeyDigit(ListKai) + QStringLiteral("階備品表"));
        return;
    }
    // Storey 0 would give index -1 for the tables below. The list pages above are still drawn in
    // that case.
    if (ListKai == 0)
        return;
    DrawYousiwaku(target);
    // Setting up the environment for the plan can change the global view scales; they are put back
    // after drawing.
    const double keepX = gViewScaleX, keepY = gViewScaleY;
    const int16_t kai = int16_t(ListKai - 1);
    if (target.isPrinter()) {
        platform::Printer& printer = platform::CurrentPrinter();
        SetPrintEnv(target, kai, float(printer.TwipsPerPixelX()), float(printer.TwipsPerPixelY()));
    } else {
        SetDrawEnv(target, kai, float(platform::screenTwipsPerPixelX()), float(platform::screenTwipsPerPixelY()));
    }
    if (KaiExist & KaiBit[std::size_t(kai)]) {
        // Has to follow the environment set-up, because it hands on the scales that are in force
        // for this storey.
        TateguListModule::SetSheetScale(gViewScaleX, gViewScaleY);
        TateguListModule::DrawTateguPlan(target, ListKai);
    }
    gViewScaleX = keepX;
    gViewScaleY = keepY;
    // Titles are placed on the page, not in the plan, so the page's own scale must be back before
    // DrawString runs.
    if (target.isPrinter()) {
        target.setScaleMode(platform::vbTwips);
        platform::StdFont f = target.Font();
        f.Name = QStringLiteral("ＭＳ Ｐゴシック");
        f.Size = 72;
        target.setFont(f);
    } else {
        RestorePageScale();
    }
    // Covers the storeys that both exist and are switched on, not just ListKai.
    for (int16_t k = 0; k < 3; ++k)
        if ((KaiExist & KaiBit[std::size_t(k)]) && (KaiShow & KaiBit[std::size_t(k)]))
            DrawString(target, k);
}
