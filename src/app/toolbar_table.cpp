/*
 * Keeps the toolbar as fixed tables and turns the key of a clicked button into a description of
 * what must be released. ToolbarButtonDefs gives the buttons in display order and InputGroupKeys
 * names the ones that compete with the sheet display. ReleaseAfterClick matches the clicked key
 * against that list and two sheet keys of its own. Nothing here touches a window: the caller gets
 * plain data and has to apply it to the real buttons.
 */
#include "app/toolbar_table.h"

#include "platform/ui/comctl.h"

using platform::tbrButtonGroup;
using platform::tbrCheck;
using platform::tbrDefault;
using platform::tbrSeparator;

const std::vector<ToolbarButtonDef>& ToolbarButtonDefs()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Separators share the empty key, so only their position tells them apart.
    static const std::vector<ToolbarButtonDef> defs = {
        {"kNewFile", "新規", tbrDefault, true},
        {"kOpenFile", "開く", tbrDefault, true},
        {"kSaveFile", "上書保存", tbrDefault, true},
        {"kPreview", "印刷ﾌﾟﾚﾋﾞｭｰ", tbrDefault, true},
        {"", "", tbrSeparator, true},
        {"kDummy", "", tbrButtonGroup, false},
        {"kSelect", "選択", tbrButtonGroup, true},
        {"kInputRoom", "部屋入力", tbrButtonGroup, true},
        {"kInputTategu", "建具入力", tbrButtonGroup, true},
        {"kInputKabe", "壁・手すり・柱入力", tbrButtonGroup, true},
        {"kInputKaidan", "階段パターン", tbrButtonGroup, true},
        {"kInputBihin", "備品入力", tbrButtonGroup, true},
        {"kInputKiso", "基礎", tbrButtonGroup, true},
        {"kInputYane", "屋根入力", tbrButtonGroup, true},
        {"kKabeChange", "壁面入力", tbrButtonGroup, false},
        {"kInputPlusYou", "間仕切システム", tbrButtonGroup, false},
        {"kKabeHaichi", "外壁部品入力", tbrButtonGroup, false},
        {"kNaiKabeHaichi", "内壁部品入力", tbrButtonGroup, false},
        {"kGaikou", "外構入力", tbrButtonGroup, true},
        {"kLine", "", tbrButtonGroup, true},
        {"kRect", "", tbrButtonGroup, false},
        {"kInputHoui", "方位マーク", tbrButtonGroup, true},
        {"", "", tbrSeparator, true},
        {"kDispRoomInfo", "シート情報", tbrButtonGroup, true},
        {"", "", tbrSeparator, true},
        {"kInputSeinou", "性能診断", tbrDefault, true},
        {"kPointMove", "ポイント移動", tbrDefault, false},
        {"kHojyosen", "補助線", tbrDefault, false},
        {"kDispRoomSpec", "仕様一覧", tbrDefault, false},
        {"", "", tbrSeparator, true},
        {"kUndo", "直前の入力を取消す", tbrDefault, true},
        {"kAllDelete", "全削除", tbrDefault, false},
        {"kAllMove", "全体移動", tbrDefault, false},
        {"kDispFit", "全体図", tbrDefault, true},
        {"kZoomUp", "拡大", tbrDefault, true},
        {"kZoomDown", "縮小", tbrDefault, true},
        {"kAreaZoom", "範囲拡大", tbrCheck, true},
        {"kRedraw", "再描画", tbrDefault, true},
        {"", "", tbrSeparator, true},
        {"kMainMenu", "メニュー", tbrDefault, false},
        {"kGaiyou", "概要", tbrDefault, true},
        {"kPers", "パース", tbrDefault, true},
        {"kNaikan", "内観", tbrDefault, false},
        {"kMitumori", "見積書", tbrDefault, true},
        {"kBuzai", "", tbrDefault, false},
        {"kSdMitumori", "シート別見積書", tbrDefault, true},
        {"kPTool", "プレゼンツール", tbrDefault, false},
        {"kKanniSekisan", "簡易見積", tbrDefault, true},
        {"kKibiroi", "木拾い", tbrDefault, true},
        {"", "", tbrSeparator, true},
        {"kEnd", "終了", tbrDefault, false},
    };
    return defs;
}

const QStringList& InputGroupKeys()
{
    // Membership differs from the button-group style: kInputHoui has that style but is left out,
    // so ReleaseAfterClick handles it in its own branch.
    static const QStringList keys = {
        QStringLiteral("kSelect"), QStringLiteral("kInputRoom"), QStringLiteral("kInputTategu"),
        QStringLiteral("kInputKabe"), QStringLiteral("kInputKaidan"), QStringLiteral("kInputBihin"),
        QStringLiteral("kInputKiso"), QStringLiteral("kInputYane"), QStringLiteral("kKabeChange"),
        QStringLiteral("kInputPlusYou"), QStringLiteral("kGaikou"), QStringLiteral("kLine"),
        QStringLiteral("kRect"), QStringLiteral("kSunpou"), QStringLiteral("kKabeHaichi")};
    return keys;
}

ToolbarRelease ReleaseAfterClick(const QString& key)
{
    // Starts as "release nothing". A key that matches no branch, such as kZoomUp, gets this back
    // unchanged.
    ToolbarRelease r;
    const QStringList sheet = {QStringLiteral("kDispRoomInfo"), QStringLiteral("kDispRoomSpec")};
    if (key == QLatin1String("kNewFile") || key == QLatin1String("kOpenFile")) {
        r.endAreaZoom = true;
    } else if (key == QLatin1String("kDummy") || InputGroupKeys().contains(key)) {
        r.keys = sheet;
        r.endAreaZoom = true;
    } else if (sheet.contains(key)) {
        // The reverse of the branch above: clicking kDispRoomInfo lists the fifteen input keys,
        // but not the other sheet key.
        r.keys = InputGroupKeys();
        r.endAreaZoom = true;
    } else if (key == QLatin1String("kInputSeinou")) {
        // Both lists together, seventeen keys. This is the one matching branch that leaves
        // endAreaZoom false.
        r.keys = InputGroupKeys() + sheet;
    } else if (key == QLatin1String("kPointMove") || key == QLatin1String("kHojyosen")
               || key == QLatin1String("kInputHoui")) {
        // keys stays empty because the flag covers a whole style, including buttons in neither
        // list, such as kDummy.
        r.allGroupButtons = true;
        r.endAreaZoom = true;
    }
    return r;
}
