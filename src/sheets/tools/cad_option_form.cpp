/*
 * Runs the options dialog of the sheets: display switches, fonts, north direction, the table of
 * areas and the factor from tsubo to square metres. Loading reads the stored settings into the
 * shared globals and then into the controls, which act as a working copy until the set button
 * copies them back and saves them. Edits and recalculation of areas do not wait for that button:
 * they reach the database or the design outline at once. The pages must be built before the load
 * fills them, and the font lists filled before a font can be preset. Pages without a tab still
 * carry values through the dialog.
 */
#include "sheets/tools/cad_option_form.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "estimate/areas/area_table.h"
#include "plan/model/area_table.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "program/change_stamps.h"
#include "platform/draw/fonts.h"
#include "platform/io/registry.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/document/site_sheet.h"

namespace {

// Settings are stored under these two names; changing either would make the saved values
// unreachable and bring back the defaults.
const QString kApp = QStringLiteral("TAMRIX2");
const QString kSection = QStringLiteral("Vozur");
const QString kNumberPlease = QStringLiteral("数値を入力してください。");

// Plain Qt widgets take pixels, while the platform controls' Move takes twips, so only the grid's
// measures pass through here.
int px(int twips) { return platform::twipsToPixels(twips); }

// A missing entry yields the fallback, so callers need no separate test for a first run.
QString setting(const char* key, const QString& fallback)
{
    return vb::GetSetting(kApp, kSection, QString::fromLatin1(key), fallback);
}

void save(const char* key, const QString& value) { vb::SaveSetting(kApp, kSection, QString::fromLatin1(key), value); }
void save(const char* key, int16_t value) { save(key, QString::number(value)); }

// Truth is kept in the Basic manner, -1 for true and 0 for false, in the globals as well as in the
// stored settings. Readers test for nonzero.
int16_t asTruth(bool b) { return b ? int16_t(-1) : int16_t(0); }

// Change stamps of the drawing's sections: the north angle and the area texts.
constexpr int16_t kNorthStamp = 22;
// Raised for rows 9 and 10 of the area table, whose texts lie outside the design outline; rows 1
// to 8 raise the outline's stamp.
constexpr int16_t kAreaTextsStamp = 36;

// Where the area of each row of 面積表 goes.
QString* areaTextOf(int id)
{
    // The row IDs do not follow the order of the texts, so the pairs must stay as they are.
    // PutCalculatedAreaTexts fills the same slots by index and has to agree with them. An unknown
    // ID gives null, which callers check for.
    switch (id) {
    case 1: return &gGaiyou.Text[5];
    case 2: return &gGaiyou.Text[8];
    case 3: return &gGaiyou.Text[9];
    case 4: return &gGaiyou.Text[10];
    case 5: return &gGaiyou.Text[7];
    case 6: return &gGaiyou.Text[6];
    case 7: return &gGaiyou.Text[14];
    case 8: return &gGaiyou.Text[13];
    case 9: return gAreaTexts.find(1);
    case 10: return gAreaTexts.find(0);
    default: return nullptr;
    }
}

// x cut to two decimals.
double cut(double x) { return vb::Fix(x * 100) / 100; }
// Pads to two decimals: 12.349 cut to 12.34 stays so, and 12.5 shows as 12.50.
QString fixed2(double x) { return vb::Format(x, QStringLiteral("0.00")); }

// Column positions in the grid; they must match the order of the header labels and of the items
// set in ShowAreaRows.
constexpr int kColShow = 0;
constexpr int kColItem = 1;
constexpr int kColArea = 2;

// The first entry is also the fallback when a stored size is not in the list.
const char* const kSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18", "24"};

void fillSizes(platform::ComboBox& c)
{
    for (const char* s : kSizes)
        c.AddItem(QString::fromLatin1(s));
}

// The font and size presets of a pair of lists.
void presetFont(platform::ComboBox& fonts, platform::ComboBox& sizes, const QString& name, int16_t size)
{
    for (int i = 0; i < fonts.ListCount(); ++i)
        if (fonts.List(i) == name) {
            fonts.setListIndex(i);
            break;
        }
    // A font that is not installed falls back to the first face, but only when nothing is selected
    // yet; an existing choice is left alone.
    if (fonts.ListIndex() < 0 && fonts.ListCount() > 0)
        fonts.setListIndex(0);
    bool matched = false;
    for (int i = 0; i < sizes.ListCount(); ++i)
        if (vb::Val(sizes.List(i)) == size) {
            sizes.setListIndex(i);
            matched = true;
            break;
        }
    // The same fallback for sizes: 13 is not in the list, so a fresh list shows 8.
    if (!matched && sizes.ListIndex() < 0 && sizes.ListCount() > 0)
        sizes.setListIndex(0);
}

// A list without a selection yields an empty name or size 0, so both outputs are set in either
// case.
void readFont(const platform::ComboBox& fonts, const platform::ComboBox& sizes, QString& name, int16_t& size)
{
    name = fonts.ListIndex() >= 0 ? fonts.List(fonts.ListIndex()) : QString();
    size = sizes.ListIndex() >= 0 ? int16_t(vb::Val(sizes.List(sizes.ListIndex()))) : int16_t(0);
}

} // namespace

