// The texture-map list every drawing carries (section 31): what a new
// drawing writes, what comes back, and what a damaged list does to the read.
#include "file/drawing_file_fixture.h"

#include <QDir>

#include "model3d/store/texture_maps.h"
#include "platform/vb/cp932.h"

namespace {

// Copies the four bytes because a position in the file need not be aligned for a long. There is no
// bounds check: at + 4 must lie within f.
int32_t longAt(const QByteArray& f, qint64 at)
{
    int32_t v = 0;
    std::memcpy(&v, f.constData() + at, 4);
    return v;
}

// Offset of section 31's tag, from the directory the header points at.
qint64 listTagAt(const QByteArray& f)
{
    // The directory's position is in header slot 19, at byte 2 + 76 = 78. Stored positions count
    // from one, hence the - 1 here and on the next line.
    const qint64 dir = longAt(f, 2 + 19 * 4) - 1;   // the directory's tag
    return longAt(f, dir + 4 + 11 * 4) - 1;
}

// The list's own bytes: count, capacity and the count + 1 names.
QByteArray listOf(const QByteArray& f)
{
    // Skips the two bytes of the tag, so that the result starts at the count.
    const qint64 start = listTagAt(f) + 2;
    qint64 p = start;
    int16_t n = 0;
    std::memcpy(&n, f.constData() + p, 2);
    p += 4;
    // Each name is a two-byte length and its bytes. The loop includes n, so an empty list still
    // has one name: 4 bytes of numbers and a length of 0 make 6 bytes.
    for (int i = 0; i <= n; ++i) {
        uint16_t len = 0;
        std::memcpy(&len, f.constData() + p, 2);
        p += 2 + len;
    }
    return f.mid(start, p - start);
}

// Fills the global texture-map tables directly. The capacity is an upper bound, so there is room
// for capacity + 1 names and the caller must not pass more.
void listNames(std::initializer_list<QString> names, int16_t capacity)
{
    TDModule::ClearTextureMaps();
    gTDTextureMap.redim(capacity);
    gTDMapAttr.redim(capacity);
    gTDMapPath.redim(capacity);
    gTDTextureMapMax = capacity;
    gTDTextureMapCount = int16_t(names.size());
    int i = 0;
    for (const QString& n : names)
        gTDTextureMap[i++].name = n;
    // The tables were written behind the module's back, so it is told once count and names are in
    // place.
    TDModule::TextureMapsChanged();
}

// With VOZUR_UPDATE_FUZZ_SEEDS=1 the drawing reader's fuzz corpus gets the file
// (the corpus test reads every seed as its name says).
void seed(const QString& name, const QByteArray& bytes)
{
    if (qEnvironmentVariableIntValue("VOZUR_UPDATE_FUZZ_SEEDS") != 1)
        return;
    QFile f(QStringLiteral(VOZUR_SOURCE_DIR "/tests/plan/fuzz_corpus/") + name);
    // An ASSERT in a helper leaves just the helper; the calling test is marked as failed and runs
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

using TextureListSection = DrawingFileTest;

TEST_F(TextureListSection, NewDrawingWritesAnEmptyList)
{
    TDModule::ClearTextureMaps();
    FileIOModule::InitDrawingData();
    const QString p = path(QStringLiteral("new.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    const QByteArray f = slurp(p);
    EXPECT_EQ(f.mid(listTagAt(f), 2), QByteArray::fromHex("1f00"));
    // Count 0, capacity 0 and the zero length of the single name.
    EXPECT_EQ(listOf(f), QByteArray(6, '\0'));
}

TEST_F(TextureListSection, ListedNamesComeBackUnloaded)
{
    const QString grey = QStringLiteral("色\\ダークグレー.bmp");
    listNames({grey, QStringLiteral("wall.bmp"), QStringLiteral("roof.jpg")}, 7);
    const QString p = path(QStringLiteral("three.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    const QByteArray f = slurp(p);
    seed(QStringLiteral("texture_list_three.qsz"), f);
    const QByteArray list = listOf(f);
    // Little-endian 3 and 7: the count, then the capacity, which is saved as it stands and not
    // shrunk to the count.
    EXPECT_EQ(list.left(4), QByteArray::fromHex("03000700"));
    EXPECT_TRUE(list.contains(vb::toCp932(grey)));

    // Emptied before reading, so the names checked below can have come from the file alone.
    TDModule::ClearTextureMaps();
    ASSERT_EQ(FileIOModule::ReadDrawingFile(p, -1), -1) << messages().join(u'|').toStdString();
    ASSERT_EQ(gTDTextureMapCount, 3);
    EXPECT_EQ(gTDTextureMapMax, 7);
    EXPECT_EQ(gTDTextureMap[0].name, grey);
    EXPECT_EQ(gTDTextureMap[2].name, QStringLiteral("roof.jpg"));
    EXPECT_EQ(gTDTextureMap[2].loaded, 0);
}

TEST_F(TextureListSection, DamagedListFailsTheRead)
{
    listNames({QStringLiteral("a.bmp"), QStringLiteral("b.bmp")}, 2);
    const QString p = path(QStringLiteral("two.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    const QByteArray good = slurp(p);
    // Offsets in the cases start here: 0 is the count, 2 the capacity, 4 the length of the first
    // name.
    const qint64 at = listTagAt(good) + 2;

    struct Case {
        const char* what;
        qint64 offset;
        QByteArray bytes;
    };
    // The sound list has count 2 and capacity 2. Bytes 0400 make the count 4, past capacity + 1 =
    // 3, while ff7f is 32767, far more than the section holds, and ffff is -1.
    const Case cases[] = {
        {"count -1", 0, QByteArray::fromHex("ffff")},
        {"capacity -1", 2, QByteArray::fromHex("ffff")},
        {"count past capacity + 1", 0, QByteArray::fromHex("0400")},
        {"count beyond the section", 0, QByteArray::fromHex("ff7f")},
        {"name past the section", 4, QByteArray::fromHex("ff7f")},
    };
    for (const Case& c : cases) {
        QByteArray bad = good;
        // As many bytes go in as come out, so every position in the header and directory still
        // holds and the list is the one thing damaged.
        bad.replace(at + c.offset, c.bytes.size(), c.bytes);
        const QString name = QStringLiteral("bad.qsz");
        // Both conditions are needed, since the last case uses the same bytes at offset 4.
        if (c.offset == 0 && c.bytes == QByteArray::fromHex("ff7f"))
            seed(QStringLiteral("not_drawing_texture_list_lying_count.qsz"), bad);
        ui->calls.clear();
        EXPECT_EQ(FileIOModule::ReadDrawingFile(put(name, bad), -1), 0) << c.what;
        EXPECT_TRUE(messages().contains(damagedMessage(path(name)))) << c.what;
    }

    // A name of 201 characters reads as "dummy.bmp"; the read goes on.
    listNames({QString(201, u'x'), QStringLiteral("b.bmp")}, 2);
    // Replaces the file under p; the bytes in good were already copied out.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(p, false), 0);
    seed(QStringLiteral("texture_list_long_name.qsz"), slurp(p));
    TDModule::ClearTextureMaps();
    ASSERT_EQ(FileIOModule::ReadDrawingFile(p, -1), -1);
    EXPECT_EQ(gTDTextureMap[0].name, QStringLiteral("dummy.bmp"));
    EXPECT_EQ(gTDTextureMap[1].name, QStringLiteral("b.bmp"));
}
