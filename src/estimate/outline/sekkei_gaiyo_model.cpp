#include "estimate/outline/sekkei_gaiyo_model.h"

#include "estimate/areas/area_table.h"
#include "estimate/sheets/sheet_preferences.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/site_sheet.h"

namespace {

// The pick labels: 0-2 work kinds, 3-15 zoning districts, 16-18 fire zones.
const char16_t* const kMeisyo[19] = {
    u"新築工事", u"増築工事", u"改装工事",
    u"第一種低層住居専用地域", u"第二種低層住居専用地域", u"第一種中高層住居専用地域", u"第二種中高層住居専用地域",
    u"第一種住居地域", u"第二種住居地域", u"準住居地域", u"準工業", u"工業地域", u"工業専用", u"近隣商業", u"商業",
    u"指定なし",
    u"防火地域", u"準防火地域", u"指定なし",
};

QString areaText(double v) { return vb::Format(v, QStringLiteral("0.00")); }
QString areaText(float v) { return vb::Format(v, QStringLiteral("0.00")); }

} // namespace

SekkeiGaiyoModel::SekkeiGaiyoModel()
{
    kouhouCaption = {QStringLiteral("在来工法"), QStringLiteral("２X４工法"), QStringLiteral("木質パネル工法")};
    for (int i : {5, 6, 7, 8, 9, 10, 13, 14})
        gaiyoText[std::size_t(i)] = QStringLiteral("0.00");
    preferencePath = PreferenceIniPath();
}

QString SekkeiGaiyoModel::MeisyoCaption(int n)
{
    return n >= 0 && n < 19 ? QString::fromUtf16(kMeisyo[n]) : QString();
}

void SekkeiGaiyoModel::StoreDialogValues()
{
    for (std::size_t i = 0; i < gaiyoText.size(); ++i)
        gGaiyou.Text[i] = gaiyoText[i];
    // A text that is no number (or none a field can hold) leaves its value.
    for (std::size_t i = 0; i < TextSiyou.size(); ++i) {
        if (!vb::IsNumeric(TextSiyou[i]))
            continue;
        try {
            gGaiyou.Siyou[i] = vb::CSng(TextSiyou[i]);
        } catch (const vb::RuntimeError&) {
        }
    }
    for (std::size_t i = 0; i < 8; ++i)
        gGaiyou.Gaibu[i] = Textgaibu[i + 3];
    for (std::size_t i = 0; i < TextGaiheki.size(); ++i) {
        if (!vb::IsNumeric(TextGaiheki[i]))
            continue;
        try {
            gGaiyou.Gaiheki[i] = vb::CInt(TextGaiheki[i]);
        } catch (const vb::RuntimeError&) {
        }
    }
    gGaiyou.Tategu[0] = tateguOption[0] ? -1 : 0;
    gGaiyou.Tategu[1] = tateguOption[1] ? -1 : 0;
    gGaiyouFlag = chosenKey;
}

void SekkeiGaiyoModel::ClearSheetSettings()
{
    InitSettingRec& s = gBukkenSheetSet;
    s.FileName.clear();
    s.Kouhou = 0;
    s.UpperA = 0;
    for (int16_t& id : s.Values)
        id = 0;
    s.ListA.redim(0);
    s.Entries.redim(0);
}

void SekkeiGaiyoModel::OnCommand2Click()
{
    RoomModule::CalcAreaTable();
    const auto cut = [](std::size_t k) { return RoomModule::CutToHundredths(gAreaTable[k]); };
    gaiyoText[6] = areaText(cut(43));
    gaiyoText[7] = areaText(float(cut(0)) + float(cut(1)) + float(cut(2)));
    gaiyoText[8] = areaText(cut(0));
    gaiyoText[9] = areaText(cut(1));
    gaiyoText[10] = areaText(cut(2));
    gaiyoText[13] = areaText(cut(151));
    gaiyoText[14] = areaText(float(cut(33)) + float(cut(34)));
    gaiyoText[5] = areaText(RoomModule::CutToHundredths(ShikichiModule::GetShikichiArea()));
    updateEnabled = true;
}

void SekkeiGaiyoModel::OnMeisyoSelectBtnClick(int n)
{
    const QString caption = MeisyoCaption(n);
    if (n >= 0 && n <= 2) {
        if (!gaiyoText[0].endsWith(QStringLiteral("工事")))
            gaiyoText[0] += caption;
    } else if (n >= 3 && n <= 15) {
        const bool whole = caption.endsWith(QStringLiteral("地域")) || n == 15;
        gaiyoText[2] = whole ? caption : caption + QStringLiteral("地域");
    } else if (n >= 16 && n <= 18) {
        gaiyoText[3] = caption;
    }
}
