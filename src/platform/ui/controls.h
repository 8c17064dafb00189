#pragma once
// The standard controls: label, command button, check box, option button,
// text box, combo box, list box, scroll bars, timer, frame and image box.
// Property getters keep the VB names (Caption(), ListIndex()), setters are
// setXxx(); events are std::function members with the VB names.
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QObject>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "platform/ui/control.h"

class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace platform {

enum AlignmentConstants { vbLeftJustify = 0, vbRightJustify = 1, vbCenter = 2 };

class Label : public QLabel, public Control {
public:
    explicit Label(QWidget* parent = nullptr, const QString& caption = {});
    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    // AutoSize: the label takes the size of its caption.
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    int Alignment() const;
    void setAlignment(int alignment);
    // BorderStyle 1 draws a single border.
    void setBorderStyle(int style);
    std::function<void()> Click, DblClick;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool pressed_ = false;
    bool autoSize_ = false;
};

class CommandButton : public QPushButton, public Control {
public:
    explicit CommandButton(QWidget* parent = nullptr, const QString& caption = {});
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    // Value = True clicks the button from code.
    void setValue(bool on);
    void setPicture(const QPixmap& picture);
    // Default: Enter on the form clicks it; Cancel: Escape clicks it.
    bool Default() const { return default_; }
    void setDefault(bool on) { default_ = on; }
    bool Cancel() const { return cancel_; }
    void setCancel(bool on) { cancel_ = on; }
    std::function<void()> Click;

private:
    bool default_ = false;
    bool cancel_ = false;
};

enum CheckBoxConstants { vbUnchecked = 0, vbChecked = 1, vbGrayed = 2 };

// Value 0 clear, 1 checked, 2 grayed. Click follows every change of Value,
// by the user or from code, as in the original.
class CheckBox : public QCheckBox, public Control {
public:
    explicit CheckBox(QWidget* parent = nullptr, const QString& caption = {});
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    int Value() const;
    void setValue(int value);
    std::function<void()> Click;

protected:
    void nextCheckState() override;

private:
    void applyValue(int value, bool raise);
};

// Option buttons of one container exclude each other. Setting Value to true
// from code raises Click, as does a user click on an unselected option. A
// left-button double-click raises DblClick.
class OptionButton : public QRadioButton, public Control {
public:
    explicit OptionButton(QWidget* parent = nullptr, const QString& caption = {});
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    bool Value() const { return isChecked(); }
    void setValue(bool on);
    std::function<void()> Click, DblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// Single- or multi-line text box. In a multi-line box Text uses CR LF line
// breaks as the original did; SelStart/SelLength count a break as one
// character.
class TextBox : public QWidget, public Control {
public:
    explicit TextBox(QWidget* parent = nullptr, bool multiLine = false);
    QString Text() const;
    void setText(const QString& text);
    bool MultiLine() const { return plain_ != nullptr; }
    // Selection in characters; SelStart beyond the text is clamped.
    int SelStart() const;
    void setSelStart(int start);
    int SelLength() const;
    void setSelLength(int length);
    QString SelText() const;
    void setSelText(const QString& text);
    // 0: no limit. Text set from code is cut to the limit as well.
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int length);
    bool Locked() const { return locked_; }
    void setLocked(bool on);
    int Alignment() const { return alignment_; }
    void setAlignment(int alignment);
    void setPasswordChar(const QString& ch);
    void setBackColor(const QColor& c);

    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* plainTextEdit() const { return plain_; }

    std::function<void()> Change, Click, DblClick;

private:
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* plain_ = nullptr;
    int maxLength_ = 0;
    bool locked_ = false;
    int alignment_ = vbLeftJustify;
    bool settingText_ = false;
};

// List content shared by combo and list boxes: AddItem/RemoveItem/Clear,
// List(i), ItemData(i), ListIndex (-1 none), ListCount, NewIndex. An index
// out of range raises run-time error 381 as in the original.
enum ComboBoxStyleConstants { vbComboDropdown = 0, vbComboSimple = 1, vbComboDropdownList = 2 };

class ComboBox : public QComboBox, public Control {
public:
    explicit ComboBox(QWidget* parent = nullptr, int style = vbComboDropdown);
    int Style() const { return style_; }

    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int index) const;
    void setList(int index, const QString& text);
    int ItemData(int index) const;
    void setItemData(int index, int data);
    int NewIndex() const { return newIndex_; }
    int ListIndex() const { return currentIndex(); }
    void setListIndex(int index);
    // The edit text (for a drop-down list: the selected entry). Setting it on a
    // drop-down list selects the matching entry or fails with error 383.
    QString Text() const;
    void setText(const QString& text);
    bool Sorted() const { return sorted_; }
    void setSorted(bool on) { sorted_ = on; }
    // Locked text portion (a read-only edit box).
    void setLocked(bool on);

