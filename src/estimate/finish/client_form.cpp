/*
 * Sends a copy of the drawing to an estimate or feng shui service over TCP and fetches what the
 * service offers in return. Pressing 接続 checks the input, writes the copy and calls Connect, which
 * waits in local event loops and then sends the first command. From there state_ steers the
 * exchange: arriving bytes are either reply lines for reply() or file contents for receivePiece(),
 * and each outcome picks the next command and state. FileSize, Transferred and recvFile_ describe
 * one transfer at a time. closing_ and connecting_ tell the socket handlers which events to
 * ignore.
 */
#include "estimate/finish/client_form.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QTcpSocket>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

#include "plan/hit/hit_test.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/drawing_file_sections.h"
#include "plan/model/file_io.h"
#include "plan/model/object_store.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/io/registry.h"
#include "platform/io/user_data.h"
#include "platform/sys/process.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/change_stamps.h"
#include "program/program_globals.h"
#include "program/settings_files.h"

namespace {

const QString kSection = QStringLiteral("Heimen");
const QString kServerSection = QStringLiteral("EstServer");

// The protocol's port, used when Vozur.dat names none.
const QString kDefaultPort = QStringLiteral("10001");

// Largest files the service may announce.
constexpr qint64 kLoadIniLimit = 64 * 1024;
constexpr qint64 kBannerLimit = 16 * 1024 * 1024;
constexpr qint64 kResultLimit = 64 * 1024 * 1024;

// The server list the user keeps: the user's copy of the data folder's
// Vozur.dat when there is one. The lock is the installer's and is read from
// the installed file.
QString serverFile() { return DataFileToRead(QStringLiteral("Vozur.dat")); }
QString installedServerFile() { return gDataFolder + QStringLiteral("/Vozur.dat"); }
// What the service sends for the banner is kept in the user's copy of the
// data folder (received in its "ntemp", then moved beside it), where the plan
// window reads it before the installed one; the installed folder stays as
// shipped.
QString ownData() { return platform::userDataFolderPath(); }
QString ntemp() { return ownData() + QStringLiteral("/ntemp"); }
// Where the result goes: the folder the plan window names (the drawing's),
// never whatever the process's current folder happens to be.
QString gResultFolder;
QString resultPath()
{
    // Until SetResultFolder has named a folder, gVozurFolder stands in.
    const QString folder = gResultFolder.isEmpty() ? gVozurFolder : gResultFolder;
    return QDir(folder).filePath(QStringLiteral("sekisan.txt"));
}
// Received beside the final file, so putting it in place is a rename within one folder and a
// broken transfer leaves the old result alone.
QString resultPartPath() { return resultPath() + QStringLiteral(".~part"); }

// The banner's extension names a file of the data folder: letters and
// digits only.
bool validExtension(const QString& ext)
{
    // The limit is five characters: "gif" passes, while an empty text, ".gif" and "a/b" fail.
    if (ext.isEmpty() || ext.size() > 5)
        return false;
    return std::all_of(ext.begin(), ext.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    });
}

void storeSetting(const QString& key, const QString& value)
{
    // A failed write is ignored: the exchange takes its values from the boxes, not from the stored
    // copies.
    try {
        vb::SaveSetting(kProgramTitle, kSection, key, value);
    } catch (const vb::RuntimeError&) {
    }
}

QPixmap serviceImage(QColor colour)
{
    QPixmap p(32, 32);
    // A new pixmap holds undefined contents, so it is cleared before the circle is drawn.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setBrush(colour);
    g.setPen(Qt::black);
    g.drawEllipse(4, 4, 24, 24);
    return p;
}

} // namespace

