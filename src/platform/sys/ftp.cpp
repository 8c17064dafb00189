/*
 * Fetches files, and their size and time, over FTP by driving libcurl's multi interface from a
 * nested Qt event loop. stat and download both go through run, which builds the address, sets up
 * an easy handle, adds it to the multi handle and waits. curl names the sockets and the timeout it
 * wants through onSocket and onTimer; the notifiers and timers made from them call back into curl,
 * and collect ends the wait when the transfer is done. The multi handle outlives a transfer, so
 * the next one can reuse the control connection.
 */
#include "platform/sys/ftp.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include <curl/curl.h>

#include <QEventLoop>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QUrl>

namespace platform {

namespace {

// curl_global_init has to precede other curl calls; the once flag lets each session's constructor
// call this while the setup runs a single time per process.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// ASCII only, so a name in another script must come in its encoded ASCII form. Characters with a
// meaning in an address, such as '@', '/' and '%', are refused.
bool isNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
           || c == u'-' || c == u'_';
}

bool isV6Char(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u':'
           || c == u'.';
}

// The host as it goes into an address: a plain name or IPv4 address as it
// is, an IPv6 address in brackets; empty for anything else.
QString urlHost(const QString& host)
{
    QString h = host;
    if (h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.size() - 2);
    if (h.isEmpty() || h.startsWith(u'-') || h.startsWith(u'.'))
        return {};
    // A colon can only belong to an IPv6 address here, since the port is passed separately. Both
    // "::1" and "[::1]" come out as "[::1]".
    if (h.contains(u':')) {
        for (QChar c : h)
            if (!isV6Char(c))
                return {};
        return u'[' + h + u']';
    }
    for (QChar c : h)
        if (!isNameChar(c))
            return {};
    return h;
}

} // namespace

// host and port are written only after every check has passed, so a false return leaves both as
// they were. "[::1]:2121" gives "::1" and 2121; "host:" fails because a colon promises a port.
bool SplitHostPort(const QString& text, QString& host, int& port)
{
    const QString t = text.trimmed();
    QString h = t;
    QString p;
    bool portGiven = false;
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close < 0)
            return false;
        h = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        // Only a colon may follow the bracket: "[::1]21" is refused rather than read as a port.
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return false;
        portGiven = !rest.isEmpty();
        p = rest.mid(1);
    } else if (t.count(u':') == 1) {
        // One colon: name or IPv4 address and port. More: a bare IPv6 address.
        h = t.section(u':', 0, 0);
        p = t.section(u':', 1);
        portGiven = true;
    }
    if (h.isEmpty())
        return false;
    if (portGiven) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok || n < 1 || n > 65535)
            return false;
        port = n;
    }
    host = h;
    return true;
}

QByteArray FtpSession::buildUrl(const QString& host, int port, const QString& folder, const QString& name)
{
    const QString h = urlHost(host);
    if (h.isEmpty() || port < 1 || port > 65535 || name.isEmpty() || name.contains(u'/'))
        return {};
    QByteArray path;
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    // A leading "%2F" is decoded by curl into the '/' that makes the folder absolute; a plain
    // slash there would only separate address and path. "/pub/a b" with "x.txt" becomes
    // "%2Fpub/a%20b/x.txt".
    if (folder.startsWith(u'/'))
        path += "%2F";
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            path += '/';
        path += QUrl::toPercentEncoding(parts[i]);
    }
    // No separator after a bare "%2F": the root folder gives "%2Fx.txt", without an empty
    // component in between. An empty folder gives just the name.
    if (!path.isEmpty() && path != "%2F")
        path += '/';
    path += QUrl::toPercentEncoding(name);
    return "ftp://" + h.toUtf8() + ':' + QByteArray::number(port) + '/' + path;
}

