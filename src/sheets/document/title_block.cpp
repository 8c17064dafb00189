// Title-block texts: a text element whose whole text is a keyword shows the
// project's or the company's value, the date or the logo in its frame.
#include <QDate>
#include <QImage>

#include "plan/geometry/plan_geometry.h"
#include "platform/draw/canvas.h"
#include "platform/draw/dc.h"
#include "platform/io/folders.h"
#include "platform/sys/images.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"

namespace CADModule {

namespace {

constexpr int kFileNotFound = 53;
constexpr int kInvalidPicture = 481;
constexpr int kDivisionByZero = 11;

const QString kKeywords[] = {
    QStringLiteral("TitleName"),   QStringLiteral("TitleAdd"),   QStringLiteral("Logo"),
    QStringLiteral("Date"),        QStringLiteral("CompanyName"), QStringLiteral("CompanyAdd"),
    QStringLiteral("CompanyAdd1"), QStringLiteral("CompanyTEL"),
};

// The logo fills the frame's width at its own aspect, centred in height;
// grey parts show only its place.
void drawLogo(platform::Canvas& t, const CadTextRec& r, bool grey)
{
    const auto path = platform::resolveInFolder(gDataFolder, QStringLiteral("用紙枠/ロゴ.bmp"));
    QImage picture;
    // A path that did not resolve reports a missing file; a file that was found but does not load
    // reports an invalid picture.
    if (!path || !platform::LoadImage(*path, picture) || picture.isNull())
        throw vb::RuntimeError(path ? kInvalidPicture : kFileNotFound);
    if (picture.width() == 0)
        throw vb::RuntimeError(kDivisionByZero);
    const float aspect = float(picture.height()) / float(picture.width());
    const double w = double(r.x2) - r.x1;
    const int32_t h = RoundToLong(double(aspect) * w);
    // In a frame 400 wide and 300 high at the origin, a 200 x 100 picture gets h = 200 and y = 50.
    // A picture too tall for the frame extends equally above and below it.
    const double y = (r.y2 - (double(r.y1) + h)) / 2 + r.y1;
    if (grey) {
        t.Line(r.x1, y, r.x1 + w, y + h, t.ForeColor(), platform::Canvas::LineBox::B);
    } else {
        // A coloured picture: shrunk on the screen, it is averaged.
        platform::StretchModeScope mode(t.hDC(), platform::HALFTONE);
        t.PaintPicture(picture, r.x1, y, w, double(h));
    }
}

} // namespace

// The comparison is exact and case-sensitive, so "Date:" or "date" stays ordinary text.
bool IsTitleKeyword(const QString& text)
{
    for (const QString& k : kKeywords)
        if (text == k)
            return true;
    return false;
}

// Expects a text that IsTitleKeyword accepts, because whatever matches no earlier branch is taken
// as company code 3.
void DrawTitleKeyword(platform::Canvas& t, const CadTextRec& r, bool grey, const PageRendererServices& services)
{
    if (r.Text == QStringLiteral("Logo")) {
        drawLogo(t, r, grey);
        return;
    }
    // The height is measured on the keyword, not on the value that replaces it, and centres the
    // line within the frame.
    const double h = t.TextHeight(r.Text);
    t.setCurrentY((r.y2 - (r.y1 + h)) / 2 + r.y1);
    // A service that is not set yields an empty string, so the keyword then prints as nothing.
    const auto project = [&](int16_t k) { return services.projectText ? services.projectText(k) : QString(); };
    const auto company = [&](int16_t k) { return services.companyInfo ? services.companyInfo(k) : QString(); };
    QString value;
    bool centred = false;
    if (r.Text == QStringLiteral("TitleName")) {
        value = project(0);
    } else if (r.Text == QStringLiteral("TitleAdd")) {
        value = project(1);
    } else if (r.Text == QStringLiteral("Date")) {
        value = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    } else {
        centred = true;
        const int16_t code = r.Text == QStringLiteral("CompanyName") ? 0
                             : r.Text == QStringLiteral("CompanyAdd") ? 1
                             : r.Text == QStringLiteral("CompanyAdd1") ? 2
                                                                      : 3;
        value = company(code);
    }
    if (centred) {
        const double w = t.TextWidth(value);
        // In a frame from 100 to 500 a value 120 wide starts at (500 - 220) / 2 + 100 = 240,
        // leaving 140 on each side.
        t.setCurrentX((r.x2 - (r.x1 + w)) / 2 + r.x1);
    } else {
        t.setCurrentX(r.x1);
    }
    // Print writes at the current position, so both coordinates must be set before it.
    t.Print(value);
}

} // namespace CADModule
