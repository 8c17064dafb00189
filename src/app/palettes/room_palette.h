#pragma once
// The room palette "部屋": the room drawing tools and, below them, the kinds
// of room of the room list; the chosen kind is what new rooms become.
#include <cstdint>

#include "app/palettes/input_palette.h"

namespace platform {
class ListBox;
class Toolbar;
class ToolbarButton;
} // namespace platform

class RoomSelectForm : public PaletteInstance<RoomSelectForm> {
public:
    RoomSelectForm();

    // Key of the first pressed tool, empty when none is.
    QString GetMode() const;
    // "select" disables the visible tools, anything else enables them; the
    // hidden ones keep their state.
    void SetMode(const QString& mode);
    // The chosen kind with its room list row; found is false (the attributes
    // left at their defaults) when the list is empty or the row is gone.
    RoomTypeInfo GetRoomInfo() const;
    QString GetRoomName() const;
    // The chosen kind's 部屋ID; -1 with an empty list.
    int16_t GetRoomIndex() const;
    void ActivatePattern(bool on);

    platform::Toolbar* Toolbar1 = nullptr;
    platform::ListBox* List1 = nullptr;

protected:
    void OnPaletteLoad() override;
    void OnFormResize() override;

private:
    void OnToolbar1ButtonClick(platform::ToolbarButton& button);
};

class RoomPaletteWindow : public PaletteHolder<RoomPalette, RoomSelectForm> {
public:
    QString GetMode() override { return form().GetMode(); }
    void SetMode(const QString& mode) override { form().SetMode(mode); }
    RoomTypeInfo GetRoomInfo() override { return form().GetRoomInfo(); }
    QString GetRoomName() override { return form().GetRoomName(); }
    int16_t GetRoomIndex() override { return form().GetRoomIndex(); }
    int16_t ListCount() override;
    QString ListText(int16_t index) override;
    int16_t ListItemData(int16_t index) override;
};