ClientForm::ClientForm()
{
    setCaption(QStringLiteral("ネットワークサービス"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);

    SSFrame2 = new platform::SSFrame(this, QStringLiteral("サービスの種類"));
    SSFrame2->Move(1080, 45, 4335, 1230);
    ImageList1 = new platform::ImageList(this);
    ImageList1->Add(serviceImage(QColor(0x40, 0x80, 0xff)), QStringLiteral("Sekisan"));
    ImageList1->Add(serviceImage(QColor(0xff, 0xc0, 0x40)), QStringLiteral("Fusui"));
    Toolbar1 = new platform::Toolbar(SSFrame2);
    Toolbar1->Move(315, 270, 3705, 825);
    Toolbar1->setImageList(ImageList1);
    platform::ToolbarButton& estimate = Toolbar1->AddButton(QStringLiteral("Sekisan"), QStringLiteral("簡易積算"),
                                                            platform::tbrButtonGroup);
    estimate.setImage(QStringLiteral("Sekisan"));
    platform::ToolbarButton& fusui = Toolbar1->AddButton(QStringLiteral("Fusui"), QStringLiteral("風水診断"),
                                                         platform::tbrButtonGroup);
    fusui.setImage(QStringLiteral("Fusui"));
    Toolbar1->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar1ButtonClick(b); };

    SSFrame1 = new platform::SSFrame(this, QStringLiteral("結果の送り先"));
    SSFrame1->Move(1080, 1380, 4365, 800);
    SSPanel3 = new platform::SSPanel(SSFrame1, QStringLiteral("メールアドレス"));
    // The labels end where their text boxes begin rather than a pixel under them.
    SSPanel3->Move(90, 315, 1350, 270);
    Text1 = new platform::TextBox(SSFrame1);
    Text1->Move(1440, 315, 2805, 270);
    SSPanel4 = new platform::SSPanel(SSFrame1, QStringLiteral("名前"));
    // This row starts at 765 in a frame 800 high; OnFormLoad hides it together with the name box
    // and the note.
    SSPanel4->Move(90, 765, 1350, 285);
    Text2 = new platform::TextBox(SSFrame1);
    Text2->Move(1440, 765, 2805, 285);
    Text2->setMaxLength(40);
    SSPanel5 = new platform::SSPanel(
        SSFrame1, QStringLiteral("名前は見積書の表紙に利用されます。入力されていない場合はメールアドレスを名前とします。"));
    SSPanel5->Move(225, 1125, 3930, 645);

    Check1 = new platform::CheckBox(this, QStringLiteral("前回の積算データを読み込む"));
    Check1->Move(210, 5040, 3675, 375);
    Check1->setVisible(false);

    SSPanel2 = new platform::SSPanel(this, QStringLiteral("サーバアドレス"));
    SSPanel2->Move(1110, 2340, 1455, 300);
    Combo1 = new platform::ComboBox(this, platform::vbComboSimple);
    Combo1->Move(2580, 2355, 2880, 300);

    SSPanel1 = new platform::SSPanel(this);
    SSPanel1->Move(150, 210, 795, 795);

    SSCommand1 = new platform::SSCommand(this, QStringLiteral("接続"));
    SSCommand1->Move(2520, 2850, 1290, 405);
    SSCommand1->Click = [this] { OnSSCommand1Click(); };
    SSCommand2 = new platform::SSCommand(this, QStringLiteral("ｷｬﾝｾﾙ"));
    SSCommand2->Move(4110, 2850, 1290, 405);
    SSCommand2->setCancel(true);
    SSCommand2->Click = [this] { OnSSCommand2Click(); };

    // As children of the form the socket and the timer are deleted with it, and the connections
    // end with their context object.
    Winsock1 = new QTcpSocket(this);
    connect(Winsock1, &QTcpSocket::connected, this, [this] { OnWinsock1Connect(); });
    connect(Winsock1, &QTcpSocket::readyRead, this, [this] { OnWinsock1DataArrival(); });
    connect(Winsock1, &QTcpSocket::disconnected, this, [this] { OnWinsock1Close(); });
    connect(Winsock1, &QTcpSocket::errorOccurred, this, [this] { OnWinsock1Error(); });

    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, [this] { askResultAgain(); });

    setWidth(5655);
    setHeight(3450);
}

ClientForm::~ClientForm() = default;

// ---- window ------------------------------------------------------------------------

