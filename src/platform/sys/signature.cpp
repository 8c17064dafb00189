/*
 * Runs the external gpgv program on a file and its detached signature and reduces the outcome to
 * one SignatureCheck, testing keyring, verifier and input files in that order before a process is
 * started.
 */
#include "platform/sys/signature.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

SignatureCheck VerifyDetachedSignature(const QString& file, const QString& signature, const QString& keyring)
{
    if (!QFileInfo(keyring).isFile())
        return SignatureCheck::NoKeyring;
    const QString gpgv = QStandardPaths::findExecutable(QStringLiteral("gpgv"));
    if (gpgv.isEmpty())
        return SignatureCheck::NoVerifier;
    if (!QFileInfo(signature).isFile() || !QFileInfo(file).isFile())
        return SignatureCheck::Invalid;
    QProcess p;
    // The keyring is named by its full path: gpgv would look a bare name up in its own home.
    p.start(gpgv, {QStringLiteral("--quiet"), QStringLiteral("--keyring"), QFileInfo(keyring).absoluteFilePath(),
                   QStringLiteral("--"), signature, file});
    // A gpgv that fails to start makes waitForFinished return false as well, so it ends as
    // Invalid, just like a run of more than 60 seconds.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return SignatureCheck::Invalid;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? SignatureCheck::Valid
                                                                        : SignatureCheck::Invalid;
}

} // namespace platform