// Checks an edited area before the grid stores it.
class CADOptionAreaDelegate : public QStyledItemDelegate {
public:
    // The grid is the parent and so deletes the delegate; it must therefore exist before the
    // delegate is made. The form is only referred to.
    explicit CADOptionAreaDelegate(CADOptionForm* form) : QStyledItemDelegate(form->TDBGrid1), form_(form) {}
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Only a line edit in the area column takes the checked path; anything else is stored in
        // the usual Qt way.
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line || index.column() != kColArea) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // The typed text is not put into the model. It goes to the database and the rows are read
        // again, so the grid shows what was really stored.
        if (form_->StoreAreaCell(index.row(), line->text()))
            form_->ShowAreaRows();
    }

private:
    CADOptionForm* form_;
};

// Builds the whole window once with its fixed places in twips; the values come later in
// OnFormLoad.
CADOptionForm::CADOptionForm()
{
    setCaption(QStringLiteral("ｵﾌﾟｼｮﾝ"));
    setBorderStyle(platform::vbFixedDialog);
    // Without a control box the dialog is left through its two buttons.
    setControlBox(false);

    TabStrip1 = new platform::TabStrip(this);
    TabStrip1->Move(90, 30, 5715, 3765);
    TabStrip1->Click = [this] { OnTabStrip1Click(); };
    for (int i = 0; i < 5; ++i) {
        auto* page = new platform::Frame(this);
        page->setBorderStyle(0);
        page->setAutoFillBackground(true);
        // Pages no tab shows lie outside the window, as they were drawn.
        page->Move(6000 + 100 * i, 330, 5595, 3390);
        // Pages start hidden; OnTabStrip1Click moves the chosen one into the strip and shows it.
        page->setVisible(false);
        Frame2.add(i, page);
    }
    // The builders look their pages up in Frame2, so the five frames have to be there already.
    BuildPlanPage();
    BuildAreaPage();
    BuildHiddenPages();

    // The click hook is set before the two buttons are added and passes on their index: 0 sets, 1
    // cancels.
    SSCommand1.onEach([this](int i, platform::SSCommand& b) { b.Click = [this, i] { OnSSCommand1Click(i); }; });
    auto* set = new platform::SSCommand(this, QStringLiteral("設定"));
    set->Move(3075, 3855, 1305, 375);
    SSCommand1.add(0, set);
    auto* cancel = new platform::SSCommand(this, QStringLiteral("ｷｬﾝｾﾙ"));
    cancel->Move(4500, 3855, 1305, 375);
    // Lets the Escape key work as this button.
    cancel->setCancel(true);
    SSCommand1.add(1, cancel);

    setWidth(5865);
    setHeight(4335);
}

CADOptionForm::~CADOptionForm() = default;

void CADOptionForm::BuildPlanPage()
{
    platform::Frame* page = &Frame2(0);
    SSFrame1 = new platform::SSFrame(page);
    SSFrame1->Move(120, 60, 5355, 900);
    // The frame's title is its check box.
    SSCheck2 = new platform::SSCheck(page, QStringLiteral("階数表示"));
    // The check box is a child of the page, not of the frame, so that it can sit on the frame's
    // top line; its filled background covers that line.
    SSCheck2->Move(240, 0, 1200, 255);
    SSCheck2->setAutoFillBackground(true);
    // Font and size can be chosen only while the floor caption is switched on.
    SSCheck2->Click = [this](int v) {
        Combo1->setEnabled(v != 0);
        Combo2->setEnabled(v != 0);
    };
    auto* fontCaption = new platform::Label(SSFrame1, QStringLiteral("ﾌｫﾝﾄ名："));
    fontCaption->Move(120, 390, 840, 255);
    Combo1 = new platform::ComboBox(SSFrame1, platform::vbComboDropdownList);
    Combo1->Move(960, 330, 2640, 315);
    auto* sizeCaption = new platform::Label(SSFrame1, QStringLiteral("ｻｲｽﾞ："));
    sizeCaption->Move(3720, 390, 660, 255);
    Combo2 = new platform::ComboBox(SSFrame1, platform::vbComboDropdownList);
    Combo2->Move(4380, 330, 855, 315);
    // The sizes are fixed and filled once here, whereas the font faces are listed anew at each
    // load.
    fillSizes(*Combo2);

    auto* draw = new platform::SSFrame(page, QStringLiteral("描画設定"));
    draw->Move(120, 1020, 5355, 690);
    const char16_t* patterns[5] = {u"床の模様", u"畳", u"床を白黒にする", u"外構を白黒にする",
                                   u"シートが未設定の備品をグレーにする"};
    for (int i = 0; i < 5; ++i) {
        auto* c = new platform::SSCheck(draw, QString::fromUtf16(patterns[i]));
        // Three columns, 1500 twips apart: index 2 lands at 3120 and gets more width for its
        // longer text. Indices 3 and 4 would fall on the first two, but they are hidden and only
        // hold their values.
        c->Move(120 + (i % 3) * 1500, 300, i == 2 ? 2000 : 1400, 255);
        if (i >= 3)
            c->setVisible(false);
        SSCheck5.add(i, c);
    }
    SSCheck1 = new platform::SSCheck(page, QStringLiteral("屋根の線を表示する"));
    SSCheck1->Move(240, 1830, 2600, 255);
    SSCheck4 = new platform::SSCheck(page, QStringLiteral("寸法線を表示する"));
    SSCheck4->Move(240, 2190, 2600, 255);
    SSCheck7 = new platform::SSCheck(page, QStringLiteral("柱を表示する"));
    SSCheck7->Move(240, 2550, 2600, 255);
    SSCheck6 = new platform::SSCheck(page, QStringLiteral("通り芯を表示する"));
    SSCheck6->Move(240, 2910, 2600, 255);
    Check2 = new platform::CheckBox(page, QStringLiteral("グリッド表示"));
    Check2->Move(3000, 1830, 2000, 255);
    // Hidden, yet its value still carries the grid setting through SetupControls and GetGridDisp.
    Check2->setVisible(false);
    Check4 = new platform::CheckBox(page, QStringLiteral("グリッド表示"));
    Check4->Move(3000, 2190, 2000, 255);
    Check4->setVisible(false);
}