void ClientForm::OnFormLoad()
{
    state_ = StIdle;
    // A flag left from an earlier cancel would end the next Connect in its first wait.
    CancelFlag = false;
    OkFlag = false;
    LoadServerList();
    Text1->setText(vb::GetSetting(kProgramTitle, kSection, QStringLiteral("mail")));
    // The name field is hidden: it stays what the user stored, never the
    // login name.
    Text2->setText(vb::GetSetting(kProgramTitle, kSection, QStringLiteral("name")));
    SSCommand1->setEnabled(true);
    platform::ToolbarButton& estimate = Toolbar1->Buttons(QStringLiteral("Sekisan"));
    estimate.setVisible(false);
    estimate.setEnabled(false);
    Toolbar1->Buttons(QStringLiteral("Fusui")).setValue(platform::tbrPressed);
    // With the estimate button hidden, kind 1 is the only one on offer, so it is set directly and
    // does not wait for a click.
    SetServiceKind(1, true);
    SSPanel4->setVisible(false);
    Text2->setVisible(false);
    SSPanel5->setVisible(false);
    SSFrame1->Move(1080, 1380, 4365, 800);
}

void ClientForm::OnFormUnload(int&)
{
    // The timer stops first so that it cannot ask over a socket being closed; closeSocket marks
    // the closing as ours, so no message appears while the form goes away.
    retry_->stop();
    closeSocket();
    sendFile_.close();
    recvFile_.close();
}

void ClientForm::SetServiceKind(int16_t kind, bool apply)
{
    if (apply)
        serviceKind_ = kind;
}

void ClientForm::OnToolbar1ButtonClick(platform::ToolbarButton& button)
{
    // Button indexes start at 1 in the order of adding, so Sekisan gives kind 0 and Fusui kind 1.
    if (button.Value() == platform::tbrPressed)
        SetServiceKind(int16_t(button.Index() - 1), true);
}

QString ClientForm::userName()
{
    struct passwd pw {};
    struct passwd* found = nullptr;
    // getpwuid_r writes the strings into this buffer, so the name is copied into a QString before
    // it goes. An entry that needs more than 1024 bytes counts as not found.
    char buffer[1024];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_name)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

