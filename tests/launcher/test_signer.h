/*
 * Drives the gpg command line tool in a temporary home folder. The constructor generates a signing
 * key and reads back its public half; sign() writes its input to a file there and returns what gpg
 * puts beside it. Each process gets GNUPGHOME from env(), which keeps the user's own keys out of
 * it. A set-up that fails leaves the keyring empty, so callers check ready() before they use the
 * object.
 */
#pragma once
// A throwaway OpenPGP key for the update tests: made once per run in a
// private GnuPG home, its public half exported as the keyring the launcher
// trusts, and detached signatures made with it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class TestSigner {
public:
    static TestSigner& instance()
    {
        static TestSigner s;
        return s;
    }
    bool ready() const { return !keyring_.isEmpty(); }
    // The exported public key, a keyring that gpgv takes.
    QByteArray keyring() const { return keyring_; }
    // The detached binary signature of `content`; empty when it failed.
    QByteArray sign(const QByteArray& content)
    {
        const QString in = home_.filePath(QStringLiteral("in.bin"));
        const QString sig = in + QStringLiteral(".sig");
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return {};
        f.close();
        // Each call reuses the same two file names, so the previous signature is removed before it
        // could be taken for the new one.
        QFile::remove(sig);
        if (!gpg({QStringLiteral("--detach-sign"), QStringLiteral("-o"), sig, in}))
            return {};
        QFile s(sig);
        return s.open(QIODevice::ReadOnly) ? s.readAll() : QByteArray();
    }

    ~TestSigner()
    {
        // gpg leaves an agent running in the background for this home. It is stopped here because
        // home_ is deleted right after this body.
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(QStringLiteral("gpgconf"), {QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
        p.waitForFinished(10000);
    }

private:
    TestSigner()
    {
        if (!home_.isValid())
            return;
        QFile::setPermissions(home_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!gpg({QStringLiteral("--quick-gen-key"), QStringLiteral("Update test <update@test.invalid>"),
                  QStringLiteral("ed25519"), QStringLiteral("sign"), QStringLiteral("never")}))
            return;
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(QStringLiteral("gpg"), {QStringLiteral("--batch"), QStringLiteral("--export")});
        if (p.waitForFinished(60000) && p.exitCode() == 0)
            keyring_ = p.readAllStandardOutput();
    }
    QProcessEnvironment env() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("GNUPGHOME"), home_.path());
        return e;
    }
    bool gpg(QStringList args)
    {
        // Prepending builds the list backwards; gpg sees --batch --yes --passphrase ""
        // --pinentry-mode loopback and then the command. The empty passphrase through loopback
        // avoids a prompt.
        args.prepend(QStringLiteral("loopback"));
        args.prepend(QStringLiteral("--pinentry-mode"));
        args.prepend(QString());
        args.prepend(QStringLiteral("--passphrase"));
        args.prepend(QStringLiteral("--yes"));
        args.prepend(QStringLiteral("--batch"));
        QProcess p;
        p.setProcessEnvironment(env());
        p.start(QStringLiteral("gpg"), args);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir home_;
    QByteArray keyring_;
};