// State of one session. curl keeps raw pointers to this object for its callbacks, so it must stay
// at one address for as long as the multi handle lives.
struct FtpSession::Impl {
    // A QSocketNotifier watches one direction, hence two per socket. Each is made when curl first
    // asks for that direction and afterwards only switched on and off.
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    FtpOptions options;
    CURLM* multi = nullptr;
    QTimer timer;
    // Restarted by every byte that comes in; when it runs out the transfer
    // has stalled. (curl's own low-speed check averages over seconds.)
    QTimer watchdog;
    QTimer kick;
    bool stalled = false;
    std::unordered_map<curl_socket_t, Watch> watches;
    // Points at a local of run and is set only while run is working; the callbacks test it before
    // they quit or kick.
    QEventLoop* loop = nullptr;
    CURL* easy = nullptr;
    bool finished = false;
    CURLcode result = CURLE_OK;
    bool cancelled = false;
    bool sinkRefused = false;
    bool loggedIn = false;        // this transfer saw the login accepted
    bool greeted = false;         // this transfer opened a control connection
    // Kept from one transfer to the next, unlike loggedIn: run needs it when a reused connection
    // sends no login reply.
    bool sessionLoggedIn = false;
    qint64 received = 0;
    // Borrowed from download's arguments for the length of one call; null during stat.
    const Sink* sink = nullptr;
    const Progress* progress = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    void act(curl_socket_t fd, int events)
    {
        // Control replies do not pass through onWrite, so a readable socket counts as a sign of
        // life too. A timeout call has no event bits and leaves the watchdog running.
        if (events & CURL_CSELECT_IN)
            watchdog.start();
        int running = 0;
        curl_multi_socket_action(multi, fd, events, &running);
        collect();
    }

    // curl 7.88 may leave a transfer waiting on a data connection that it
    // named no socket for (its timer then says seconds): while nothing is
    // watched, curl is driven every few milliseconds until it names one.
    void kickIfUnwatched()
    {
        if (finished || !loop)
            return;
        for (const auto& [s, w] : watches)
            if ((w.read && w.read->isEnabled()) || (w.write && w.write->isEnabled()))
                return;
        // The timer is single-shot, but its handler calls collect, which comes back here, so the
        // kicks repeat until a notifier is enabled or the transfer ends.
        if (!kick.isActive())
            kick.start();
    }

