#pragma once
// The room attribute dialog as the plan window fills it. Until its window
// exists it keeps what it is given and changes no room.
#include <cstdint>

class QWidget;

class RoomAttrForm {
public:
    static RoomAttrForm& instance()
    {
        static RoomAttrForm form;
        return form;
    }
    static void unload() { instance() = RoomAttrForm(); }
    void ParentForm(QWidget* w) { parent = w; }
    void DataHeyaNo(int16_t v) { node = v; }
    void DataSheetID(int16_t v) { sheetId = v; }
    void DataHeyaID(int16_t v) { roomId = v; }
    void DataSyuiL(double v) { perimeter = v; }
    void DataKetujoL(int32_t v) { missingLength = v; }
    void DataYukaH(int32_t v) { floorHeight = v; }
    void DataKabeH(int32_t v) { wallHeight = v; }
    void DataKabeM(double v) { wallArea = v; }
    void DataKetujoM(double v) { missingArea = v; }
    void DataTenjoM(double v) { ceilingArea = v; }
    void DataYukaM(double v) { floorArea = v; }
    void DataZokusei(int16_t fill, int32_t colour, int16_t sizeMode, int16_t flags, bool refresh)
    {
        fillStyle = fill, this->colour = colour, this->sizeMode = sizeMode, this->flags = flags, this->refresh = refresh;
    }
    void showModal() {}

    QWidget* parent = nullptr;
    int16_t node = -1, sheetId = 0, roomId = 0;
    double perimeter = 0;
    int32_t missingLength = 0, floorHeight = 0, wallHeight = 0;
    double wallArea = 0, missingArea = 0, ceilingArea = 0, floorArea = 0;
    int16_t fillStyle = 0;
    int32_t colour = 0;
    int16_t sizeMode = 0, flags = 0;
    bool refresh = false;
};