bool ClientForm::ValidMailAddr(const QString& text)
{
    if (text.isEmpty())
        return false;
    // The test covers the character set only: "abc" passes, an address in full-width letters does
    // not.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

void ClientForm::setStatus(const QString& text) { SSPanel1->setCaption(text); }

QString ClientForm::port() const
{
    return CommonModule::GetIniString(kServerSection, QStringLiteral("Port"), kDefaultPort, serverFile());
}

void ClientForm::LoadServerList()
{
    const QString file = serverFile();
    const double count = vb::Val(CommonModule::GetIniString(kServerSection, QStringLiteral("Count"), QStringLiteral("0"), file));
    // Clamped while still a double, because converting a double that does not fit an int is
    // undefined.
    const int n = int(std::clamp(count, -32768.0, 32767.0));
    if (n <= 0) {
        Combo1->setText(vb::GetSetting(kProgramTitle, kSection, QStringLiteral("server")));
        return;
    }
    Combo1->Clear();
    for (int i = 1; i <= n; ++i) {
        const QString host =
            CommonModule::GetIniString(kServerSection, QStringLiteral("Server") + QString::number(i), QString(), file);
        if (!host.isEmpty())
            Combo1->AddItem(host);
    }
    if (Combo1->ListCount() > 0)
        Combo1->setListIndex(0);
    if (CommonModule::GetIniString(kServerSection, QStringLiteral("Lock"), QStringLiteral("False"),
                                   installedServerFile())
        == QStringLiteral("True"))
        Combo1->setLocked(true);
}

void ClientForm::SaveServerList()
{
    const QString name = QStringLiteral("Vozur.dat");
    QString file, cause;
    try {
        file = DataFileToWrite(name);
    } catch (const vb::RuntimeError& e) {
        cause = e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description();
    }
    // Once cause is set, later writes do nothing, so one failure leads to one message at the end.
    const auto write = [&](const QString& key, const QString& value) {
        if (cause.isEmpty() && !platform::WritePrivateProfileString(kServerSection, key, value, file))
            cause = vb::errorDescription(platform::ProfileWriteError() ? platform::ProfileWriteError() : 75);
    };
    const QString text = Combo1->Text();
    // The old entries are cleared before the new order is written: with A, B, C listed and B
    // chosen, the file gets B, A, C and Count 3; a typed D gives D, A, B, C and Count 4.
    for (int i = 1; i <= Combo1->ListCount(); ++i)
        write(QStringLiteral("Server") + QString::number(i), QString());
    write(QStringLiteral("Server1"), text);
    int k = 2;
    for (int i = 0; i < Combo1->ListCount(); ++i)
        if (Combo1->List(i) != text)
            write(QStringLiteral("Server") + QString::number(k++), Combo1->List(i));
    write(QStringLiteral("Count"), QString::number(k - 1));
    if (!cause.isEmpty())
        vb::MsgBox(UserDataWriteFailure(QStringLiteral("サーバーの一覧"), name, cause), vb::vbExclamation, gAppTitle);
}

void ClientForm::OnSSCommand1Click()
{
    // Left true from an earlier run, it would make success() move files when this run brought no
    // banner.
    BannerDone = false;
    unsaved_.clear();
    if (!ValidMailAddr(Text1->Text())) {
        vb::MsgBox(QStringLiteral("メールアドレスを確認してください。"), vb::vbCritical);
        return;
    }
    storeSetting(QStringLiteral("mail"), Text1->Text());
    storeSetting(QStringLiteral("name"), Text2->Text());
    // Tested before the drawing is written and the button disabled, so the user can add the north
    // mark and press the button again.
    if (serviceKind_ == 1
        && CommonVozurModule::FindObjectOfKindAndCode(11, ObjKind::Bihin, BihinModule::GetNorthMarkDef()) == -1) {
        vb::MsgBox(QStringLiteral("風水診断には方位が必要です。方位はメニュー[入力]-[方位]で入力してください。"),
                   vb::vbCritical);
        return;
    }
    // Connect runs local event loops in which clicks still arrive; the disabled button keeps a
    // second exchange from starting inside the first.
    SSCommand1->setEnabled(false);
    state_ = StIdle;
    LoadPrevious = Check1->Value() != 0;

    // The copy goes to the user's private folder; it is no save of the
    // drawing, so unsaved edits still ask to be saved.
    try {
        TempPath = platform::privateTempFolder() + QStringLiteral("/_temp.qsz");
    } catch (const vb::RuntimeError&) {
        // Never into the installed data folder.
        QDir().mkpath(ownData());
        TempPath = ownData() + QStringLiteral("/_temp.qsz");
    }
    QFile::remove(TempPath);
    gWallPartsFile = Text2->Text().trimmed().isEmpty() ? Text1->Text() : Text2->Text();
    // The flag and the stamps frame this one write: the flag goes back to 0 and the stamps get
    // their former values whatever code the writer returns.
    gOmitSheetSection = -1;
    const vb::Array<int32_t> savedStamps = gChangeStampSaved;
    const int32_t written = WriteDrawing ? WriteDrawing(TempPath) : FileIOModule::WriteDrawingFile(TempPath, false);
    gChangeStampSaved = savedStamps;
    gOmitSheetSection = 0;
    if (written != 0)
        return;
    SaveServerList();
    storeSetting(QStringLiteral("mail"), Text1->Text());
    storeSetting(QStringLiteral("name"), Text2->Text());
    Connect();
}

void ClientForm::OnSSCommand2Click()
{
    SSCommand1->setEnabled(true);
    // Connect polls this flag in its waits and closes the socket itself; askResultAgain tests it
    // too.
    CancelFlag = true;
    retry_->stop();
    hide();
}

// ---- connecting ----------------------------------------------------------------------

void ClientForm::startConnecting()
{
    // closeSocket leaves this true; from here on the socket's events count again.
    closing_ = false;
    // Set before connectToHost, so that an error during the attempt is taken as a failed try and
    // not as a lost link.
    connecting_ = true;
    lineBuffer_.clear();
    bool ok = false;
    const uint p = port().trimmed().toUInt(&ok);
    // Text that is no number from 1 to 65535 turns into port 0; "10001" is used as it is.
    Winsock1->connectToHost(Combo1->Text().trimmed(), ok && p > 0 && p < 65536 ? quint16(p) : quint16(0));
}

void ClientForm::Connect()
{
    startConnecting();
    setStatus(QStringLiteral("サーバに接続中"));
    animation_ = true;
    // One clock covers all attempts, so retries share the one time limit.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // The local loop runs in steps of 20 ms, so socket signals, painting and the cancel button
        // work during the wait. OnWinsock1Error clears connecting_ when an attempt fails, which
        // ends the wait early.
        while (Winsock1->state() != QAbstractSocket::ConnectedState && connecting_ && clock.elapsed() < ConnectTimeoutMs) {
            QEventLoop wait;
            QTimer::singleShot(20, &wait, &QEventLoop::quit);
            wait.exec();
            if (CancelFlag) {
                connecting_ = false;
                animation_ = false;
                closeSocket();
                return;
            }
        }
        if (Winsock1->state() == QAbstractSocket::ConnectedState)
            break;
        if (clock.elapsed() >= ConnectTimeoutMs) {
            connecting_ = false;
            closeSocket();
            animation_ = false;
            vb::MsgBox(QStringLiteral("サーバが応答しません。サーバが停止しているか、アドレスが間違っている可能性があります。"),
                       vb::vbCritical);
            SSCommand1->setEnabled(true);
            setStatus(QString());
            return;
        }
        // The attempt failed early: try again after a breath.
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        pause.exec();
        if (CancelFlag) {
            animation_ = false;
            closeSocket();
            return;
        }
        // The socket has to be back in the unconnected state before connectToHost is called again.
        closeSocket();
        startConnecting();
    }
    connecting_ = false;
    setStatus(QStringLiteral("サーバに接続"));
    // This size is announced with PLAN, and it is also the point where SendFileData stops.
    FileSize = QFileInfo(TempPath).size();
    // The state changes before the command goes out, so the answer finds the right case in
    // reply().
    state_ = StUserReply;
    sendLine(QStringLiteral("USER 0001"));
    QFile::remove(QDir::current().filePath(QStringLiteral("sekisan.csv")));
}

