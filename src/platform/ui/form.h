#pragma once
// Base of every window: a top-level QWidget that behaves like a VB form.
//
// Life cycle: the constructor builds the controls (Initialize); load() runs
// OnFormLoad once; unloadForm() asks OnFormQueryUnload and OnFormUnload (either
// may cancel), then hides the window. The object itself lives on until its
// owner deletes it; a default instance (DefaultForm<T>) does that in unload().
//
// Modal protocol: preset the dialog, showModal() (returns once the window is
// hidden, e.g. by its OK or Cancel handler calling hide()), read its getters,
// then unload it.
//
// Geometry is in twips (Left/Top/Width/Height of the outer frame,
// ScaleWidth/ScaleHeight of the client area).
//
// A dialog in this style:
//
//   class RoomNameForm : public platform::DefaultForm<RoomNameForm> {
//   public:
//       RoomNameForm() {                       // the design: build controls
//           Text1 = new platform::TextBox(this);
//           Command1 = new platform::CommandButton(this, QStringLiteral("OK"));
//           Command1->Click = [this] { OnCommand1Click(); };
//       }
//       void preset(const QString& name);      // caller sets up
//       bool OK() const;                       // caller reads back
//   protected:
//       void OnFormLoad() override;            // event handlers by VB name
//   private:
//       void OnCommand1Click() { ok_ = true; hide(); }
//   };
//
//   RoomNameForm& f = RoomNameForm::instance();
//   f.preset(name);
//   f.showModal();
//   if (f.OK()) ...;
//   RoomNameForm::unload();
#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "platform/ui/control.h"

class QEventLoop;

namespace platform {

enum QueryUnloadConstants {
    vbFormControlMenu = 0, // the user closed the window
    vbFormCode = 1,        // Unload from code
    vbAppWindows = 2,      // the session ends
    vbAppTaskManager = 3,
    vbFormMDIForm = 4,
    vbFormOwner = 5,       // the owner window is closing
};

enum FormWindowStateConstants { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };

enum FormBorderStyleConstants {
    vbBSNone = 0, vbFixedSingle = 1, vbSizable = 2, vbFixedDialog = 3,
    vbFixedToolWindow = 4, vbSizableToolWindow = 5,
};

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Runs OnFormLoad the first time; later calls do nothing while loaded.
    void load();
    bool isLoaded() const { return loaded_; }
    // Unload: QueryUnload, Unload, hide. Returns false when a handler
    // cancelled it (the window then stays as it was).
    bool unloadForm(int unloadMode = vbFormCode);

    // Shows modally; returns when the window is hidden or unloaded. A window
    // already shown modeless is shown again modally.
    int showModal();
    int exec() { return showModal(); }
    bool inModalLoop() const { return modalLoop_ != nullptr; }
    // Modeless show. With an owner the window stays above it (palettes over
    // the plan window) and is closed with it.
    void showModeless(QWidget* owner = nullptr);

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    void Move(int left, int top, int width = -1, int height = -1);
    int ScaleWidth() const;
    int ScaleHeight() const;
    // Centres the window on the screen (StartUpPosition "centre screen").
    void centerOnScreen();
    // Centres the window over `owner` (StartUpPosition "centre owner"), kept
    // on the owner's screen; on the screen when there is no visible owner.
    void centerOnOwner(QWidget* owner);

    bool Visible() const { return !isHidden(); }
    bool Enabled() const;

    // The font the form's design declares ("Arial", 6 points): the face goes
    // through the substitution table, and every control without a font of
    // its own takes it, as controls take their form's font. A form that
    // declares none keeps the application's ("ＭＳ Ｐゴシック", 9 points).
    void setFormFont(const QString& face, double points, bool bold = false);

    int WindowState() const;
    void setWindowState(int state);
    // Border style and the caption buttons as the designs give them. A fixed
    // border keeps the user from resizing the window; code still sizes it
    // (resize below, Move, setWidth, setHeight).
    void setBorderStyle(int style);
    void resize(int w, int h);
    void resize(const QSize& size) { resize(size.width(), size.height()); }
    void setControlBox(bool on);

    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);
    void setMouseIcon(const QCursor& icon);

    // With KeyPreview the form sees OnFormKeyDown/KeyPress/KeyUp before the
    // control that has the focus; setting the key to 0 stops it there, and
    // another character from OnFormKeyPress reaches the control instead.
    bool KeyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on) { keyPreview_ = on; }

    // Escape without a Cancel button closes a modal or owned window as its
    // close box would. A window that gives Escape a meaning of its own (stop
    // a long job, step back in an input) turns that off: the key then goes
    // to its key handling and to the control that has the focus.
    bool EscapeCloses() const { return escapeCloses_; }
    void setEscapeCloses(bool on) { escapeCloses_ = on; }

    // Places the controls with an Align setting along the edges.
    void arrangeAligned();

    void Refresh() { repaint(); }
    void ZOrder(int position = 0);

    QString Tag;
    // The widget of this window that has the keyboard focus, or null.
    QWidget* ActiveControl() const;

