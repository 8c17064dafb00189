#pragma once
// A model fixture with a recording message handler, a scratch folder and a
// builder for hand-made drawing files.
#include <initializer_list>
#include <memory>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "model/model_fixture.h"
#include "plan/model/drawing_file_sections.h"
#include "plan/model/file_io.h"
#include "platform/io/binstream.h"
#include "platform/sys/uihooks.h"

// Writes a drawing file field by field; positions are 1-based like the file's.
class FileBuilder {
public:
    FileBuilder() : w_(platform::BinaryWriter::toMemory()) {}
    FileBuilder& i16(int16_t v) { w_.writeInteger(v); return *this; }
    FileBuilder& i32(int32_t v) { w_.writeLong(v); return *this; }
    FileBuilder& f32(float v) { w_.writeSingle(v); return *this; }
    FileBuilder& text(const QString& s) { w_.writeText(s); return *this; }
    FileBuilder& texts(int n, const QString& s = QString()) { for (int i = 0; i < n; ++i) text(s); return *this; }
    FileBuilder& raw(const QByteArray& b) { w_.writeBytes(b); return *this; }
    // Kind-record frame header.
    FileBuilder& frame(int16_t count, int16_t upper, int16_t freeHead = -1) { return i16(count).i16(upper).i16(freeHead); }
    int32_t pos1() const { return int32_t(w_.pos() + 1); }
    void patchLong(int32_t pos1, int32_t v)
    {
        const qint64 here = w_.pos();
        w_.vbSeek(pos1);
        w_.writeLong(v);
        w_.seek(here);
    }
    // A header table of 21 zero entries; returns the position of entry 0.
    int32_t header()
    {
        i16(0);
        const int32_t at = pos1();
        for (int i = 0; i < 21; ++i)
            i32(0);
        return at;
    }
    // A directory with upper index 62; returns the position of entry 0.
    int32_t directory()
    {
        i16(20).i16(62);
        const int32_t at = pos1();
        for (int i = 0; i < 63; ++i)
            i32(0);
        return at;
    }
    QByteArray bytes() { return w_.data(); }
    platform::BinaryWriter& w() { return w_; }

private:
    platform::BinaryWriter w_;
};

class DrawingFileTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        ASSERT_TRUE(dir.isValid());
        FileIOModule::ResetFileSections();
        FileIOModule::InitDrawingData();
        gOmitSheetSection = 0;
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The reader's message for a file whose content is not a drawing.
    static QString damagedMessage(const QString& path)
    {
        return QStringLiteral("読み込みに失敗しました\n図面ファイルではないか、内容が壊れています。\n「") + path
            + QStringLiteral("」");
    }

    QString put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path(name);
    }

    static QByteArray slurp(const QString& p)
    {
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    static void setPoints(int16_t n, std::initializer_list<PlanPoint> pts)
    {
        DrawNode& d = gDrawNode[n];
        d.Points.redim(int32_t(pts.size()) - 1);
        int i = 0;
        for (PlanPoint p : pts)
            d.Points[i++] = p;
        d.PointCount = int16_t(pts.size());
    }

    QStringList messages() const { return ui->msgBoxPrompts(); }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    QTemporaryDir dir;
};