void CADOptionForm::BuildAreaPage()
{
    platform::Frame* page = &Frame2(2);
    TDBGrid1 = new QTableWidget(page);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setGeometry(px(60), px(60), px(5475), px(2700));
    TDBGrid1->setColumnCount(3);
    TDBGrid1->setHorizontalHeaderLabels({QStringLiteral("表示"), QStringLiteral("項目"), QStringLiteral("面積（㎡）")});
    TDBGrid1->setColumnWidth(kColShow, px(600));
    TDBGrid1->setColumnWidth(kColItem, px(2400));
    TDBGrid1->horizontalHeader()->setStretchLastSection(true);
    TDBGrid1->verticalHeader()->setDefaultSectionSize(px(240));
    TDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The triggers apply to the grid as a whole; the flags of the items in ShowAreaRows limit
    // editing to the area column.
    TDBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    TDBGrid1->setItemDelegate(new CADOptionAreaDelegate(this));

    SSCommand2 = new platform::SSCommand(page, QStringLiteral("面積を計算する"));
    SSCommand2->Move(60, 2880, 1800, 375);
    // Recalculates the areas from the plan and replaces the rows shown.
    SSCommand2->Click = [this] { OnSSCommand2Click(); };
    auto* before = new platform::Label(page, QStringLiteral("一坪 を"));
    before->Move(2400, 2940, 780, 255);
    Text2 = new platform::TextBox(page);
    Text2->Move(3180, 2895, 1080, 315);
    Text2->setAlignment(platform::vbRightJustify);
    // Filters single keys only; whether the whole text is a usable number is checked when the
    // dialog is confirmed.
    Text2->KeyPress = [this](int& k) { OnText2KeyPress(k); };
    auto* after = new platform::Label(page, QStringLiteral("㎡ とする"));
    after->Move(4320, 2940, 960, 255);
}

// Fills pages 1, 3 and 4, for which OnFormLoad adds no tab. Their controls must still exist,
// because loading, the getters and WriteSettings use them.
void CADOptionForm::BuildHiddenPages()
{
    platform::Frame* elevation = &Frame2(1);
    auto* captionFrame = new platform::SSFrame(elevation);
    captionFrame->Move(120, 60, 5355, 900);
    SSCheck3 = new platform::SSCheck(elevation, QStringLiteral("方向表示"));
    SSCheck3->Move(240, 0, 1200, 255);
    // As on the plan page, the caption's check box governs its font and size lists.
    SSCheck3->Click = [this](int v) {
        Combo3->setEnabled(v != 0);
        Combo4->setEnabled(v != 0);
    };
    Combo3 = new platform::ComboBox(captionFrame, platform::vbComboDropdownList);
    Combo3->Move(960, 330, 2640, 315);
    Combo4 = new platform::ComboBox(captionFrame, platform::vbComboDropdownList);
    Combo4->Move(4380, 330, 855, 315);
    fillSizes(*Combo4);
    Check3 = new platform::CheckBox(elevation, QStringLiteral("外構を表示する"));
    Check3->Move(240, 1080, 2400, 255);
    auto* direction = new platform::SSFrame(elevation, QStringLiteral("方位"));
    direction->Move(120, 1440, 1800, 1500);
    SSRibbon1.onEach([this](int i, platform::SSRibbon& r) { r.Click = [this, i](int v) { OnSSRibbon1Click(i, v); }; });
    // Places of the four direction buttons: top, right, bottom, left. The index times 90 is the
    // angle, so the order matters.
    const int places[4][2] = {{660, 270}, {1200, 720}, {660, 1170}, {120, 720}};
    for (int i = 0; i < 4; ++i) {
        auto* r = new platform::SSRibbon(direction);
        r->Move(places[i][0], places[i][1], 480, 300);
        // A shared group number makes pressing one button release the others.
        r->setGroupNumber(1);
        SSRibbon1.add(i, r);
    }

    platform::Frame* company = &Frame2(3);
    Check1 = new platform::CheckBox(company, QStringLiteral("用紙枠が存在すれば使用する"));
    Check1->Move(120, 60, 3000, 255);
    // Longest text of each company field. The order is that of the columns in the query of
    // OpenTables after Mark.
    const int lengths[6] = {25, 9, 25, 25, 23, 23};
    for (int i = 0; i < 6; ++i) {
        auto* t = new platform::TextBox(company);
        t->Move(1500, 420 + i * 390, 3600, 315);
        t->setMaxLength(lengths[i]);
        CompanyText.add(i, t);
    }
    // A twin of Check1 on its own page; the setters keep both at the same value.
    Check5 = new platform::CheckBox(&Frame2(4), QStringLiteral("用紙枠が存在すれば使用する"));
    Check5->Move(120, 60, 3000, 255);
}

