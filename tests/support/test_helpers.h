#pragma once
// Small helpers the tests share: the VB error a call raises, and a
// file's bytes.
#include <QByteArray>
#include <QFile>
#include <QString>

#include "platform/vb/error.h"

// The number of the VB run-time error the call throws; 0 when it throws none.
template <typename F>
int errorOf(F&& f)
{
    try {
        f();
    } catch (const vb::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// The whole file; empty when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
