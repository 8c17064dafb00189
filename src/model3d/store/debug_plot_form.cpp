/*
 * Draws model geometry as flat line plots in one picture box. SetPlane turns a plane equation into
 * the coefficients in m_, and Project applies them to a model point; the 3D drawing and fitting
 * methods plot its first and third results. The coefficients start as a plan view, so drawing
 * works before a plane is set. Choose the plane before fitting the window, because the window is
 * measured in projected coordinates.
 */
#include "model3d/store/debug_plot_form.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QVBoxLayout>

#include "platform/draw/picturebox.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

GrpDebugForm::GrpDebugForm(QWidget* parent) : platform::Form(parent)
{
    setCaption(QStringLiteral("Form1"));
    picture_ = new platform::PictureBox(this);
    picture_->setAutoRedraw(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
    setWidth(8850);
    setHeight(8400);
}

void GrpDebugForm::SetPlane(const std::array<double, 4>& nv)
{
    const double a = nv[0], b = nv[1], c = nv[2], d = nv[3];
    const double s = std::sqrt(a * a + c * c);
    double k = 1, n = 0;
    // For a level plane s is near 0 and cannot be divided by, so k = 1 and n = 0 stay and u is
    // simply x.
    if (s > 0.00001) {
        k = c / s;
        n = a / s;
    }
    // With a unit normal the three rows are perpendicular and of length one, so distances in the
    // plane are kept; nothing is normalised here. The plane 1, 0, 0, 0 gives k = 0 and n = 1,
    // hence u = -y and v = -height.
    m_ = {k, -n, 0, s * n, b, s * k, -d, n * b, -s, k * b, 0};
}

std::array<int32_t, 3> GrpDebugForm::Project(double x, double height, double y) const
{
    return {vb::CLng(m_[0] * x + m_[1] * y + m_[2]), vb::CLng(m_[3] * x + m_[4] * height + m_[5] * y + m_[6]),
            vb::CLng(m_[7] * x + m_[8] * height + m_[9] * y + m_[10])};
}

void GrpDebugForm::line2d(double x0, double y0, double x1, double y1, int64_t col)
{
    picture_->Line(x0, y0, x1, y1, col);
}

void GrpDebugForm::line3d(double x0, double y0, double z0, double x1, double y1, double z1, int64_t col)
{
    const auto p = Project(x0, y0, z0), q = Project(x1, y1, z1);
    picture_->Line(p[0], p[2], q[0], q[2], col);
    const double du = double(q[0]) - p[0], dv = double(q[2]) - p[2];
    const double len = std::hypot(du, dv);
    // The projected ends are whole numbers, so this catches a line seen end on, which has no
    // direction to divide by.
    if (len < 0.00001)
        return;
    const double ux = du / len, uy = dv / len;
    const double mu = vb::CLng((double(p[0]) + q[0]) / 2), mv = vb::CLng((double(p[2]) + q[2]) / 2);
    // Each barb runs 100 units back and 100 sideways, so the head points at the second end. From
    // (0, 0) to (1000, 0) the barbs leave (500, 0) for (400, 100) and (400, -100).
    picture_->Line(mu, mv, vb::CLng(mu - 100 * ux - 100 * uy), vb::CLng(mv - 100 * uy + 100 * ux), col);
    picture_->Line(mu, mv, vb::CLng(mu - 100 * ux + 100 * uy), vb::CLng(mv - 100 * uy - 100 * ux), col);
}

void GrpDebugForm::SetScaleOfPlane(int32_t pn)
{
    if (pn < 0 || pn >= gTDFaceCount || !gTDFace.inRange(pn))
        return;
    const TDFace& f = gTDFace[pn];
    double minx = std::numeric_limits<double>::max(), miny = minx;
    double maxx = std::numeric_limits<double>::lowest(), maxy = maxx;
    bool any = false;
    for (int32_t i = 0; i < f.VertexMax && i <= f.Vertex.ubound(); ++i) {
        const TDVertex* v = gTDVertex.find(f.Vertex[i]);
        if (!v)
            continue;
        const auto p = Project(v->X, v->Height, v->Y);
        minx = std::min(minx, double(p[0]));
        maxx = std::max(maxx, double(p[0]));
        miny = std::min(miny, double(p[2]));
        maxy = std::max(maxy, double(p[2]));
        any = true;
    }
    // With no vertex found the bounds still hold their inverted start values, which must not reach
    // the window.
    if (any)
        SetMinMax(minx, miny, maxx, maxy);
}

void GrpDebugForm::SetMinMax(double minx, double miny, double maxx, double maxy)
{
    // A rectangle without width or height keeps the scale it cannot set.
    const double width = 1.5 * (maxx - minx), height = 1.5 * (maxy - miny);
    const auto attempt = [](auto&& step) {
        try {
            step();
        } catch (const vb::RuntimeError&) {
        }
    };
    attempt([&] { picture_->setScaleWidth(width); });
    attempt([&] { picture_->setScaleHeight(height); });
    // Centres the widened window: 0 to 1000 gives width 1500 and left -250.
    attempt([&] { picture_->setScaleLeft((maxx + minx - width) / 2); });
    attempt([&] { picture_->setScaleTop((maxy + miny - height) / 2); });
}

void GrpDebugForm::AddMinMax(double minx, double miny, double maxx, double maxy)
{
    const double l = picture_->ScaleLeft(), t = picture_->ScaleTop();
    const double r = l + picture_->ScaleWidth(), b = t + picture_->ScaleHeight();
    SetMinMax(std::min(l, minx), std::min(t, miny), std::max(r, maxx), std::max(b, maxy));
}

void GrpDebugForm::plane(int32_t pn, int64_t col)
{
    if (pn < 0 || pn >= gTDFaceCount || !gTDFace.inRange(pn))
        return;
    const TDFace& f = gTDFace[pn];
    // The smaller of the two counts keeps the index inside the ring; the modulo below closes the
    // outline and is not reached when n is 0.
    const int32_t n = std::min<int32_t>(f.VertexMax, f.Vertex.ubound() + 1);
    for (int32_t i = 0; i < n; ++i) {
        const TDVertex* a = gTDVertex.find(f.Vertex[i]);
        const TDVertex* b = gTDVertex.find(f.Vertex[(i + 1) % n]);
        if (!a || !b)
            continue;
        const auto p = Project(a->X, a->Height, a->Y), q = Project(b->X, b->Height, b->Y);
        picture_->Line(p[0], p[2], q[0], q[2], col);
    }
}
