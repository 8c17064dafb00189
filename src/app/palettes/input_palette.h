#pragma once
// app/palettes holds the plan window's input palettes: each button starts a window command.
//
// What the input palettes share: a tool window owned by the plan window and
// placed at its canvas corner, the drag by the top band, the Alt key filter,
// Kaption and OnTop, and refusing the user's close request (the plan window
// unloads its palettes when their command family ends).
#include <functional>
#include <memory>

#include <QPixmap>
#include <QPointer>
#include <QString>

#include "plan/commands/palettes.h"
#include "platform/ui/form.h"

class VozurForm;
namespace platform {
class Toolbar;
}

// Gives the plan window's palette slots the real palettes.
void InstallInputPalettes(VozurForm& f);

class PaletteForm : public platform::Form {
public:
    struct Traits {
        bool topBand = false;    // dragged by the strip along its top edge
        bool altFilter = false;  // Alt+F4 swallowed, Alt+Space yields
    };
    explicit PaletteForm(Traits traits);

    QString Kaption() const { return kaption_; }
    void setKaption(const QString& text) { kaption_ = text; }
    bool OnTop() const { return onTop_; }
    // Stay-on-top or not; position and size stay.
    void setOnTop(bool on);

    // The system move of the window started by a press on the top band. The
    // default asks the window system; tests replace it to count the requests.
    static std::function<void(QWidget&)>& SystemMoveHook();

    // The key of the first pressed button of the toolbar, or empty.
    static QString PressedKey(const platform::Toolbar& bar);

    // A tool's picture where the design shows one: the first character of
    // its name in a small frame; the tool tip keeps the whole name.
    static QPixmap ToolIcon(const QString& name);
    // Turns the captioned buttons of a tool bar into such pictures (the
    // caption names the picture), so the bar is as narrow as the design's.
    static void UseToolIcons(platform::Toolbar& bar);

protected:
    // Owner and canvas-corner placement; the palette's own load follows.
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;
    void OnFormQueryUnload(int& cancel, int unloadMode) override;
    void OnFormKeyDown(int& keyCode, int shift) override;
    void mousePressEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Moves the palette to the canvas corner with the size given in twips
    // (-1 keeps that side); with refit the outer size is applied again when
    // first shown, once the window frame is known.
    void placeAtCanvasCorner(int widthTwips = -1, int heightTwips = -1, bool refit = false);
    // Sets the client area to w x h pixels, keeping the window's left and top.
    void setClientSizePixels(int w, int h);
    virtual void OnPaletteLoad() {}

private:
    Traits traits_;
    // The outer size asked for at load: the frame is known only once shown.
    int wantW_ = -1, wantH_ = -1;
    bool shownOnce_ = false;
    QString kaption_;
    bool onTop_ = false;
};

// The palette instance in use: each plan window slot makes its own, and the
// newest is the one existing() answers. release() unloads and destroys one
// (deferred, so a palette's own handler may end it).
template <class T>
class PaletteInstance : public PaletteForm {
public:
    using PaletteForm::PaletteForm;
    static T& create()
    {
        T* f = new T();
        slot() = f;
        f->load();
        return *f;
    }
    static T* existing() { return slot().data(); }
    static void release(T* f)
    {
        if (!f)
            return;
        if (slot() == f)
            slot().clear();
        if (f->isLoaded())
            f->unloadForm(platform::vbFormCode);
        f->deleteLater();
    }

private:
    static QPointer<T>& slot()
    {
        static QPointer<T> p;
        return p;
    }
};

// The plan window's slot holds one of these: the palette form is made on first
// use (hidden) and unloaded, deferred, when the slot lets go of it, so a
// palette button may end its own palette through the command it starts.
template <class Iface, class F>
class PaletteHolder : public Iface {
public:
    PaletteHolder() : form_(&F::create()) {}
    ~PaletteHolder() override { F::release(form_.data()); }
    void Show() override
    {
        if (form_) {
            form_->show();
            form_->raise();
        }
    }
    void Hide() override
    {
        if (form_)
            form_->hide();
    }
    bool Visible() const override { return form_ && form_->isVisible(); }
    // The holder's form; made again should something have destroyed it.
    F& form() const
    {
        if (!form_)
            form_ = &F::create();
        return *form_;
    }

private:
    mutable QPointer<F> form_;
};