void CADOptionForm::OnFormLoad()
{
    // Its modal show centres it over the sheet window it belongs to.
    OKFlag = 0;

    // The globals are overwritten with the stored settings at each load. The second argument is
    // the value used when nothing is stored, -1 standing for on.
    gDispRitumen = ReadSheetSetting("DispRitumen", -1);
    gYanesen = ReadSheetSetting("Yanesen", -1);
    gDispKai = ReadSheetSetting("DispKai", -1);
    gDispSunpou = ReadSheetSetting("DispSunpou", -1);
    gDispToorisin = ReadSheetSetting("DispToorisin", 0);
    gHeimenSyukusyaku = ReadSheetSetting("HeimenSyukusyaku", 100);
    gRitumenSyukusyaku = ReadSheetSetting("RitumenSyukusyaku", 100);
    gUsePaperFrame = ReadSheetSetting("Youshiwaku", -1);
    gYoushiGridDisp = ReadSheetSetting("YoushiGridDisp", -1);
    gDispYukamoyou = ReadSheetSetting("DispYukamoyou", -1);
    gDispTatamimoyou = ReadSheetSetting("DispTatamimoyou", -1);
    gDispYokaWhite = ReadSheetSetting("DispYokaWhite", 0);
    gDispHasira = ReadSheetSetting("DispHasira", -1);
    gDispBihinSheetColor = ReadSheetSetting("DispBihinSheetColor", 0);
    gDispGaikouWhite = ReadSheetSetting("DispGaikouWhite", 0);
    HeimenFontName = setting("HeimenFont", QStringLiteral("ＭＳ ゴシック"));
    RitumenFontName = setting("RitumenFont", QStringLiteral("ＭＳ ゴシック"));
    HeimenFontSize = ReadSheetSetting("HeimenFontSize", 12);
    RitumenFontSize = ReadSheetSetting("RitumenFontSize", 12);

    platform::setScreenMousePointer(platform::vbHourglass);
    // The lists have to be filled before the styles are set below, as a preset can only select a
    // face that is already listed.
    InitFontList(*Combo1);
    InitFontList(*Combo3);
    platform::setScreenMousePointer(platform::vbDefault);
    SetHeimenFontStyle(HeimenFontName, HeimenFontSize);
    SetRitumenFontStyle(RitumenFontName, RitumenFontSize);

    OpenTables();

    // Square metres in one tsubo, kept as text so that the user's own digits are shown again.
    Text2->setText(setting("TuboPara", QStringLiteral("3.306")));
    Check3->setValue(vb::Val(setting("DispGaikou3D", QStringLiteral("0"))) != 0 ? platform::vbChecked
                                                                                 : platform::vbUnchecked);
    // The state at load is kept so that IsRitumenModified can tell whether the switch was changed.
    Gaikou3DAtLoad = asTruth(Check3->Value() == platform::vbChecked);

    // Cleared first, so that loading again does not double the tabs. Each Tag holds the page's
    // index plus one: 1 leads to Frame2(0), 3 to Frame2(2).
    TabStrip1->ClearTabs();
    TabStrip1->AddTab(QStringLiteral("heimen"), QStringLiteral("平面図")).Tag = QStringLiteral("1");
    TabStrip1->AddTab(QStringLiteral("menseki"), QStringLiteral("面積表")).Tag = QStringLiteral("3");
    OnTabStrip1Click();

    // Runs last, when the globals hold the settings just read.
    SetupControls();
}

