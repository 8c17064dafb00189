// Texture maps: the picture search, power-of-two scaling, the ".atd"
// attributes, names from drawings that would leave their folder, and the
// view of the table that Rastel reads.
#include "store_fixture.h"

#include <QFileInfo>
#include <QImage>

#include "platform/io/textfile.h"
#include "platform/sys/images.h"
#include "platform/sys/process.h"
#include "platform/sys/uihooks.h"
#include "model3d/store/face_building.h"

class TextureMaps : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Cleared once more after InitModel, so that the indexes and counts the tests expect start
        // from an empty table.
        TDModule::ClearTextureMaps();
    }
    // Runs ImageMagick's convert in the data folder.
    void magick(const QStringList& args)
    {
        QString error;
        ASSERT_EQ(platform::RunAndWait(QStringLiteral("convert"), args, dir.path(), 60000, &error), 0)
            << qPrintable(args.join(u' ')) << " " << qPrintable(error);
    }
    void picture(const char* name, int w, int h, QRgb colour, platform::ImageFormat f = platform::ImageFormat::Auto)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        // A name may carry a folder, such as "tiles/t.v1.bmp", which must exist before the picture
        // is saved.
        QDir().mkpath(QFileInfo(path(name)).path());
        ASSERT_TRUE(platform::SaveImage(img, path(name), f));
    }
    void write(const char* name, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // With appendOnly 0 a name already listed gives its existing entry; with -1 a new entry is
    // made even for a listed name.
    static int16_t reg(const QString& name, int16_t appendOnly = 0)
    {
        return TDModule::RegisterTextureMap(name, QString(), appendOnly);
    }
    // Tells the dummy by its size and its first and last texel. The size is tested first, so index
    // 4095 is not read in the smaller maps of a failed case.
    static bool isDummy(int16_t m)
    {
        const TextureMapRec& r = gTDTextureMap[m];
        return r.width == 64 && r.height == 64 && r.pixels[0] == 0x808080u && r.pixels[64 * 64 - 1] == 0x808080u;
    }
};

