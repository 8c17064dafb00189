#pragma once
// Checks a detached OpenPGP signature against a keyring of trusted public
// keys with gpgv, before downloaded code is run.
#include <QString>

namespace platform {

enum class SignatureCheck {
    Valid,       // signed by a key of the keyring
    NoKeyring,   // the keyring file is missing: nothing can be trusted
    NoVerifier,  // gpgv is not installed
    Invalid,     // a bad or missing signature, or a key that is not in the keyring
};

SignatureCheck VerifyDetachedSignature(const QString& file, const QString& signature, const QString& keyring);

} // namespace platform
