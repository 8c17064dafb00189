#pragma once
// The input palettes as the command engine sees them. A palette is loaded on
// first use and destroyed when unloaded; the window keeps one slot per
// palette. Until a palette's own subsystem provides its window, the slot
// holds a stand-in that has no window: it answers with its empty state and
// changes nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

class QWidget;

extern int32_t gKeraba;   // the drawing's verge overhang, mm

// The window the input palettes stay above and pass unused keys to: the plan
// window, null while it does not exist.
QWidget* PaletteOwner();

class InputPalette {
public:
    virtual ~InputPalette() = default;
    virtual void Show() { visible_ = true; }
    virtual void Hide() { visible_ = false; }
    virtual bool Visible() const { return visible_; }
    // The plan window switched to another storey.
    virtual void ChangeKai(int16_t storey) { (void)storey; }

private:
    bool visible_ = false;
};

// What the room palette gives a new room: the chosen room type and its row
// of the room list (fixture -1 when the type has none).
struct RoomTypeInfo {
    int16_t roomId = 0;
    QString name;
    int16_t wallHeight = 0;
    int16_t sheetId = 0;
    int16_t style = 0;
    int16_t floorHeight = 0;
    int32_t colour = 0;
    int16_t sizeDisplay = 0;
    int16_t flags = 0;
    int16_t fixture = -1;
    // False when the id is not in the room list: the record keeps its values.
    bool found = false;
};

// A drag of a room type (from the room attribute dialog's type list) carries
// this format; the type applied is the one chosen in the room palette.
inline QString RoomTypeDragFormat() { return QStringLiteral("application/x-vozur-room-type"); }

// RoomSelectForm.
class RoomPalette : public InputPalette {
public:
    // Key of the pressed tool button ("select", "polygon", "box", ...).
    virtual QString GetMode() { return mode_; }
    // Buttons enabled unless the mode is "select".
    virtual void SetMode(const QString& mode) { mode_ = mode; }
    virtual RoomTypeInfo GetRoomInfo() { return {}; }
    virtual QString GetRoomName() { return GetRoomInfo().name; }
    virtual int16_t GetRoomIndex() { return GetRoomInfo().roomId; }
    // The room types offered (the list List1): entry text and room list id.
    virtual int16_t ListCount() { return 0; }
    virtual QString ListText(int16_t index) { (void)index; return {}; }
    virtual int16_t ListItemData(int16_t index) { (void)index; return 0; }

private:
    // No tool pressed until the palette's window exists: its first tool.
    QString mode_ = QStringLiteral("box");
};

// TateguSelectForm.
class TateguPalette : public InputPalette {
public:
    virtual void LockSize(int16_t) {}
    virtual void LockPanel(int16_t) {}
    virtual void SetModifyMode(int16_t) {}
    virtual void InputMode(int16_t) {}
};

// KabeSelectForm: what wall and column input read.
class KabePalette : public InputPalette {
public:
    virtual QString GetMode() { return QStringLiteral("kInputOne"); }
    // 0 dado wall, 4 hanging wall, 1 handrail; none (read as 0) for the other tools.
    virtual std::optional<int16_t> GetType() { return int16_t(0); }
    virtual int32_t GetKabeHeight() { return 1000; }
    virtual int16_t GetHasiraType() { return 3; }
    virtual int16_t GetHasiraKai(int16_t storey) { return storey; }
    virtual void ChangeKai(int16_t) {}
};

// PatternSelectForm: the stair pattern settings go to the plan window
// through VozurForm::PatternEnd; nothing is read from it.
class PatternPalette : public InputPalette {};

// KisoSelectForm: the foundation type (0 A, 1 B, 2 C, 3 none pressed) and
// the input mode (0 change, 1 strip footing, 2 isolated, 3 none pressed).
class KisoPalette : public InputPalette {
public:
    virtual int16_t GetMode() { return 1; }
    virtual int16_t GetInputMode() { return 0; }
    virtual bool GetDeleteFlag() { return false; }
};

