// The exterior-sheet choices, the fitting key and the frame material of the
// design outline.
#include <limits>

#include <QFile>

#include "estimate/outline/sekkei_gaiyo_model.h"
#include "plan/model/sheet_rows.h"
#include "platform/vb/cp932.h"

// Combo numbers 3 to 10 are also the sheet categories, so n serves both as the index and as the
// query parameter. With the database closed a list holds just the なし entry, whose data 0 stands
// for no sheet.
void SekkeiGaiyoModel::FillExteriorSheetCombos()
{
    for (int n = 3; n <= 10; ++n) {
        ListState& list = SheetSelectCmb[std::size_t(n)];
        list.clear();
        list.add(QStringLiteral("なし"), 0);
        if (!gSheetDB.isOpen())
            continue;
        gSheetDB.forEach(QStringLiteral("SELECT \"シートID\", \"シート名\" FROM \"外部マスタ\" WHERE \"シート属性\" = ? "
                                        "ORDER BY \"シートID\""),
                         {n}, [&](const QVariantList& row) {
                             list.add(row.value(1).toString(), row.value(0).toInt());
                             return true;
                         });
    }
}

void SekkeiGaiyoModel::ResetExteriorSheetCombos()
{
    for (int n = 3; n <= 10; ++n) {
        ListState& list = SheetSelectCmb[std::size_t(n)];
        // While the tag is empty OnSheetSelectCmbClick returns at once, so this selection cannot
        // count as a user's choice. The final tag 0 says that the category holds no sheet, which
        // ApplyExteriorSheets compares with Values.
        list.tag.clear();
        list.index = list.count() > 0 ? 0 : -1;
        list.tag = QStringLiteral("0");
    }
}

// Shows the sheets kept in gBukkenSheetSet. A combo's tag ends up as the sheet ID found in its
// list, or -1 when the list has no such ID, and ApplyExteriorSheets later reads the tag as the
// sheet held so far.
void SekkeiGaiyoModel::SelectExteriorSheets()
{
    for (int n = 3; n <= 10; ++n) {
        ListState& list = SheetSelectCmb[std::size_t(n)];
        list.tag.clear();
        list.index = -1;
        list.tag = QStringLiteral("-1");
        // Values starts at category 3, so combo 3 reads Values[0] and combo 10 reads Values[7]. An
        // ID of 0 matches the なし entry and gives the tag 0.
        const int32_t id = gBukkenSheetSet.Values[std::size_t(n - 3)];
        for (int i = 0; i < list.count(); ++i) {
            if (list.data[std::size_t(i)] == id) {
                list.tag.clear();
                list.index = i;
                list.tag = QString::number(id);
                break;
            }
        }
    }
}

void SekkeiGaiyoModel::selectSheetCombo(int n, int index)
{
    if (n < 3 || n > 10)
        return;
    ListState& list = SheetSelectCmb[std::size_t(n)];
    // An index outside the list becomes no selection, and the click handler then stores sheet ID 0
    // and an empty text.
    list.index = index >= 0 && index < list.count() ? index : -1;
    OnSheetSelectCmbClick(n);
}

void SekkeiGaiyoModel::OnSheetSelectCmbClick(int n)
{
    if (n < 3 || n > 10)
        return;
    ListState& list = SheetSelectCmb[std::size_t(n)];
    if (list.tag.isEmpty())
        return;
    const QString chosen = list.current();
    const QString text = chosen == QStringLiteral("なし") ? QString() : chosen;
    // Category 10 shows its name in gaiyoText 11, because Textgaibu 10 is the text of the
    // fittings.
    if (n <= 9)
        Textgaibu[std::size_t(n)] = text;
    else
        gaiyoText[11] = text;
    // The tag is left alone here: it still names the sheet held before the choice, and the
    // difference between the two tells ApplyExteriorSheets to replace the category's rows.
    gBukkenSheetSet.Values[std::size_t(n - 3)] = list.index >= 0 ? int16_t(list.data[std::size_t(list.index)]) : 0;
    updateEnabled = true;
}

