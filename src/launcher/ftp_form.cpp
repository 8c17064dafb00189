/*
 * Runs one update check against the FTP server named in heimen.ini, behind a small progress
 * window. GoUpdate drives the work: it asks for the remote file's time and size, downloads a newer
 * file to temp.bin, checks its detached signature and renames it over the local updater.
 * OnFormLoad has to run first, since it resets the flags and sets the host, folder and names that
 * GoUpdate uses. The stop button and the transfer callbacks share cancelled_, while verifyUpdater
 * and install leave their outcome in lastError_ and done_, from which GoUpdate picks its closing
 * message.
 */
#include "launcher/ftp_form.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "launcher/main_module.h"
#include "platform/sys/signature.h"
#include "platform/draw/picturebox.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/sys/ftp.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

namespace {

const QString kNoUpdateNeeded = QStringLiteral("アップデートの必要はありません。");
const QString kUpdateFailed = QStringLiteral("アップデートに失敗しました。");

QString heimenIni() { return MainModule::ProgramFolder() + QStringLiteral("/heimen.ini"); }

// A folder or file of the program folder, found without regard to letter
// case; the name as written when there is none.
QString programFile(const QString& name)
{
    // The fallback to the plain path lets callers name a file that does not exist yet, such as the
    // first local updater.
    const QString path = MainModule::ProgramFolder() + u'/' + name;
    return platform::findIgnoringCase(path).value_or(path);
}

// Download, signature check and install each work out this path anew, so it must not change
// between them. rename() does not cross file systems, so install also needs this folder and the
// updater's on the same one.
QString tempBinPath() { return programFile(QStringLiteral("data")) + QStringLiteral("/temp.bin"); }

// Halves to the even neighbour, as the original's rounding.
int roundHalfEven(double v) { return int(std::nearbyint(v)); }

} // namespace

// An absent or blank entry gives an empty string, and the launcher window then hides its update
// button.
QString FTPForm::UpdateHost()
{
    return platform::GetPrivateProfileString(QStringLiteral("PROGRAM"), QStringLiteral("UpdateHost"), QString(),
                                             heimenIni())
        .trimmed();
}

