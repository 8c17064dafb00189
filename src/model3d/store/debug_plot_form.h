#pragma once
// A developer's window that plots 3D geometry projected into a plane: faces
// of the model, 3D lines with an arrowhead at their middle, and plain 2D
// lines. Nothing in the program opens it; builder code under investigation
// creates one, sets a plane and draws.
#include <array>
#include <cstdint>

#include "model3d/store/model_tables.h"
#include "platform/ui/form.h"

namespace platform {
class PictureBox;
}

class GrpDebugForm : public platform::Form {
public:
    explicit GrpDebugForm(QWidget* parent = nullptr);

    // The plane a·x + b·height + c·y + d = 0 that later drawing projects into.
    void SetPlane(const std::array<double, 4>& nv);
    void line2d(double x0, double y0, double x1, double y1, int64_t col);
    void line3d(double x0, double y0, double z0, double x1, double y1, double z1, int64_t col);
    void SetScaleOfPlane(int32_t pn);
    void SetMinMax(double minx, double miny, double maxx, double maxy);
    void AddMinMax(double minx, double miny, double maxx, double maxy);
    void plane(int32_t pn, int64_t col);

    // A model point (x, height, y) as (u, w, v), of which (u, v) is plotted:
    // u along the plane and v down the height for an upright plane, the plan
    // point for a level one.
    std::array<int32_t, 3> Project(double x, double height, double y) const;
    platform::PictureBox& Canvas() { return *picture_; }

private:
    platform::PictureBox* picture_ = nullptr;
    std::array<double, 11> m_{1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
};
