/*
 * Edits which sheet each exterior, room, fixture or other item starts with, using the table
 * "プリファレンス" as a scratch copy. Loading the form opens db_ and fills that table; ShowKind copies
 * one kind into rows_ and the grid, and OnDBGrid1RowChange lists the sheets for the current row.
 * Edits go to the table and are read back, with RecID as both identity and order of a row. OK
 * writes the table to the lists and gInitSettingRec, while saving to a file reads the same table
 * and leaves those two alone.
 */
#include "estimate/sheets/sheet_set_dlg.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTemporaryFile>

#include <cstdio>

#include "estimate/sheets/bukken_save_dlg.h"
#include "estimate/sheets/sheet_preferences.h"
#include "plan/model/design_outline.h"
#include "plan/model/gaiyo.h"
#include "plan/model/module_settings.h"
#include "platform/draw/picturebox.h"
#include "platform/io/ini.h"
#include "platform/io/safe_file.h"
#include "platform/io/user_data.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "program/settings_files.h"

namespace {

int px(double twips) { return platform::twipsToPixels(twips); }

const QString kConnection = QStringLiteral("vozur-sheet-set");
// These captions, the Column enum and the cells array in ShowKind share one order; a column moved
// in one has to move in the others.
const char* const kColumns[6] = {"種別ID", "リストID", "シートID", "リスト名", "シート名", "RecID"};
enum Column { ColKind, ColListId, ColSheetId, ColListName, ColSheetName, ColRecId };

// The list and master of a kind: list table, its id and name columns, the
// master table.
struct KindTables {
    const char* list;
    const char* id;
    const char* name;
    const char* master;
};
// Gives null for kind 1, the exterior, whose sheets are kept in gInitSettingRec and not in a
// default column of its list. Callers loop over 2, 4 and 5 only and use the pointer without a
// test.
const KindTables* tablesOf(int16_t kind)
{
    static const KindTables rooms{"部屋リスト", "部屋ID", "部屋名", "部屋マスタ"};
    static const KindTables fixtures{"備品リスト", "備品ID", "備品名", "備品マスタ"};
    static const KindTables others{"その他リスト", "項目ID", "項目名", "その他マスタ"};
    switch (kind) {
    case 2: return &rooms;
    case 4: return &fixtures;
    case 5: return &others;
    default: return nullptr;
    }
}

QString bsdField(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Each field is quoted, numbers and empty ones too, so the column count stays fixed: 1, 2 and an
// empty field give "1","2","" and CR LF.
QString bsdLine(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << bsdField(f);
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// Null becomes 0, which as a sheet id stands for no sheet.
int16_t toInt16(const QVariant& v) { return v.isNull() ? int16_t(0) : int16_t(v.toInt()); }
QString toText(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Packs the modifiers into bits: Shift 1, Ctrl 2, Alt 4, so Shift with Ctrl gives 3.
int16_t shiftOf(Qt::KeyboardModifiers m)
{
    return int16_t(((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) |
                   ((m & Qt::AltModifier) ? 4 : 0));
}

} // namespace

SheetSetDlg::SheetSetDlg()
{
    setWindowTitle(QStringLiteral("シート初期設定"));
    setBorderStyle(platform::vbFixedDialog);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::Tool, true);
    setKeyPreview(true);
    // The client area holds the tab strip and the buttons below it, with the
    // strip's own margin round them (the outer size less the borders and the
    // caption would cut both).
    resize(px(45 + 8820 + 45), px(6060 + 300 + 120));
    Etched = new platform::PictureBox(this);
    Etched->setGeometry(0, 0, width(), 2);

    TabStrip1 = new platform::TabStrip(this);
    TabStrip1->setGeometry(px(45), px(180), px(8820), px(5805));
    const char* const tabs[4][2] = {{"外部シート", "1"}, {"部屋シート", "2"}, {"備品シート", "4"}, {"その他シート", "5"}};
    // The tag holds the kind number, which differs from the tab's position: the third tab is kind
    // 4. OnTabStrip1Click takes kind_ from it.
    for (const auto& t : tabs)
        TabStrip1->AddTab(QString(), QString::fromUtf8(t[0])).Tag = QString::fromLatin1(t[1]);

    DBGrid1 = new QTableWidget(this);
    DBGrid1->setGeometry(px(150 + 30), px(675 + 30), px(4755), px(5025));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setVisible(false);
    QObject::connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // Moving sideways within a row needs no new sheet list, and filling_ mutes the signals
        // that ShowKind causes while it rebuilds the grid.
        if (!filling_ && row != previous)
            OnDBGrid1RowChange();
    });

    const char* const buttons2[3] = {"変更(&C)", "追加(&A)", "削除(&D)"};
    const int tops2[3] = {690, 1320, 1680};
    Command2.onEach([this](int index, platform::CommandButton& b) {
        b.Click = [this, index] {
            if (index == 0)
                ChangeSheet();
            else if (index == 1)
                AddCommonSheet();
            else
                DeleteCommonSheet();
        };
    });
    for (int i = 0; i < 3; ++i) {
        auto& b = Command2.add(i, new platform::CommandButton(this, QString::fromUtf8(buttons2[i])));
        b.setGeometry(px(5160), px(tops2[i]), px(1035), px(300));
        b.setFontName(QStringLiteral("ＭＳ ゴシック"));
        b.setFontSize(9.75);
    }

    List1 = new platform::ListBox(this);
    List1->setGeometry(px(6345), px(660), px(2415), px(5130));
    List1->setFontName(QStringLiteral("ＭＳ Ｐゴシック"));
    List1->setFontSize(9.75);
    List1->DblClick = [this] {
        // Only Shift on its own adds a common sheet; Shift with Ctrl is 3 and falls through to a
        // plain change.
        if (kind_ == 1 && lastShift_ == 1)
            AddCommonSheet();
        else
            ChangeSheet();
    };
    // Both objects are watched because a Qt scroll area receives mouse events on its viewport but
    // key events on the widget itself.
    List1->installEventFilter(this);
    List1->viewport()->installEventFilter(this);

    Picture1 = new QWidget(this);
    // The option strip overlaps the lower end of the list (5490 against a list bottom of 660 +
    // 5130 = 5790 twips), so OnTabStrip1Click shortens the list whenever it shows the strip.
    Picture1->setGeometry(px(6345), px(5490), px(2445), px(330));
    Picture1->hide();
    JoukenOpt.onEach([this](int, platform::OptionButton& o) {
        o.Click = [this] { OnJoukenOptClick(); };
    });
    JoukenOpt.add(0, new platform::OptionButton(Picture1, QStringLiteral("同一種"))).setGeometry(px(270), 0, px(840), px(300));
    JoukenOpt.add(1, new platform::OptionButton(Picture1, QStringLiteral("全シート"))).setGeometry(px(1260), 0, px(930), px(300));
    JoukenOpt(0).setChecked(true);

    const struct {
        int index;
        const char* caption;
        int left, width;
    } buttons1[3] = {{2, "初期設定の保存(&S)", 4080, 2205}, {0, "ＯＫ", 6360, 1215}, {1, "キャンセル", 7650, 1215}};
    Command1.onEach([this](int index, platform::CommandButton& b) {
        b.Click = [this, index] {
            // Saving to a file returns before hide(), so the dialog stays open for further edits.
            if (index == 2) {
                SaveInitialSettings();
                return;
            }
            // Cancel skips the commit and leaves the scratch table as edited; RebuildPreference
            // empties it at the next load.
            if (index == 0)
                CommitDefaults();
            hide();
        };
    });
    for (const auto& b : buttons1) {
        auto& c = Command1.add(b.index, new platform::CommandButton(this, QString::fromUtf8(b.caption)));
        c.setGeometry(px(b.left), px(6060), px(b.width), px(300));
        c.setFontName(QStringLiteral("ＭＳ ゴシック"));
        c.setFontSize(9.75);
    }
    Command1(0).setDefault(true);
    Command1(1).setCancel(true);
    // Hooked up last because the handler uses the grid, the list, the option strip and the buttons
    // created above.
    TabStrip1->Click = [this] { OnTabStrip1Click(); };
}

SheetSetDlg::~SheetSetDlg() { db_.close(); }

void SheetSetDlg::OnFormLoad()
{
    Gaiyo::DrawEtchedLine(*Etched);
    centerOnScreen();
    SetupGridColumns();
    // Without a database no tab is selected here, and OnTabStrip1Click returns while db_ is
    // closed, so the grid stays empty.
    if (!db_.open(gMasterDBPath, kConnection)) {
        report();
        return;
    }
    // The scratch table has to be filled before a tab is chosen, since the tab's handler reads its
    // rows from there.
    RebuildPreference();
    TabStrip1->setSelectedItem(&TabStrip1->Tabs(2));
}

void SheetSetDlg::OnFormUnload(int&) { db_.close(); }

bool SheetSetDlg::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The list's DblClick callback carries no modifiers, so the latest mouse or key event is
        // remembered here. The filter only observes and hands the event on to the base class.
        lastShift_ = shiftOf(static_cast<QMouseEvent*>(e)->modifiers());
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        lastShift_ = shiftOf(static_cast<QKeyEvent*>(e)->modifiers());
        break;
    default:
        break;
    }
    return platform::Form::eventFilter(watched, e);
}

