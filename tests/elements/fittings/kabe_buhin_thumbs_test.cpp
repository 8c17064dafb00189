// The thumbnail files of the outer-wall parts library kept in step with its
// 3D parts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "views/kabe_buhin_thumbs.h"
#include "support/write_faults.h"

namespace {

// Works on two temporary folders, one standing for the installed library and one for the user's
// copy. Tests put .tdd parts and .qsp thumbnails there as raw bytes, call the form, and compare
// the bytes left on disk. SyncBuhinThumbnails finds both folders through the form's fields, so
// SetUp fills them in first; MakeBuhinThumbnail is static and takes its paths as arguments.
class BuhinThumbnails : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid() && own.isValid());
        form.mBuhinFolder = dir.path();
        form.mOwnBuhinFolder = own.path();
    }
    static void writePath(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // A failed assertion leaves this helper alone: the calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void write(const QString& name, const QByteArray& bytes) const { writePath(dir.filePath(name), bytes); }
    static QByteArray readPath(const QString& path)
    {
        QFile f(path);
        // The marker keeps a file that cannot be opened apart from one that exists with no bytes,
        // which a comparison with QByteArray() relies on.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QByteArray read(const QString& name) const { return readPath(dir.filePath(name)); }
    QByteArray readOwn(const QString& name) const { return readPath(own.filePath(name)); }

    QTemporaryDir dir;   // the installed library
    QTemporaryDir own;   // the user's copy of it
    frmKabeBuhin form;
};

// Two squares side by side sharing the edge x = 100, and a triangle with a
// vertex of halves.
const QByteArray kPartA =
    "Head {\r\nVer=1\r\nFaceMax=3\r\nMinVertex=0,0,0\r\nMaxVertex=200,100,0\r\n}\r\n"
    "Parts {\r\nParentMax=0\r\n}\r\n"
    "Face {\r\nVertexMax=4\r\nVertex=0,0,0\r\nVertex=100,0,0\r\nVertex=100,100,0\r\nVertex=0,100,0\r\n}\r\n"
    "\r\n"
    "Face {\r\nTexture=壁.bmp\r\nVertex=100,0,5\r\nVertex=200,0,5\r\nVertex=200,100,5\r\nVertex=100,100,5\r\n}\r\n"
    "Face {\r\nVertex=1.5,2.5,0\r\nVertex=50,50,0\r\nVertex=10,50,0\r\n}\r\n";

// The installed library stays as shipped: missing thumbnails are made in the
// user's copy, and only our own orphans there go.
TEST_F(BuhinThumbnails, LoadingTheLibraryMakesMissingThumbnailsAndDropsOnlyOurOrphans)
{
    // The same bytes that a part without faces gives. With the scale at 1 the file counts as our
    // own and may go once its part is gone.
    const QByteArray ours = "\"infon\",1\r\n\"scale\",1\r\n\"xline\",0\r\n\"rrend\",0\r\n";
    write(QStringLiteral("a.tdd"), kPartA);
    write(QStringLiteral("b.tdd"), kPartA);
    write(QStringLiteral("b.qsp"), ours);
    write(QStringLiteral("c.qsp"), ours);   // an installed orphan stays
    writePath(own.filePath(QStringLiteral("c2.qsp")), ours);
    writePath(own.filePath(QStringLiteral("e.tdd")), kPartA);   // a part the user saved
    // Differs from ours in the scale alone, 10 against 1, and that is enough to keep it though
    // there is no d.tdd.
    const QByteArray user = "\"infon\",1\r\n\"scale\",10\r\n\"xline\",0\r\n\"rrend\",0\r\n";
    writePath(own.filePath(QStringLiteral("d.qsp")), user);
    // Hidden files are listed too, so a temporary file left in the installed folder would show in
    // the comparison below.
    const QStringList installed = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(form.SyncBuhinThumbnails(), QString());

    // Ten edges: the one the squares share once; (1.5, 2.5) gives (2, -2).
    const QByteArray expected =
        "\"infon\",1\r\n\"scale\",1\r\n\"xline\",10\r\n"
        "0,-100,0,0,0,0,0\r\n0,0,100,0,0,0,0\r\n50,-50,10,-50,0,0,0\r\n100,-100,0,-100,0,0,0\r\n"
        "100,-100,100,0,0,0,0\r\n100,0,200,0,0,0,0\r\n200,0,200,-100,0,0,0\r\n200,-100,100,-100,0,0,0\r\n"
        "10,-50,2,-2,0,0,0\r\n2,-2,50,-50,0,0,0\r\n"
        "\"rrend\",10\r\n\"ln\",0,0,0\r\n\"ln\",1,0,0\r\n\"ln\",2,0,0\r\n\"ln\",3,0,0\r\n\"ln\",4,0,0\r\n"
        "\"ln\",5,0,0\r\n\"ln\",6,0,0\r\n\"ln\",7,0,0\r\n\"ln\",8,0,0\r\n\"ln\",9,0,0\r\n";
    // The faces have 4 + 4 + 3 = 11 edges, closing ones included, and the shared one counts once,
    // hence 10. The squares lie at z = 0 and z = 5, so depth plays no part in the match. y is
    // negated and halves go to the even number: 1.5 and 2.5 both give 2.
    EXPECT_EQ(readOwn(QStringLiteral("a.qsp")).toStdString(), expected.toStdString());
    EXPECT_EQ(readOwn(QStringLiteral("e.qsp")).toStdString(), expected.toStdString());
    EXPECT_EQ(read(QStringLiteral("b.qsp")), ours);
    // b has a thumbnail beside its installed part, so none is made in the user's copy.
    EXPECT_FALSE(QFile::exists(own.filePath(QStringLiteral("b.qsp"))));
    EXPECT_FALSE(QFile::exists(own.filePath(QStringLiteral("c2.qsp"))));
    EXPECT_EQ(readOwn(QStringLiteral("d.qsp")), user);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), installed);
    EXPECT_EQ(read(QStringLiteral("c.qsp")), ours);
}