void ClientForm::OnWinsock1Connect()
{
    if (state_ == StIdle)
        state_ = StConnected;
}

void ClientForm::sendLine(const QString& line)
{
    // With the link down the line is dropped silently; the error and close handlers deal with the
    // loss.
    if (Winsock1->state() == QAbstractSocket::ConnectedState)
        Winsock1->write(vb::toCp932(line) + "\r\n");
}

void ClientForm::closeSocket()
{
    // Our own closing is no event of the peer.
    closing_ = true;
    // abort() throws away unsent data, so a last command such as QUIT is flushed first.
    if (Winsock1->state() == QAbstractSocket::ConnectedState)
        Winsock1->flush();
    // abort() can emit disconnected at once; closing_ is already set, so OnWinsock1Close returns
    // without a message.
    Winsock1->abort();
}

// ---- replies -----------------------------------------------------------------------

void ClientForm::OnWinsock1DataArrival()
{
    const QByteArray bytes = Winsock1->readAll();
    if (bytes.isEmpty() || closing_)
        return;
    if (state_ == StRecvLoadIni || state_ == StRecvBanner || state_ == StRecvResult) {
        receivePiece(bytes);
        return;
    }
    // Replies may come in pieces or several at a time: a chunk with one full line and the start of
    // another yields one reply, and the rest waits for its line end.
    lineBuffer_ += bytes;
    for (;;) {
        // Tested on each turn, because the reply just handled may have switched to receiving a
        // file.
        if (state_ == StRecvLoadIni || state_ == StRecvBanner || state_ == StRecvResult) {
            // Bytes after the size line belong to the file.
            const QByteArray rest = std::exchange(lineBuffer_, QByteArray());
            if (!rest.isEmpty())
                receivePiece(rest);
            return;
        }
        const qsizetype end = lineBuffer_.indexOf('\n');
        if (end < 0 || closing_)
            return;
        QByteArray line = lineBuffer_.left(end);
        lineBuffer_.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        reply(vb::fromCp932(line));
    }
}

void ClientForm::refuse(const QString& line)
{
    // The line stays visible as the status; closeSocket marks the closing as ours, so no message
    // box follows.
    setStatus(line);
    closeSocket();
}