bool SheetSetDlg::run(const QString& sql, const QVariantList& params) { return db_.execute(sql, params); }

void SheetSetDlg::report()
{
    vb::MsgBox(db_.lastError().isEmpty() ? QStringLiteral("データベースを開けません。") : db_.lastError(),
               vb::vbExclamation, gAppTitle);
}

// ---- the scratch table ---------------------------------------------------------

void SheetSetDlg::RebuildPreference()
{
    // The whole rebuild is one transaction: exterior items without sheets, the drawing's exterior
    // sheets, their names, the other three kinds, and last the numbering. A failed statement
    // returns false at once, which ends in the message after the block.
    const bool ok = db_.inTransaction([&] {
        if (!run(QStringLiteral("DELETE FROM \"プリファレンス\"")) ||
            !run(QStringLiteral("INSERT INTO \"プリファレンス\" (\"種別ID\", \"リストID\", \"リスト名\", \"シートID\", \"RecID\") "
                                "SELECT 1, \"外部ID\", \"外部項目\", 0, \"DispCode\" FROM \"外部リスト\" "
                                "WHERE \"外部ID\" < 11 ORDER BY \"DispCode\"")))
            return false;
        // The drawing's common exterior sheets: the common item's own row
        // takes the first, rows "共通" right after it the others.
        const InitSettingRec& pref = gInitSettingRec;
        // Values[9] is the entry count that CommitDefaults stores. The inRange test in the loops
        // also stops them at the array's end if the count is larger.
        const int16_t count = pref.Values[9];
        int n = 0;
        for (int16_t i = 0; i < count && pref.Entries.inRange(i); ++i)
            if (pref.Entries[i].V1 == 1 && pref.Entries[i].V2 == 1)
                ++n;
        // Opens a gap for the extra common rows. With three common sheets, n - 1 is 2: if the
        // common item has RecID 1 and the next item 2, that item moves to 4 and the extra rows
        // take 2 and 3.
        if (n >= 1 && !run(QStringLiteral("UPDATE \"プリファレンス\" SET \"RecID\" = \"RecID\" + ? "
                                          "WHERE \"種別ID\" = 1 AND \"リストID\" > 1"),
                           {n - 1}))
            return false;
        bool firstCommon = true;
        // The RecID for the next extra common row. The starting value holds only until the common
        // item's own row is found and sets it to that row's RecID plus 1.
        int next = 2;
        for (int16_t i = 0; i < count && pref.Entries.inRange(i); ++i) {
            const InitSettingEntry& e = pref.Entries[i];
            if (e.V1 != 1)
                continue;
            // For entries with common sheets 5 and 8, the first goes on below and puts 5 into the
            // existing row; the second is inserted here as a row of its own.
            if (e.V2 == 1 && !firstCommon) {
                if (!run(QStringLiteral("INSERT INTO \"プリファレンス\" (\"種別ID\", \"リストID\", \"リスト名\", \"RecID\", "
                                        "\"シートID\") VALUES (1, 1, '共通', ?, ?)"),
                         {next++, int(e.V3)}))
                    return false;
                continue;
            }
            // Rows are addressed by rowid here because RecID is still taken from DispCode and
            // becomes unique only in the last step.
            const platform::QueryResult r =
                db_.exec(QStringLiteral("SELECT rowid, \"RecID\" FROM \"プリファレンス\" WHERE \"種別ID\" = 1 AND "
                                        "\"リストID\" = ? ORDER BY rowid LIMIT 1"),
                         {int(e.V2)});
            if (!r.ok)
                return false;
            if (e.V2 == 1) {
                firstCommon = false;
                if (!r.rows.empty())
                    next = r.rows[0].value(1).toInt() + 1;
            }
            if (r.rows.empty())
                continue;   // the item left the list
            if (!run(QStringLiteral("UPDATE \"プリファレンス\" SET \"シートID\" = ? WHERE rowid = ?"),
                     {int(e.V3), r.rows[0].value(0)}))
                return false;
        }
        const auto names = [&](int kind, const char* master) {
            // Looks the name up by sheet id. An id the master does not hold gives NULL, which
            // toText later shows as empty text.
            return run(QStringLiteral("UPDATE \"プリファレンス\" SET \"シート名\" = (SELECT m.\"シート名\" FROM \"%1\" m "
                                      "WHERE m.\"シートID\" = \"プリファレンス\".\"シートID\") WHERE \"種別ID\" = ?")
                           .arg(QString::fromUtf8(master)),
                       {kind});
        };
        if (!names(1, "外部マスタ"))
            return false;
        for (int kind : {2, 4, 5}) {
            const KindTables* t = tablesOf(int16_t(kind));
            // For these kinds the sheet comes from the list's own "デフォルト" column, the one
            // CommitDefaults writes back, and not from gInitSettingRec.
            if (!run(QStringLiteral("INSERT INTO \"プリファレンス\" (\"種別ID\", \"リストID\", \"リスト名\", \"シートID\", "
                                    "\"RecID\") SELECT ?, \"%1\", \"%2\", \"デフォルト\", \"DispCode\" FROM \"%3\" "
                                    "ORDER BY \"DispCode\"")
                         .arg(QString::fromUtf8(t->id), QString::fromUtf8(t->name), QString::fromUtf8(t->list)),
                     {kind}) ||
                !names(kind, t->master))
                return false;
        }
        // Numbers the rows 1, 2, 3 and so on across the kinds, with rowid settling ties. With
        // exterior rows 1, 2, 5 and rooms starting again at 1, the exterior gets 1 to 3 and the
        // rooms go on from 4. Later edits find a row by RecID alone and depend on this uniqueness.
        return run(QStringLiteral("UPDATE \"プリファレンス\" SET \"RecID\" = o.rn FROM (SELECT rowid AS rid, "
                                  "ROW_NUMBER() OVER (ORDER BY \"種別ID\", \"RecID\", rowid) AS rn FROM "
                                  "\"プリファレンス\") AS o WHERE \"プリファレンス\".rowid = o.rid"));
    });
    if (!ok)
        report();
}