// A user's folder that cannot be made is told, and nothing is written.
TEST_F(BuhinThumbnails, AUsersFolderThatCannotBeMadeIsTold)
{
    write(QStringLiteral("a.tdd"), kPartA);
    const QString blocker = own.filePath(QStringLiteral("file"));
    writePath(blocker, "x");
    // The parent of the wanted folder is a plain file, so the folder cannot be created.
    form.mOwnBuhinFolder = blocker + QStringLiteral("/外壁部品");
    EXPECT_TRUE(form.SyncBuhinThumbnails().contains(form.mOwnBuhinFolder));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.tdd")});
}

TEST_F(BuhinThumbnails, APartWithoutFacesGivesAnEmptyThumbnail)
{
    write(QStringLiteral("e.tdd"), "Head {\r\nFaceMax=0\r\n}\r\n");
    QString qsp;
    // An empty qsp asks for the default place, the part's path with .qsp, and receives that path.
    EXPECT_TRUE(frmKabeBuhin::MakeBuhinThumbnail(dir.filePath(QStringLiteral("e.tdd")), qsp));
    EXPECT_EQ(qsp, dir.filePath(QStringLiteral("e.qsp")));
    EXPECT_EQ(read(QStringLiteral("e.qsp")), QByteArray("\"infon\",1\r\n\"scale\",1\r\n\"xline\",0\r\n\"rrend\",0\r\n"));
    EXPECT_TRUE(frmKabeBuhin::IsBuhinThumbnail(read(QStringLiteral("e.qsp"))));
}

TEST_F(BuhinThumbnails, AnUnreadablePartLeavesAnExistingThumbnailWhole)
{
    // The x where a number belongs makes the part unreadable; the call must fail and keep the old
    // bytes.
    write(QStringLiteral("f.tdd"), "Face {\r\nVertex=1,x,3\r\n}\r\n");
    write(QStringLiteral("f.qsp"), "old");
    QString qsp = dir.filePath(QStringLiteral("f.qsp"));
    EXPECT_FALSE(frmKabeBuhin::MakeBuhinThumbnail(dir.filePath(QStringLiteral("f.tdd")), qsp));
    EXPECT_EQ(read(QStringLiteral("f.qsp")), QByteArray("old"));
    QString none;
    EXPECT_FALSE(frmKabeBuhin::MakeBuhinThumbnail(QString(), none));
    EXPECT_FALSE(frmKabeBuhin::MakeBuhinThumbnail(dir.filePath(QStringLiteral("missing.tdd")), none));
}

// A thumbnail written on a full disk is not left empty or cut short (it
// would never be made again), and an empty one is made again.
TEST_F(BuhinThumbnails, AFullDiskLeavesNoCutThumbnailAndAnEmptyOneIsMadeAgain)
{
    const QDir lib(QStringLiteral(VOZUR_SOURCE_DIR "/data/外構部品/外壁部品"));
    QFile part(lib.filePath(QStringLiteral("換気フード.tdd")));
    ASSERT_TRUE(part.open(QIODevice::ReadOnly));
    write(QStringLiteral("g.tdd"), part.readAll());
    writefault::Session faults;
    // The callback reports an error number, 0 for success, so the bool is turned into one. qsp
    // starts empty on each run, which puts the thumbnail in the folder given to the check.
    faults.check({QStringLiteral("thumbnail"), {dir.path()}, [&] {
                      QString qsp;   // beside the part
                      return frmKabeBuhin::MakeBuhinThumbnail(dir.filePath(QStringLiteral("g.tdd")), qsp)
                                 ? 0
                                 : int(vb::ErrDiskFull);
                  }});
    faults.finish();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("g.qsp"))));

    // A thumbnail of no bytes counts as missing, but its replacement goes to the user's copy.
    write(QStringLiteral("g.qsp"), QByteArray());
    form.SyncBuhinThumbnails();
    EXPECT_TRUE(frmKabeBuhin::IsBuhinThumbnail(readOwn(QStringLiteral("g.qsp"))));
    EXPECT_TRUE(readOwn(QStringLiteral("g.qsp")).contains("\"xline\","));
    EXPECT_EQ(read(QStringLiteral("g.qsp")), QByteArray()) << "the installed one stays as it was";
}

TEST_F(BuhinThumbnails, TheShippedPartsGiveThumbnails)
{
    const QDir lib(QStringLiteral(VOZUR_SOURCE_DIR "/data/外構部品/外壁部品"));
    for (const QString& name : {QStringLiteral("換気フード"), QStringLiteral("外灯"), QStringLiteral("化粧帯")}) {
        QFile f(lib.filePath(name + QStringLiteral(".tdd")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        QByteArray out;
        ASSERT_TRUE(frmKabeBuhin::BuhinThumbnailText(f.readAll(), out));
        EXPECT_TRUE(frmKabeBuhin::IsBuhinThumbnail(out));
        EXPECT_TRUE(out.contains("\"xline\",")) << out.constData();
        // An empty thumbnail would pass the two checks above, so this one catches a part whose
        // faces gave no lines.
        EXPECT_FALSE(out.contains("\"xline\",0\r\n"));
    }
}

} // namespace