void CADOptionForm::InitFontList(platform::ComboBox& list)
{
    list.Clear();
    const QStringList faces = platform::InstalledFontFaces();
    list.setUpdatesEnabled(false);
    // Faces starting with @ are the variants for vertical writing and are left out. Repainting is
    // held back while the list grows.
    for (const QString& face : faces)
        if (!face.startsWith(QLatin1Char('@')))
            list.AddItem(face);
    list.setUpdatesEnabled(true);
}

// The area rows and the company record. A database that cannot be used
// shows its reason; the rest of the dialog works without it.
void CADOptionForm::OpenTables()
{
    rowIds_.clear();
    TDBGrid1->setRowCount(0);
    auto db = std::make_unique<platform::Database>();
    static int serial = 0;
    // The serial number gives every opening its own connection name, so a new load does not
    // collide with an earlier connection.
    if (!db->open(gMasterDBPath, QStringLiteral("vozur-cad-option-%1").arg(++serial))) {
        vb::MsgBox(db->lastError(), vb::vbCritical);
        return;
    }
    // Handed over only once it has opened, so the other methods can take a null db_ as the sign
    // that there is no database.
    db_ = std::move(db);
    ShowAreaRows();

    const platform::QueryResult company = db_->exec(
        QStringLiteral("SELECT Mark, \"会社名\", \"郵便番号\", \"会社所在地1\" AS \"会社所在地\", \"会社所在地2\","
                       " \"TEL番号\", \"FAX番号\" FROM \"会社情報\";"));
    if (!company.ok) {
        vb::MsgBox(company.error, vb::vbCritical);
        return;
    }
    if (company.rows.empty()) {
        // An empty table gets one row of defaults; the text boxes are left as they are.
        if (!db_->execute(QStringLiteral("INSERT INTO \"会社情報\" DEFAULT VALUES;")))
            vb::MsgBox(db_->lastError(), vb::vbCritical);
        return;
    }
    // The record marked 1 is the current one; if none is marked, the first is used.
    std::size_t current = 0;
    for (std::size_t r = 0; r < company.rows.size(); ++r)
        if (company.rows[r].value(0).toInt() == 1) {
            current = r;
            break;
        }
    // Column 0 is Mark, hence the shift by one.
    for (int i = 0; i < 6; ++i)
        CompanyText(i).setText(company.rows[current].value(i + 1).toString());
}

// Reads the table afresh and rebuilds the grid. It is called after each edit and each calculation,
// so the database stays the one source of what is shown.
void CADOptionForm::ShowAreaRows()
{
    if (!db_)
        return;
    // A table without the item column is still listed, with an empty text in its place, instead of
    // failing the whole query.
    const bool hasItems = db_->columns(QStringLiteral("面積表")).contains(QStringLiteral("項目"));
    const platform::QueryResult r = db_->exec(
        QStringLiteral("SELECT ID, %1, \"面積\", DispFlag FROM \"面積表\" ORDER BY ID;")
            .arg(hasItems ? QStringLiteral("\"項目\"") : QStringLiteral("''")));
    if (!r.ok) {
        vb::MsgBox(r.error, vb::vbCritical);
        return;
    }
    // Filling the cells must not be reported as edits by the grid.
    const QSignalBlocker block(TDBGrid1);
    rowIds_.clear();
    TDBGrid1->setRowCount(int(r.rows.size()));
    QStyle* style = QApplication::style();
    const QIcon on = style->standardIcon(QStyle::SP_DialogApplyButton);
    const QIcon off = style->standardIcon(QStyle::SP_DialogDiscardButton);
    for (int i = 0; i < int(r.rows.size()); ++i) {
        const QVariantList& row = r.rows[std::size_t(i)];
        // rowIds_ runs parallel to the grid rows and is how StoreAreaCell finds the record; both
        // must be rebuilt together.
        rowIds_.push_back(row.value(0).toInt());
        auto* show = new QTableWidgetItem;
        // A missing or null flag converts to 0 and shows as off.
        const bool shown = row.value(3).toInt() != 0;
        show->setIcon(shown ? on : off);
        show->setData(Qt::UserRole, shown);
        // The editable flag is left out, so a double click opens no editor here. The area item
        // below keeps the default flags and can be edited.
        show->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        TDBGrid1->setItem(i, kColShow, show);
        auto* item = new QTableWidgetItem(row.value(1).toString());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        TDBGrid1->setItem(i, kColItem, item);
        TDBGrid1->setItem(i, kColArea, new QTableWidgetItem(row.value(2).toString()));
    }
}

// An edited area: a number is stored in its row, anything else is refused
// with the old value kept.
bool CADOptionForm::StoreAreaCell(int row, const QString& text)
{
    if (!vb::IsNumeric(text)) {
        vb::MsgBox(kNumberPlease, vb::vbCritical);
        return true;
    }
    if (!db_ || row < 0 || row >= int(rowIds_.size()))
        return false;
    QString value;
    try {
        // A text can be numeric and still too large for a single, such as 1E+39; the conversion
        // then throws and is answered like any other bad input.
        value = vb::CStr(vb::CSng(text));
    } catch (const vb::RuntimeError&) {
        vb::MsgBox(kNumberPlease, vb::vbCritical);
        return true;
    }
    if (!db_->execute(QStringLiteral("UPDATE \"面積表\" SET \"面積\" = ? WHERE ID = ?"), {value, rowIds_[std::size_t(row)]}))
        vb::MsgBox(db_->lastError(), vb::vbCritical);
    return true;
}