void SheetSetDlg::CommitDefaults()
{
    // Collected locally and copied to gInitSettingRec only after the transaction has succeeded, so
    // a failure leaves the drawing's settings untouched.
    std::vector<InitSettingEntry> entries;
    const bool ok = db_.inTransaction([&] {
        for (int kind : {2, 4, 5}) {
            const KindTables* t = tablesOf(int16_t(kind));
            const QString match = QStringLiteral("p.\"種別ID\" = %1 AND p.\"リストID\" = \"%2\".\"%3\"")
                                      .arg(kind)
                                      .arg(QString::fromUtf8(t->list), QString::fromUtf8(t->id));
            // The EXISTS test spares list items that have no scratch row, whose default would
            // otherwise become NULL. Should an item have several rows, the one with the highest
            // RecID supplies the sheet.
            if (!run(QStringLiteral("UPDATE \"%1\" SET \"デフォルト\" = (SELECT p.\"シートID\" FROM \"プリファレンス\" p "
                                    "WHERE %2 ORDER BY p.\"RecID\" DESC LIMIT 1) WHERE EXISTS (SELECT 1 FROM "
                                    "\"プリファレンス\" p WHERE %2)")
                         .arg(QString::fromUtf8(t->list), match)))
                return false;
        }
        const platform::QueryResult r =
            db_.exec(QStringLiteral("SELECT \"種別ID\", \"リストID\", \"シートID\", \"リスト名\", \"シート名\" FROM "
                                    "\"プリファレンス\" ORDER BY \"種別ID\", \"RecID\""));
        if (!r.ok)
            return false;
        for (const QVariantList& v : r.rows)
            entries.push_back({toInt16(v[0]), toInt16(v[1]), toInt16(v[2]), Gaiyo::NzStr(v[3]), Gaiyo::NzStr(v[4])});
        // The count is stored as an int16_t in Values[9], so 32767 rows or more make the commit
        // fail.
        return entries.size() < size_t(INT16_MAX);
    });
    if (!ok) {
        report();
        return;
    }
    InitSettingRec& pref = gInitSettingRec;
    // The count and the array size must change together, since RebuildPreference reads both.
    // Entries of the other kinds are stored as well, though that method skips those whose V1 is
    // not 1.
    pref.Values[9] = int16_t(entries.size());
    pref.Entries.redim(int32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        pref.Entries[int32_t(i)] = entries[i];
}

namespace {

// The set file and its module settings go in as one step: both are written in
// full beside their targets first, so a full disk leaves both as they were.
int writeSetWithSettings(const QString& bsd, const QByteArray& bsdBytes, const QString& ini)
{
    const QFileInfo iniInfo(ini);
    // The temporary file sits in the target's own folder so that the later rename stays within one
    // file system.
    QTemporaryFile temp(iniInfo.dir().filePath(QLatin1Char('.') + iniInfo.fileName() + QStringLiteral(".new-XXXXXX")));
    if (!temp.open())
        return vb::ErrPathFileAccess;
    // Starting from the old file's bytes keeps keys that WriteModuleSettings does not touch.
    // Without an old file the copy starts empty.
    if (QFile old(ini); old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            return vb::ErrPathFileAccess;
        const QByteArray bytes = old.readAll();
        if (temp.write(bytes) != bytes.size() || !temp.flush())
            return vb::ErrDiskFull;
    }
    // Closed so the settings can be written through the file name; QTemporaryFile keeps the file
    // on disk until the object is destroyed.
    temp.close();
    if (!FileIOModule::WriteModuleSettings(temp.fileName())) {
        const int error = platform::ProfileWriteError();
        // Zero means success to the caller, so a failure without a number is given one.
        return error != 0 ? error : int(vb::ErrPathFileAccess);
    }
    // The set is committed only when the settings copy is complete. A failure here returns before
    // the rename, so the old settings file stays and the temporary one is removed by its
    // destructor.
    platform::SafeFile set(bsd);
    try {
        set.create();
        set.writeAll(bsdBytes);
        set.commit();
    } catch (const vb::RuntimeError& e) {
        return e.number();
    }
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(ini).constData()) != 0)
        return vb::ErrPathFileAccess;
    // After the rename the temporary name no longer belongs to this object, so its destructor must
    // not delete by it.
    temp.setAutoRemove(false);
    // The file was swapped in by a rename, not through the profile functions, so their cached
    // contents have to be dropped.
    platform::clearProfileCache();
    return 0;
}

} // namespace

