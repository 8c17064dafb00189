#pragma once
// Model files that cannot be read, put where a good one was: what a user's
// data folder may hold after a failed copy, a stray folder or a pipe.
#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace BadModel {

enum class Kind { Missing, Folder, Pipe, Empty, Garbage, Truncated, HugeCount };

struct Case {
    Kind kind;
    const char* label;
};

inline constexpr Case kCases[] = {
    {Kind::Missing, "missing"},   {Kind::Folder, "folder"},       {Kind::Pipe, "pipe"},
    {Kind::Empty, "empty"},       {Kind::Garbage, "garbage"},     {Kind::Truncated, "truncated"},
    {Kind::HugeCount, "claims 99,999,999 faces"},
};

// A text model of one face more than the reader would stop at, were the
// count its header gives no limit: the part the truncated case keeps.
inline QByteArray goodTdd()
{
    QByteArray t = "Head{\r\nVer=1.03\r\nFaceMax= 2 \r\nDataMax= 3 \r\nMinVertex= 0 , 0 , 0 \r\n"
                   "MaxVertex= 100 , 100 , 0 \r\n}\r\nParts{\r\nIndex=0\r\n}\r\n";
    for (int i = 0; i < 2; ++i)
        t += "Face{\r\nVertexMax= 4 \r\nVertex= 0 , 0 , 0 \r\nVertex= 100 , 0 , 0 \r\n"
             "Vertex= 100 , 100 , 0 \r\nVertex= 0 , 100 , 0 \r\nIndex= "
             + QByteArray::number(i + 1) + " \r\nColorType=0\r\n}\r\n";
    return t;
}

// Replaces whatever is at path by the bad thing; good is the file a
// truncated copy is cut from. False when it could not be made.
inline bool put(const QString& path, Kind kind, const QByteArray& good = goodTdd())
{
    const QFileInfo info(path);
    if (info.isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    QDir().mkpath(info.path());
    auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    switch (kind) {
    case Kind::Missing: return !QFileInfo::exists(path);
    case Kind::Folder: return QDir().mkpath(path);
    case Kind::Pipe: return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Kind::Empty: return write(QByteArray());
    case Kind::Garbage: return write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage\xff\xfe", 26));
    case Kind::Truncated: {
        // Cut inside the last face: the header promises more than is there.
        const qsizetype cut = good.lastIndexOf("Face{") + 20;
        return cut > 20 && write(good.left(cut));
    }
    case Kind::HugeCount: return write("Head{\r\nVer=1.03\r\nFaceMax= 99999999 \r\nDataMax= 100000000 \r\n}\r\n");
    }
    return false;
}

} // namespace BadModel