// Takes one reply line and moves the exchange on; the same code 200 means something else in each
// state. A usual run sends USER, PLAN with the size, the drawing's bytes, FUSI or ESTM, FILE LOAD
// and GETS LOAD, then FILE and GETS for the banner. Lines that arrive in a state without a case
// are ignored.
void ClientForm::reply(const QString& line)
{
    const QString code = line.left(3);
    const bool ok = code == QLatin1String("200");
    switch (state_) {
    case StUserReply:
        if (!ok) {
            refuse(line);
        } else if (LoadPrevious) {
            state_ = StRequestReply;
            sendLine(QStringLiteral("FILE ESTM"));
        } else {
            state_ = StPlanReply;
            sendLine(QStringLiteral("PLAN ") + QString::number(FileSize));
        }
        break;
    case StPlanReply:
        if (!ok) {
            refuse(line);
            break;
        }
        setStatus(QStringLiteral("プラン図送信") + QString::number(FileSize) + QStringLiteral("バイト"));
        Transferred = 0;
        sendFile_.setFileName(TempPath);
        sendFile_.open(QIODevice::ReadOnly);
        // SendFileData only loops in this state, and it handles events in which replies already
        // arrive.
        state_ = StSendPlan;
        SendFileData();
        break;
    case StSendPlan:
        if (!line.startsWith(QLatin1String("20")))
            break;
        setStatus(QStringLiteral("プラン図転送中 (%1/%2)").arg(Transferred).arg(FileSize));
        // The request follows the last byte of the drawing.
        if (Transferred < FileSize)
            break;
        sendFile_.close();
        state_ = StRequestReply;
        if (serviceKind_ == 0)
            sendLine(QStringLiteral("ESTM ") + Text1->Text().trimmed());
        else if (serviceKind_ == 1)
            sendLine(QStringLiteral("FUSI ") + Text1->Text().trimmed());
        break;
    case StRequestReply:
        if (ok) {
            state_ = StLoadReply;
            sendLine(QStringLiteral("FILE LOAD"));
            break;
        }
        setStatus(line);
        if (code == QLatin1String("421")) {
            // The link is closed and the state idle before the message box opens, so events
            // handled while it is open find a finished exchange.
            closeSocket();
            state_ = StIdle;
            vb::MsgBox(QStringLiteral("１日の利用回数を超えました。"), vb::vbCritical);
            SSCommand1->setEnabled(true);
            setStatus(QString());
            animation_ = false;
        }
        break;
    case StLoadReply:
        if (ok) {
            setStatus(QStringLiteral("LOAD.ini"));
            QDir().mkpath(ntemp());
            beginReceive(line, ntemp() + QStringLiteral("/load.ini"), kLoadIniLimit, StRecvLoadIni,
                         QStringLiteral("GETS LOAD"));
            break;
        }
        // No load.ini is on offer, which is a normal end: BannerDone is still false, so success()
        // only stops the animation.
        success();
        closeSocket();
        hide();
        // Lets the hidden window vanish from the screen before the message box blocks.
        QCoreApplication::processEvents();
        vb::MsgBox(QStringLiteral("正常に終了しました。"), vb::vbOKOnly);
        break;
    case StBannerReply:
        if (ok) {
            setStatus(QStringLiteral("banner"));
            beginReceive(line, ntemp() + QStringLiteral("/banner.") + bannerExt_, kBannerLimit, StRecvBanner,
                         QStringLiteral("GETS ") + bannerName_);
            break;
        }
        state_ = StResultReply;
        sendLine(QStringLiteral("FILE ESTM"));
        break;
    case StResultReply:
        if (ok) {
            setStatus(QStringLiteral("積算データ受信"));
            beginReceive(line, resultPartPath(), kResultLimit, StRecvResult, QStringLiteral("GETS ESTM"));
        } else if (code == QLatin1String("403")) {
            // Not ready yet: asked again after a pause, until cancelled.
            retry_->start(RetryDelayMs);
        } else {
            refuse(line);
        }
        break;
    default: break;
    }
}

void ClientForm::askResultAgain()
{
    // During the pause the user may have cancelled or the link may have ended, and then nothing is
    // sent.
    if (state_ == StResultReply && !CancelFlag)
        sendLine(QStringLiteral("FILE ESTM"));
}

