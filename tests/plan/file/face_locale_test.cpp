// A face chosen from the font list under one locale and stored in a drawing
// (a room's label font, a sheet text's font) is the same installed face when
// the drawing is read under another: fontconfig names the IPA faces once per
// language ("IPAゴシック" under Japanese, "IPAGothic" elsewhere), and a
// drawing must not depend on the locale it was saved in.
#include <QFontInfo>

#include "file/drawing_file_fixture.h"
#include "platform/draw/fonts.h"
#include "platform/test_child.h"
#include "sheets/document/cad_module.h"
#include "support/face_names.h"

namespace {

const QChar kMark(1);
constexpr char kFileVar[] = "VOZUR_FACE_FILE";

const QString kJapanese = QStringLiteral("ja_JP.UTF-8");
const QString kPlain = QStringLiteral("C.UTF-8");

class FaceLocale : public DrawingFileTest {
protected:
    // In the writer: the name the font list offers for IPAGothic here, on a
    // room's label and a sheet text, saved.
    void write(const QString& file)
    {
        QString offered;
        const QStringList gothic = platform::FamilyNames(QStringLiteral("IPAGothic"));
        for (const QString& face : platform::InstalledFontFaces())
            if (gothic.contains(face))
                offered = face;
        ASSERT_FALSE(offered.isEmpty()) << "IPAGothic is not in the font list";
        const int16_t room = makeElement(1, ObjKind::Room);
        gRoomRec[gDrawNode[room].RecIndex].LabelText =
            QStringLiteral("洋室") + kMark + offered + QStringLiteral(",12,1,0,0,0,255");
        CADModule::SelectPart(CADModule::FindOrAddPart(QStringLiteral("平面図:ページ1"), 0.01f));
        CADModule::CadFont font;
        font.Name = offered;
        font.Size = 12;
        ASSERT_GE(CADModule::AddTextElement({1000, 1000}, {5000, 2000}, QStringLiteral("居間"), font, 0, 2, 0), 0);
        ASSERT_EQ(FileIOModule::WriteDrawingFile(file, false), 0);
        testchild::childSay(QStringLiteral("offered ") + offered);
    }

    // In the reader: the faces the drawing holds, whether they count as
    // installed, and the family the program draws them with.
    void read(const QString& file)
    {
        ASSERT_EQ(FileIOModule::ReadDrawingFile(file, -1), -1);
        QString label;
        for (int32_t r = 0; r < gRoomRec.Count; ++r)
            if (const RoomRec* rec = gRoomRec.find(r); rec && rec->LabelText.contains(kMark))
                label = rec->LabelText.section(kMark, 1).section(QLatin1Char(','), 0, 0);
        QString text;
        for (int16_t p = 0; p < CADModule::gCadPartCount; ++p) {
            const CADModule::CadPartRec& part = CADModule::gCadPart[p];
            for (int i = 0; i < part.Count; ++i)
                if (part.Elems[i].Type == CADModule::kCadEntryText) {
                    CADModule::CadFont font;
                    CADModule::GetTextElementFont(part.Elems[i].Record, font, 1);
                    text = font.Name;
                }
        }
        for (const auto& [what, face] : {std::pair{QStringLiteral("label"), label}, {QStringLiteral("text"), text}}) {
            const QFont shown = platform::FontFromPoints(face, 12, false, false, false, false);
            testchild::childSay(QStringLiteral("%1 %2 installed=%3 shows=%4")
                                    .arg(what, face)
                                    .arg(platform::IsFontInstalled(face) ? 1 : 0)
                                    .arg(QFontInfo(shown).family()));
        }
    }

    // Written under one locale, read under the other.
    void across(const QString& writer, const QString& reader)
    {
        SCOPED_TRACE(QStringLiteral("written under %1, read under %2").arg(writer, reader).toStdString());
        const QString file = path(QStringLiteral("図面 %1.qsz").arg(writer));
        const auto under = [](const QString& locale) {
            return testchild::Env{{QStringLiteral("LANG"), locale},
                                  {QStringLiteral("LC_ALL"), locale},
                                  {QStringLiteral("LANGUAGE"), std::nullopt},
                                  {QStringLiteral("LC_CTYPE"), std::nullopt},
                                  {QStringLiteral("LC_MESSAGES"), std::nullopt}};
        };
        const testchild::Env env{{QString::fromLatin1(kFileVar), file}};
        testchild::Child w;
        w.start(QStringLiteral("write"), env, {}, under(writer));
        ASSERT_TRUE(w.finish(120000)) << w.output().toStdString();
        ASSERT_EQ(w.said().size(), 1);
        const QString offered = w.said()[0].mid(8);
        // The list speaks the writer's language.
        if (writer == kJapanese)
            EXPECT_EQ(offered, QStringLiteral("IPAゴシック"));
        else
            EXPECT_EQ(offered, QStringLiteral("IPAGothic"));

        testchild::Child r;
        r.start(QStringLiteral("read"), env, {}, under(reader));
        ASSERT_TRUE(r.finish(120000)) << r.output().toStdString();
        const QStringList said = r.said();
        ASSERT_EQ(said.size(), 2) << said.join(u'\n').toStdString();
        for (int i = 0; i < 2; ++i) {
            const QString prefix = QStringLiteral("%1 %2 installed=1 shows=").arg(i == 0 ? "label" : "text", offered);
            ASSERT_TRUE(said[i].startsWith(prefix)) << said[i].toStdString();
            EXPECT_TRUE(facenames::isFace(said[i].mid(prefix.size()), QStringLiteral("IPAGothic")));
        }
    }
};

TEST_F(FaceLocale, AFaceChosenUnderOneLocaleIsTheSameInstalledFaceUnderTheOther)
{
    const QString role = testchild::childRole();
    const QString file = qEnvironmentVariable(kFileVar);
    if (role == u"write") {
        write(file);
        return;
    }
    if (role == u"read") {
        read(file);
        return;
    }
    across(kJapanese, kPlain);
    across(kPlain, kJapanese);
}

} // namespace