// Gives -1 when the database is closed, when no sheet has the name, or when the ID does not fit 16
// bits, such as 40000. Among sheets of the same name and category the lowest rowid wins.
int16_t SekkeiGaiyoModel::FindExteriorSheetID(const QString& name, int16_t category)
{
    if (!gSheetDB.isOpen())
        return -1;
    const QVariant id = gSheetDB.scalar(QStringLiteral("SELECT \"シートID\" FROM \"外部マスタ\" WHERE \"シート属性\" = ? "
                                                       "AND \"シート名\" = ? ORDER BY rowid LIMIT 1"),
                                        {category, name});
    bool ok = false;
    const int v = id.toInt(&ok);
    return ok && !id.isNull() && v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max()
               ? int16_t(v)
               : int16_t(-1);
}

// Reads a CP932 list of lines made of a word, a tab and a sheet name, turns the names into sheet
// IDs in gBukkenSheetSet and rebuilds the property's rows from them. An unreadable file gives
// false before the settings are touched.
bool SekkeiGaiyoModel::ReadGaibuDat(const QString& path)
{
    // The words of the list, their categories and the outline texts they
    // fill (-1: the common sheets).
    static const struct {
        const char16_t* word;
        int16_t category;
        int gaibu;
    } kWords[] = {
        {u"共通", 1, -1},   {u"屋根", 3, 0}, {u"軒仕上", 4, 1}, {u"軒下地", 5, 2}, {u"外壁", 6, 3},
        {u"外壁仕上", 7, 4}, {u"基礎", 8, 5}, {u"柱", 9, 6},     {u"付帯", 10, 8},
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    f.close();

    InitSettingRec& set = gBukkenSheetSet;
    // Must be set before ApplyExteriorSheets, which compares this name with the snapshot's to
    // decide whether the common sheets are replaced too.
    set.FileName = path;
    set.Kouhou = 1;
    int16_t common = 0;
    QString text = vb::fromCp932(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // A line without a tab names no sheet.
        if (tab < 0)
            continue;
        const QString word = line.left(tab);
        // The rest of the line, further tabs and spaces included, has to equal the sheet name in
        // the master.
        const QString name = line.mid(tab + 1);
        for (const auto& w : kWords) {
            if (word != QString::fromUtf16(w.word))
                continue;
            const int16_t id = FindExteriorSheetID(name, w.category);
            // A name the master does not know leaves its category as it was, and reading goes on
            // with the next line.
            if (id <= 0)
                break;
            if (w.gaibu < 0) {
                if (common == std::numeric_limits<int16_t>::max())
                    break;
                ++common;
                if (set.ListA.ubound() < common)
                    set.ListA.redimPreserve(common);
                // The list is filled from index 0 while UpperA holds the count: after two common
                // sheets the IDs are in ListA[0] and ListA[1] and UpperA is 2.
                set.ListA[common - 1] = id;
                set.UpperA = common;
            } else {
                // The two arrays are numbered differently: 付帯, category 10, goes to Values[7] but
                // to Gaibu[8].
                set.Values[std::size_t(w.category - 3)] = id;
                gGaiyou.Gaibu[std::size_t(w.gaibu)] = name;
            }
            break;
        }
    }
    return ApplyExteriorSheets();
}

void SekkeiGaiyoModel::FillKeyCombo()
{
    KeyCombo.clear();
    KeyCombo.add(QStringLiteral("全シート"), -1);
    if (gSheetDB.isOpen()) {
        gSheetDB.forEach(QStringLiteral("SELECT \"項目\", \"Key\" FROM \"キーリスト建具\" ORDER BY \"DispCode\""), {},
                         [&](const QVariantList& row) {
                             bool ok = false;
                             const qlonglong key = row.value(1).toLongLong(&ok);
                             // The chosen key is kept in 16 bits.
                             if (ok && key >= std::numeric_limits<int16_t>::min()
                                 && key <= std::numeric_limits<int16_t>::max())
                                 KeyCombo.add(row.value(0).toString(), int32_t(key));
                             return true;
                         });
    }
    // Selecting entry 0 also sets chosenKey to -1, the key of all sheets.
    selectKey(0);
}

void SekkeiGaiyoModel::selectKey(int index)
{
    KeyCombo.index = index >= 0 && index < KeyCombo.count() ? index : -1;
    OnKeyComboClick();
}

void SekkeiGaiyoModel::OnKeyComboClick()
{
    // Without a selection the key chosen earlier stays.
    if (KeyCombo.index >= 0)
        chosenKey = int16_t(KeyCombo.data[std::size_t(KeyCombo.index)]);
}

void SekkeiGaiyoModel::OnTateguOptionClick() { updateEnabled = true; }