bool ClientForm::beginReceive(const QString& line, const QString& path, qint64 limit, int16_t next,
                              const QString& gets)
{
    bool ok = false;
    // The size follows the three digit code: "200 5120" gives 5120. Further text after the number
    // makes the conversion fail, and the line is refused.
    const qint64 size = line.mid(3).trimmed().toLongLong(&ok);
    if (!ok || size < 0 || size > limit) {
        refuse(line);
        return false;
    }
    FileSize = size;
    recvFile_.close();
    QFile::remove(path);
    recvFile_.setFileName(path);
    if (!recvFile_.open(QIODevice::WriteOnly | QIODevice::Truncate) && next != StRecvResult) {
        // The banner cannot be kept: the exchange ends as without one, and
        // the user is told why once it has ended.
        keepFailure(recvFile_.errorString());
        state_ = StQuit;
        sendLine(QStringLiteral("QUIT"));
        return false;
    }
    Transferred = 0;
    state_ = next;
    progressHead_ = next == StRecvLoadIni ? QStringLiteral("LOAD.INI (")
                    : next == StRecvBanner ? QStringLiteral("banner (")
                                           : QStringLiteral("積算結果受信中 (");
    sendLine(gets);
    // For an empty file no bytes would arrive to finish the transfer, so it is finished here.
    if (FileSize == 0)
        pieceComplete();
    return true;
}

void ClientForm::receivePiece(const QByteArray& bytes)
{
    setStatus(progressHead_ + QString::number(Transferred) + QLatin1Char('/') + QString::number(FileSize) +
              QLatin1Char(')'));
    // Bytes beyond the announced size are no part of the file.
    const qint64 n = std::min<qint64>(bytes.size(), FileSize - Transferred);
    // With 900 of 1000 bytes received, a piece of 150 adds just 100.
    if (n > 0 && recvFile_.isOpen())
        recvFile_.write(bytes.constData(), n);
    Transferred += std::max<qint64>(n, 0);
    if (Transferred >= FileSize)
        pieceComplete();
}

void ClientForm::pieceComplete()
{
    // Closing flushes the buffer, so a full disk may show up only here.
    recvFile_.close();
    if ((state_ == StRecvLoadIni || state_ == StRecvBanner) && recvFile_.error() != QFileDevice::NoError) {
        keepFailure(recvFile_.errorString());
        QFile::remove(recvFile_.fileName());
        state_ = StQuit;
        sendLine(QStringLiteral("QUIT"));
        return;
    }
    switch (state_) {
    case StRecvLoadIni: {
        setStatus(QStringLiteral("BANNER受信"));
        const QString file = ntemp() + QStringLiteral("/load.ini");
        // Values cached from an earlier load.ini under the same path would otherwise be read
        // again.
        platform::clearProfileCache();
        bannerName_ = CommonModule::GetIniString(QStringLiteral("ORVA"), QStringLiteral("BANNER"), QString(), file);
        bannerExt_ = CommonModule::GetIniString(QStringLiteral("ORVA"), QStringLiteral("EXT"), QString(), file);
        // A banner whose extension could name another file is not fetched.
        if (!bannerName_.isEmpty() && validExtension(bannerExt_)) {
            state_ = StBannerReply;
            sendLine(QStringLiteral("FILE ") + bannerName_);
        } else {
            // After QUIT the server's closing of the link is expected, and OnWinsock1Close then
            // reports a normal end.
            state_ = StQuit;
            sendLine(QStringLiteral("QUIT"));
        }
        break;
    }
    case StRecvBanner:
        state_ = StIdle;
        // Set before success(), which moves the received files only when it is true.
        BannerDone = true;
        closeSocket();
        success();
        hide();
        QCoreApplication::processEvents();
        vb::MsgBox(QStringLiteral("正常に終了しました。"), vb::vbOKOnly);
        break;
    case StRecvResult: {
        state_ = StIdle;
        // The complete result replaces the old one at once.
        std::error_code e;
        std::filesystem::rename(resultPartPath().toStdString(), resultPath().toStdString(), e);
        setStatus(QStringLiteral("完了"));
        sendLine(QStringLiteral("QUIT"));
        closeSocket();
        animation_ = false;
        if (!e)
            platform::OpenWithDesktop(resultPath());
        if (BannerChanged)
            BannerChanged();
        // True only when the finished result is in place under its final name.
        OkFlag = !e;
        hide();
        break;
    }
    default: break;
    }
}