FTPForm::FTPForm()
{
    setCaption(QStringLiteral("アップデート"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    // The client area holds the controls (down to the button's bottom).
    resize(platform::twipsToPixels(4470 - 90), platform::twipsToPixels(1185));

    // Move takes twips here, while setGeometry below takes pixels and needs the conversion. The
    // client area is 4470 - 90 = 4380 twips wide, which is where the right-hand label ends: 3735 +
    // 645.
    auto label = [this](const QString& caption, int left, int top, int width, int height) {
        auto* l = new platform::Label(this, caption);
        l->Move(left, top, width, height);
        l->setAlignment(platform::vbCenter);
        l->setStyleSheet(QStringLiteral("background: transparent;"));
        return l;
    };
    Label1 = label(QStringLiteral("0"), 75, 45, 285, 240);
    // Ends at the client area's right edge instead of past it.
    Label2 = label(QStringLiteral("100％"), 3735, 45, 645, 240);
    Picture1 = new platform::PictureBox(this);
    Picture1->setGeometry(platform::twipsToPixels(165), platform::twipsToPixels(330), platform::twipsToPixels(4140),
                          platform::twipsToPixels(285));
    Picture1->setAutoRedraw(true);
    // DrawProgress depends on this white. Colours hold red in the lowest byte, so 0xFFFFFF XOR
    // 0x00FFFF gives 0xFF0000, blue, and the black text gives 0x00FFFF, yellow.
    Picture1->setBackColor(0xFFFFFF);
    Label3 = new platform::Label(this, QStringLiteral("ファイルサイズ"));
    Label3->Move(180, 825, 1200, 285);
    Label3->setAutoSize(true);
    lblFileSize = label(QStringLiteral("-"), 1395, 825, 1590, 285);
    Command1 = new platform::CommandButton(this, QStringLiteral("中止"));
    Command1->Move(3225, 825, 1080, 270);
    Command1->Click = [this] { OnCommand1Click(); };
}

// Defined here because the header only forward-declares FtpSession, and the unique_ptr needs the
// complete type to delete it.
FTPForm::~FTPForm() = default;

// Clears what an earlier run left behind, so that an old stop or an old success does not decide
// the next run's message.
void FTPForm::OnFormLoad()
{
    connected_ = false;
    session_.reset();
    cancelled_ = false;
    lastError_ = 0;
    done_ = false;
    server_.clear();
    port_ = 21;
    // A host entry that cannot be split counts as no server, so nothing of a half-read entry is
    // used.
    if (!platform::SplitHostPort(UpdateHost(), server_, port_))
        server_.clear();
    user_ = QStringLiteral("ftp");
    password_ = QStringLiteral("portalon@example.com");
    // The names differ on the two sides: Update3.EXE on the server is stored as Update.EXE here.
    localName_ = QStringLiteral("Update.EXE");
    serverName_ = QStringLiteral("Update3.EXE");
    // No separator is put between the two parts, so UpdatePath must end in a slash: "/pub/" gives
    // "/pub/orva".
    serverFolder_ = platform::GetPrivateProfileString(QStringLiteral("PROGRAM"), QStringLiteral("UpdatePath"),
                                                      QStringLiteral("/pub/"), heimenIni())
                    + QStringLiteral("orva");
    centerOnScreen();
}

// The flag is set even when no session exists. Once it is set the progress callbacks return false,
// and GoUpdate reports a stop instead of a failure.
void FTPForm::OnCommand1Click()
{
    cancelled_ = true;
    if (session_)
        session_->cancel();
}

// localName_ is empty until OnFormLoad has run, hence the default name.
QString FTPForm::UpdaterPath() const { return programFile(localName_.isEmpty() ? QStringLiteral("Update.EXE") : localName_); }

// With the file gone, localUpdaterTime falls back to 1990 and the next check downloads again.
void FTPForm::DelUpdateFile() { QFile::remove(UpdaterPath()); }

// A missing updater counts as dated 1990, so a server file with any later date is fetched.
QDateTime FTPForm::localUpdaterTime() const
{
    const QFileInfo local(UpdaterPath());
    if (local.isFile())
        return local.lastModified().toUTC();
    return QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC);
}

void FTPForm::GoUpdate()
{
    platform::FtpOptions options;
    options.host = server_;
    options.port = port_;
    options.user = user_;
    options.password = password_;
    options.stallSeconds = MainModule::gUpdateStallSeconds;
    // Kept as a member so that the stop button can reach it and verifyUpdater can fetch the
    // signature through the same session.
    session_ = std::make_unique<platform::FtpSession>(options);

    platform::FtpFileInfo info;
    bool failed = false;
    if (session_->stat(serverFolder_, serverName_, info)) {
        connected_ = true;
        // Newer by whole seconds: the server tells no finer time.
        const QDateTime local = localUpdaterTime();
        // A local time of 12:00:05.9 and a server time of 12:00:05 count as equal. The server's
        // time is not copied to the download, so an installed updater carries the time it was
        // written here.
        if (info.modified.isValid() && info.modified.toSecsSinceEpoch() > local.toSecsSinceEpoch()) {
            // Whole kilobytes plus one: 2048 bytes show as 3KB, and an unknown (negative) size
            // shows as 1KB.
            lblFileSize->setCaption(QString::number(std::max<qint64>(info.size, 0) / 1024 + 1) + QStringLiteral("KB"));
            if (DownloadUpdater(info.size)) {
                // Downloaded code runs only when its signature verifies against the trusted key.
                if (verifyUpdater())
                    failed = !install();
                else
                    QFile::remove(tempBinPath());
            } else {
                failed = !cancelled_;
            }
        }
    } else {
        switch (session_->error()) {
        case platform::FtpError::HostNotFound:
            lastError_ = 12007;
            vb::MsgBox(QStringLiteral("インターネットに接続していないのでアップデートを中止しました。"), vb::vbCritical);
            return;
        case platform::FtpError::ConnectFailed:
            lastError_ = 12029;
            vb::MsgBox(QStringLiteral("アップデートサーバに接続できません。"), vb::vbCritical);
            cleanUp();
            return;
        // Neither case counts as a failure. A file missing on the server ends in the message that
        // no update is needed.
        case platform::FtpError::NotFound:
        case platform::FtpError::Cancelled:
            break;
        default:
            failed = true;
            break;
        }
    }
    // Report.
    if (cancelled_)
        vb::MsgBox(QStringLiteral("アップデートを中止しました。"));
    else if (failed)
        vb::MsgBox(kUpdateFailed, vb::vbCritical);
    else if (lastError_ == 0 && !done_)
        vb::MsgBox(kNoUpdateNeeded);
    cleanUp();
}

// done_ and lastError_ are kept, as the caller reads IsEnd after the window has been hidden.
void FTPForm::cleanUp()
{
    session_.reset();
    connected_ = false;
    hide();
}

// A negative size means that the server gave none: the bar then stays at 0% and the final size
// comparison is skipped.
bool FTPForm::DownloadUpdater(qint64 size)
{
    // An empty updater is never put in place.
    if (size == 0)
        return false;
    const QString temp = tempBinPath();
    QFile::remove(temp);
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    qint64 received = 0;
    shownPercent_ = -1;
    DrawProgress(0);
    const bool ok = session_->download(
        serverFolder_, serverName_,
        [&](const char* data, qint64 n) { return out.write(data, n) == n; },
        [&](qint64 total) {
            // The callback receives the running total, not the size of the last block.
            received = total;
            // Exact halves go to the even number: 1 of 8 bytes is 12.5 and shows 12%, 3 of 8 is
            // 37.5 and shows 38%.
            const int percent = size > 0 ? roundHalfEven(double(received) / double(size) * 100.0) : 0;
            if (percent != shownPercent_)
                DrawProgress(percent);
            return !cancelled_;
        });
    // Forced to disk before install can rename the file, so that the name of the updater does not
    // come to stand for data not yet written.
    bool written = out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    written = written && out.error() == QFileDevice::NoError;
    // A transfer cut short, one that brought nothing and one the disk did
    // not take all of are failures, whatever the server said.
    return ok && written && !cancelled_ && received > 0 && (size < 0 || received == size);
}

QString FTPForm::UpdateKeyring()
{
    const QString named = platform::GetPrivateProfileString(QStringLiteral("PROGRAM"), QStringLiteral("UpdateKey"),
                                                            QString(), heimenIni());
    if (named.isEmpty())
        return programFile(QStringLiteral("data")) + QStringLiteral("/update-key.gpg");
    // A relative name is looked up in the program folder, an absolute one is taken as it stands.
    return QFileInfo(named).isAbsolute() ? named : programFile(named);
}

// A signature that could not be fetched counts as Invalid without asking the verifier. Each
// refusal shows its own message here.
bool FTPForm::verifyUpdater()
{
    const QString sig = tempBinPath() + QStringLiteral(".sig");
    QFile::remove(sig);
    QFile out(sig);
    bool fetched = false;
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // A block that would take the signature past 65536 bytes is refused, which makes the fetch
        // fail.
        fetched = session_->download(
            serverFolder_, serverName_ + QStringLiteral(".sig"),
            [&](const char* data, qint64 n) { return out.size() + n <= 65536 && out.write(data, n) == n; },
            [&](qint64) { return !cancelled_; });
        out.close();
    }
    const platform::SignatureCheck check =
        fetched ? platform::VerifyDetachedSignature(tempBinPath(), sig, UpdateKeyring()) : platform::SignatureCheck::Invalid;
    QFile::remove(sig);
    if (check == platform::SignatureCheck::Valid)
        return true;
    QString why;
    switch (check) {
    case platform::SignatureCheck::NoKeyring:
        why = QStringLiteral("署名を確かめる公開鍵がありません（") + UpdateKeyring() + QStringLiteral("）。");
        break;
    case platform::SignatureCheck::NoVerifier:
        why = QStringLiteral("署名を確かめる gpgv がありません（Debian のパッケージ gpgv）。");
        break;
    default:
        why = QStringLiteral("署名が正しくないか、ありません。");
        break;
    }
    // Keeps GoUpdate from adding that no update is needed; its failed flag stays false after a
    // refused signature.
    lastError_ = -1;
    vb::MsgBox(QStringLiteral("ダウンロードした更新プログラムの署名を確認できないため、実行しません。\n") + why,
               vb::vbCritical);
    return false;
}

