#pragma once
// Files a user may open by mistake that are not drawings: each must fail to
// read instead of opening as an empty drawing under its name.
#include <cstdint>
#include <random>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "platform/io/binstream.h"

struct ForeignFile {
    const char* kind;
    QByteArray bytes;
};

namespace ForeignFiles {

inline QByteArray Png()
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(0x3366cc);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

inline QByteArray Random(std::size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    QByteArray bytes(qsizetype(size), '\0');
    for (char& c : bytes)
        c = char(gen() & 0xFF);
    return bytes;
}

// Tags and values as the drawing file writes them.
inline QByteArray Words(std::initializer_list<int16_t> words)
{
    platform::BinaryWriter w = platform::BinaryWriter::toMemory();
    for (int16_t v : words)
        w.writeInteger(v);
    return w.data();
}

// A header table (position of section 0 is 1), then `rest`.
inline QByteArray WithHeader(const QByteArray& rest)
{
    platform::BinaryWriter w = platform::BinaryWriter::toMemory();
    w.writeInteger(0);
    w.writeLong(1);
    for (int i = 1; i < 21; ++i)
        w.writeLong(0);
    w.writeBytes(rest);
    return w.data();
}

inline std::vector<ForeignFile> All()
{
    return {
        {"empty", QByteArray()},
        {"zeros", QByteArray(4096, '\0')},
        {"text", QByteArrayLiteral("間取りメモ\r\n1F: LDK 16帖, 和室 6帖\r\n")},
        {"png renamed", Png()},
        {"random bytes", Random(2048, 11)},
        {"only the end tag", Words({-11})},
        {"header and end tag", WithHeader(Words({-11}))},
        {"header, version and flags only", WithHeader(Words({17, 20, 28, 0x4000, -11}))},
        {"sections without the header", Words({17, 20, 38, 7, 22, 0, 0, -11})},
    };
}

} // namespace ForeignFiles