protected:
    virtual void OnFormLoad() {}
    virtual void OnFormQueryUnload(int& cancel, int unloadMode) { (void)cancel; (void)unloadMode; }
    virtual void OnFormUnload(int& cancel) { (void)cancel; }
    virtual void OnFormActivate() {}
    virtual void OnFormDeactivate() {}
    virtual void OnFormResize() {}
    virtual void OnFormKeyDown(int& keyCode, int shift) { (void)keyCode; (void)shift; }
    virtual void OnFormKeyUp(int& keyCode, int shift) { (void)keyCode; (void)shift; }
    virtual void OnFormKeyPress(int& keyAscii) { (void)keyAscii; }
    virtual void OnFormMouseDown(int button, int shift, float x, float y) { (void)button; (void)shift; (void)x; (void)y; }
    virtual void OnFormMouseMove(int button, int shift, float x, float y) { (void)button; (void)shift; (void)x; (void)y; }
    virtual void OnFormMouseUp(int button, int shift, float x, float y) { (void)button; (void)shift; (void)x; (void)y; }

    // Showing a form loads it first, as the original's Show did.
    void setVisible(bool visible) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Tab passes over controls parked outside the form (value holders kept
    // there by design): the user could not see where the keys went.
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool previewKey(QKeyEvent* e, bool press, QWidget* target);

    bool loaded_ = false;
    bool unloading_ = false;
    bool keyPreview_ = false;
    bool escapeCloses_ = true;
    bool resending_ = false;
    bool arranging_ = false;
    bool fixedBorder_ = false;
    int mousePointer_ = 0;
    QCursor mouseIcon_;
    QEventLoop* modalLoop_ = nullptr;
    // An outer position asked for before the window was shown: the frame is
    // known only then.
    std::optional<QPoint> pendingPos_;
    // Puts the frame's top-left corner at `at` (pixels), again once shown.
    void placeAt(QPoint at);
    // The outer size in twips (-1 keeps that side), the position as it is.
    void resizeOuter(int w, int h);
};

// Every loaded form, oldest first (VB's Forms collection).
QList<Form*> loadedForms();
// Screen.ActiveForm: the form of the active window, or null.
Form* activeForm();

// Sets the application font to the Japanese UI face ("ＭＳ Ｐゴシック", 9 pt,
// shown as IPAPGothic) when it is installed. Forms call it on first
// construction.
void ensureUiFont();

// Screen.Width / Screen.Height in twips (the primary screen; 0 without one)
// and Screen.TwipsPerPixelX/Y.
int screenWidth();
int screenHeight();
int screenTwipsPerPixelX();
int screenTwipsPerPixelY();

// Screen.MousePointer: an application-wide cursor (11 hourglass), 0 restores.
void setScreenMousePointer(int pointer);
int screenMousePointer();

// Default instance: `T::instance()` creates and loads the form on first use,
// `T::unload()` unloads and destroys it (deferred, so it may be called from the
// form's own event handlers). A form the user closed with its close box is
// replaced by a fresh one on the next instance(), as the original did.
template <class T>
class DefaultForm : public Form {
public:
    using Form::Form;

    static T& instance()
    {
        QPointer<T>& p = slot();
        if (p && !p->isLoaded() && !p->inModalLoop()) {
            p->deleteLater();
            p.clear();
        }
        if (!p) {
            p = new T();
            p->load();
        }
        return *p;
    }
    // The instance if one exists, without creating it.
    static T* existing() { return slot().data(); }
    static bool isInstanceLoaded() { return slot() && slot()->isLoaded(); }
    static void unload()
    {
        QPointer<T>& p = slot();
        if (!p)
            return;
        if (p->isLoaded() && !p->unloadForm(vbFormCode))
            return;
        T* f = p.data();
        p.clear();
        f->deleteLater();
    }

private:
    static QPointer<T>& slot()
    {
        static QPointer<T> p;
        return p;
    }
};

} // namespace platform
