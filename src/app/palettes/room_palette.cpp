/*
 * Shows the room kinds in a list beside the canvas, under a toolbar that picks how a room is
 * drawn. Loading sizes the window to the canvas, fills the list and selects its first row; the
 * getters then answer from the selected row. A toolbar click starts a plan window command and
 * afterwards shows or hides the bar, and OnFormResize gives the list the space that is left. Since
 * a command can release this palette, the handler checks that it is still the current one before
 * it touches the layout.
 */
#include "app/palettes/room_palette.h"

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "estimate/sheet_room_list.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "platform/ui/drag.h"

using platform::ToolbarButton;

namespace {
constexpr int kDesignWidth = 1665;   // twips
}

// No top band here, unlike the wall, stair and foundation palettes: only the Alt key filter is on.
RoomSelectForm::RoomSelectForm() : PaletteInstance(Traits{false, true})
{
    setCaption(QStringLiteral("部屋"));
    Toolbar1 = new platform::Toolbar(this);
    struct B {
        const char* key;
        const char* caption;
        const char* tip;
        bool visible;
        bool enabled;
    };
    // The key is what GetMode returns and what the click handler compares. Hidden buttons still
    // exist, so they can be looked up by key and shown or enabled later, as "arc" is at load.
    static const B buttons[] = {
        {"select", "選択", "選択", false, true},  {"polygon", "多角", "多角", true, true},
        {"box", "矩形", "矩形", true, true},      {"arc", "円弧", "", false, true},
        {"divide", "分割", "分割線", true, true}, {"delkabe", "壁削除", "", false, true},
        {"pattern", "模様", "模様", false, false},
    };
    for (const B& b : buttons) {
        ToolbarButton& t = Toolbar1->AddButton(QString::fromUtf8(b.key), QString::fromUtf8(b.caption),
                                               platform::tbrButtonGroup);
        t.setToolTipText(QString::fromUtf8(b.tip));
        t.setVisible(b.visible);
        t.setEnabled(b.enabled);
    }
    Toolbar1->Buttons(QStringLiteral("box")).setValue(platform::tbrPressed);
    Toolbar1->ButtonClick = [this](ToolbarButton& b) { OnToolbar1ButtonClick(b); };
    Toolbar1->move(0, 0);

    List1 = new platform::ListBox(this);
    List1->DblClick = [] {
        // The selected rooms take the kind double-clicked.
        if (VozurForm* f = VozurForm::existing())
            f->ChangeRoomName();
    };
    // Nothing is dropped on the list: the dragged type shows "no drop" here.
    platform::setDropTarget(
        List1,
        [](QWidget* source, double, double, int state) {
            // The drag source may be a widget that is not a Control, and then its pointer is left
            // alone. Leaving the list puts the default pointer back; otherwise "no drop" would
            // stay on.
            if (auto* c = dynamic_cast<platform::Control*>(source)) {
                c->setMousePointer(state == platform::vbLeave ? platform::vbDefault : platform::vbNoDrop);
                platform::updateDragCursor();
            }
        },
        [](QWidget*, double, double) {});
    // The height is provisional; loading replaces it.
    resize(kDesignWidth / platform::kTwipsPerPixel, 300);
}

void RoomSelectForm::OnPaletteLoad()
{
    setBorderStyle(platform::vbSizableToolWindow);
    // Down the left side of the canvas, as high as the canvas.
    int height = Height();
    // The canvas is measured in pixels and the placement takes twips. Without a plan window or
    // canvas the form keeps its present height.
    if (VozurForm* f = VozurForm::existing(); f && f->mainCanvas)
        height = platform::pixelsToTwips(f->mainCanvas->height());
    placeAtCanvasCorner(kDesignWidth, height, true);
    SheetModule::FillRoomNameList(*List1);
    // An empty list has no row to select; the getters cover that case by testing for a negative
    // index.
    if (List1->ListCount() > 0)
        List1->setListIndex(0);
    Toolbar1->Buttons(QStringLiteral("arc")).setVisible(true);
    // Run after "arc" is shown and the size is set, so the bar and list are laid out for both.
    OnFormResize();
}