void ClientForm::SendFileData()
{
    sentBlocks_.clear();
    // Blocks hold 1024 bytes at most: 2500 bytes go out as 1024, 1024 and 452. The state is tested
    // as well because a lost link can change it during processEvents.
    while (Transferred < FileSize && state_ == StSendPlan) {
        const qint64 n = std::min<qint64>(FileSize - Transferred, 1024);
        const QByteArray block = sendFile_.read(n);
        if (block.size() != n) {
            // The copy changed under us: the service would wait for bytes
            // that never come.
            refuse(QStringLiteral("プラン図を読めません。"));
            return;
        }
        Winsock1->write(block);
        sentBlocks_.push_back(n);
        // Counted before events are handled, since a reply handled there compares Transferred with
        // FileSize.
        Transferred += n;
        QCoreApplication::processEvents();
    }
}

// ---- end of the link ---------------------------------------------------------------------

void ClientForm::OnWinsock1Error()
{
    if (connecting_) {
        // An attempt failed: the connection wait tries again.
        connecting_ = Winsock1->state() != QAbstractSocket::UnconnectedState;
        return;
    }
    if (Winsock1->error() == QAbstractSocket::RemoteHostClosedError)
        return;   // the closing itself follows
    OnWinsock1Close();
}

void ClientForm::OnWinsock1Close()
{
    if (closing_ || connecting_)
        return;
    sendFile_.close();
    if (recvFile_.isOpen()) {
        recvFile_.close();
        // An unfinished result never replaces the old one.
        if (state_ == StRecvResult)
            QFile::remove(resultPartPath());
    }
    const QString again = QStringLiteral("\r\n") + QStringLiteral("しばらく後でもう一度接続してください。");
    switch (state_) {
    case StIdle: break;
    case StUserReply:
        vb::MsgBox(QStringLiteral("接続が拒否されました。サーバが混んでいる可能性があります。") + again, vb::vbCritical);
        break;
    case StQuit:
        vb::MsgBox(QStringLiteral("正常に終了しました。"), vb::vbOKOnly);
        // exchange() empties the text as it is shown, so a failure to keep the banner is reported
        // once, after the exchange itself.
        if (!unsaved_.isEmpty())
            vb::MsgBox(std::exchange(unsaved_, QString()), vb::vbExclamation);
        break;
    default:
        vb::MsgBox(QStringLiteral("接続が切れました。サーバがメンテナンスなどの理由で停止した可能性があります。") + again,
                   vb::vbCritical);
        break;
    }
    setStatus(QString());
    animation_ = false;
    state_ = StIdle;
    // A pending retry would otherwise ask for the result over a dead link.
    retry_->stop();
    SSCommand1->setEnabled(true);
    closeSocket();
}

void ClientForm::success()
{
    animation_ = false;
    if (!BannerDone)
        return;
    // Read from the received copy, which the loop below moves away.
    const QString ext = CommonModule::GetIniString(QStringLiteral("ORVA"), QStringLiteral("EXT"), QString(),
                                                   ntemp() + QStringLiteral("/load.ini"));
    if (!validExtension(ext))
        return;
    // Both files lie in the user's folder: each is replaced at once.
    for (const QString& name : {QStringLiteral("load.ini"), QStringLiteral("banner.") + ext}) {
        std::error_code e;
        std::filesystem::rename(QFile::encodeName(ntemp() + u'/' + name).toStdString(),
                                QFile::encodeName(ownData() + u'/' + name).toStdString(), e);
        // load.ini goes first; if it cannot be moved, the loop ends and the old banner stays with
        // the old load.ini.
        if (e) {
            vb::MsgBox(UserDataWriteFailure(QStringLiteral("バナー"), name, QString::fromLocal8Bit(e.message())),
                       vb::vbExclamation);
            break;
        }
    }
    // The cache goes before the hook runs, so that readers of load.ini get the new values.
    platform::clearProfileCache();
    if (BannerChanged)
        BannerChanged();
}

void ClientForm::keepFailure(const QString& cause)
{
    const QString path = recvFile_.fileName();
    // A file of the user's data folder is named by its path below that folder, such as
    // ntemp/load.ini; the + 1 skips the slash.
    const QString name = platform::isUserDataFile(path) ? path.mid(ownData().size() + 1) : path;
    unsaved_ = UserDataWriteFailure(QStringLiteral("バナー"), name, cause);
}

// The folder is kept for the whole program, not per form, so it stays set until the next call.
void ClientForm::SetResultFolder(const QString& folder) { gResultFolder = folder; }
QString ClientForm::ResultPath() { return resultPath(); }
