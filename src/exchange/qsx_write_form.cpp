/*
 * Runs the export behind a small borderless progress window. WriteData creates the shared export
 * object, ties its three events to this form and calls WriteSRS, which returns only when the
 * export has ended. The handlers move the bar and keep the result, which Failure turns into a text
 * for the user. Read that text before unloading, which destroys the export object and its failure
 * list.
 */
#include "exchange/qsx_write_form.h"

#include <QCoreApplication>

#include "exchange/qsx_class.h"
#include "program/program_globals.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"

namespace {
constexpr int kTwipsPerPixel = 15;
// Whole pixels only: 4695 twips give 313, and a remainder would be dropped.
int px(int twips) { return twips / kTwipsPerPixel; }
} // namespace

QSXWriteForm::QSXWriteForm()
{
    setObjectName(QStringLiteral("QSXWriteForm"));
    setCaption(QStringLiteral("QSX出力"));
    setBorderStyle(platform::vbBSNone);
    setControlBox(false);
    setWindowFlag(Qt::Tool, true);
    resize(px(4695), px(1215));
    SSPanel2 = new platform::SSPanel(this);
    SSPanel2->setGeometry(0, 0, px(4695), px(1200));
    SSPanel2->setBevelOuter(platform::ssRaised);
    Label1 = new platform::Label(SSPanel2, QStringLiteral("準備中です..."));
    Label1->setGeometry(px(540), px(240), px(3570), px(180));
    Label1->setAlignment(platform::vbCenter);
    Label1->setStyleSheet(QStringLiteral("background: transparent;"));
    SSPanel1 = new platform::SSPanel(SSPanel2);
    SSPanel1->setGeometry(px(540), px(645), px(3585), px(240));
    SSPanel1->setBevelOuter(platform::ssInset);
    SSPanel1->setFloodType(platform::ssFloodLeftToRight);
}

QSXWriteForm::~QSXWriteForm() = default;

void QSXWriteForm::OnFormLoad()
{
    mDone = false;
    mOk = false;
    centerOnScreen();
}

void QSXWriteForm::OnFormUnload(int&) { gQSXObj.reset(); }

QString QSXWriteForm::Failure() const
{
    // Loading clears mOk, so until a run succeeds this returns the failure text.
    if (mOk)
        return QString();
    QString text = QStringLiteral("「") + gVozurFolder + QStringLiteral("」に書き出せないファイルがありました。");
    if (gQSXObj && !gQSXObj->failures().isEmpty())
        text += QLatin1Char('\n') + gQSXObj->failures().join(QLatin1Char('\n'));
    return text;
}

void QSXWriteForm::SetMessage(const QString& message)
{
    // An empty message keeps the old caption and stops the bar updates; the export itself still
    // runs.
    if (message.isEmpty()) {
        mShowProgress = false;
        return;
    }
    Label1->setCaption(message);
    mShowProgress = true;
}

void QSXWriteForm::WriteData()
{
    gQSXObj = std::make_unique<QSXClass>();
    gQSXObj->Begin = [this] { OnQSXBegin(); };
    gQSXObj->Progress = [this](int16_t& p) { OnQSXProgress(p); };
    gQSXObj->Done = [this](bool& ok) { OnQSXDone(ok); };
    gQSXObj->setPrevMode(mJpg);
    gQSXObj->setDispSunpou(mDispSunpou);
    gQSXObj->WriteSRS();
}

void QSXWriteForm::OnQSXBegin()
{
    if (!mShowProgress)
        return;
    SSPanel1->setFloodPercent(0);
    // WriteSRS keeps the event loop waiting, so without this call the bar would not repaint during
    // the export.
    QCoreApplication::processEvents();
}

void QSXWriteForm::OnQSXProgress(int16_t& percent)
{
    if (!mShowProgress)
        return;
    SSPanel1->setFloodPercent(percent);
    QCoreApplication::processEvents();
}

void QSXWriteForm::OnQSXDone(bool& ok)
{
    if (mShowProgress)
        SSPanel1->setFloodPercent(100);
    // Stored even when no progress is shown, because Failure depends on it.
    mOk = ok;
    mDone = true;
}