void CADOptionForm::OnTabStrip1Click()
{
    platform::Tab* tab = TabStrip1->SelectedItem();
    if (!tab)
        return;
    // The Tag counts from one, the frames from zero.
    const int page = int(vb::Val(tab->Tag)) - 1;
    // Only these two pages are reached by a tab; the other one is hidden before the chosen one
    // appears.
    for (int i : {0, 2}) {
        if (i == page)
            continue;
        Frame2(i).setVisible(false);
    }
    if (platform::Frame* f = Frame2.find(page)) {
        // The page lies in the strip's client area, under its row of tabs
        // (whose height follows the font), so the frame titled by its check
        // box shows whole on it.
        f->Move(TabStrip1->ClientLeft(), TabStrip1->ClientTop(), std::min(5595, TabStrip1->ClientWidth()),
                std::min(3390, TabStrip1->ClientHeight()));
        f->setVisible(true);
        // Brings the page in front of the tab strip, which is its sibling and would otherwise
        // cover it.
        f->ZOrder(0);
    }
}

// Copies the globals into the controls; OnSSCommand1Click does the reverse.
void CADOptionForm::SetupControls()
{
    SSCheck2->setValue(gDispKai != 0);
    SSCheck1->setValue(gYanesen != 0);
    SSCheck4->setValue(gDispSunpou != 0);
    SSCheck6->setValue(gDispToorisin != 0);
    SSCheck5(0).setValue(gDispYukamoyou != 0);
    SSCheck5(1).setValue(gDispTatamimoyou != 0);
    SSCheck5(2).setValue(gDispYokaWhite != 0);
    SSCheck7->setValue(gDispHasira != 0);
    SSCheck3->setValue(gDispRitumen != 0);
    // The hidden switches keep their values through the dialog.
    SSCheck5(3).setValue(gDispGaikouWhite != 0);
    SSCheck5(4).setValue(gDispBihinSheetColor != 0);
    SetDir(gNorthAngle);
    Check1->setValue(gUsePaperFrame != 0 ? platform::vbChecked : platform::vbUnchecked);
    Check5->setValue(Check1->Value());
    Check2->setValue(gYoushiGridDisp != 0 ? platform::vbChecked : platform::vbUnchecked);
    Check4->setValue(Check2->Value());
    // Disabled so that GetYousiwakuFlag takes its answer from Check1 alone.
    Check5->setEnabled(false);
}

void CADOptionForm::SetDir(float angle)
{
    // Selects the nearest quarter turn: 100 / 90 rounds to 1, and 45 / 90 is a tie that goes to
    // the even 0. An angle of 315 gives 4, outside the four buttons, and presses none.
    const double k = vb::RoundEven(double(angle) / 90);
    if (k >= 0 && k <= 3)
        SSRibbon1(int(k)).setValue(true);
    // The button's own click stores its multiple of 90; the angle itself is
    // kept, so an angle between the buttons survives the dialog.
    DirAngle = angle;
}

void CADOptionForm::OnSSRibbon1Click(int index, int value)
{
    // The button being released reports 0 and must not overwrite the angle; pressing index 2
    // stores 180.
    if (value != 0)
        DirAngle = float(index * 90);
}

void CADOptionForm::SetHeimenFontStyle(const QString& name, int16_t size) { presetFont(*Combo1, *Combo2, name, size); }
void CADOptionForm::GetHeimenFontStyle(QString& name, int16_t& size) const { readFont(*Combo1, *Combo2, name, size); }
void CADOptionForm::SetRitumenFontStyle(const QString& name, int16_t size) { presetFont(*Combo3, *Combo4, name, size); }
void CADOptionForm::GetRitumenFontStyle(QString& name, int16_t& size) const { readFont(*Combo3, *Combo4, name, size); }

void CADOptionForm::SetHeimenFlag(int16_t v) { SSCheck2->setValue(v != 0); }
int16_t CADOptionForm::GetHeimenFlag() const { return asTruth(SSCheck2->Value()); }
void CADOptionForm::SetYanesenFlag(int16_t v) { SSCheck1->setValue(v != 0); }
int16_t CADOptionForm::GetYanesenFlag() const { return asTruth(SSCheck1->Value()); }
void CADOptionForm::SetSunpouFlag(int16_t v) { SSCheck4->setValue(v != 0); }
int16_t CADOptionForm::GetSunpouFlag() const { return asTruth(SSCheck4->Value()); }
int16_t CADOptionForm::GetToorisin() const { return asTruth(SSCheck6->Value()); }
void CADOptionForm::SetRitumenFlag(int16_t v) { SSCheck3->setValue(v != 0); }
int16_t CADOptionForm::GetRitumenFlag() const { return asTruth(SSCheck3->Value()); }