int SheetSetDlg::WriteBsdFile(const QString& path, const QString& iniPath)
{
    // Reads the scratch table, so edits not yet confirmed with OK are part of the saved file. The
    // result is 0 or a vb error number.
    const platform::QueryResult r =
        db_.exec(QStringLiteral("SELECT \"種別ID\", \"リストID\", \"シートID\", \"リスト名\", \"シート名\" FROM "
                                "\"プリファレンス\" ORDER BY \"種別ID\", \"RecID\""));
    if (!r.ok) {
        report();
        return vb::ErrPathFileAccess;
    }
    // The first line carries the construction method and is padded to the five columns of the rows
    // below; method 2 gives "Ver.3.00","2","","","".
    QString text = bsdLine({QStringLiteral("Ver.3.00"), QString::number(gInitSettingRec.Kouhou), QString(), QString(),
                            QString()});
    text += bsdLine({QStringLiteral("種別ID"), QStringLiteral("リストID"), QStringLiteral("シートID"),
                     QStringLiteral("リスト名"), QStringLiteral("シート名")});
    for (const QVariantList& v : r.rows)
        text += bsdLine({QString::number(v[0].toInt()), QString::number(v[1].toInt()), QString::number(v[2].toInt()),
                         Gaiyo::NzStr(v[3]), Gaiyo::NzStr(v[4])});
    if (!iniPath.isEmpty())
        return writeSetWithSettings(path, vb::toCp932(text), iniPath);
    return platform::WriteWholeFile(path, vb::toCp932(text));
}

