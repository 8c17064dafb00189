// The initial-settings files of the construction methods as the design
// outline lists, reads and browses them.
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "estimate/outline/sekkei_gaiyo_model.h"
#include "estimate/sheets/bsd_file.h"
#include "estimate/sheets/sheet_preferences.h"
#include "estimate/sheets/sheet_set_view_dlg.h"
#include "plan/model/gaiyo.h"
#include "platform/io/binstream.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "program/settings_files.h"

namespace {

// First entry of the list as well as the text OnBukkenCmbClick compares the choice with, so both
// must use this one constant.
const QString kNone = QStringLiteral("未設定");

// Turns one CSV field into a number without letting an exception out. Text that is not numeric, or
// a number vb::CInt refuses, gives false and leaves out as it was, so the caller can reject the
// file.
bool toInteger(const QString& text, int16_t& out)
{
    if (!vb::IsNumeric(text))
        return false;
    try {
        out = vb::CInt(text);
        return true;
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

} // namespace

QString SekkeiGaiyoModel::MethodFolder(int option)
{
    static const char16_t* const kFolders[3] = {u"初期設定/在来工法", u"初期設定/2X4工法", u"初期設定/木質パネル工法"};
    if (option < 0 || option > 2)
        return QString();
    return QString::fromUtf16(kFolders[option]);
}

// Rebuilding ends with nothing selected (index -1) and raises no click; the tag keeps its value.
void SekkeiGaiyoModel::FillSheetSetList(int option)
{
    BukkenCmb.clear();
    BukkenCmb.add(kNone, 0);
    // The installed sets and the user's own.
    QStringList names = DataFolderEntries(MethodFolder(option), {QStringLiteral("*.bsd")});
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : names)
        BukkenCmb.add(name, 0);
}

void SekkeiGaiyoModel::selectBukken(int index)
{
    // An index outside the list counts as "nothing selected", and choosing the present entry again
    // does not read its file a second time.
    const int next = index >= 0 && index < BukkenCmb.count() ? index : -1;
    if (next == BukkenCmb.index)
        return;
    BukkenCmb.index = next;
    OnBukkenCmbClick();
}

void SekkeiGaiyoModel::OnBukkenCmbClick()
{
    // An empty tag mutes the reaction, so the selection can be moved by code without loading a
    // file.
    if (BukkenCmb.tag.isEmpty())
        return;
    const QString chosen = BukkenCmb.current();
    if (BukkenCmb.index < 0)
        return;
    if (chosen != kNone) {
        if (kouhouIndex < 0)
            return;
        const QString path = DataFileToRead(MethodFolder(kouhouIndex) + QLatin1Char('/') + chosen);
        // The readers start from a copy of the present settings: fields a file does not carry keep
        // their values, and a failed read leaves the global alone.
        InitSettingRec read = gBukkenSheetSet;
        bool ok = ReadSheetSetFile(path, read);
        QString error;
        // The text form is tried first. Its failure carries no reason, so the message below shows
        // the one given by the older binary form.
        if (!ok) {
            read = gBukkenSheetSet;
            ok = ReadOldSheetSetFile(path, read, error);
        }
        if (!ok) {
            // A file read in part changes nothing: the list shows the entry
            // chosen before.
            vb::MsgBox(error, vb::vbExclamation, gAppTitle + QStringLiteral(" ﾌｧｲﾙｴﾗｰ"));
            const QString previous = BukkenCmb.tag;
            // The tag holds the last accepted entry. It is empty while the index moves back, so
            // that a click raised meanwhile would return at once; an entry no longer in the list
            // gives -1.
            BukkenCmb.tag.clear();
            BukkenCmb.index = int(BukkenCmb.text.indexOf(previous));
            BukkenCmb.tag = previous;
            return;
        }
        gBukkenSheetSet = read;
        gBukkenSheetSet.FileName = chosen;
        ApplyInitSettings(Gaiyo::PathChangeExt(path, QStringLiteral(".ini")));
    } else {
        ClearSheetSettings();
        // Method numbers start at 1: option 0 is stored as 1, option 2 as 3, and no selected
        // option as 0.
        gBukkenSheetSet.Kouhou = int16_t(kouhouIndex >= 0 ? kouhouIndex + 1 : 0);
    }
    SelectExteriorSheets();
    for (int n = 3; n <= 10; ++n)
        OnSheetSelectCmbClick(n);
    // Set last, so that a later failed read returns to a choice that was really applied.
    BukkenCmb.tag = chosen;
}

// Everything is parsed into out, and set is replaced only after the last row has passed: each
// false return leaves the caller's settings whole.
bool SekkeiGaiyoModel::ReadSheetSetFile(const QString& path, InitSettingRec& set)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    const QList<QStringList> lines = BsdFile::ReadCsvLines(vb::fromCp932(bytes));
    // The version line, the heading line and at least one row.
    if (lines.size() < 3 || lines[0].size() < 2)
        return false;
    InitSettingRec out = set;
    if (!toInteger(lines[0][1], out.Kouhou))
        return false;
    const int32_t rows = int32_t(lines.size() - 2);
    // The row count is stored in a 16-bit value below.
    if (rows > 32767)
        return false;
    // redim takes the upper index, so there is one slot more than rows; the loop fills 0 to rows -
    // 1.
    out.Entries.redim(rows);
    std::vector<int16_t> common;
    for (int32_t k = 0; k < rows; ++k) {
        const QStringList& f = lines[k + 2];
        if (f.size() != 5)
            return false;
        InitSettingEntry& e = out.Entries[k];
        if (!toInteger(f[0], e.V1) || !toInteger(f[1], e.V2) || !toInteger(f[2], e.V3))
            return false;
        e.Text1 = f[3];
        e.Text2 = f[4];
        // Rows with V1 = 1 also feed the summary fields. V2 = 1 adds V3 to the common list; 3 to
        // 11 select Values[0] to Values[8], so V2 = 5 with V3 = 120 sets Values[2] to 120, and a
        // repeated V2 overwrites the earlier row. Another V2, such as 2, rejects the whole file.
        if (e.V1 == 1) {
            if (e.V2 == 1)
                common.push_back(e.V3);
            else if (e.V2 >= 3 && e.V2 <= 11)
                out.Values[std::size_t(e.V2 - 3)] = e.V3;
            else
                return false;
        }
    }
    out.FileName = QFileInfo(path).fileName();
    // The tenth value is the number of rows, not a sheet from a row.
    out.Values[9] = int16_t(rows);
    out.UpperA = int16_t(common.size());
    out.ListA.redim(out.UpperA);
    for (std::size_t i = 0; i < common.size(); ++i)
        out.ListA[int64_t(i)] = common[i];
    set = std::move(out);
    return true;
}

