// Fuzz target of the initial-settings file readers: any bytes read as the
// text form and as the older binary form without a crash, and a failed read
// leaves the settings it was given as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include "estimate/outline/sekkei_gaiyo_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = [] {
        // No database: the older form's names cannot be looked up, so its
        // read ends there, after every byte of the file was taken.
        gMasterDBPath = QDir::tempPath() + QStringLiteral("/vozur-fuzz-no-such.mfl");
        return QDir::tempPath() + QStringLiteral("/vozur-fuzz-bsd-%1.bsd").arg(QCoreApplication::applicationPid());
    }();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    InitSettingRec given;
    given.FileName = QStringLiteral("given");
    given.Values[2] = 7;
    InitSettingRec set = given;
    if (!SekkeiGaiyoModel::ReadSheetSetFile(path, set) && !(set == given))
        std::abort();
    if (SekkeiGaiyoModel::ReadSheetSetFile(path, set) && (set.Values[9] < 1 || set.Entries.ubound() != set.Values[9]))
        std::abort();
    InitSettingRec old = given;
    QString error;
    if (!SekkeiGaiyoModel::ReadOldSheetSetFile(path, old, error) && !(old == given))
        std::abort();
    return 0;
}