QString SheetSetDlg::MethodFolderOf(int16_t method)
{
    // Only method 2 has a folder of its own; the other values share the second one.
    return QStringLiteral("初期設定/") + (method == 2 ? QStringLiteral("2X4工法") : QStringLiteral("在来工法"));
}

QString SheetSetDlg::GetMethodFolder()
{
    const bool twoByFour = gInitSettingRec.Kouhou == 2;
    // Besides returning the folder this sets proposedName_, which SaveInitialSettings reads right
    // after its call.
    proposedName_ = twoByFour ? QStringLiteral("新規2x4設定.bsd") : QStringLiteral("新規在来設定.bsd");
    return MethodFolderOf(gInitSettingRec.Kouhou);
}

void SheetSetDlg::EnsureSettingsFolders()
{
    // The user's sets are kept in the user's copy; the installed folder is
    // only read.
    QDir().mkpath(platform::userDataFolderPath() + QLatin1Char('/') + GetMethodFolder());
}

void SheetSetDlg::WriteDefaultPreference(const QString& title)
{
    WriteDefaultSheetPreference(gInitSettingRec.Kouhou, title);
}

int16_t SheetSetDlg::CountCommonRows()
{
    return int16_t(db_.scalar(QStringLiteral("SELECT COUNT(*) FROM \"プリファレンス\" WHERE \"種別ID\" = 1 AND "
                                             "\"リストID\" = 1"))
                       .toInt());
}

bool SheetSetDlg::IsCommonSheetUsed(int16_t sheetId)
{
    // Sheet 0 is matched like another id, so a common row without a sheet makes 0 count as used.
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM \"プリファレンス\" WHERE \"種別ID\" = 1 AND \"リストID\" = 1 "
                                     "AND \"シートID\" = ?"),
                      {int(sheetId)})
               .toInt() > 0;
}

// ---- the window ----------------------------------------------------------------

