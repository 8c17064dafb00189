#pragma once
// The operation object of the plan window's commands 69 and up (dimension
// input, site rotation): the canvas hands it its mouse events and the
// command engine creates, cancels and releases it.
#include <cstdint>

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
};