// SiyouSetForm: the kind the sheet display shows, and a copy of the
// foundation controls.
class SiyouPalette : public InputPalette {
public:
    virtual QString GetMode() { return QStringLiteral("kTategu"); }
};

// HojyoForm: the line type and offset the auxiliary-line commands read.
class HojyoPalette : public InputPalette {
public:
    // Presses (or releases) a tool button from code, without its click.
    virtual void PressTool(const QString&, bool) {}
    virtual int16_t GetOffset() { return 0; }
    virtual void NextOffset() {}
    // 1 auxiliary line, 2 grid line.
    virtual int16_t GetLineType() { return 1; }
};

// YaneSelectForm: the roof tool chosen and the values the roof commands read.
// Without its window no tool is pressed and every value reads 0.
class YanePalette : public InputPalette {
public:
    // Key of the pressed tool ("select", "tuma", "douma", ...), or empty.
    virtual QString GetMode() { return QString(); }
    // 0 none, 1 eaves, 2 roof.
    virtual int16_t GetChangeMode() { return 0; }
    virtual void SetNokiChangeMode(int16_t) {}
    virtual void SetYaneChangeMode(int16_t) {}
    virtual void YaneInputState(int16_t) {}
    // Shows the sub-panel of the pressed tool again.
    virtual void ChangeSubPanel() {}
    virtual double GetDoumaHigh() { return 0; }
    virtual double GetDoumaKoubai() { return 0; }
    virtual double GetDoumaWidth() { return 0; }
    virtual double GetEntotuSize() { return 0; }
    virtual double GetEntotuHeight() { return 0; }
    virtual double GetRoofWindWidth() { return 0; }
    virtual double GetRoofWindHeight() { return 0; }
    virtual double GetKoubai() { return 0; }
    virtual double GetNokiHeight() { return 0; }
    virtual double GetNokiKoubai() { return 0; }
    virtual double GetNokinode() { return 0; }
    virtual int32_t GetMakeYaneFlag() { return 0; }
    virtual double GetKerabanode() { return 0; }
    virtual void SetNokiHeight(int32_t) {}
    virtual void SetNokiKoubai(float) {}
    virtual void SetNokiNode(int32_t) {}
    virtual void SetMakeYaneFlag(int16_t) {}
    virtual void SetSuiheiNokiUra(int16_t) {}
    // -1 or 0.
    virtual int16_t GetSuiheiNokiUra() { return 0; }
    virtual bool IsAcceptable() { return false; }
};

// GaikouSelectForm: the heights of new and selected exterior objects and
// the colour of new site objects.
class GaikouPalette : public InputPalette {
public:
    // 0 select, 1 part change, 2 site-object change, 3 nothing.
    virtual void SetMode(int16_t) {}
    // Whole mm; 0 for a box without a 16-bit whole number.
    virtual int16_t GetHeight() { return 0; }
    virtual int16_t GetGLHeight() { return 0; }
    virtual void SetHeight(int32_t) {}
    virtual void SetGLHeight(int32_t) {}
    // The boxes when they hold a 16-bit whole number, else nothing.
    virtual std::optional<int16_t> HeightBox() { return std::nullopt; }
    virtual std::optional<int16_t> GLHeightBox() { return std::nullopt; }
    // COLORREF of new site objects.
    virtual int32_t GetSiteColour() { return 0x00A8E0C5; }
};

template <class P>
class PaletteSlot {
public:
    // Makes the palette when it is first used; tests install their own.
    std::function<std::unique_ptr<P>()> factory;
    P& get()
    {
        if (!p_)
            p_ = factory ? factory() : std::make_unique<P>();
        return *p_;
    }
    bool loaded() const { return bool(p_); }
    void unload() { p_.reset(); }

private:
    std::unique_ptr<P> p_;
};
