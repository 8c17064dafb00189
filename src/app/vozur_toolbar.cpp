// The plan window's toolbar dispatch, button update and the start-up
// completion of toolbar and menus.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

#include "app/app_globals.h"
#include "app/plan_services.h"
#include "app/toolbar_table.h"
#include "app/vozur_form.h"
#include "estimate/finish/client_form.h"
#include "model3d/render/render_state.h"
#include "model3d/store/td_module.h"
#include "plan/model/object_store.h"
#include "plan/model/undo.h"
#include "platform/io/folders.h"
#include "platform/sys/process.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "platform/vb/error.h"
#include "plan/derived/rebuild.h"

using platform::ToolbarButton;

// Carries a toolbar click from its button key to the command it starts, then updates the pressed
// state of the other buttons. PressButton first puts the button down and RunButton leaves its
// state alone; both feed OnSSPanelTopButtonClick, which blocks the toolbar while the command runs.
// UpdateToolbarButtons then releases buttons according to ReleaseAfterClick. SetupMainMenus
// prepares what the dispatch relies on: it adds the dimension button, loads the pictures, and
// adjusts menu captions and visibility.
void VozurForm::PressButton(const QString& key)
{
    ToolbarButton& b = button(key);
    b.setValue(platform::tbrPressed);
    OnSSPanelTopButtonClick(b);
}

void VozurForm::RunButton(const QString& key) { OnSSPanelTopButtonClick(button(key)); }