void SheetSetDlg::SetupGridColumns()
{
    DBGrid1->setColumnCount(6);
    QStringList captions;
    for (const char* c : kColumns)
        captions << QString::fromUtf8(c);
    DBGrid1->setHorizontalHeaderLabels(captions);
    // The grid shows the item and its sheet; the other columns are data.
    for (int c : {ColKind, ColListId, ColSheetId, ColRecId})
        DBGrid1->setColumnHidden(c, true);
    DBGrid1->setColumnWidth(ColListName, px(2000));
    DBGrid1->setColumnWidth(ColSheetName, px(2400));
}

int SheetSetDlg::CurrentRow() const
{
    const int r = DBGrid1->currentRow();
    // Gives -1 when the grid has no current cell or its row lies beyond rows_; callers test for a
    // negative value before they index.
    return r >= 0 && r < int(rows_.size()) ? r : -1;
}

void SheetSetDlg::ShowKind()
{
    const platform::QueryResult r =
        db_.exec(QStringLiteral("SELECT \"種別ID\", \"リストID\", \"シートID\", \"リスト名\", \"シート名\", \"RecID\" FROM "
                                "\"プリファレンス\" WHERE \"種別ID\" = ? ORDER BY \"RecID\""),
                 {int(kind_)});
    if (!r.ok)
        report();
    rows_.clear();
    // RecID is the sixth query column but the fourth member of Row, ahead of the two names. Grid
    // row i corresponds to rows_[i].
    for (const QVariantList& v : r.rows)
        rows_.push_back({toInt16(v[0]), toInt16(v[1]), toInt16(v[2]), toInt16(v[5]), toText(v[3]), toText(v[4])});
    // Resizing the grid and setting the current cell raise currentCellChanged. The flag holds the
    // handler back, and it is called once at the end, when rows_ and the grid agree.
    filling_ = true;
    DBGrid1->clearContents();
    DBGrid1->setRowCount(int(rows_.size()));
    for (int i = 0; i < int(rows_.size()); ++i) {
        const Row& row = rows_[size_t(i)];
        const QString cells[6] = {QString::number(row.kind), QString::number(row.listId), QString::number(row.sheetId),
                                  row.listName, row.sheetName, QString::number(row.recId)};
        for (int c = 0; c < 6; ++c)
            DBGrid1->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    const char* caption = kind_ == 2 ? "部屋名" : kind_ == 4 ? "備品名" : "項目名";
    DBGrid1->horizontalHeaderItem(ColListName)->setText(QString::fromUtf8(caption));
    DBGrid1->setCurrentCell(rows_.empty() ? -1 : 0, ColListName);
    filling_ = false;
    OnDBGrid1RowChange();
}

void SheetSetDlg::OnTabStrip1Click()
{
    const platform::Tab* tab = TabStrip1->SelectedItem();
    if (!tab || !db_.isOpen())
        return;
    kind_ = int16_t(tab->Tag.toInt());
    ShowKind();
    Command2(1).setVisible(kind_ == 1);
    Command2(2).setVisible(kind_ == 1);
    // ShowKind has already run the row handler with the earlier count; the call at the end of this
    // method sets the delete button again from the new one.
    if (kind_ == 1)
        commonCount_ = CountCommonRows();
    // The distance from the list's top to the option strip. On the room tab the list ends where
    // the strip begins; on the others it also takes the strip's height, in layout units 4830 + 330
    // = 5160.
    const int gap = Picture1->y() - List1->y();
    if (kind_ == 2) {
        List1->resize(List1->width(), gap);
        Picture1->show();
    } else {
        List1->resize(List1->width(), gap + Picture1->height());
        Picture1->hide();
    }
    OnDBGrid1RowChange();
}

void SheetSetDlg::OnDBGrid1RowChange()
{
    const int cur = CurrentRow();
    const bool allSheets = kind_ == 2 && JoukenOpt(1).isChecked();
    int16_t sType = 0, current = 0;
    if (cur >= 0) {
        // The item's list id doubles as the attribute its sheets carry in the master. Without a
        // current row it stays 0, and so does the sheet to select.
        if (!allSheets)
            sType = rows_[size_t(cur)].listId;
        current = rows_[size_t(cur)].sheetId;
    }
    platform::QueryResult r;
    if (allSheets) {
        // The left join keeps sheets whose attribute no longer matches a room in the list.
        r = db_.exec(QStringLiteral("SELECT m.\"シートID\", m.\"シート名\" FROM \"部屋マスタ\" m LEFT JOIN \"部屋リスト\" l "
                                    "ON m.\"シート属性\" = l.\"部屋ID\" ORDER BY l.\"DispCode\", m.\"DispCode\""));
    } else {
        const char* master = kind_ == 1 ? "外部マスタ" : kind_ == 2 ? "部屋マスタ" : kind_ == 4 ? "備品マスタ" : "その他マスタ";
        r = db_.exec(QStringLiteral("SELECT \"シートID\", \"シート名\" FROM \"%1\" WHERE \"シート属性\" = ?")
                         .arg(QString::fromUtf8(master)),
                     {int(sType)});
    }
    List1->Clear();
    List1->AddItem(QStringLiteral("<なし>"));
    List1->setItemData(List1->NewIndex(), 0);
    for (const QVariantList& v : r.rows) {
        List1->AddItem(toText(v.value(1)));
        List1->setItemData(List1->NewIndex(), toInt16(v.value(0)));
    }
    // Stays -1 when the row's sheet is not among those offered, as when a room uses another room's
    // sheet and only its own kind is listed.
    int select = -1;
    for (int i = 0; i < List1->ListCount(); ++i)
        if (List1->ItemData(i) == current)
            select = i;
    List1->setListIndex(select);
    if (kind_ == 1) {
        const bool common = cur >= 0 && rows_[size_t(cur)].listId == 1;
        // Adding needs a common row as its anchor, and deleting needs more than one, so that a
        // common row is left over.
        Command2(1).setEnabled(common);
        Command2(2).setEnabled(common && commonCount_ > 1);
    }
}

void SheetSetDlg::OnJoukenOptClick()
{
    const int cur = CurrentRow();
    // Remembered before ShowKind, which jumps to the first row. The numbering starts at 1, so -1
    // finds nothing and that first row stays current.
    const int16_t rec = cur >= 0 ? rows_[size_t(cur)].recId : int16_t(-1);
    ShowKind();
    SelectRecId(rec);
}

void SheetSetDlg::SelectRecId(int16_t recId)
{
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[size_t(i)].recId == recId) {
            DBGrid1->clearSelection();
            DBGrid1->setCurrentCell(i, ColListName);
            DBGrid1->selectRow(i);
            return;
        }
}