    std::function<void()> Click, Change, DropDown, DblClick;

protected:
    void showPopup() override;

private:
    int style_;
    bool sorted_ = false;
    int newIndex_ = -1;
    bool quiet_ = false;
};

class ListBox : public QListWidget, public Control {
public:
    // multiSelect 0 none, 1 simple, 2 extended.
    explicit ListBox(QWidget* parent = nullptr, int multiSelect = 0);

    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int index) const;
    void setList(int index, const QString& text);
    int ItemData(int index) const;
    void setItemData(int index, int data);
    int NewIndex() const { return newIndex_; }
    int ListIndex() const { return currentRow(); }
    void setListIndex(int index);
    QString Text() const;
    bool Selected(int index) const;
    void setSelected(int index, bool on);
    int SelCount() const;
    int TopIndex() const;
    void setTopIndex(int index);
    bool Sorted() const { return sorted_; }
    void setSorted(bool on) { sorted_ = on; }
    int MultiSelect() const { return multiSelect_; }

    std::function<void()> Click, DblClick;

private:
    int multiSelect_;
    bool sorted_ = false;
    int newIndex_ = -1;
    bool quiet_ = false;
};

// HScrollBar / VScrollBar. Min may exceed Max (the bar then runs backwards).
// Change follows a finished change (code, arrows, page, end of a drag),
// Scroll each step of a drag.
class ScrollBar : public QScrollBar, public Control {
public:
    ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void setMin(int v);
    void setMax(int v);
    int Value() const;
    void setValue(int v);
    int SmallChange() const { return singleStep(); }
    void setSmallChange(int v) { setSingleStep(v); }
    int LargeChange() const { return pageStep(); }
    void setLargeChange(int v) { setPageStep(v); }
    std::function<void()> Change, Scroll;

private:
    void applyRange();
    int min_ = 0;
    int max_ = 32767;
    bool quiet_ = false;
};

class HScrollBar : public ScrollBar {
public:
    explicit HScrollBar(QWidget* parent = nullptr) : ScrollBar(Qt::Horizontal, parent) {}
};
class VScrollBar : public ScrollBar {
public:
    explicit VScrollBar(QWidget* parent = nullptr) : ScrollBar(Qt::Vertical, parent) {}
};

// Timer: runs while Enabled and Interval > 0 (milliseconds).
class Timer : public QObject {
public:
    explicit Timer(QObject* parent = nullptr);
    int Interval() const { return interval_; }
    void setInterval(int ms);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    QString Tag;
    std::function<void()> TimerEvent;

private:
    void apply();
    QTimer* timer_;
    int interval_ = 0;
    bool enabled_ = true;
};

class Frame : public QGroupBox, public Control {
public:
    explicit Frame(QWidget* parent = nullptr, const QString& caption = {});
    QString Caption() const { return title(); }
    void setCaption(const QString& caption) { setTitle(caption); }
    // BorderStyle 0: no border and no caption line (pages of tab strips).
    void setBorderStyle(int style);
};

// Image control: shows a picture, stretched to its size when Stretch is on.
class ImageBox : public QWidget, public Control {
public:
    explicit ImageBox(QWidget* parent = nullptr);
    const QPixmap& Picture() const { return picture_; }
    void setPicture(const QPixmap& picture);
    void setPicture(const QImage& picture);
    bool Stretch() const { return stretch_; }
    void setStretch(bool on);
    std::function<void()> Click, DblClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QPixmap picture_;
    // The picture shrunk into the box by averaging, and what it was made of.
    QPixmap shrunk_;
    qint64 shrunkFrom_ = 0;
    bool stretch_ = false;
    bool pressed_ = false;
};

} // namespace platform