void VozurForm::OnSSPanelTopButtonClick(ToolbarButton& b)
{
    // Applies to PressButton and RunButton too, so code cannot start a command whose button is
    // disabled.
    if (!b.Enabled())
        return;
    // The toolbar stays disabled until the command returns, so that a second click during a modal
    // dialog cannot start another command. A new branch that returns early must enable it again,
    // as kEnd does.
    SSPanelTop->setEnabled(false);
    const QString key = b.Key();
    // Taken before the dispatch, because a command may change curCmd. The fit and zoom branches
    // use it to mark the display as changed while command 22 is running.
    const bool sheet = curCmd == 22;
    bool closing = false;

    if (key == QLatin1String("kNewFile")) {
        CmdNewFile();
    } else if (key == QLatin1String("kOpenFile")) {
        OpenDrawingFile(QString(), QString(), QString());
    } else if (key == QLatin1String("kSaveFile")) {
        CmdFileSave();
    } else if (key == QLatin1String("kSelect")) {
        cmdSelect();
    } else if (key == QLatin1String("kInputRoom")) {
        CmdInputRoom();
    } else if (key == QLatin1String("kInputTategu")) {
        CmdInputTategu();
    } else if (key == QLatin1String("kInputKabe")) {
        CmdInputKabe();
    } else if (key == QLatin1String("kInputKaidan")) {
        CmdInputKaidanPattern();
    } else if (key == QLatin1String("kInputBihin")) {
        cmdInputBihin(0);
    } else if (key == QLatin1String("kInputKiso")) {
        CmdKisoInput();
    } else if (key == QLatin1String("kInputYane")) {
        CmdInputYane();
    } else if (key == QLatin1String("kKabeChange")) {
        CmdChangeKabeAttr();
    } else if (key == QLatin1String("kKabeHaichi")) {
        OnMnuInputKabeBuhinClick();
    } else if (key == QLatin1String("kNaiKabeHaichi")) {
        PressButton(QStringLiteral("kSelect"));
        DrawVozur();
    } else if (key == QLatin1String("kGaikou")) {
        CmdGaikouInput();
    } else if (key == QLatin1String("kSunpou")) {
        CmdInputSunpou();
    } else if (key == QLatin1String("kInputHoui")) {
        CmdHoui();
    } else if (key == QLatin1String("kDispRoomInfo")) {
        // The running command is cancelled before curCmd takes its new value, so its clean-up does
        // not find 22 already set in curCmd.
        CancelCommand(22);
        curCmd = 22;
        gridDispFlag = false;
        changeTargetType = -1;
        SiyouPalette& palette = SiyouSetForm.get();
        SetChangeFlowType();
        palette.Show();
        // The walls are rebuilt and the display marked as changed before the redraw, which would
        // otherwise work from the earlier state.
        CommonVozurModule::RebuildStoreyWalls();
        gDispChangeFlag = -1;
        DrawVozur();
    } else if (key == QLatin1String("kPointMove")) {
        CmdPointMove();
    } else if (key == QLatin1String("kHojyosen")) {
        CmdHojyoInput2();
    } else if (key == QLatin1String("kUndo")) {
        OnMnuUndoClick();
    } else if (key == QLatin1String("kDispFit")) {
        if (sheet)
            gDispChangeFlag = -1;
        CmdDispFit();
    } else if (key == QLatin1String("kZoomUp")) {
        if (sheet)
            gDispChangeFlag = -1;
        CmdZoomIn();
    } else if (key == QLatin1String("kZoomDown")) {
        if (sheet)
            gDispChangeFlag = -1;
        CmdZoomOut();
    } else if (key == QLatin1String("kAreaZoom")) {
        // The button works as a toggle, and its value at this point already reflects the click:
        // down starts the area zoom, up ends it.
        if (b.Value() == platform::tbrPressed)
            BeginAreaZoom();
        else
            TermAreaZoom();
    } else if (key == QLatin1String("kRedraw")) {
        gDispChangeFlag = -1;
        // Sets the level outright instead of counting, so a redraw asked for by the user starts
        // from 0 whatever was left before.
        gDrawLevel = 0;
        DrawVozur();
    } else if (key == QLatin1String("kGaiyou")) {
        CmdSekkeiGaiyou();
    } else if (key == QLatin1String("kPers")) {
        PersShow();
    } else if (key == QLatin1String("kNaikan")) {
        NaikanShow();
    } else if (key == QLatin1String("kPreview")) {
        CmdPreview(0);
    } else if (key == QLatin1String("kMitumori") || key == QLatin1String("kSdMitumori")) {
        // Both keys are the network service's entries.
        ClientForm& client = ClientForm::instance();
        ClientForm::SetResultFolder(FileDialogFolder());
        // Both callbacks are in place before the modal dialog opens, since it may call them while
        // it is up. BannerChanged captures this window, which outlives the dialog because
        // showModal returns before the unload below.
        client.WriteDrawing = [](const QString& path) { return planServices().WriteDrawingFile(path, false); };
        client.BannerChanged = [this] { LoadBanner(); };
        client.showModal();
        ClientForm::unload();
    } else if (key == QLatin1String("kKibiroi")) {
        CmdKibiroi();
    } else if (key == QLatin1String("kKanniSekisan")) {
        CmdKanniSekisan();
    } else if (key == QLatin1String("kPTool")) {
        const QString program = gDataFolder + QStringLiteral("/Brimsel.exe");
        // The start is attempted only if the program file exists and is executable. A process
        // result of 0 counts as a failed start and leads to the same message.
        if (!QFileInfo(program).isExecutable() || platform::StartDetached(program, {}) == 0)
            vb::MsgBox(QStringLiteral("プログラムが見つかりません") + QStringLiteral("\r\n") + program,
                       vb::vbExclamation, gAppTitle);
    } else if (key == QLatin1String("kEnd")) {
        closing = true;
        // Enabled before the unload, because the form may stay loaded and its toolbar must then be
        // usable. The branch returns without touching b again, as the button may have gone with
        // the form.
        SSPanelTop->setEnabled(true);
        unloadForm(platform::vbFormCode);
        if (!isLoaded())
            QCoreApplication::quit();
        return;
    }
    (void)closing;
    SSPanelTop->setEnabled(true);
    UpdateToolbarButtons(b);
}

// Works in three steps: release the whole button group if asked, then the keys named by the table,
// then end the area zoom. The first step does not spare the button just clicked if it belongs to
// the group.
void VozurForm::UpdateToolbarButtons(ToolbarButton& b)
{
    const ToolbarRelease r = ReleaseAfterClick(b.Key());
    if (r.allGroupButtons) {
        // Buttons are numbered from 1, so the loop runs up to and including ButtonCount.
        for (int i = 1; i <= SSPanelTop->ButtonCount(); ++i) {
            ToolbarButton& x = SSPanelTop->Buttons(i);
            if (x.Style() == platform::tbrButtonGroup)
                x.setValue(platform::tbrUnpressed);
        }
    }
    for (const QString& k : r.keys)
        if (ToolbarButton* x = SSPanelTop->findButton(k))
            x->setValue(platform::tbrUnpressed);
    if (r.endAreaZoom)
        TermAreaZoom();
    SSPanelTop->update();
}

