#pragma once
// The Threed controls: 3D panel with a progress fill, command button, ribbon
// (toggle button, radio within a group), check box and option button carrying
// truth values, frame, tab control and splitter.
#include <functional>
#include <memory>
#include <vector>

#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include "platform/ui/control.h"

class QSplitter;

namespace platform {

// Truth values as the controls report them in their events.
inline int vbBool(bool b) { return b ? -1 : 0; }

enum SSPanelBevel { ssNone = 0, ssInset = 1, ssRaised = 2 };
enum SSPanelFlood { ssFloodNone = 0, ssFloodLeftToRight = 1, ssFloodRightToLeft = 2,
                    ssFloodTopToBottom = 3, ssFloodBottomToTop = 4, ssFloodCircle = 5 };
// Caption placement: left/right/centre (0-2, 3-5, 6-8) by top/middle/bottom.
enum SSPanelAlignment { ssLeftTop = 0, ssLeftMiddle = 1, ssLeftBottom = 2, ssRightTop = 3,
                        ssRightMiddle = 4, ssRightBottom = 5, ssCenterTop = 6,
                        ssCenterMiddle = 7, ssCenterBottom = 8 };

// 3D panel: a container with bevels and a caption. With a FloodType other than
// none it is a progress bar: FloodPercent (0..100) of the inner area is filled
// with FloodColor and the percentage is shown in the middle.
class SSPanel : public QWidget, public Control {
public:
    explicit SSPanel(QWidget* parent = nullptr, const QString& caption = {});

    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    int Alignment() const { return alignment_; }
    void setAlignment(int alignment);
    int BevelOuter() const { return bevelOuter_; }
    void setBevelOuter(int bevel);
    int BevelInner() const { return bevelInner_; }
    void setBevelInner(int bevel);
    int BevelWidth() const { return bevelWidth_; }
    void setBevelWidth(int pixels);
    int BorderWidth() const { return borderWidth_; }
    void setBorderWidth(int pixels);

    int FloodType() const { return floodType_; }
    void setFloodType(int type);
    // Clamped to 0..100.
    int FloodPercent() const { return floodPercent_; }
    void setFloodPercent(int percent);
    QColor FloodColor() const { return floodColor_; }
    void setFloodColor(const QColor& c);
    bool FloodShowPct() const { return floodShowPct_; }
    void setFloodShowPct(bool on);

    QColor BackColor() const { return backColor_; }
    void setBackColor(const QColor& c);
    QColor ForeColor() const { return foreColor_; }
    void setForeColor(const QColor& c);

    // A picture drawn at the inner top-left. As an animation it is a strip of
    // AnimationFrames equal frames (side by side when the strip is wider than
    // high, else one above the other) shown in turn every AnimationDelay ms.
    void setPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return picture_; }
    int AnimationFrames() const { return frames_; }
    void setAnimationFrames(int frames);
    int AnimationDelay() const { return delay_; }
    void setAnimationDelay(int ms);
    bool AnimationEnabled() const { return animate_; }
    void setAnimationEnabled(bool on);
    int currentFrame() const { return frame_; }

    std::function<void()> Click, DblClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QString caption_;
    int alignment_ = ssCenterMiddle;
    int bevelOuter_ = ssRaised;
    int bevelInner_ = ssNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    int floodType_ = ssFloodNone;
    int floodPercent_ = 0;
    QColor floodColor_ = QColor(0, 0, 255);
    bool floodShowPct_ = true;
    QColor backColor_;
    QColor foreColor_;
    bool pressed_ = false;
    QPixmap picture_;
    int frames_ = 1;
    int delay_ = 1000;
    bool animate_ = false;
    int frame_ = 0;
    int timerId_ = 0;
    void restartAnimation();
};

class SSCommand : public QPushButton, public Control {
public:
    explicit SSCommand(QWidget* parent = nullptr, const QString& caption = {});
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    void setPicture(const QPixmap& picture);
    bool Default() const { return default_; }
    void setDefault(bool on) { default_ = on; }
    bool Cancel() const { return cancel_; }
    void setCancel(bool on) { cancel_ = on; }
    std::function<void()> Click;

private:
    bool default_ = false;
    bool cancel_ = false;
};