int SheetSetDlg::findGridRow(int16_t sheetId, int16_t listId) const
{
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[size_t(i)].sheetId == sheetId && rows_[size_t(i)].listId == listId)
            return i;
    return -1;
}

void SheetSetDlg::afterEdit(int16_t targetRecId)
{
    // The table is read again first, then the row is found by RecID, because an insert or a move
    // can change its position in the grid.
    ShowKind();
    SelectRecId(targetRecId);
}

void SheetSetDlg::ChangeSheet()
{
    const int item = List1->ListIndex();
    const int cur = CurrentRow();
    if (item < 0 || cur < 0) {
        vb::Beep();
        return;
    }
    const int16_t s = int16_t(List1->ItemData(item));
    // "<なし>" is only a caption in the list; sheet 0 is stored with an empty name.
    const QString t = s == 0 ? QString() : List1->List(item);
    int16_t target = rows_[size_t(cur)].recId;
    bool update = true;
    // A sheet may appear only once among the common rows. With sheet 5 in row 1 and sheet 8 in row
    // 2, choosing 5 on row 2 updates nothing, beeps and moves to row 1.
    if (kind_ == 1 && rows_[size_t(cur)].listId == 1 && IsCommonSheetUsed(s)) {
        update = false;
        const int holder = findGridRow(s, 1);
        if (holder >= 0) {
            vb::Beep();
            target = rows_[size_t(holder)].recId;
        }
    }
    if (update && !run(QStringLiteral("UPDATE \"プリファレンス\" SET \"シートID\" = ?, \"シート名\" = ? WHERE \"RecID\" = ?"),
                       {int(s), t, int(target)}))
        report();
    afterEdit(target);
}

void SheetSetDlg::AddCommonSheet()
{
    const int item = List1->ListIndex();
    const int cur = CurrentRow();
    if (item < 0 || kind_ != 1 || cur < 0 || rows_[size_t(cur)].listId != 1) {
        vb::Beep();
        return;
    }
    const int16_t s = int16_t(List1->ItemData(item));
    const QString t = s == 0 ? QString() : List1->List(item);
    const int16_t a = rows_[size_t(cur)].recId;
    int16_t target = a;
    // A sheet already in use gets no second row: its holder is written again with the same id and
    // the list's name, and becomes the current row.
    if (IsCommonSheetUsed(s)) {
        const int holder = findGridRow(s, 1);
        if (holder >= 0) {
            target = rows_[size_t(holder)].recId;
            if (!run(QStringLiteral("UPDATE \"プリファレンス\" SET \"シートID\" = ?, \"シート名\" = ? WHERE \"RecID\" = ?"),
                     {int(s), t, int(target)}))
                report();
        }
        vb::Beep();
    } else {
        const bool ok = db_.inTransaction([&] {
            // Makes room right after the current row. With a = 2, rows 3 and 4 become 4 and 5 and
            // the new row takes 3. Rows of later kinds shift too, which keeps RecID unique over
            // the table.
            return run(QStringLiteral("UPDATE \"プリファレンス\" SET \"RecID\" = \"RecID\" + 1 WHERE \"RecID\" > ?"), {int(a)}) &&
                   run(QStringLiteral("INSERT INTO \"プリファレンス\" (\"種別ID\", \"リストID\", \"リスト名\", \"シートID\", "
                                      "\"シート名\", \"RecID\") VALUES (1, 1, '共通', ?, ?, ?)"),
                       {int(s), t, int(a) + 1});
        });
        if (!ok) {
            report();
        } else {
            // The new row becomes the target, and the count rises, only when both statements have
            // succeeded; otherwise the current row stays selected.
            target = int16_t(a + 1);
            ++commonCount_;
        }
    }
    afterEdit(target);
}