void VozurForm::SetupMainMenus()
{
    // Menu part, step 1-2.
    mnu(QStringLiteral("mnuSunpouValue")).setVisible(true);
    mnu(QStringLiteral("mnuDispSunpou")).setCaption(QStringLiteral("自動寸法表示"));
    // Toolbar step 1: "kSunpou" after "kGaikou", which is hidden.
    if (!SSPanelTop->findButton(QStringLiteral("kSunpou"))) {
        // With kGaikou at position 12 the new button is inserted at 13, directly behind it. Its
        // place is read by key, so it follows if the toolbar is rearranged.
        const int at = SSPanelTop->Buttons(QStringLiteral("kGaikou")).Index() + 1;
        ToolbarButton& s = SSPanelTop->AddButton(QStringLiteral("kSunpou"), QString(), platform::tbrButtonGroup, at);
        s.setToolTipText(QStringLiteral("寸法"));
    }
    button(QStringLiteral("kGaikou")).setVisible(false);
    // Menu step 4-5.
    mnu(QStringLiteral("mnuShikichi")).setVisible(true);
    mnu(QStringLiteral("mnuMoveTop")).setVisible(true);
    mnu(QStringLiteral("mnuMoveBottom")).setVisible(true);
    mnu(QStringLiteral("mnuRoomNameSizeOnly")).setCaption(QStringLiteral("㎡を表示"));
    // Toolbar steps 2-4: the pictures, one PNG per key in the program
    // folder's "toolbar" folder; a key without a file shows none.
    try {
        // The list is detached from the toolbar before it is emptied and attached again once
        // filled, so the buttons never refer to pictures being replaced.
        SSPanelTop->setImageList(nullptr);
        ImageList1->Clear();
        const QString folder = platform::programFolder() + QStringLiteral("/toolbar");
        for (const char* k : {"kNewFile", "kOpenFile", "kSaveFile", "kSelect", "kInputRoom", "kInputTategu",
                              "kInputKabe", "kInputKaidan", "kInputBihin", "kInputYane", "kZoomUp", "kZoomDown",
                              "kAreaZoom", "kDispFit", "kGaiyou", "kPers", "kService", "kUndo", "kPreview",
                              "kSunpou", "kGaikou", "kInputKiso", "kRedraw", "kDispRoomInfo", "kInputSeinou",
                              "kKibiroi", "kSdMitumori", "kKanniSekisan"}) {
            QPixmap pm;
            if (pm.load(folder + QLatin1Char('/') + QString::fromLatin1(k) + QStringLiteral(".png")))
                ImageList1->Add(pm, QString::fromLatin1(k));
        }
        SSPanelTop->setImageList(ImageList1);
        for (int i = 1; i <= SSPanelTop->ButtonCount(); ++i) {
            ToolbarButton& x = SSPanelTop->Buttons(i);
            // Separators carry no picture. Hidden buttons are passed over as well, among them
            // kGaikou, hidden above; one made visible later would need its picture set then.
            if (x.Style() == platform::tbrSeparator || !x.Visible())
                continue;
            // kMitumori has no picture of its own in the list and borrows that of kService. The
            // other buttons look theirs up under their own key.
            x.setImage(x.Key() == QLatin1String("kMitumori") ? QStringLiteral("kService") : x.Key());
        }
        // The copy in ImageList2 is what BeginAreaZoom uses as its mouse cursor. Without the file
        // it falls back to a cross.
        if (const QPixmap* zoom = ImageList1->findPicture(QStringLiteral("kZoomUp")))
            ImageList2->Add(*zoom, QStringLiteral("kZoomUp"));
    } catch (const vb::RuntimeError&) {
    }
    // Step 7 (toolbar step 5: positions 21 and 23).
    try {
        // An error raised by one of these lines skips the rest of the block, and start-up carries
        // on after it. The order therefore decides what is still done.
        mnu(QStringLiteral("mnuAllMove")).setVisible(true);
        // These two go by position, not by key, so a button inserted or removed ahead of them
        // changes which ones are hidden. The kSunpou insertion has to stay before this.
        SSPanelTop->Buttons(21).setVisible(false);
        SSPanelTop->Buttons(23).setVisible(false);
        mnu(QStringLiteral("mnuRoomAttrChange")).setVisible(true);
        mnu(QStringLiteral("mnuUndo")).setCaption(QStringLiteral("直前の入力を取り消す"));
        mnu(QStringLiteral("mnuRevCopy")).setVisible(true);
        mnu(QStringLiteral("mnuInputKabeBuhin")).setVisible(true);
        mnu(QStringLiteral("mnuNaikanPersSetting")).setVisible(false);
        mnu(QStringLiteral("mnuBMPWrite")).setCaption(QStringLiteral("画像に書き出し"));
    } catch (const vb::RuntimeError&) {
    }
    gTDBackFaceFile = QStringLiteral("色\\ダークグレー.bmp");
}
