#pragma once
// What every control shares: the VB-style geometry in twips, Tag, Index (its
// place in a control array, -1 when alone), mouse pointer and the keyboard and
// mouse events with the original argument conventions:
//   button 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt;
//   x, y in twips from the control's top-left corner;
//   KeyDown/KeyUp carry VB key codes (vbKeyLeft 37 ...), KeyPress the
//   character code: setting it to 0 swallows the key, changing it types the
//   new character instead. Text from an input method (kana-kanji
//   conversion) goes through KeyPress one character at a time as well.
#include <functional>
#include <vector>

#include <QColor>
#include <QCursor>
#include <QPointer>
#include <QString>

#include "platform/draw/vb_units.h"

class QWidget;
class QKeyEvent;

namespace platform {


enum MousePointerConstants {
    vbDefault = 0, vbArrow = 1, vbCrosshair = 2, vbIbeam = 3, vbIconPointer = 4,
    vbSizePointer = 5, vbSizeNESW = 6, vbSizeNS = 7, vbSizeNWSE = 8, vbSizeWE = 9,
    vbUpArrow = 10, vbHourglass = 11, vbNoDrop = 12, vbArrowHourglass = 13,
    vbArrowQuestion = 14, vbSizeAll = 15, vbCustom = 99,
};

enum KeyCodeConstants {
    vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyShift = 16, vbKeyControl = 17,
    vbKeyMenu = 18, vbKeyPause = 19, vbKeyEscape = 27, vbKeySpace = 32, vbKeyPageUp = 33,
    vbKeyPageDown = 34, vbKeyEnd = 35, vbKeyHome = 36, vbKeyLeft = 37, vbKeyUp = 38,
    vbKeyRight = 39, vbKeyDown = 40, vbKeyInsert = 45, vbKeyDelete = 46,
    vbKey0 = 48, vbKeyA = 65, vbKeyNumpad0 = 96, vbKeyMultiply = 106, vbKeyAdd = 107,
    vbKeySubtract = 109, vbKeyDecimal = 110, vbKeyDivide = 111, vbKeyF1 = 112,
};

// The VB key code of a Qt key event (0 when the key has none).
int vbKeyCode(const QKeyEvent& e);
// Cursor for a MousePointer value; 99 uses the custom icon, unknown values the
// default arrow.
QCursor cursorForMousePointer(int pointer, const QCursor& customIcon = QCursor());

// Events every control can raise. Unset functions are simply not called.
struct ControlEvents {
    std::function<void(int button, int shift, float x, float y)> MouseDown, MouseMove, MouseUp;
    std::function<void(int& keyCode, int shift)> KeyDown, KeyUp;
    std::function<void(int& keyAscii)> KeyPress;
    std::function<void()> GotFocus, LostFocus;
};

enum AlignConstants { vbAlignNone = 0, vbAlignTop = 1, vbAlignBottom = 2, vbAlignLeft = 3, vbAlignRight = 4 };

class Control : public ControlEvents {
public:
    explicit Control(QWidget* self);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    QWidget* controlWidget() const { return self_; }

    // Container: moves the control into another container (a page, a panel)
    // at the same coordinates, keeping its Visible setting.
    QWidget* Container() const;
    void setContainer(QWidget* container);

    // Position and size in twips, relative to the container.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    // Move(left, top, width, height); a negative width or height keeps it.
    void Move(int left, int top, int width = -1, int height = -1);

    // The control's own settings, not the effective state inherited from its
    // container (a control on a hidden form is still Visible).
    bool Visible() const;
    bool Enabled() const;

    QString Tag;
    int Index() const { return index_; }
    void setIndex(int index) { index_ = index; }

    QString ToolTipText() const;
    void setToolTipText(const QString& text);

    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);
    void setMouseIcon(const QCursor& icon);

    // Align: the control sticks to an edge of its form and spans it (toolbars,
    // status bars, panels). The form arranges aligned controls in the order
    // they were created whenever its size or theirs changes.
    int Align() const { return align_; }
    void setAlign(int align);

    // Colours (convert COLORREF values with vb::toQColor) and the font. The
    // font name is kept as given ("ＭＳ Ｐゴシック") and shown with the face
    // the substitution table maps it to.
    QColor ForeColor() const;
    void setForeColor(const QColor& c);
    QColor BackColor() const;
    void setBackColor(const QColor& c);
    QString FontName() const;
    void setFontName(const QString& face);
    double FontSize() const;
    void setFontSize(double points);
    bool FontBold() const;
    void setFontBold(bool on);
    bool FontItalic() const;
    void setFontItalic(bool on);
    bool FontUnderline() const;
    void setFontUnderline(bool on);

    void SetFocus();
    // 0 brings the control to the front, 1 sends it to the back.
    void ZOrder(int position = 0);
    void Refresh();

protected:
    // Routes keyboard, mouse and focus events of `source` (the control itself
    // or an inner widget of it) to the events above.
    void hookEvents(QWidget* source);

private:
    QWidget* self_;
    int index_ = -1;
    int align_ = vbAlignNone;
    int mousePointer_ = 0;
    QCursor mouseIcon_;
    QString fontName_;
    std::vector<QPointer<QObject>> bridges_;
};

} // namespace platform
