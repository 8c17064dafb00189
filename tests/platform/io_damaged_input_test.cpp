// Random and mangled bytes through every reader of this folder: whatever the
// input, a value or a clean error, never a crash (run under the sanitizers).
#include <gtest/gtest.h>

#include <random>

#include <QFile>
#include <QTemporaryDir>

#include "platform/io/binstream.h"
#include "platform/io/ini.h"
#include "platform/io/textfile.h"
#include "platform/vb/error.h"

using namespace platform;

namespace {

// Bytes biased towards the characters the parsers look at.
QByteArray randomBytes(std::mt19937& rng, int maxLen)
{
    // Purely random bytes would seldom form brackets, quotes or numbers, so the parsers would
    // hardly get past their first checks.
    static const char alphabet[] = "[]=;\"', \t\r\n#TRUEFALS0123456789.-+&HEe\x81\x83\x9f\xe0\xfc\x40\x1a";
    std::uniform_int_distribution<int> len(0, maxLen);
    // The upper bound is inclusive and sizeof counts the closing zero byte, hence minus 2 for the
    // last real character.
    std::uniform_int_distribution<int> pick(0, int(sizeof(alphabet)) - 2);
    // The distribution is over int because the standard does not define it for character types.
    std::uniform_int_distribution<int> any(0, 255);
    // One byte in five is drawn from the full range, so values outside the alphabet turn up too.
    std::bernoulli_distribution raw(0.2);
    QByteArray b;
    int n = len(rng);
    for (int i = 0; i < n; ++i)
        b += raw(rng) ? char(any(rng)) : alphabet[pick(rng)];
    return b;
}

} // namespace

TEST(IoDamagedInput, BinaryReaderOnRandomBytes)
{
    // The seed is fixed so that a failing round can be run again with the same input.
    std::mt19937 rng(1234);
    for (int round = 0; round < 2000; ++round) {
        QByteArray data = randomBytes(rng, 64);
        BinaryReader r = BinaryReader::fromBytes(data);
        try {
            while (!r.atEnd()) {
                // The data itself chooses the calls. Counts and positions come from it as well, so
                // they may be negative or far beyond the 64 bytes at most.
                switch (r.readByte() % 8) {
                case 0: r.readText(); break;
                case 1: r.readListHeader(2); break;
                // The width is read first and lies between 0 and 8, so an empty field is among the
                // cases.
                case 2: r.readFixedText(r.readByte() % 9, true); break;
                case 3: r.readDouble(); break;
                case 4: r.readBytes(r.readInteger()); break;
                case 5: r.skip(r.readLong()); break;
                case 6: r.seek(r.readUInt16()); break;
                default: r.readSingle(); break;
                }
            }
        } catch (const vb::RuntimeError& e) {
            // Just these two numbers are accepted, and an exception of another type is not caught
            // here and so fails the test.
            EXPECT_TRUE(e.number() == vb::ErrInputPastEnd || e.number() == vb::ErrBadRecordNumber) << e.number();
        }
    }
}

TEST(IoDamagedInput, TextReaderOnRandomBytes)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 2000; ++round) {
        TextReader r = TextReader::fromBytes(randomBytes(rng, 80));
        r.setThrowOnError(false);
        int steps = 0;
        // At most 80 bytes come in, so a reader that takes at least one byte per call is done long
        // before the limit. The limit turns a read that stands still into a failed check instead
        // of an endless loop.
        while (!r.atEnd() && ++steps < 200) {
            switch (steps % 5) {
            case 0: r.lineInput(); break;
            case 1: r.inputString(); break;
            case 2: r.inputInteger(); break;
            case 3: r.inputLong(); break;
            default: r.inputDouble(); break;
            }
        }
        EXPECT_TRUE(r.atEnd()) << "a read that did not move on";
    }
}

TEST(IoDamagedInput, ProfileFunctionsOnRandomFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.ini"));
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        QByteArray data = randomBytes(rng, 120);
        {
            // The inner block closes the file, which flushes the bytes to disk before the profile
            // functions open it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(data);
        }
        // The same path gets new content in each round, so the cache is emptied to start from the
        // file.
        clearProfileCache();
        const QStringList sections = GetPrivateProfileSectionNames(path);
        for (const QString& s : sections) {
            for (const QString& k : GetPrivateProfileKeys(s, path)) {
                // A buffer of 5 leaves room for 4 bytes of text, so longer values also go through
                // the cutting code.
                GetPrivateProfileString(s, k, QString(), path, 5);
                GetPrivateProfileInt(s, k, 0, path);
            }
            GetPrivateProfileSection(s, path);
        }
        // A write keeps every other section readable as it was.
        ASSERT_TRUE(WritePrivateProfileString(QStringLiteral("新"), QStringLiteral("k"), QStringLiteral("v"), path));
        EXPECT_EQ(GetPrivateProfileString(QStringLiteral("新"), QStringLiteral("k"), QString(), path), QStringLiteral("v"));
        // The new section has to come last with the old names unchanged in front, even if the
        // random content ended in the middle of a line.
        EXPECT_EQ(GetPrivateProfileSectionNames(path), sections + QStringList{QStringLiteral("新")});
    }
}