// Ribbon: a toggle button. GroupNumber 0 toggles on its own; ribbons with the
// same GroupNumber > 0 in one container act as radio buttons (pressing one
// releases the others; a pressed one stays down when clicked unless
// GroupAllowAllUp). Click(value) follows every change of Value, from the user
// or from code, with -1 pressed and 0 released, also for ribbons released by
// their group.
class SSRibbon : public QToolButton, public Control {
public:
    explicit SSRibbon(QWidget* parent = nullptr, const QString& caption = {});
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    bool Value() const { return isChecked(); }
    void setValue(bool on);
    int GroupNumber() const { return groupNumber_; }
    void setGroupNumber(int group) { groupNumber_ = group; }
    bool GroupAllowAllUp() const { return allowAllUp_; }
    void setGroupAllowAllUp(bool on) { allowAllUp_ = on; }
    void setPictureUp(const QPixmap& p);
    void setPictureDn(const QPixmap& p);
    QColor BackColor() const { return backColor_; }
    void setBackColor(const QColor& c);
    std::function<void(int value)> Click;

protected:
    void nextCheckState() override;

private:
    void applyValue(bool on);
    void updateIcon();
    int groupNumber_ = 0;
    bool allowAllUp_ = false;
    QPixmap up_, down_;
    QColor backColor_;
};

// Check box with a truth value; Click(value) follows every change of Value.
class SSCheck : public QCheckBox, public Control {
public:
    explicit SSCheck(QWidget* parent = nullptr, const QString& caption = {});
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    bool Value() const { return isChecked(); }
    void setValue(bool on);
    std::function<void(int value)> Click;

protected:
    void nextCheckState() override;
};

// Option button with a truth value; Click(value) when it becomes selected.
class SSOption : public QRadioButton, public Control {
public:
    explicit SSOption(QWidget* parent = nullptr, const QString& caption = {});
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    bool Value() const { return isChecked(); }
    void setValue(bool on);
    std::function<void(int value)> Click;
};

class SSFrame : public QGroupBox, public Control {
public:
    explicit SSFrame(QWidget* parent = nullptr, const QString& caption = {});
    QString Caption() const { return title(); }
    void setCaption(const QString& caption) { setTitle(caption); }
};

// Tab control: each tab has a page (page(i)) that holds the controls shown on
// it. Tabs count from 0. Click(previousTab) follows every change of Tab.
class SSTab : public QTabWidget, public Control {
public:
    explicit SSTab(QWidget* parent = nullptr, int tabs = 3);
    int Tab() const { return currentIndex(); }
    // An index outside 0..Tabs-1 raises run-time error 380.
    void setTab(int tab);
    int Tabs() const { return count(); }
    void setTabs(int tabs);
    QString TabCaption(int tab) const;
    void setTabCaption(int tab, const QString& caption);
    bool TabVisible(int tab) const;
    void setTabVisible(int tab, bool on);
    bool TabEnabled(int tab) const;
    void setTabEnabled(int tab, bool on);
    QWidget* page(int tab) const;
    std::function<void(int previousTab)> Click;

private:
    void checkTab(int tab) const;
    int current_ = -1;
    bool quiet_ = false;
};

// Splitter with named panes. Panes are added relative to another pane (left,
// right, above, below); each holds one control. ResizeEnd follows the end of
// a drag of a divider, PaneResize(name) each pane size change it caused.
enum SplitterPosition { ssPaneLeft = 0, ssPaneRight = 1, ssPaneTop = 2, ssPaneBottom = 3 };

class SSSplitter : public QWidget, public Control {
public:
    explicit SSSplitter(QWidget* parent = nullptr);
    ~SSSplitter() override;

    // The first pane splits nothing; later ones split `relativeTo`.
    // Run-time error 35602 for a name in use, 35601 for a missing relative.
    void AddPane(const QString& name, const QString& relativeTo = {}, int position = ssPaneRight);
    // Removes the pane; its control stays alive, hidden and without a parent
    // pane. Unknown names raise 35601.
    void RemovePane(const QString& name);
    bool hasPane(const QString& name) const;
    QStringList paneNames() const;

    QWidget* PaneControl(const QString& name) const;
    // Puts `control` into the pane (nullptr empties it). The previous control
    // is hidden and handed back to the splitter's parent.
    void setPaneControl(const QString& name, QWidget* control);
    // Pane size in twips.
    int PaneWidth(const QString& name) const;
    int PaneHeight(const QString& name) const;
    void setPaneWidth(const QString& name, int twips);
    void setPaneHeight(const QString& name, int twips);
    bool LockWidth(const QString& name) const;
    void setLockWidth(const QString& name, bool on);
    bool LockHeight(const QString& name) const;
    void setLockHeight(const QString& name, bool on);

    // Two-pane use: the size of the first top-level pane along the split, in
    // twips (0 when there is no divider yet).
    int Position() const;
    void setPosition(int twips);

    // Width of one divider in pixels.
    int SplitterBarWidth() const;

    std::function<void(const QString& pane)> PaneResize;
    std::function<void()> ResizeEnd;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Pane;
    Pane& pane(const QString& name) const;
    void hookSplitter(QSplitter* s);
    std::vector<std::unique_ptr<Pane>> panes_;
    QSplitter* root_ = nullptr;
    bool dragging_ = false;
};

} // namespace platform