void RoomSelectForm::OnFormResize()
{
    // A resize can arrive before the constructor has made the bar and the list.
    if (!Toolbar1 || !List1)
        return;
    const int barHeight = Toolbar1->sizeHint().height();
    Toolbar1->resize(width(), barHeight);
    // The outer width less 135 twips for the borders: at the design width of 1665 the list gets
    // 1530 twips, turned into pixels.
    const int listWidth = (Width() - 135) / platform::screenTwipsPerPixelX();
    if (listWidth <= 0)
        return;   // too small to lay out: the list keeps its size
    // isVisibleTo asks whether the bar would show once the form does. isVisible would be false
    // while the form is still hidden at load, and the list would then cover the bar.
    if (Toolbar1->isVisibleTo(this))
        List1->setGeometry(List1->x(), Toolbar1->y() + barHeight, listWidth, std::max(0, height() - barHeight));
    else
        List1->setGeometry(List1->x(), Toolbar1->y(), listWidth, height());
}

QString RoomSelectForm::GetMode() const { return PressedKey(*Toolbar1); }

// Enables or disables the buttons as a group and presses none of them. Hidden buttons are skipped,
// so "pattern" keeps the state ActivatePattern gave it.
void RoomSelectForm::SetMode(const QString& mode)
{
    const bool on = mode != QLatin1String("select");
    // Toolbar buttons are counted from 1, not 0.
    for (int i = 1; i <= Toolbar1->ButtonCount(); ++i) {
        ToolbarButton& b = Toolbar1->Buttons(i);
        if (b.Visible())
            b.setEnabled(on);
    }
}

// With no row selected the result is a default RoomTypeInfo. Otherwise the name and id are filled
// in even when the lookup fails, so callers must test found before they use the other attributes.
RoomTypeInfo RoomSelectForm::GetRoomInfo() const
{
    RoomTypeInfo info;
    const int i = List1->ListIndex();
    if (i < 0)
        return info;
    info.name = List1->List(i);
    info.roomId = int16_t(List1->ItemData(i));
    info.found = SheetModule::GetRoomListAttr(info.roomId, info.wallHeight, info.floorHeight, info.sheetId,
                                              info.style, info.colour, info.sizeDisplay, info.flags, info.fixture);
    return info;
}

QString RoomSelectForm::GetRoomName() const
{
    const int i = List1->ListIndex();
    return i < 0 ? QString() : List1->List(i);
}

// This is the number stored with the row, not the row's position, and -1 when nothing is selected.
int16_t RoomSelectForm::GetRoomIndex() const
{
    const int i = List1->ListIndex();
    return i < 0 ? int16_t(-1) : int16_t(List1->ItemData(i));
}

void RoomSelectForm::ActivatePattern(bool on) { Toolbar1->Buttons(QStringLiteral("pattern")).setEnabled(on); }

void RoomSelectForm::OnToolbar1ButtonClick(ToolbarButton& button)
{
    VozurForm* f = VozurForm::existing();
    if (!f)
        return;
    const QString key = button.Key();
    if (key == QLatin1String("select")) {
        f->cmdSelect();
        // The select command may have let go of this palette.
        if (RoomSelectForm* self = existing(); self == this) {
            // In select mode the bar goes away and the new layout gives its height to the list.
            Toolbar1->setVisible(false);
            OnFormResize();
        }
        return;
    }
    if (key == QLatin1String("delkabe")) {
        f->CmdDelKabe();
        return;
    }
    if (key == QLatin1String("pattern")) {
        f->CmdInputKaidanPattern();
        return;
    }
    if (key == QLatin1String("polygon"))
        f->CmdInputRoomPolygon();
    else if (key == QLatin1String("box"))
        f->CmdInputRoomBox();
    else if (key == QLatin1String("arc"))
        f->CmdInputRoomArc();
    else if (key == QLatin1String("divide"))
        f->CmdDivideRoom();
    else
        return;
    // The same check as for "select": once the palette has been released, existing() no longer
    // answers this form. Its deletion is deferred, so comparing the pointer is still possible
    // here.
    if (existing() == this) {
        Toolbar1->setVisible(true);
        OnFormResize();
    }
}

int16_t RoomPaletteWindow::ListCount() { return int16_t(form().List1->ListCount()); }

// An index outside the list gives an empty text instead of reaching the list box.
QString RoomPaletteWindow::ListText(int16_t index)
{
    platform::ListBox& l = *form().List1;
    return index >= 0 && index < l.ListCount() ? l.List(index) : QString();
}

// Out of range gives 0 here, whereas GetRoomIndex uses -1 for no selection.
int16_t RoomPaletteWindow::ListItemData(int16_t index)
{
    platform::ListBox& l = *form().List1;
    return index >= 0 && index < l.ListCount() ? int16_t(l.ItemData(index)) : int16_t(0);
}