// Walks the binary layout strictly in file order. Parts that are not kept must still be read or
// skipped, or each later field would be taken from the wrong position. Errors raised on the way
// end in the catch, before set is touched.
bool SekkeiGaiyoModel::ReadOldSheetSetFile(const QString& path, InitSettingRec& set, QString& error)
{
    try {
        platform::BinaryReader r = platform::BinaryReader::openFile(path);
        const auto count = [&r] {
            const int16_t n = r.readInteger();
            if (n < 0)
                throw vb::RuntimeError(62);
            return n;
        };
        const int16_t textLength = count();
        r.requireCount(textLength, 1);
        r.skip(textLength);
        const int16_t commonCount = count();
        const int16_t itemCount = count();
        OldBukkenSetteiRec old;
        old.SettingsName = r.readText();
        old.MethodNo = r.readInteger();
        old.CommonCount = r.readInteger();
        r.skip(10);
        // The stored count is an upper index: a count of 4 is followed by 5 ids, hence the + 1
        // here and the <= in the loop. The items below follow the same rule.
        r.requireCount(int64_t(commonCount) + 1, 2);
        old.CommonSheetIds.redim(commonCount);
        for (int32_t i = 0; i <= commonCount; ++i)
            old.CommonSheetIds[i] = r.readInteger();
        // All nine ids are read even if PartSheetIds is shorter, to keep the position right.
        for (std::size_t i = 0; i < 9; ++i) {
            const int16_t id = r.readInteger();
            if (i < old.PartSheetIds.size())
                old.PartSheetIds[i] = id;
        }
        old.ItemCount = r.readInteger();
        r.skip(10);
        // The smallest row: three 16-bit fields, two skipped, 12 bytes and
        // three empty counted texts.
        r.requireCount(int64_t(itemCount) + 1, 26);
        old.Items.redim(itemCount);
        for (int32_t i = 0; i <= itemCount; ++i) {
            OldBukkenSetteiItem& item = old.Items[i];
            item.RoomId = r.readInteger();
            item.ItemName = r.readText();
            r.skip(2);
            item.SheetId = r.readInteger();
            item.SheetName = r.readText();
            r.skip(2);
            r.skip(12);
            r.readText();
        }
        // A position beyond the end means the file is shorter than its counts claim.
        if (r.pos() > r.size())
            throw vb::RuntimeError(62);
        InitSettingRec out = set;
        Gaiyo::UpgradeBukkenSettei(old, out);
        set = std::move(out);
        return true;
    } catch (const vb::RuntimeError& e) {
        error = e.description();
        return false;
    }
}

void SekkeiGaiyoModel::OnCommand4Click()
{
    if (kouhouIndex < 0)
        return;
    const int16_t method = int16_t(kouhouIndex + 1);
    QStringList entries = BukkenCmb.text;
    entries << QString();   // the dialog lists all but the last
    SheetSetViewDlg& dlg = SheetSetViewDlg::instance();
    dlg.setPath(MethodFolder(kouhouIndex));
    dlg.setListData(entries);
    dlg.setSelIndex(int16_t(BukkenCmb.index));
    dlg.showModal();
    if (!dlg.Cancel()) {
        const int16_t chosen = dlg.SelIndex();
        // The dialog received the entries in the order of BukkenCmb, so its index can be used here
        // unchanged.
        selectBukken(chosen);
        if (dlg.Check1->Value() == platform::vbChecked && chosen >= 0 && chosen < entries.size())
            WriteDefaultSheetPreference(method, entries[chosen]);
    }
    // Runs after Cancel too, and only once the selection and the check box have been read.
    SheetSetViewDlg::unload();
}