void SheetSetDlg::DeleteCommonSheet()
{
    const int cur = CurrentRow();
    // The count is taken from the table, not from commonCount_, so the last common row is refused
    // whatever state the button is in.
    if (kind_ != 1 || cur < 0 || rows_[size_t(cur)].listId != 1 || CountCommonRows() == 1) {
        vb::Beep();
        return;
    }
    const int16_t a = rows_[size_t(cur)].recId;
    const bool ok = db_.inTransaction([&] {
        // Deleting and closing the gap belong together: with a = 3, row 4 becomes 3, so the
        // numbers stay consecutive for the next insertion.
        return run(QStringLiteral("DELETE FROM \"プリファレンス\" WHERE \"RecID\" = ?"), {int(a)}) &&
               run(QStringLiteral("UPDATE \"プリファレンス\" SET \"RecID\" = \"RecID\" - 1 WHERE \"RecID\" > ?"), {int(a)});
    });
    if (!ok)
        report();
    ShowKind();
    if (ok)
        --commonCount_;
    // ShowKind ran with the count before the deletion and may have enabled the button: going from
    // 2 common rows to 1, it still saw 2.
    if (commonCount_ <= 1)
        Command2(2).setEnabled(false);
}

void SheetSetDlg::SaveInitialSettings()
{
    EnsureSettingsFolders();
    // Only a refused overwrite starts another round; cancelling, failing and succeeding leave the
    // loop.
    for (;;) {
        BukkenSaveDlg& save = BukkenSaveDlg::instance();
        const QString folder = GetMethodFolder();
        save.setDataFolder(folder);
        // A title already present is left alone; proposedName_ was set by the GetMethodFolder call
        // above.
        if (save.FileTitle().isEmpty())
            save.setFileTitle(proposedName_);
        save.showModal();
        if (save.Cancel())
            break;
        const QString path = save.FilePath() + QLatin1Char('/') + save.FileTitle();
        // An installed set of that name is replaced for this user only.
        const bool taken = QFileInfo::exists(path) || QFileInfo::exists(gDataFolder + QLatin1Char('/') + folder
                                                                         + QLatin1Char('/') + save.FileTitle());
        if (taken &&
            vb::MsgBox(QStringLiteral("「") + QFileInfo(path).fileName() + QStringLiteral("」は既に存在します。") +
                           QLatin1Char('\r') + QStringLiteral("上書きしますか？"),
                       vb::vbYesNo | vb::vbQuestion, gAppTitle) != vb::vbYes)
            continue;
        // The settings file keeps the keys of the set it replaces: the
        // user's copy starts from the installed one of that name.
        int error = 0;
        // Drops the last three characters and keeps the dot, so 新規在来設定.bsd gives 新規在来設定.ini. This
        // relies on the title ending in a three-letter extension.
        QString iniPath = path.chopped(3) + QStringLiteral("ini");
        try {
            iniPath = DataFileToWrite(folder + QLatin1Char('/') + QFileInfo(iniPath).fileName());
        } catch (const vb::RuntimeError& e) {
            // Turned into a number so that a failure here skips the write and ends in the same
            // message as a failed write.
            error = e.number();
        }
        if (error == 0)
            error = WriteBsdFile(path, iniPath);
        if (error != 0) {
            vb::MsgBox(QStringLiteral("「") + QFileInfo(path).fileName() + QStringLiteral("」を保存できませんでした。\n")
                           + vb::errorDescription(error),
                       vb::vbExclamation, gAppTitle);
            break;
        }
        // The default is recorded only after the set has been written, so it does not name a set
        // whose saving failed.
        if (save.SetDefault())
            WriteDefaultPreference(save.FileTitle());
        break;
    }
    // Reached from each way out of the loop, so the next save starts with a newly loaded dialog.
    BukkenSaveDlg::unload();
}
