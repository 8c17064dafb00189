/*
 * Hands out hidden picture boxes that are created on demand and held in one function-local
 * structure. Both getters fill an empty slot through makePicture, whose first call also registers
 * the release routine with Qt.
 */
#include "print/view_pictures.h"

#include <array>
#include <memory>

#include <QCoreApplication>

#include "platform/draw/picturebox.h"
#include "platform/vb/error.h"

namespace PrinterModule {

namespace {

constexpr int kCachePictures = 12;

struct Pictures {
    std::array<std::unique_ptr<platform::PictureBox>, kCachePictures> cache;
    std::unique_ptr<platform::PictureBox> work;
};

Pictures& pictures()
{
    static Pictures p;
    return p;
}

std::unique_ptr<platform::PictureBox> makePicture()
{
    // No widget may outlive the application object: the pictures go first.
    static const bool registered = [] {
        qAddPostRoutine(ReleaseViewPictures);
        return true;
    }();
    (void)registered;
    auto p = std::make_unique<platform::PictureBox>();
    p->setAutoRedraw(true);
    p->setScaleMode(platform::vbPixels);
    p->QWidget::resize(1, 1);
    return p;
}

} // namespace

platform::PictureBox& ViewPicture(int k)
{
    if (k < 0 || k >= kCachePictures)
        throw vb::RuntimeError(9);
    // Taken by reference, so a new picture is stored in the slot itself and the next call with the
    // same k returns it.
    auto& p = pictures().cache[size_t(k)];
    if (!p)
        p = makePicture();
    return *p;
}

platform::PictureBox& WorkPicture()
{
    auto& p = pictures().work;
    if (!p)
        p = makePicture();
    return *p;
}

// References handed out earlier dangle after this, so callers must ask for the picture again.
void ReleaseViewPictures()
{
    Pictures& p = pictures();
    for (auto& c : p.cache)
        c.reset();
    p.work.reset();
}

} // namespace PrinterModule