bool FTPForm::install()
{
    // Renamed over the old updater, which stays until the new one is whole.
    const QString target = UpdaterPath();
    if (std::rename(QFile::encodeName(tempBinPath()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    // A downloaded file has no execute bit. The owner's bits are added to those present, so
    // rw-r--r-- becomes rwxr--r--.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    done_ = true;
    return true;
}

// The text has to be printed before the bar, because the XOR box recolours what is already there.
// Storing the percentage lets the download callback skip redraws that would change nothing.
void FTPForm::DrawProgress(int percent)
{
    shownPercent_ = percent;
    const QString text = QString::number(percent) + u'%';
    const double width = Picture1->ScaleWidth(), height = Picture1->ScaleHeight();
    const double barEnd = std::nearbyint(percent * width / 100.0);
    Picture1->Cls();
    Picture1->setDrawMode(13);
    Picture1->setForeColor(0x000000);
    Picture1->setCurrentX((width - Picture1->TextWidth(text)) / 2);
    Picture1->setCurrentY((height - Picture1->TextHeight(text)) / 2);
    Picture1->Print(text);
    // XOR: the white under the bar shows blue, the black text in it yellow.
    Picture1->setDrawMode(7);
    if (barEnd > 0)
        Picture1->Line(0, 0, barEnd, height, 0x00FFFF, platform::Canvas::LineBox::BF);
    Picture1->setDrawMode(13);
    Picture1->Refresh();
}
