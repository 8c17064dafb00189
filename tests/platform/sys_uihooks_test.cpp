/*
 * These tests answer message boxes, input boxes and the common dialogs without a person at the
 * screen. One group installs a RecordingUiHandler through ScopedUiHandler: it stores each request
 * in `calls` and replies from queues filled beforehand. The other group lets GuiUiHandler open
 * real Qt dialogs offscreen, where a timer callback presses the buttons from inside the dialog's
 * own event loop. In both, the answer or click has to be arranged before the call that needs it,
 * because that call does not return until it is answered.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/sys/uihooks.h"
#include "support/file_dialog_input.h"
#include "platform/vb/error.h"

using namespace platform;
using Kind = RecordingUiHandler::Kind;

TEST(SysUiHooks, MsgBoxDefaultAnswerFollowsButtonSetAndDefaultButton)
{
    // `buttons` combines a button set, an optional icon and the default button. vbOKCancel with
    // vbDefaultButton2 picks the second of OK and Cancel, so the answer is vbCancel. The icon
    // flags in some rows must not affect the result.
    struct Case { int buttons; int answer; };
    const Case cases[] = {
        {vb::vbOKOnly, vb::vbOK},
        {vb::vbOKCancel, vb::vbOK},
        {vb::vbOKCancel | vb::vbDefaultButton2, vb::vbCancel},
        {vb::vbAbortRetryIgnore | vb::vbDefaultButton3, vb::vbIgnore},
        {vb::vbYesNoCancel | vb::vbQuestion | vb::vbDefaultButton3, vb::vbCancel},
        {vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2, vb::vbNo},
        {vb::vbYesNo | vb::vbDefaultButton3, vb::vbYes},  // no third button: the first
        {vb::vbRetryCancel | vb::vbCritical, vb::vbRetry},
        {vb::vbOKOnly | vb::vbDefaultButton2, vb::vbOK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultMsgBoxAnswer(c.buttons), c.answer) << c.buttons;
}

TEST(SysUiHooks, RecordingHandlerRecordsAndAnswers)
{
    auto rec = std::make_shared<RecordingUiHandler>();
    // The vb calls below reach `rec` only while this object lives. The test keeps its own shared
    // pointer so that it can queue answers and read the records.
    ScopedUiHandler scope(rec);
    vb::SetAppTitle(QStringLiteral("住宅プラン"));

    rec->pushMsgBoxAnswer(vb::vbNo);
    EXPECT_EQ(vb::MsgBox(QStringLiteral("保存しますか？"), vb::vbYesNoCancel | vb::vbQuestion), vb::vbNo);
    // Queue empty: the default button answers.
    EXPECT_EQ(vb::MsgBox(QStringLiteral("削除しますか"), vb::vbYesNo | vb::vbDefaultButton2, QStringLiteral("確認")), vb::vbNo);
    vb::Beep();

    // One list holds the calls of all kinds in the order they were made, so the beep is entry 2
    // and the first input box below becomes entry 3. The test stops here on a wrong count because
    // the next lines index the list.
    ASSERT_EQ(rec->calls.size(), 3u);
    EXPECT_EQ(rec->calls[0].msgBox.title, QStringLiteral("住宅プラン"));  // the application title
    EXPECT_EQ(rec->calls[0].msgBox.buttons, vb::vbYesNoCancel | vb::vbQuestion);
    EXPECT_EQ(rec->calls[1].msgBox.title, QStringLiteral("確認"));
    EXPECT_EQ(rec->calls[2].kind, Kind::Beep);
    EXPECT_EQ(rec->msgBoxPrompts(), (QStringList{QStringLiteral("保存しますか？"), QStringLiteral("削除しますか")}));

    rec->pushInputAnswer(QStringLiteral("3"));
    EXPECT_EQ(vb::InputBox(QStringLiteral("階数"), QString(), QStringLiteral("1")), QStringLiteral("3"));
    rec->pushInputAnswer(std::nullopt);
    EXPECT_EQ(vb::InputBox(QStringLiteral("階数")), QString());  // cancel gives ""
    EXPECT_EQ(rec->count(Kind::InputBox), 2);
    EXPECT_EQ(rec->calls[3].inputBox.defaultText, QStringLiteral("1"));
    // The title is global state, so it is cleared for the tests that follow.
    vb::SetAppTitle(QString());
}

TEST(SysUiHooks, ScopedHandlerRestoresThePrevious)
{
    auto outer = std::make_shared<RecordingUiHandler>();
    ScopedUiHandler a(outer);
    {
        auto inner = std::make_shared<RecordingUiHandler>();
        ScopedUiHandler b(inner);
        vb::Beep();
        EXPECT_EQ(inner->count(Kind::Beep), 1);
    }
    vb::Beep();
    // A count of 1, not 2, shows that the beep in the inner scope went to the inner handler alone.
    EXPECT_EQ(outer->count(Kind::Beep), 1);
}

TEST(SysUiHooks, GuiHandlerDoesNotBlockWithoutADisplay)
{
    // The test runs offscreen: the GUI handler must answer by default.
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("offscreen"));
    // showHeadless is left at its default here. The yes/no box then answers with its default
    // button, and the input and file dialogs behave as cancelled.
    GuiUiHandler gui;
    EXPECT_EQ(gui.msgBox({QStringLiteral("x"), vb::vbYesNo | vb::vbDefaultButton2, QString()}), vb::vbNo);
    EXPECT_FALSE(gui.inputBox({}).has_value());
    EXPECT_FALSE(gui.fileDialog({}).accepted);
}

TEST(SysUiHooks, FilterStringsBecomeQtNameFilters)
{
    struct Case { const char* filter; QStringList expected; };
    // The text alternates between descriptions and patterns, separated by "|". Qt wants the
    // patterns in brackets with spaces between them, so a bracketed list already in the
    // description is rewritten, not added twice. "*.*" becomes "*", since Qt would otherwise
    // require a dot in the name. A last description with no "|" after it is dropped, while "empty
    // pattern|" has a second part, though an empty one, and matches everything.
    const Case cases[] = {
        {"図面ファイル|*.qsz|すべて|*.*", {"図面ファイル (*.qsz)", "すべて (*)"}},
        {"図面データ (*.qsz)|*.qsz", {"図面データ (*.qsz)"}},
        {"画像 (*.bmp;*.jpg)|*.bmp;*.jpg|TIFF|*.tif", {"画像 (*.bmp *.jpg)", "TIFF (*.tif)"}},
        {"dangling|*.a|odd", {"dangling (*.a)"}},
        {"", {}},
        {"empty pattern|", {"empty pattern (*)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtNameFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

TEST(SysUiHooks, CommonDialogPassesPropertiesAndHonoursCancelError)
{
    auto rec = std::make_shared<RecordingUiHandler>();
    ScopedUiHandler scope(rec);

    CommonDialog cd;
    cd.Filter = QStringLiteral("図面データ (*.qsz)|*.qsz");
    cd.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    cd.FileName = QStringLiteral("/tmp/old.qsz");
    cd.CancelError = true;
    FileDialogResult answer;
    answer.accepted = true;
    answer.fileName = QStringLiteral("/home/u/図面/新しい家.qsz");
    answer.filterIndex = 1;
    rec->pushFileAnswer(answer);
    EXPECT_TRUE(cd.ShowSave());
    EXPECT_EQ(cd.FileName, answer.fileName);
    EXPECT_EQ(cd.FileTitle, QStringLiteral("新しい家.qsz"));
    EXPECT_EQ(cd.FileNames, QStringList{answer.fileName});
    // This refers to an entry inside `calls`, so it is read before the next dialog adds another
    // one.
    const FileDialogRequest& req = rec->calls.back().fileDialog;
    EXPECT_TRUE(req.save);
    // The three flags are 0x2, 0x4 and 0x800, which add up to 0x806.
    EXPECT_EQ(req.flags, 0x806u);
    // The record keeps the name as it was when the dialog opened, although cd.FileName already
    // holds the answer.
    EXPECT_EQ(req.fileName, QStringLiteral("/tmp/old.qsz"));

    // Cancel with CancelError: error 32755, properties unchanged.
    try {
        // The only queued file answer has been used, so the recorder replies with a cancel.
        cd.ShowOpen();
        ADD_FAILURE() << "no error raised";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), 32755);
    }
    EXPECT_EQ(cd.FileName, answer.fileName);
    EXPECT_FALSE(rec->calls.back().fileDialog.save);

    // Without CancelError a cancel is just false.
    cd.CancelError = false;
    EXPECT_FALSE(cd.ShowOpen());

    rec->pushColorAnswer({true, 0x00FF8040u});
    cd.Color = 0x123456;
    EXPECT_TRUE(cd.ShowColor());
    EXPECT_EQ(cd.Color, 0x00FF8040u);
    // The request carries the colour set before the call; the answer replaces it only in cd.Color.
    EXPECT_EQ(rec->calls.back().colorDialog.color, 0x123456u);

    FontDialogResult font;
    font.accepted = true;
    font.fontName = QStringLiteral("ＭＳ ゴシック");
    font.fontSize = 12;
    font.bold = true;
    rec->pushFontAnswer(font);
    EXPECT_TRUE(cd.ShowFont());
    EXPECT_EQ(cd.FontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_TRUE(cd.FontBold);
    EXPECT_DOUBLE_EQ(cd.FontSize, 12);

    // No folder answer is queued yet, so this is a cancel and gives an empty string.
    EXPECT_EQ(BrowseForFolder(QStringLiteral("フォルダ")), QString());
    rec->pushFolderAnswer({true, QStringLiteral("/data")});
    EXPECT_EQ(BrowseForFolder(QStringLiteral("フォルダ")), QStringLiteral("/data"));
}

namespace {
// Clicks the button labelled `label` of the next modal message box; an
// empty label presses Escape instead.
void clickLater(const QString& label, QStringList* seenLabels)
{
    // The timer fires once events are handled, which happens inside the message box's own loop
    // after the caller has blocked in msgBox. The lambda copies the pointer, so the list behind
    // `seenLabels` must live until the box has closed.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // If no message box is active yet, the helper queues itself again and tries on the next
        // round of events.
        if (!box)
            return clickLater(label, seenLabels);
        // The labels are collected before anything is pressed, since a click closes the box.
        for (QAbstractButton* b : box->buttons())
            *seenLabels << b->text();
        if (label.isEmpty()) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text() == label)
                return b->click();
        // No button has that label. Closing the box lets the blocked call return, so the test can
        // fail on its checks instead of hanging.
        box->reject();
    });
}
} // namespace

TEST(SysUiHooks, GuiMessageBoxButtonsAndAnswers)
{
    GuiUiHandler gui;
    // Without this the handler would answer by itself offscreen and no box would appear for
    // clickLater to find.
    gui.showHeadless = true;
    struct Case { int buttons; const char* click; int answer; QStringList labels; };
    // Escape does not simply take the default button. It gives Cancel where the set has one, No
    // for yes/no even when Yes is the default, Abort for abort/retry/ignore, and OK when that is
    // the only button.
    const Case cases[] = {
        {vb::vbYesNoCancel | vb::vbQuestion, "いいえ", vb::vbNo, {"はい", "いいえ", "キャンセル"}},
        {vb::vbYesNo, "はい", vb::vbYes, {"はい", "いいえ"}},
        {vb::vbOKCancel | vb::vbCritical, "キャンセル", vb::vbCancel, {"OK", "キャンセル"}},
        {vb::vbOKOnly, "OK", vb::vbOK, {"OK"}},
        {vb::vbRetryCancel, "再試行", vb::vbRetry, {"再試行", "キャンセル"}},
        {vb::vbAbortRetryIgnore, "無視", vb::vbIgnore, {"中止", "再試行", "無視"}},
        // Escape
        {vb::vbYesNoCancel, "", vb::vbCancel, {"はい", "いいえ", "キャンセル"}},
        {vb::vbYesNo | vb::vbDefaultButton1, "", vb::vbNo, {"はい", "いいえ"}},
        {vb::vbAbortRetryIgnore, "", vb::vbAbort, {"中止", "再試行", "無視"}},
        {vb::vbOKOnly, "", vb::vbOK, {"OK"}},
    };
    for (const Case& c : cases) {
        QStringList seen;
        // Has to come before msgBox, which blocks until the queued callback has answered it.
        clickLater(QString::fromUtf8(c.click), &seen);
        EXPECT_EQ(gui.msgBox({QStringLiteral("保存しますか"), c.buttons, QStringLiteral("題")}), c.answer) << c.click;
        // Both lists are sorted because the order in which Qt returns the buttons is not what is
        // being tested.
        seen.sort();
        QStringList expected = c.labels;
        expected.sort();
        EXPECT_EQ(seen, expected) << c.click;
    }
}

using userinput::saveLater;

namespace {
// A save dialog into a folder, asking before it overwrites.
FileDialogRequest saveInto(const QString& folder, const QString& filter, int filterIndex, const QString& defaultExt)
{
    FileDialogRequest req;
    req.save = true;
    req.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    req.filter = filter;
    // Counted from 1, as in the filter string: 1 is the first description and pattern pair.
    req.filterIndex = filterIndex;
    req.initDir = folder;
    req.defaultExt = defaultExt;
    return req;
}
} // namespace

TEST(SysUiHooks, SaveDialogGivesABareNameTheChosenTypesExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    GuiUiHandler gui;
    gui.showHeadless = true;
    // The dialog opens on type 2, JPEG. Its pattern lists two extensions, and the first one, jpg,
    // is what a bare name receives.
    FileDialogRequest req = saveInto(
        dir.path(), QStringLiteral("ビットマップ (*.bmp)|*.bmp|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|すべて|*.*"), 2,
        QStringLiteral("jpg"));
    struct Case { int typeSteps; const char* typed; const char* saved; int filterIndex; };
    // `typeSteps` moves the choice away from the preselected type 2: -1 leads to the bitmap type 1
    // and 1 to the "*.*" type 3. `filterIndex` is the type the result must report afterwards.
    const Case cases[] = {
        {0, "パース", "パース.jpg", 2},
        {-1, "画面 保存", "画面 保存.bmp", 1},
        {0, "写真.jpeg", "写真.jpeg", 2},
        {-1, "名前.JPG", "名前.JPG", 1},       // a typed extension stays as typed
        {1, "全部", "全部.jpg", 3},            // a type without one: the default
    };
    for (const Case& c : cases) {
        QString question;
        saveLater(c.typeSteps, QString::fromUtf8(c.typed), &question);
        const FileDialogResult r = gui.fileDialog(req);
        ASSERT_TRUE(r.accepted) << c.typed;
        EXPECT_EQ(r.fileName, dir.filePath(QString::fromUtf8(c.saved))) << c.typed;
        EXPECT_EQ(r.filterIndex, c.filterIndex) << c.typed;
        // These names are new in the folder, so no overwrite question may have appeared.
        EXPECT_TRUE(question.isEmpty()) << c.typed;
    }

    // The overwrite question asks about the name that would be written.
    QFile existing(dir.filePath(QStringLiteral("既存.bmp")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    QString question;
    // Only the name with its extension exists on disk. A check on the name as typed would find no
    // file and ask nothing, so the extension has to be added before the overwrite check.
    saveLater(-1, QStringLiteral("既存"), &question);
    EXPECT_FALSE(gui.fileDialog(req).accepted);
    EXPECT_TRUE(question.contains(QStringLiteral("既存.bmp"))) << question.toStdString();

    // Without a default extension a bare name stays bare.
    req.defaultExt.clear();
    saveLater(-1, QStringLiteral("そのまま"), &question);
    const FileDialogResult bare = gui.fileDialog(req);
    ASSERT_TRUE(bare.accepted);
    EXPECT_EQ(bare.fileName, dir.filePath(QStringLiteral("そのまま")));
}

// A dialog of one type only: a name whose extension is not that type's gets
// it after the name as typed, or the file would never be listed by an open
// dialog of the type; the overwrite question asks about that name.
TEST(SysUiHooks, SaveDialogOfOneTypeGivesEveryOtherNameThatTypesExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    GuiUiHandler gui;
    gui.showHeadless = true;
    const FileDialogRequest req =
        saveInto(dir.path(), QStringLiteral("図面データ (*.qsz)|*.qsz"), 1, QStringLiteral("qsz"));
    // With a single type, an extension that is not its own counts as part of the name: "第2案.v2"
    // becomes "第2案.v2.qsz". A trailing dot is not doubled, and QSZ in capitals already matches the
    // type, so that name stays as typed. The dialog with several types above differs: there
    // "名前.JPG" is kept even under the bitmap type.
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {
        {"新しい案", "新しい案.qsz"},
        {"第2案.v2", "第2案.v2.qsz"},
        {"山田邸.", "山田邸.qsz"},
        {"大文字.QSZ", "大文字.QSZ"},
        {"案.qsz", "案.qsz"},
    };
    for (const auto& c : cases) {
        QString question;
        saveLater(0, QString::fromUtf8(c.typed), &question);
        const FileDialogResult r = gui.fileDialog(req);
        ASSERT_TRUE(r.accepted) << c.typed;
        EXPECT_EQ(r.fileName, dir.filePath(QString::fromUtf8(c.saved))) << c.typed;
        EXPECT_TRUE(question.isEmpty()) << c.typed;
    }
    QFile existing(dir.filePath(QStringLiteral("第3案.v3.qsz")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    QString question;
    // The typed name already contains a dot, yet the question must be about "第3案.v3.qsz", the file
    // that exists.
    saveLater(0, QStringLiteral("第3案.v3"), &question);
    EXPECT_FALSE(gui.fileDialog(req).accepted);
    EXPECT_TRUE(question.contains(QStringLiteral("第3案.v3.qsz"))) << question.toStdString();
}
