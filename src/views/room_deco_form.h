#pragma once
// The skirting and ceiling moulding dialog as the plan window uses it. Until
// its window exists it shows nothing and answers as cancelled.
#include <QString>

class RoomDecoForm {
public:
    static RoomDecoForm& instance()
    {
        static RoomDecoForm form;
        return form;
    }
    void SetValue(int16_t skirting, int16_t moulding)
    {
        skirting_ = QString::number(skirting);
        moulding_ = QString::number(moulding);
    }
    void showModal() {}
    bool OK() const { return false; }
    void GetValue(QString& skirting, QString& moulding) const { skirting = skirting_, moulding = moulding_; }

private:
    QString skirting_, moulding_;
};
