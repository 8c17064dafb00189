#pragma once
// The 3D build driver. Pending: the model builders are not built yet, so a
// driver holds no model and raises no events; callers already create one
// and hand it to the printing code where the system does.
class TDClass {
public:
    TDClass() = default;
    virtual ~TDClass() = default;
    TDClass(const TDClass&) = delete;
    TDClass& operator=(const TDClass&) = delete;
};