// Both twins are set so that either page would show the same state.
void CADOptionForm::SetYousiwakuFlag(int16_t v)
{
    Check1->setValue(v != 0 ? platform::vbChecked : platform::vbUnchecked);
    Check5->setValue(Check1->Value());
}

int16_t CADOptionForm::GetYousiwakuFlag() const
{
    // A check box counts only while it is enabled, so a disabled twin cannot turn the setting on.
    return asTruth((Check5->Enabled() && Check5->Value() == platform::vbChecked) ||
                 (Check1->Enabled() && Check1->Value() == platform::vbChecked));
}

void CADOptionForm::SetGridDisp(int16_t v)
{
    Check2->setValue(v != 0 ? platform::vbChecked : platform::vbUnchecked);
    Check4->setValue(Check2->Value());
}

// The grid checks are not shown: their state, not their visibility, is
// the setting.
int16_t CADOptionForm::GetGridDisp() const
{
    // Either twin is enough, since SetGridDisp gives both the same value.
    return asTruth(Check4->Value() == platform::vbChecked || Check2->Value() == platform::vbChecked);
}

bool CADOptionForm::IsRitumenModified() const
{
    // Compares with the state at load, so switching there and back counts as unchanged.
    return asTruth(Check3->Value() == platform::vbChecked) != Gaikou3DAtLoad;
}

bool CADOptionForm::GetGaikou3D() const { return Check3->Value() == platform::vbChecked; }

// Carries the areas from the database into the texts of the drawing, so edits made in the grid
// reach the outline when the dialog is confirmed.
void CADOptionForm::ModifySekkeigaiyouMenseki()
{
    if (!db_)
        return;
    const platform::QueryResult r = db_->exec(QStringLiteral("SELECT ID, \"面積\" FROM \"面積表\";"));
    if (!r.ok) {
        vb::MsgBox(r.error, vb::vbCritical);
        return;
    }
    // Each ID has its own text, so the order of the list does not affect the result.
    for (int id : {1, 6, 5, 2, 3, 4, 8, 7, 9, 10}) {
        QString* text = areaTextOf(id);
        if (!text)
            continue;
        // A missing row, or one without a number, leaves its text.
        for (const QVariantList& row : r.rows) {
            if (row.value(0).toInt() != id)
                continue;
            const QString area = row.value(1).toString();
            // The value passes through a single, as in StoreAreaCell, so both write the same
            // digits. One too large for a single leaves the old text standing.
            if (vb::IsNumeric(area)) {
                try {
                    *text = vb::CStr(vb::CSng(area));
                } catch (const vb::RuntimeError&) {
                }
            }
            // Only the first row with this ID counts.
            break;
        }
    }
}

// Writes the calculated areas into the outline, cut to two decimals and never rounded up.
void CADOptionForm::PutCalculatedAreaTexts(const std::array<double, 263>& t, double siteArea)
{
    auto& text = gGaiyou.Text;
    text[6] = fixed2(cut(t[43]));
    // Each floor is cut before adding, so the total agrees with the figures shown: three floors of
    // 10.019 give 30.03, not 30.05.
    const float total = float(cut(t[0])) + float(cut(t[1])) + float(cut(t[2]));
    text[7] = fixed2(double(total));
    text[8] = fixed2(cut(t[0]));
    text[9] = fixed2(cut(t[1]));
    text[10] = fixed2(cut(t[2]));
    text[13] = fixed2(cut(t[151]));
    // Two parts summed after cutting, for the same reason as the total.
    const float veranda = float(cut(t[33])) + float(cut(t[34]));
    text[14] = fixed2(double(veranda));
    text[5] = fixed2(cut(siteArea));
}

void CADOptionForm::OnSSCommand2Click()
{
    // The calculation has to come first, as it fills the gAreaTable that the next line reads.
    RoomModule::CalcAreaTable();
    PutCalculatedAreaTexts(gAreaTable, ShikichiModule::GetShikichiArea());
    try {
        QString text;
        CommonVozurModule::UpdateAreaTable(text);
    } catch (const vb::RuntimeError& e) {
        vb::MsgBox(e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description(), vb::vbCritical);
    }
    // Also runs after a failed update, so the grid shows what the database really holds.
    ShowAreaRows();
}

// Setting the code to 0 swallows the key. Digits and a single decimal point get through; other
// printable ASCII characters are dropped.
void CADOptionForm::OnText2KeyPress(int& keyAscii)
{
    const int16_t code = int16_t(keyAscii);
    if (keyAscii == 13) {
        keyAscii = 0;
    } else if (code <= 32) {
        // control keys and the space pass
    } else if (keyAscii == '.') {
        // A second point is refused with a beep, as the number could not be read with it.
        if (Text2->Text().contains(QLatin1Char('.'))) {
            keyAscii = 0;
            vb::Beep();
        }
    } else if (keyAscii < '0' || keyAscii > '9') {
        keyAscii = 0;
    }
}

