#pragma once
// Internal to platform/ui: the event wiring several controls share. The
// handlers are the controls' own std::function members, read at the time of
// the event, so a handler set after construction is the one called.
#include <functional>

class QAbstractButton;
class QAbstractSlider;
class QListWidget;
class QMouseEvent;
class QPixmap;
class QWidget;

namespace platform::ui_detail {

using Handler = std::function<void()>;

// A push button's clicked signal raises Click.
void connectClicked(QAbstractButton* button, const Handler& click);

// The picture of a button: its icon, at the picture's own size.
void setButtonPicture(QAbstractButton* button, const QPixmap& picture);

// A list's current row change raises Click (not while quiet, i.e. while the
// program itself changes the list); a double click raises DblClick.
void connectListEvents(QListWidget* list, const bool& quiet, const Handler& click, const Handler& dblClick);

// A value change raises Scroll while the thumb is dragged and Change
// otherwise (not while quiet); letting go of the thumb raises Change.
void connectScrollEvents(QAbstractSlider* slider, const bool& quiet, const Handler& scroll, const Handler& change);

// Mouse press and release of a control that raises Click itself: a left
// press followed by a left release inside the control is a click.
void notePress(const QMouseEvent& e, bool& pressed);
bool releaseMakesClick(const QWidget& widget, const QMouseEvent& e, bool& pressed);

} // namespace platform::ui_detail