    // Must follow each call that drives curl: completion is told only through this message queue.
    // The result is copied because the message does not outlive the handle's removal.
    void collect()
    {
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
                finished = true;
                result = m->data.result;
                if (loop)
                    loop->quit();
            }
        }
        kickIfUnwatched();
    }

    // The notifier is its own connection context, so the connection goes with it. The caller owns
    // it until drop or dropAllWatches deletes it.
    QSocketNotifier* notifier(curl_socket_t s, QSocketNotifier::Type type, int event)
    {
        auto* n = new QSocketNotifier(qintptr(s), type);
        QObject::connect(n, &QSocketNotifier::activated, n, [this, s, event] { act(s, event); });
        return n;
    }

    static void drop(QSocketNotifier*& n)
    {
        if (!n)
            return;
        // It may be the one whose signal runs right now.
        n->setEnabled(false);
        n->deleteLater();
        n = nullptr;
    }

    void unwatch(curl_socket_t s)
    {
        auto it = watches.find(s);
        if (it == watches.end())
            return;
        drop(it->second.read);
        drop(it->second.write);
        watches.erase(it);
    }

    // curl calls this from within its own functions whenever its interest in a socket changes.
    // Going from reading to writing, for instance, disables the read notifier and creates or
    // enables the write one.
    static int onSocket(CURL*, curl_socket_t s, int what, void* userp, void*)
    {
        auto* d = static_cast<Impl*>(userp);
        if (what == CURL_POLL_REMOVE) {
            d->unwatch(s);
            return 0;
        }
        Watch& w = d->watches[s];
        const bool in = what & CURL_POLL_IN;
        const bool out = what & CURL_POLL_OUT;
        if (in && !w.read)
            w.read = d->notifier(s, QSocketNotifier::Read, CURL_CSELECT_IN);
        if (out && !w.write)
            w.write = d->notifier(s, QSocketNotifier::Write, CURL_CSELECT_OUT);
        if (w.read)
            w.read->setEnabled(in);
        if (w.write)
            w.write->setEnabled(out);
        return 0;
    }

    static int onTimer(CURLM*, long timeoutMs, void* userp)
    {
        auto* d = static_cast<Impl*>(userp);
        // A negative timeout cancels the timer. Zero fires on the next turn of the event loop, so
        // curl is not re-entered from its own callback. The cap of 86,400,000 ms fits an int,
        // which a 64-bit long may not.
        if (timeoutMs < 0)
            d->timer.stop();
        else
            d->timer.start(int(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
        return 0;
    }

    // Returning anything but the full byte count makes curl end with CURLE_WRITE_ERROR; the flags
    // tell run who stopped it. The sink goes before the progress call, so the count reported
    // covers only blocks the sink accepted.
    static size_t onWrite(char* data, size_t size, size_t count, void* userp)
    {
        auto* d = static_cast<Impl*>(userp);
        const size_t bytes = size * count;
        if (d->cancelled)
            return 0;
        if (d->sink && *d->sink && !(*d->sink)(data, qint64(bytes))) {
            d->sinkRefused = true;
            return 0;
        }
        d->received += qint64(bytes);
        d->watchdog.start();
        if (d->progress && *d->progress && !(*d->progress)(d->received)) {
            d->cancelled = true;
            return 0;
        }
        return bytes;
    }

    // FTP replies come through the header callback, one line each.
    static size_t onHeader(char* data, size_t size, size_t count, void* userp)
    {
        auto* d = static_cast<Impl*>(userp);
        const size_t bytes = size * count;
        // The data has no terminating zero and a line may be shorter than a code, so at most three
        // characters within the block are looked at.
        const std::string_view code(data, std::min<size_t>(bytes, 3));
        if (code == "230" || code == "202")
            d->loggedIn = true;
        else if (code == "220")
            d->greeted = true;
        return bytes;
    }

    void dropAllWatches()
    {
        for (auto& [s, w] : watches) {
            delete w.read;
            delete w.write;
        }
        watches.clear();
    }
};

FtpSession::FtpSession(const FtpOptions& options) : d(std::make_unique<Impl>())
{
    initCurlOnce();
    d->options = options;
    d->timer.setSingleShot(true);
    d->watchdog.setSingleShot(true);
    d->kick.setSingleShot(true);
    d->kick.setInterval(2);
    QObject::connect(&d->kick, &QTimer::timeout, &d->kick, [impl = d.get()] {
        // Drives curl without naming a socket, which is what is needed when none is watched. It
        // does not restart the watchdog, so a silent server still counts as stalled.
        int running = 0;
        curl_multi_perform(impl->multi, &running);
        impl->collect();
    });
    QObject::connect(&d->watchdog, &QTimer::timeout, &d->watchdog, [impl = d.get()] {
        impl->stalled = true;
        if (impl->loop)
            impl->loop->quit();
    });
    QObject::connect(&d->timer, &QTimer::timeout, &d->timer, [impl = d.get()] { impl->act(CURL_SOCKET_TIMEOUT, 0); });
    d->multi = curl_multi_init();
    if (d->multi) {
        // Set before a handle is added, because adding one already makes curl ask for a timeout.
        curl_multi_setopt(d->multi, CURLMOPT_SOCKETFUNCTION, &Impl::onSocket);
        curl_multi_setopt(d->multi, CURLMOPT_SOCKETDATA, d.get());
        curl_multi_setopt(d->multi, CURLMOPT_TIMERFUNCTION, &Impl::onTimer);
        curl_multi_setopt(d->multi, CURLMOPT_TIMERDATA, d.get());
    }
}

FtpSession::~FtpSession()
{
    // Goes first, while the watches and timers still exist: closing connections may call onSocket
    // and onTimer once more. Stopping the timer and deleting the notifiers then clears whatever
    // that left.
    if (d->multi)
        curl_multi_cleanup(d->multi); // closes a kept connection (QUIT)
    d->timer.stop();
    d->dropAllWatches();
}

// The flag is set before the loop is told to quit, so run finds it on waking. With no transfer
// running this has no effect, since run clears the flag at its start.
void FtpSession::cancel()
{
    d->cancelled = true;
    if (d->loop)
        d->loop->quit();
}

bool FtpSession::stat(const QString& folder, const QString& name, FtpFileInfo& info)
{
    info = FtpFileInfo();
    const bool ok = run(true, folder, name);
    curl_off_t size = -1, time = -1;
    // The values live in the easy handle, so they are read before it is cleaned up. curl reports
    // -1 for a size or time it was not told.
    if (ok) {
        curl_easy_getinfo(d->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
        curl_easy_getinfo(d->easy, CURLINFO_FILETIME_T, &time);
    }
    if (d->easy) {
        curl_easy_cleanup(d->easy);
        d->easy = nullptr;
    }
    if (!ok)
        return false;
    info.size = size < 0 ? -1 : qint64(size);
    if (time >= 0)
        info.modified = QDateTime::fromSecsSinceEpoch(qint64(time), Qt::UTC);
    return true;
}

bool FtpSession::download(const QString& folder, const QString& name, const Sink& sink, const Progress& progress)
{
    d->sink = &sink;
    d->progress = &progress;
    const bool ok = run(false, folder, name);
    d->sink = nullptr;
    d->progress = nullptr;
    if (d->easy) {
        curl_easy_cleanup(d->easy);
        d->easy = nullptr;
    }
    return ok;
}

// Performs one transfer and maps its outcome to error_ and errorString_. Once the transfer has
// been started, the easy handle stays in d->easy, so that stat can query it; the caller frees it.
bool FtpSession::run(bool bodyless, const QString& folder, const QString& name)
{
    error_ = FtpError::None;
    errorString_.clear();
    auto fail = [this](FtpError e, const QString& why) {
        error_ = e;
        errorString_ = why;
        return false;
    };
    if (d->loop)
        return fail(FtpError::Failed, QStringLiteral("a transfer is already running"));
    const QByteArray url = buildUrl(d->options.host, d->options.port, folder, name);
    if (url.isEmpty())
        return fail(FtpError::Failed, QStringLiteral("not an FTP address: %1 / %2 / %3").arg(d->options.host, folder, name));
    if (!d->multi)
        return fail(FtpError::Failed, QStringLiteral("the FTP functions cannot be opened"));
    CURL* easy = curl_easy_init();
    if (!easy)
        return fail(FtpError::Failed, QStringLiteral("the FTP functions cannot be opened"));

    const FtpOptions& o = d->options;
    const QByteArray user = o.user.toUtf8(), password = o.password.toUtf8();
    d->errorBuffer[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_PROXY, ""); // direct, whatever the environment says
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
    // Zero would select curl's own default timeout, so the smallest value passed is 1.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, o.connectTimeoutMs)));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(1, o.stallSeconds)));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, d->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, d.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, d.get());
    if (bodyless) {
        // No body means no file data is sent; FILETIME makes curl ask for the modification time.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(easy, CURLOPT_FILETIME, 1L);
    }

    d->easy = easy;
    d->finished = false;
    d->result = CURLE_OK;
    d->cancelled = false;
    d->sinkRefused = false;
    d->loggedIn = false;
    d->greeted = false;
    d->stalled = false;
    d->received = 0;
    // Covers connecting as well as data. With the defaults the 10 s connection limit runs out
    // before these 30 s.
    d->watchdog.setInterval(std::max(1, o.stallSeconds) * 1000);
    d->watchdog.start();
    QEventLoop loop;
    d->loop = &loop;
    if (curl_multi_add_handle(d->multi, easy) != CURLM_OK) {
        d->loop = nullptr;
        curl_easy_cleanup(easy);
        d->easy = nullptr;
        return fail(FtpError::Failed, QStringLiteral("the transfer cannot be started"));
    }
    // quit has no effect on a loop that is not running yet, so an outcome already reached has to
    // be caught before exec.
    if (!d->finished && !d->cancelled && !d->stalled)
        loop.exec();
    d->loop = nullptr;
    d->watchdog.stop();
    d->kick.stop();
    curl_multi_remove_handle(d->multi, easy);
    // Stopped after the removal, which may itself have set the timer again.
    d->timer.stop();

    // A kept connection (no greeting this time) logged in before.
    if (d->loggedIn)
        d->sessionLoggedIn = true;
    else if (d->sessionLoggedIn && !d->greeted)
        d->loggedIn = true;
    const CURLcode r = d->result;
    const QString why = d->errorBuffer[0] ? QString::fromUtf8(d->errorBuffer) : QString::fromUtf8(curl_easy_strerror(r));
    // Checked first, because a stop by the progress callback also shows up as CURLE_WRITE_ERROR.
    if (d->cancelled)
        return fail(FtpError::Cancelled, QStringLiteral("cancelled"));
    if (d->stalled && !d->finished)
        return fail(d->loggedIn ? FtpError::Stalled : FtpError::ConnectFailed,
                    QStringLiteral("no data for %1 seconds").arg(std::max(1, o.stallSeconds)));
    // Reached when something else ended the loop, such as the application quitting.
    if (!d->finished)
        return fail(FtpError::Failed, QStringLiteral("the transfer ended unfinished"));
    switch (r) {
    case CURLE_OK:
        return true;
    case CURLE_COULDNT_RESOLVE_HOST:
        return fail(FtpError::HostNotFound, why);
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
        return fail(FtpError::ConnectFailed, why);
    // curl reports a refused change of folder with this code, so a missing folder and a missing
    // file both end as NotFound.
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return fail(FtpError::NotFound, why);
    case CURLE_OPERATION_TIMEDOUT:
        return fail(d->loggedIn ? FtpError::Stalled : FtpError::ConnectFailed, why);
    case CURLE_WRITE_ERROR:
        return fail(FtpError::Failed, d->sinkRefused ? QStringLiteral("the received data could not be stored") : why);
    default:
        // A server that hangs up or talks nonsense before the login is one
        // that cannot be reached.
        return fail(d->loggedIn ? FtpError::Failed : FtpError::ConnectFailed, why);
    }
}

} // namespace platform