void CADOptionForm::OnSSCommand1Click(int index)
{
    if (index != 0) {
        // OKFlag keeps the 0 set at load, which tells the caller that the dialog was cancelled.
        hide();
        return;
    }
    // An empty or bare-point factor would divide areas by 0.
    const QString tsubo = Text2->Text();
    // Tested before hiding, so the dialog stays open with the focus on the field. A lone point
    // passes the key filter and is caught here.
    if (!vb::IsNumeric(tsubo) || vb::Val(tsubo) <= 0) {
        vb::MsgBox(kNumberPlease, vb::vbCritical);
        Text2->SetFocus();
        return;
    }
    hide();
    OKFlag = -1;
    // The areas of the design outline and the north belong to the drawing:
    // a change of them marks it changed, so that closing asks to save it.
    QStringList areasBefore;
    // The texts are copied before the table is carried over, to find out afterwards which ones
    // changed. Row id is kept at id - 1, and a missing text counts as empty.
    for (int id = 1; id <= 10; ++id)
        areasBefore << (areaTextOf(id) ? *areaTextOf(id) : QString());
    // Must stand between the copy above and the comparison below.
    ModifySekkeigaiyouMenseki();
    bool outlineChanged = false, areaTablesChanged = false;
    for (int id = 1; id <= 10; ++id)
        if ((areaTextOf(id) ? *areaTextOf(id) : QString()) != areasBefore[id - 1])
            (id <= 8 ? outlineChanged : areaTablesChanged) = true;
    if (outlineChanged)
        CommonModule::BumpChangeStamp(StampTag::Gaiyou);
    if (areaTablesChanged)
        CommonModule::BumpChangeStamp(kAreaTextsStamp);
    // From here the controls become the settings in force; WriteSettings below saves from these
    // globals, so they have to be set first.
    gDispKai = GetHeimenFlag();
    gYanesen = GetYanesenFlag();
    gDispSunpou = GetSunpouFlag();
    gDispToorisin = GetToorisin();
    gDispRitumen = GetRitumenFlag();
    gUsePaperFrame = GetYousiwakuFlag();
    gYoushiGridDisp = GetGridDisp();
    gDispYukamoyou = asTruth(SSCheck5(0).Value());
    gDispTatamimoyou = asTruth(SSCheck5(1).Value());
    gDispYokaWhite = asTruth(SSCheck5(2).Value());
    gDispHasira = asTruth(SSCheck7->Value());
    gDispBihinSheetColor = asTruth(SSCheck5(4).Value());
    gDispGaikouWhite = asTruth(SSCheck5(3).Value());
    // An exact comparison is enough, because SetDir kept the angle itself: an untouched 100 stays
    // 100 and is not seen as a change to 90.
    if (GetDir() != gNorthAngle) {
        DirModified = -1;
        gNorthAngle = GetDir();
        CommonModule::BumpChangeStamp(kNorthStamp);
    } else {
        DirModified = 0;
    }
    try {
        // A failure to save is only reported; the globals already hold the new values.
        WriteSettings();
    } catch (const vb::RuntimeError& e) {
        vb::MsgBox(e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description(), vb::vbCritical);
    }
}

// Writes the globals and a few controls under the keys that OnFormLoad reads; a key renamed here
// must be renamed there too.
void CADOptionForm::WriteSettings()
{
    save("DispKai", gDispKai);
    save("DispRitumen", gDispRitumen);
    save("DispSunpou", gDispSunpou);
    save("DispToorisin", gDispToorisin);
    // The two scales have no control in this dialog and are written back as they were read.
    save("HeimenSyukusyaku", gHeimenSyukusyaku);
    save("RitumenSyukusyaku", gRitumenSyukusyaku);
    save("DispHasira", gDispHasira);
    save("DispBihinSheetColor", gDispBihinSheetColor);
    save("DispGaikouWhite", gDispGaikouWhite);
    save("YoushiGridDisp", gYoushiGridDisp);
    save("Yanesen", gYanesen);
    save("DispYukamoyou", gDispYukamoyou);
    save("DispTatamimoyou", gDispTatamimoyou);
    save("DispYokaWhite", gDispYokaWhite);
    QString name;
    int16_t size = 0;
    // Both variables are filled anew by each getter, so they can serve the plan and then the
    // elevation font.
    GetHeimenFontStyle(name, size);
    save("HeimenFont", name);
    save("HeimenFontSize", size);
    GetRitumenFontStyle(name, size);
    save("RitumenFont", name);
    save("RitumenFontSize", size);
    // Already checked as a positive number by the set button, the one place that leads here.
    save("TuboPara", Text2->Text());
    // The check box value is stored as a number; loading treats any nonzero value as checked.
    save("DispGaikou3D", QString::number(Check3->Value()));
}
