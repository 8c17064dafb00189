#pragma once
// plan/commands holds the command engine's small interfaces: OperationObject, the palette interfaces, PlanHost.
//
// The operation object of the plan window's commands 69 and up (dimension
// input, site rotation): the canvas hands it its mouse events and the
// command engine creates, cancels and releases it.
#include <cstdint>

#include <QString>

class OperationObject {
public:
    virtual ~OperationObject() = default;
    virtual void CancelCommand() {}
    virtual void InitCommand() {}
    virtual void MouseDown(int button, int shift, float x, float y) { (void)button, (void)shift, (void)x, (void)y; }
    virtual void MouseMove(int button, int shift, float x, float y) { (void)button, (void)shift, (void)x, (void)y; }
    virtual void MouseUp(int button, int shift, float x, float y) { (void)button, (void)shift, (void)x, (void)y; }
    virtual void Redraw() {}
    virtual void ImageClick(int16_t& index) { (void)index; }
    // True for the dimension-line operation (its commands are layer aware).
    virtual bool IsSunpou() const { return false; }
    // True for the site rotation.
    virtual bool IsShikichi() const { return false; }
    // Ventilation routes: an operation that keeps them answers true and
    // takes the route commands of the window; the others ignore them.
    virtual bool HasKankiKeiro() const { return false; }
    virtual void SetKankiKeiro() {}
    virtual void ResetKankiKeiro() {}
    virtual void ModifyMode(int16_t& kn) { (void)kn; }
    virtual void ChangeMark(QString& bname, QString& fname) { (void)bname, (void)fname; }
    virtual int16_t GetMarkID() { return 0; }
};