TEST_F(TextureMaps, AGradientIsScaledToThePowerOfTwoSizeAsImageMagickWould)
{
    // Red rises from left to right and green from top to bottom, while blue stays even, so swapped
    // axes or channels would show as large differences.
    magick({QStringLiteral("-size"), QStringLiteral("300x100"), QStringLiteral("xc:gray50"), QStringLiteral("-channel"),
            QStringLiteral("R"), QStringLiteral("-fx"), QStringLiteral("i/w"), QStringLiteral("-channel"),
            QStringLiteral("G"), QStringLiteral("-fx"), QStringLiteral("j/h"), QStringLiteral("+channel"),
            QStringLiteral("-type"), QStringLiteral("TrueColor"), QStringLiteral("BMP3:grad.bmp")});
    // The "!" makes ImageMagick ignore the aspect ratio. The "rgb:" output has no header, just
    // three bytes per texel, so 512 x 128 texels give 196608 bytes.
    magick({QStringLiteral("grad.bmp"), QStringLiteral("-resize"), QStringLiteral("512x128!"),
            QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:grad.rgb")});
    QFile rgbFile(path("grad.rgb"));
    ASSERT_TRUE(rgbFile.open(QIODevice::ReadOnly));
    const QByteArray rgb = rgbFile.readAll();
    ASSERT_EQ(rgb.size(), 512 * 128 * 3);

    const int16_t m = reg(QStringLiteral("grad.bmp"));
    const TextureMapRec& r = gTDTextureMap[m];
    EXPECT_EQ(r.width, 512);
    EXPECT_EQ(r.height, 128);
    // The scale is new side over old side in 1/32768: 512 x 32768 / 300 = 55924.05 and 128 x 32768
    // / 100 = 41943.04, both rounded.
    EXPECT_EQ(r.scaleU, 55924);
    EXPECT_EQ(r.scaleV, 41943);
    EXPECT_EQ(r.sizeKnown, 1);
    // Without a size in an ".atd" each texel counts 4 mm: 512 x 4 = 2048 and 128 x 4 = 512.
    EXPECT_EQ(r.sizeX, 2048);
    EXPECT_EQ(r.sizeY, 512);
    EXPECT_EQ(r.sizeFromMaterial, 0) << "4 mm per texel, not a real size";
    EXPECT_EQ(r.loaded, -1);
    // -1 means no colour key; a "transe" line in the ".atd" would replace it.
    EXPECT_EQ(r.transe, -1);
    EXPECT_EQ(r.name, QStringLiteral("grad.bmp"));
    // While mipmaps are off a map is a ring of one and links to itself both ways.
    EXPECT_EQ(r.nextSmaller, m);
    EXPECT_EQ(r.nextLarger, m);
    // The array has one element more than the texels need.
    ASSERT_EQ(r.pixels.size(), std::size_t(512 * 128 + 1));
    int worst = 0;
    for (int i = 0; i < 512 * 128; ++i) {
        // A texel is 0x00RRGGBB, so the top byte must be 0 and red sits above green and blue.
        const uint32_t t = r.pixels[std::size_t(i)];
        EXPECT_EQ(t >> 24, 0u);
        const int want[3] = {uchar(rgb[3 * i]), uchar(rgb[3 * i + 1]), uchar(rgb[3 * i + 2])};
        const int got[3] = {int((t >> 16) & 0xFF), int((t >> 8) & 0xFF), int(t & 0xFF)};
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(want[c] - got[c]));
    }
    // The two scalers need not round or filter alike, so each channel may differ by up to 8 of
    // 255.
    EXPECT_LE(worst, 8);
    EXPECT_EQ(gTDMapPath[m], path("grad.bmp"));
    // Diffuse is held times 1024, so the default of 1 reads 1024.
    EXPECT_FLOAT_EQ(gTDMapAttr[m].diffuse, 1024);
}

TEST_F(TextureMaps, ABmpNameFindsTheJpegAndNamesCompareWithoutExtensionOrCase)
{
    // Only the JPEG exists. The entry keeps the name that was asked for, while gTDMapPath holds
    // the file that was really loaded.
    picture("wall.jpg", 40, 30, qRgb(200, 0, 0));
    const int16_t m = reg(QStringLiteral("wall.bmp"));
    EXPECT_EQ(gTDTextureMap[m].name, QStringLiteral("wall.bmp"));
    EXPECT_EQ(gTDMapPath[m], path("wall.jpg"));
    // Each side goes up to the next power of two: 40 to 64 and 30 to 32.
    EXPECT_EQ(gTDTextureMap[m].width, 64);
    EXPECT_EQ(gTDTextureMap[m].height, 32);
    // JPEG is lossy, so the red of 200 is only checked against a lower limit.
    EXPECT_GT((gTDTextureMap[m].pixels[0] >> 16) & 0xFF, 180u);
    EXPECT_EQ(reg(QStringLiteral("WALL.JPG")), m);
    EXPECT_EQ(gTDTextureMapCount, 1);
    EXPECT_NE(reg(QStringLiteral("wall.bmp"), -1), m);   // append-only takes a new entry
    // A name too short to lose three characters is compared whole, so it is
    // not taken anew on every call.
    const int16_t s = reg(QStringLiteral("ab"));
    EXPECT_EQ(reg(QStringLiteral("ab")), s);
    EXPECT_NE(reg(QStringLiteral("cd")), s);
    // An empty name gives 0 and not a new entry, which would have been 4 after the four made
    // above.
    EXPECT_EQ(reg(QString()), 0);
}

TEST_F(TextureMaps, PictureSidesBecomePowersOfTwoFromTwoToTenTwentyFour)
{
    struct Case {
        const char* name;
        int w, h, wantW, wantH;
    };
    // Sides are rounded up and then held within 2 to 1024: 3 becomes 4, 129 becomes 256, 1 is
    // raised to 2, and both 2000 and 1025 stop at 1024.
    const Case cases[] = {
        {"wide.bmp", 2000, 3, 1024, 4},
        {"dot.bmp", 1, 1, 2, 2},
        {"exact.bmp", 256, 64, 256, 64},
        {"odd.jpg", 129, 1025, 256, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picture(c.name, c.w, c.h, qRgb(10, 20, 30));
        const int16_t m = reg(QString::fromUtf8(c.name));
        const TextureMapRec& r = gTDTextureMap[m];
        EXPECT_EQ(r.width, c.wantW);
        EXPECT_EQ(r.height, c.wantH);
        // For wide.bmp this is 1024 x 32768 / 2000 = 16777, while a picture that keeps its size,
        // like exact.bmp, gets 32768.
        EXPECT_EQ(r.scaleU, int32_t(std::lround(double(c.wantW) * 32768 / c.w)));
        // The width is rounded up to a multiple of four for the array's size only: dot.bmp ends as
        // 2 x 2 but has 4 x 2 + 1 = 9 elements, and its last texel is still looked for at index 3.
        EXPECT_EQ(r.pixels.size(), std::size_t(((c.wantW + 3) & ~3) * c.wantH + 1));
        EXPECT_EQ(r.pixels[std::size_t(c.wantW * c.wantH - 1)] & 0xFFFFFF, 0x0A141Eu & 0xFFFFFF) << std::hex
            << r.pixels[std::size_t(c.wantW * c.wantH - 1)];
    }
}

TEST_F(TextureMaps, AttributesComeFromTheAtdFileThenDefaultAtdThenTheKeysDefault)
{
    struct Case {
        const char* what;
        QByteArray atd, defaults;
        int16_t flags;
        // Diffuse and ambient are held times 1024, so the default ambient of 0.1 reads 102.4 and
        // "diffuse=2" reads 2048. Specular and transparency are held as written.
        float diffuse, ambient, specular, transparency, fadeDistance, fadePower, colorLevel;
    };
    // Some values follow from other keys. A transparency without a specular key brings specular
    // 0.5 but not MAT_SPECULAR. An area light gets fade distance 1000 and power 2 unless told
    // otherwise, and type 1 keeps these values but loses the flag. The colour level is the length
    // of the colour, so 3,4,0 gives 5, while the incomplete 1,2 gives 1.
    const Case cases[] = {
        {"only transparency", "[Attribute]\ntransparency=0.5,1\n", "", MAT_TRANSLUCENT, 1024, 102.4f, 0.5f, 0.5f, 0, 0, 0},
        {"no diffuse", "[Attribute]\ndiffuse=0\n", "", MAT_NOSHADE, 0, 102.4f, 0, 0, 0, 0, 0},
        {"area light of type 1", "[Attribute]\narealight=1\ntype=1\nfade_distance=500\ncolor=3,4,0\n", "", 0, 1024,
         102.4f, 0, 0, 500, 2, 5},
        {"area light", "[Attribute]\narealight=yes\nshadowless=1\ncolor=1,2\n", "",
         MAT_AREALIGHT | MAT_SHADOWLESS, 1024, 102.4f, 0, 0, 1000, 2, 1},
        {"not a number, later keys", "[Attribute]\ndiffuse=abc\nambient=0.5\nspecular=0.25\n", "", MAT_SPECULAR, 1024,
         512, 0.25f, 0, 0, 0, 0},
        {"from default.atd", "[Attribute]\nambient=\n", "[Attribute]\nspecular=0.8\nnoshade=1\ndiffuse=2\n",
         MAT_SPECULAR | MAT_NOSHADE, 2048, 0, 0.8f, 0, 0, 0, 0},
        {"translucent, empty ambient", "[Attribute]\ntransparency=0.3\nambient=\ninteriordec=x no_shadow\n", "",
         MAT_TRANSLUCENT | MAT_NOSHADOW, 1024, 512, 0.5f, 0.3f, 0, 0, 0},
        {"no .atd at all", "", "", 0, 1024, 102.4f, 0, 0, 0, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, so that no default.atd reaches another case and each name
        // makes a new entry.
        const QByteArray folder = "atd" + QByteArray::number(n++);
        picture((folder + "/p.bmp").constData(), 8, 8, qRgb(1, 2, 3));
        if (!c.atd.isEmpty())
            write((folder + "/p.atd").constData(), c.atd);
        if (!c.defaults.isEmpty())
            write((folder + "/default.atd").constData(), c.defaults);
        // The name is given with a backslash and must still find the file in its folder.
        const int16_t m = reg(QString::fromLatin1(folder + "\\p.bmp"));
        const MapAttrRec& a = gTDMapAttr[m];
        EXPECT_EQ(a.flags, c.flags);
        EXPECT_FLOAT_EQ(a.diffuse, c.diffuse);
        EXPECT_FLOAT_EQ(a.ambient, c.ambient);
        EXPECT_FLOAT_EQ(a.specular, c.specular);
        EXPECT_FLOAT_EQ(a.transparency, c.transparency);
        EXPECT_FLOAT_EQ(a.fade_distance, c.fadeDistance);
        EXPECT_FLOAT_EQ(a.fade_power, c.fadePower);
        // The level comes from a computed length, so it is compared with a tolerance.
        EXPECT_NEAR(a.colorLevel, c.colorLevel, 0.01f);
        // No case sets a roughness, so each one must show the default.
        EXPECT_FLOAT_EQ(a.roughness, 0.05f);
    }
}

TEST_F(TextureMaps, AtdSizeAndColourKey)
{
    // Only the last extension is exchanged for the attributes: "t.v1.bmp" belongs with "t.v1.atd".
    picture("tiles/t.v1.bmp", 16, 16, qRgb(9, 9, 9));
    write("tiles/t.v1.atd", "[Attribute]\nsizeX=1000\nsizeY=abc\ntranse=255\n");
    const int16_t m = reg(QStringLiteral("tiles/t.v1.bmp"));
    EXPECT_EQ(gTDTextureMap[m].sizeKnown, 1);
    EXPECT_EQ(gTDTextureMap[m].sizeX, 1000);
    // A size read from the ".atd" is marked as real, unlike one worked out at 4 mm per texel.
    EXPECT_EQ(gTDTextureMap[m].sizeFromMaterial, 1);
    EXPECT_EQ(gTDTextureMap[m].sizeY, 0);   // not a number: not given
    EXPECT_EQ(gTDTextureMap[m].transe, 255);
    // A "." in a folder name is not the extension's.
    picture("v.2/plain", 4, 4, qRgb(9, 9, 9), platform::ImageFormat::Bmp);
    write("v.2/platd", "[Attribute]\ntranse=5\n");   // no extension: the last three characters go
    // A decoy: cutting the name at the folder's "." would read this file and give 7. Cutting three
    // characters from "plain" leaves "pl", and so "platd" with 5.
    write("v.atd", "[Attribute]\ntranse=7\n");
    const int16_t p = reg(QStringLiteral("v.2/plain"));
    EXPECT_EQ(gTDMapPath[p], path("v.2/plain"));
    EXPECT_EQ(gTDTextureMap[p].transe, 5);
}

// A real size the texture scales cannot hold (size x 32768 / texels beyond
// 32 bits) is named with its file and replaced by 4 mm per texel; faces with
// the texture then build. The limit follows the picture's texels.
TEST_F(TextureMaps, ARealSizeTheScalesCannotHoldIsNamedAndReplaced)
{
    // Message boxes are recorded by this handler while the scope lasts, so the test can read what
    // the user would be told.
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    // The limit is 2147483647 for size x 32768 / side. With 64 texels the factor is 512, so
    // 4194303 gives 2147483136 and just fits, while 10000000 is too large. With 1024 texels the
    // factor is 32 and 10000000 fits; with 2 texels it is 16384 and even 200000 is too large. The
    // replacement is side x 4: 256 for 64 texels, 8 for 2.
    struct Case {
        const char* name;
        int side;          // texels
        const char* own;   // the picture's ".atd"; the folder's default.atd has sizeY=1000
        int32_t sizeX, sizeY;
        const char* told;  // the file and key named, or nullptr
    } cases[] = {
        {"a/fits.bmp", 64, "sizeX=4194303", 4194303, 1000, nullptr},
        {"b/wide.bmp", 64, "sizeX=10000000", 256, 1000, "b/wide.atd」の sizeX=10000000"},
        {"c/neg.bmp", 64, "sizeX=-10000000", 256, 1000, "c/neg.atd」の sizeX=-10000000"},
        {"d/big.bmp", 1024, "sizeX=10000000", 10000000, 1000, nullptr},
        {"e/both.bmp", 2, "sizeX=200000\nsizeY=200000", 8, 8, "e/both.atd」の sizeY=200000"},
        {"f/deflt.bmp", 2, "", 0, 1000, nullptr},
        {"g/deflt.bmp", 2, "", 0, 8, "g/default.atd」の sizeY=9999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the prompts of the case before, so that each case is judged by its own.
        ui->calls.clear();
        const QString folder = QString::fromLatin1(c.name).section(u'/', 0, 0);
        picture(c.name, c.side, c.side, qRgb(90, 90, 90));
        // A key missing from the picture's own file is taken from here, which is why most cases
        // expect a sizeY of 1000. In folder g the value here is itself too large, and the message
        // must then name default.atd.
        const QByteArray deflt = folder == QLatin1String("g") ? "sizeY=9999999" : "sizeY=1000";
        write((folder + QStringLiteral("/default.atd")).toUtf8().constData(), "[Attribute]\n" + deflt + "\n");
        write((QString::fromLatin1(c.name).chopped(3) + QStringLiteral("atd")).toUtf8().constData(),
              QByteArray("[Attribute]\n") + c.own + "\n");
        const int16_t m = reg(QString::fromLatin1(c.name));
        const TextureMapRec& r = gTDTextureMap[m];
        EXPECT_EQ(r.sizeX, c.sizeX);
        EXPECT_EQ(r.sizeY, c.sizeY);
        if (c.told) {
            // At least one, not exactly one: both.bmp has two sizes that do not fit. The prompts
            // are joined so that the text may stand in any of them.
            ASSERT_GE(ui->msgBoxPrompts().size(), 1);
            EXPECT_TRUE(ui->msgBoxPrompts().join(u'|').contains(dir.path() + u'/' + QString::fromUtf8(c.told)))
                << qPrintable(ui->msgBoxPrompts().join(u'|'));
        } else {
            EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << qPrintable(ui->msgBoxPrompts().join(u'|'));
        }
        // A wall face with the texture builds.
        vb::Array<TDVertex> pts(3);
        // The array's argument is its upper bound, so it holds the four corners 0 to 3 of an
        // upright wall 1000 wide and 2400 high.
        pts[0] = {0, 0, 0}, pts[1] = {1000, 0, 0}, pts[2] = {1000, 0, 2400}, pts[3] = {0, 0, 2400};
        int16_t n = 4;
        EXPECT_NO_THROW(TDModule::AddPointListFace(pts, n, -1, m, 1000, 2400, 0));
    }
    // Told once: the next build does not ask again.
    ui->calls.clear();
    // With the table cleared, the picture and its ".atd" are read anew, yet the message must not
    // come back.
    TDModule::ClearTextureMaps();
    reg(QStringLiteral("b/wide.bmp"));
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
}

TEST_F(TextureMaps, NamesThatLeaveTheirFolderOrCannotBeLoadedGiveTheDummy)
{
    picture("x.bmp", 8, 8, qRgb(255, 0, 0));   // what a refused name would reach
    picture("png.png", 8, 8, qRgb(255, 0, 0), platform::ImageFormat::Png);
    // PNG data under a ".bmp" name: the file exists, but its content does not fit its extension
    // and the dummy is used.
    QFile::copy(path("png.png"), path("png.bmp"));
    // A header of 10000 x 10000 pixels, nothing behind it.
    QByteArray bmp(54, '\0');
    // Writes a 32-bit value with its lowest byte first, as the BMP header has it.
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Pixel data would begin at byte 54, after the 14-byte file header and the 40-byte info
    // header, which is just where this file ends.
    put32(10, 54);
    put32(14, 40);
    put32(18, 10000);
    put32(22, 10000);
    bmp[26] = 1;
    // At 24 bits per pixel the header announces 300,000,000 bytes of pixels.
    bmp[28] = 24;
    write("huge.bmp", bmp);
    QDir().mkpath(path("text"));
    // The text folder now lies inside the data folder, so "../x.bmp" seen from it would reach the
    // real x.bmp. A red 8 x 8 map instead of the dummy would give such an escape away. TearDown
    // puts the folder back.
    gTextFolder = path("text");
    const QString cases[] = {
        QStringLiteral("missing.bmp"),  QString(path("x.bmp")), QStringLiteral("../x.bmp"),
        QStringLiteral("text\\..\\..\\x.bmp"), QStringLiteral("C:\\x.bmp"), QStringLiteral("png.bmp"),
        QStringLiteral("huge.bmp"),
    };
    for (const QString& name : cases) {
        SCOPED_TRACE(qPrintable(name));
        const int16_t m = reg(name);
        EXPECT_TRUE(isDummy(m));
        // The entry keeps the name as it was asked for; only the path shows that the dummy stands
        // in.
        EXPECT_EQ(gTDTextureMap[m].name, name);
        EXPECT_EQ(gTDMapPath[m], path("dummy.bmp"));
    }
    // Inside the folders: found in the data folder from the text folder.
    EXPECT_FALSE(isDummy(reg(QStringLiteral("x.bmp"))));
}

TEST_F(TextureMaps, WithoutEvenTheDummyAMapIsTwoByTwoGrey)
{
    ASSERT_TRUE(QFile::remove(path("dummy.bmp")));
    const int16_t m = reg(QStringLiteral("none.bmp"));
    const TextureMapRec& r = gTDTextureMap[m];
    EXPECT_EQ(r.width, 2);
    EXPECT_EQ(r.height, 2);
    EXPECT_EQ(r.loaded, -1);
    // The width of 2 counts as 4 in the array's size, so 4 x 2 + 1 = 9.
    ASSERT_EQ(r.pixels.size(), 9u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.pixels[std::size_t(i)], 0x00808080u);
    // A listed entry keeps its scales when nothing loads.
    TextureMapRec& listed = gTDTextureMap[reg(QStringLiteral("listed.bmp"), -1)];
    // Marked as not loaded, the listed entry is tried again by the next call. That call finds it
    // in spite of the different case, and the entry takes over the new spelling.
    listed.loaded = 0;
    listed.scaleU = 12345;
    const int16_t again = reg(QStringLiteral("LISTED.bmp"));
    EXPECT_EQ(gTDTextureMap[again].name, QStringLiteral("LISTED.bmp"));
    EXPECT_EQ(gTDTextureMap[again].scaleU, 12345);
    EXPECT_EQ(gTDTextureMap[again].loaded, -1);
}

TEST_F(TextureMaps, CategoryNamesTakeTheSlotsTexture)
{
    // The fixture saves only the two folders, so this table is put back by the test itself.
    const vb::Array<QString> saved = gTextureTable;
    TDModule::InitMaterialCategories();
    picture("a.bmp", 4, 4, qRgb(0, 0, 255));
    picture("b.bmp", 4, 4, qRgb(0, 255, 0));
    gTextureTable.redim(31);
    // Slot 3 is the one that the category name used below refers to.
    gTextureTable[3] = QStringLiteral("b.bmp");
    // The text between "@" and ":" picks the slot, and a texture set there wins over the name
    // after the colon.
    const int16_t m = reg(QStringLiteral("@外壁１:a.bmp"));
    EXPECT_EQ(gTDTextureMap[m].name, QStringLiteral("b.bmp"));
    EXPECT_EQ(gTDTextureMap[m].pixels[0], 0x0000FF00u);
    // With the slot empty, the name after the colon is used instead.
    gTextureTable[3].clear();
    const int16_t n = reg(QStringLiteral("@外壁１:a.bmp"));
    EXPECT_EQ(gTDTextureMap[n].name, QStringLiteral("a.bmp"));
    EXPECT_EQ(gTDTextureMap[n].pixels[0], 0x000000FFu);
    const int16_t plain = reg(QStringLiteral("@外壁１"));   // no ":": the name as it is
    EXPECT_EQ(gTDTextureMap[plain].name, QStringLiteral("@外壁１"));
    gTextureTable = saved;
}

TEST_F(TextureMaps, TheTableGrowsByFiveAndAfterACountPastItsCapacity)
{
    picture("p.bmp", 4, 4, qRgb(1, 1, 1));
    // Append-only, so that the same name fills five entries and not one.
    for (int i = 0; i < 5; ++i)
        reg(QStringLiteral("p.bmp"), -1);
    EXPECT_EQ(gTDTextureMapMax, 5);
    reg(QStringLiteral("p.bmp"), -1);
    // The sixth map no longer fits, and the capacity grows by five, together with the arrays of
    // attributes and paths.
    EXPECT_EQ(gTDTextureMapMax, 10);
    EXPECT_EQ(gTDMapAttr.ubound(), 10);
    EXPECT_GE(gTDMapPath.ubound(), 10);
    // A drawing's list may give a count one past the capacity.
    gTDTextureMapCount = int16_t(gTDTextureMapMax + 1);
    // The count was set to 11 with a capacity of 10. The new map takes the index equal to the
    // count, and one step of five to 15 makes room for it.
    EXPECT_EQ(reg(QStringLiteral("p.bmp"), -1), 11);
    EXPECT_EQ(gTDTextureMapMax, 15);
    // The capacity is 16 bits: past it nothing changes and the caller learns.
    gTDTextureMapCount = gTDTextureMapMax = 32765;
    // A further step would give 32765 + 5 = 32770, beyond the 32767 that 16 bits hold.
    try {
        reg(QStringLiteral("p.bmp"), -1);
        ADD_FAILURE() << "no overflow";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), vb::ErrOverflow);
    }
    EXPECT_EQ(gTDTextureMapMax, 32765);
    // The capacity above was only written into the variable; the array itself still ends at 15,
    // which shows that the refused call did not resize it.
    EXPECT_EQ(gTDTextureMap.ubound(), 15);
}

TEST_F(TextureMaps, RastelReadsTheTexelsInPlaceAndSeesEveryChange)
{
    picture("a.bmp", 4, 4, qRgb(1, 2, 3));
    const int16_t a = reg(QStringLiteral("a.bmp"));
    // Preset to a value that is no count, so that the call has to write it.
    int32_t count = -1;
    const RastelTextureMap* view = TDModule::RastelMapTable(count);
    ASSERT_NE(view, nullptr);
    // The view covers the whole table with its free slots, not just the maps in use.
    EXPECT_EQ(count, int32_t(gTDTextureMap.size()));
    EXPECT_EQ(view[a].width, 4);
    EXPECT_EQ(view[a].nextLevel, a);
    EXPECT_EQ(view[a].keyColor, -1);
    // The picture kept its 4 texels, so the ratio is 1, held as 32768.
    EXPECT_EQ(view[a].widthRatio, 32768);
    EXPECT_EQ(view[a].fileName, nullptr);
    ASSERT_NE(view[a].pixels, nullptr);
    // Equal addresses show that the texels are shared and not copied.
    EXPECT_EQ(view[a].pixels->data, gTDTextureMap[a].pixels.data());
    EXPECT_EQ(view[a].pixels->count, uint32_t(gTDTextureMap[a].pixels.size()));
    EXPECT_EQ(view[a].pixels->data[0], 0x010203u);
    EXPECT_EQ(view[a + 1].pixels, nullptr);   // an empty slot

    picture("b.bmp", 8, 2, qRgb(4, 5, 6));
    const int16_t b = reg(QStringLiteral("b.bmp"));
    // The view is fetched again after each change before it is read.
    view = TDModule::RastelMapTable(count);
    EXPECT_EQ(view[b].width, 8);
    EXPECT_EQ(view[b].pixels->data, gTDTextureMap[b].pixels.data());
    TDMarkModule::SetMipmapMode(-1);
    view = TDModule::RastelMapTable(count);
    EXPECT_EQ(count, int32_t(gTDTextureMap.size()));
    // Switching mipmaps on links the map to its first level, 4 halved to 2, and the view must
    // follow.
    EXPECT_NE(view[a].nextLevel, a);
    EXPECT_EQ(view[view[a].nextLevel].width, 2);
    gTDTextureMap[a].transe = 77;   // a direct writer says so
    TDModule::TextureMapsChanged();
    EXPECT_EQ(TDModule::RastelMapTable(count)[a].keyColor, 77);
    TDModule::ClearTextureMaps();
    // An empty table is reported as a null pointer with a count of 0, so a caller has to allow for
    // both.
    EXPECT_EQ(TDModule::RastelMapTable(count), nullptr);
    EXPECT_EQ(count, 0);
}
