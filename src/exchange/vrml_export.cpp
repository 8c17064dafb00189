/*
 * Turns the loaded model into a VRML 1.0 text and hooks that writer, the shape file writer and the
 * POV-Ray option dialog into the call table of the perspective views. VrmlText first sorts the
 * faces by texture map and works out shifted corners for sub-faces, then writes one shared point
 * list, then a block per map with its image and its faces. Both passes read the global model
 * tables, so these must stay unchanged from start to end. WriteVrml wraps this with a file and a
 * progress dialog and turns exceptions into a return code and a message.
 */
#include "exchange/vrml_export.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QProgressDialog>

#include "exchange/povray_option_form.h"
#include "exchange/shape_files.h"
#include "model3d/store/model_access.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "platform/io/safe_file.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "views/pers_exports.h"

namespace VRMLModule {

namespace {

// Collects the whole text in one string. Lines end in CR LF whatever the platform, and the digits
// come from std::to_chars or by hand, so no locale can change the decimal point. Numbers written
// by num and milli bring their own blank at the end, which is why callers put no separator between
// them.
struct VrmlOut {
    std::string out;

    // The count must not be negative: the cast to size_t would turn it into a huge length.
    void tabs(int n) { out.append(std::size_t(n), '\t'); }
    void end() { out += "\r\n"; }
    void line(int n, const char* text)
    {
        tabs(n);
        out += text;
        end();
    }
    void digits(uint64_t v)
    {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, std::size_t(r.ptr - buf));
    }
    // A whole number: its sign place, the digits, a blank.
    void num(int64_t v)
    {
        out += v < 0 ? '-' : ' ';
        // Negating in unsigned arithmetic also holds for the smallest int64_t, whose positive
        // value does not fit the signed type.
        digits(v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v));
        out += ' ';
    }
    // A number of thousandths as a decimal: no zero before the point, no
    // trailing zeros, no point when whole.
    void milli(int64_t t)
    {
        out += t < 0 ? '-' : ' ';
        const uint64_t mag = t < 0 ? uint64_t(0) - uint64_t(t) : uint64_t(t);
        const uint64_t whole = mag / 1000;
        uint64_t frac = mag % 1000;
        // Zero still needs a digit: 0 gives " 0 ", while 50 gives " .05 " and -1250 gives "-1.25
        // ".
        if (whole != 0 || frac == 0)
            digits(whole);
        if (frac != 0) {
            out += '.';
            int places = 3;
            // Each trailing zero dropped also takes one place, so 50 becomes 5 with two places
            // left. The loop ends because frac is not zero here.
            while (frac % 10 == 0) {
                frac /= 10;
                --places;
            }
            char buf[4];
            // Filled from the back so that leading zeros survive: 5 with two places becomes "05".
            for (int i = places - 1; i >= 0; --i) {
                buf[i] = char('0' + frac % 10);
                frac /= 10;
            }
            out.append(buf, std::size_t(places));
        }
        out += ' ';
    }
    // Hexadecimal in capitals with a blank before it and no padding: 255 gives " 0xFF".
    void hex(uint32_t v)
    {
        char buf[12];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
        out += " 0x";
        for (char* p = buf; p != r.ptr; ++p)
            out += (*p >= 'a' && *p <= 'f') ? char(*p - 'a' + 'A') : *p;
    }
};

// Texture coordinates count repeats of the map: a face's scale s gives
// texels of s / 32768 mm. A face without a scale keeps metres.
double repeatLength(int32_t texels, int32_t scale)
{
    // An empty map also falls back to 1000 mm, which keeps a zero length out of the division in
    // thousandths. Otherwise 256 texels at scale 4096 repeat every 256 * 4096 / 32768 = 32 mm.
    if (scale == 0 || texels <= 0)
        return 1000.0;
    return double(texels) * double(scale) / 32768.0;
}

// A length on the face as thousandths of a repeat, the unit milli takes: 300 mm on a repeat of 128
// mm is 2343.75, rounded to 2344 and written as 2.344.
int64_t thousandths(int32_t mm, double repeat)
{
    const double v = std::nearbyint(double(mm) * 1000.0 / repeat);
    // Tested before the cast, since converting a value that int64_t cannot hold is undefined.
    // Error 6 is the VB overflow.
    if (!std::isfinite(v) || std::abs(v) > 9.0e15)
        throw vb::RuntimeError(6);
    return int64_t(v);
}

// How far a sub-face (a window's or door's picture on its wall) stands off
// its parent, per level, in mm: another program draws coplanar faces in no
// set order, so in the parent's plane the picture would vanish in the wall.
constexpr double kSubFaceLift = 4.0;

// The nesting level of a sub-face (0 for a top face) and its top face.
int subFaceLevel(int32_t f, int32_t faceEnd, int32_t& top)
{
    int level = 0;
    top = f;
    // The limit of eight steps ends the walk even if parents point at each other in a ring. A face
    // that is its own parent, or whose parent lies outside 4 to faceEnd - 1, counts as a top face.
    while (level < 8) {
        const int32_t parent = gTDFace[top].ParentIndex;
        if (parent == top || parent < 4 || parent >= faceEnd)
            break;
        top = parent;
        ++level;
    }
    return level;
}

} // namespace

QString TabIndent(int16_t n) { return QString(std::max<int16_t>(n, 0), QLatin1Char('\t')); }

// Builds the whole file in memory; progress, which may be empty, is called before each map. Bad
// corner indexes, an image shorter than its size and oversized texture coordinates raise
// vb::RuntimeError, so no partial text is returned.
QByteArray VrmlText(const std::function<void(int16_t map)>& progress)
{
    VrmlOut w;
    // The counts are held to the real array bounds, so a count larger than its table cannot lead a
    // loop past the end.
    const int32_t vertexCount = std::min<int32_t>(gTDVertexCount, gTDVertex.ubound() + 1);
    const int32_t faceEnd = std::min<int32_t>(gTDFaceCount, gTDFace.ubound() + 1);
    const int16_t mapCount = gTDTextureMapCount;
    // Only a size estimate to save reallocations; the text may grow beyond it.
    w.out.reserve(std::size_t(std::max<int32_t>(vertexCount, 0)) * 24 + std::size_t(std::max<int32_t>(faceEnd, 0)) * 160);

    // The faces of each map in face-table order; a face of no listed map,
    // or with fewer than three corners, is not written.
    std::vector<std::vector<int32_t>> byMap(std::size_t(std::max<int16_t>(mapCount, 0)));
    for (int32_t f = 4; f < faceEnd; ++f) {
        const TDFace& face = gTDFace[f];
        if (face.VertexMax >= 3 && face.Texture >= 0 && face.Texture < mapCount)
            byMap[std::size_t(face.Texture)].push_back(f);
    }
    // Sub-faces get corners of their own, lifted along the normal, after the
    // model's points; first[f] is the first of them, -1 for a face written
    // on the model's points.
    std::vector<TDVertex> lifted;
    std::vector<int32_t> first(std::size_t(std::max<int32_t>(faceEnd, 0)), -1);
    for (const auto& faces : byMap)
        for (int32_t f : faces) {
            int32_t top = f;
            const int level = subFaceLevel(f, faceEnd, top);
            if (level == 0)
                continue;
            // Towards the side the wall is seen from: its top face's front.
            const double* n = gTDFace[top].Plane;
            const double d = kSubFaceLift * level;
            // Plane holds the normal in the order X, height, Y. The shift is rounded to whole
            // millimetres: a normal of (0.6, 0, 0.8) at level 1 moves the corner by 2 and 3 mm.
            const int32_t dx = int32_t(std::lround(n[0] * d)), dh = int32_t(std::lround(n[1] * d)),
                          dy = int32_t(std::lround(n[2] * d));
            const TDFace& face = gTDFace[f];
            // Must be taken before the corners are pushed, as the present size is the place of the
            // first one.
            first[std::size_t(f)] = vertexCount + int32_t(lifted.size());
            for (int32_t k = 0; k < face.VertexMax; ++k) {
                const int32_t v = face.Vertex[k];
                // A corner outside the point list would make the file unreadable.
                if (v < 0 || v >= vertexCount)
                    throw vb::RuntimeError(9);
                const TDVertex& p = gTDVertex[v];
                lifted.push_back({p.X + dx, p.Height + dh, p.Y + dy});
            }
        }
    const int32_t pointCount = vertexCount + int32_t(lifted.size());

    w.line(0, "#VRML V1.0 ascii");
    w.out += "# Created by ";
    w.out += vb::toCp932(kProgramTitle).toStdString();
    w.end();
    w.line(0, "Separator {");
    w.line(1, "MaterialBinding {");
    w.line(2, "value PER_PART");
    w.line(1, "}");
    w.line(1, "Coordinate3 {");
    w.line(2, "point [");
    for (int32_t i = 0; i < pointCount; ++i) {
        // The model's points come first and the lifted ones after them, the same numbering that
        // first[] relies on. Millimetres passed to milli come out as metres, with the height
        // second because VRML's Y axis points up.
        const TDVertex& v = i < vertexCount ? gTDVertex[i] : lifted[std::size_t(i - vertexCount)];
        w.tabs(3);
        w.milli(v.X);
        w.milli(v.Height);
        w.milli(v.Y);
        if (i + 1 < pointCount)
            w.out += ',';
        w.end();
    }
    w.line(2, "]");
    w.line(1, "}");

    vb::Array<TDTexCoord> uv;
    for (int16_t m = 0; m < mapCount; ++m) {
        if (progress)
            progress(m);
        const TextureMapRec map = TDModule::GetTextureMap(m);
        w.line(1, "Separator {");
        w.line(2, "ShapeHints {");
        w.line(3, "vertexOrdering\tCOUNTERCLOCKWISE");
        w.line(3, "faceType\tUNKNOWN_FACE_TYPE");
        w.line(2, "}");
        w.line(2, "Texture2 {");
        w.tabs(3);
        w.out += "# ";
        // The map name stands behind a # and so is only a comment to a VRML reader.
        w.out += vb::toCp932(map.name).toStdString();
        w.end();
        w.tabs(3);
        w.out += "image ";
        w.num(map.width);
        w.num(map.height);
        w.num(3);
        w.tabs(3);
        w.end();
        const int32_t tw = std::max<int16_t>(map.width, 0), th = std::max<int16_t>(map.height, 0);
        if (tw > 0 && th > 0) {
            // Checked before any row is addressed, so a short pixel buffer is never read past its
            // end.
            if (int64_t(tw) * th > int64_t(map.pixels.size()))
                throw vb::RuntimeError(9);
            int32_t onLine = 0;
            // VRML lists an image from the bottom row upwards, so the last row goes out first.
            for (int32_t y = th - 1; y >= 0; --y) {
                const uint32_t* row = map.pixels.data() + std::size_t(y) * std::size_t(tw);
                for (int32_t x = 0; x < tw; ++x) {
                    if (onLine == 0)
                        w.tabs(3);
                    // The image has three components: the pixel's colour bits.
                    w.hex(row[x] & 0x00FFFFFFu);
                    if (++onLine == 8) {
                        w.end();
                        onLine = 0;
                    }
                }
            }
            if (onLine != 0)
                w.end();
        }
        w.line(2, "}");
        for (int32_t f : byMap[std::size_t(m)]) {
            const TDFace& face = gTDFace[f];
            const int32_t n = face.VertexMax;
            int32_t uo = 0, vo = 0;
            TDModule::CalcFaceTextureUV(f, uv, uo, vo);
            const double ru = repeatLength(tw, face.TextureScaleU), rv = repeatLength(th, face.TextureScaleV);
            w.line(2, "Separator {");
            w.line(3, "TextureCoordinate2 {");
            w.line(4, "point [");
            for (int32_t k = 0; k < n; ++k) {
                w.tabs(5);
                w.milli(thousandths(uv[k].u, ru));
                w.milli(thousandths(uv[k].v, rv));
                if (k + 1 < n)
                    w.out += ',';
                w.end();
            }
            w.line(4, "]");
            w.line(3, "}");
            w.line(3, "IndexedFaceSet {");
            w.line(4, "coordIndex [");
            w.tabs(5);
            // The lifted corners were stored in the order of face.Vertex, so corner k of a
            // sub-face is simply own + k.
            const int32_t own = first[std::size_t(f)];
            for (int32_t k = 0; k < n; ++k) {
                const int32_t v = own >= 0 ? own + k : face.Vertex[k];
                // A corner outside the point list would make the file unreadable.
                if (v < 0 || v >= pointCount)
                    throw vb::RuntimeError(9);
                w.num(v);
                w.out += ',';
            }
            // An index of -1 closes the polygon.
            w.num(-1);
            w.end();
            w.line(4, "]");
            w.line(4, "textureCoordIndex [");
            w.tabs(5);
            // Each face has its own coordinate list, so its indexes just count from 0 to n - 1.
            for (int32_t k = 0; k < n; ++k) {
                w.num(k);
                w.out += ',';
            }
            w.num(-1);
            w.end();
            w.line(4, "]");
            w.line(3, "}");
            w.line(2, "}");
        }
        w.line(1, "}");
    }
    w.line(0, "}");
    return QByteArray(w.out.data(), qsizetype(w.out.size()));
}

// Returns -1 on success and 0 on failure, the VB values for true and false. On failure the reason
// goes to error unless that is null.
int16_t WriteVrml(const QString& path, QString* error)
{
    try {
        platform::SafeFile file(path);
        file.create();
        QProgressDialog wait;
        wait.setWindowTitle(gAppTitle);
        wait.setLabelText(QStringLiteral("VRML作成中．．．"));
        // Nothing here can stop the export halfway, so no cancel button is offered.
        wait.setCancelButton(nullptr);
        wait.setMinimumDuration(0);
        // At least 1, because Qt shows a busy indicator when minimum and maximum are both 0.
        wait.setMaximum(std::max<int>(gTDTextureMapCount, 1));
        wait.setValue(0);
        wait.show();
        // The export runs on this same thread, so the dialog is painted only when events are
        // processed here and before each map.
        QCoreApplication::processEvents();
        const QByteArray text = VrmlText([&wait](int16_t m) {
            wait.setValue(m);
            QCoreApplication::processEvents();
        });
        file.writeAll(text);
        // Reached only once the text is complete and written; an exception on the way skips it.
        file.commit();
    } catch (const vb::RuntimeError& e) {
        if (error)
            *error = e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description();
        return 0;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return 0;
    }
    return -1;
}

void InstallPersExports()
{
    PersExportCalls& c = PersExports();
    c.SaveShapeFile = [](const QString& path) { return TDXModule::SaveShapeFile(path); };
    // A failed write raises, so that the caller can say why.
    c.WriteVrml = [](const QString& path) {
        QString why;
        if (WriteVrml(path, &why) == 0)
            throw vb::RuntimeError(75, why);
        return true;
    };
    c.AskPovRayOptions = [](QWidget* owner, PovRayOptions& o) {
        (void)owner;
        POVRayOptionForm& dlg = POVRayOptionForm::instance();
        dlg.showModal();
        o.ok = dlg.OK() != 0;
        // After a cancel only o.ok changes; the other options keep the values the caller passed
        // in.
        if (o.ok) {
            o.rendMode = dlg.RendMode();
            o.quality = dlg.Quality();
            dlg.GetSize(o.width, o.height);
            o.backType = dlg.BackType();
            o.softShadow = dlg.SoftShadow();
            o.ambient = dlg.Ambient();
            o.sunLightPower = dlg.SunLightPower();
            o.matLightPower = dlg.MatLightPower();
            dlg.GetSunRGB(o.sun[0], o.sun[1], o.sun[2]);
            dlg.GetBackColor1(o.back1[0], o.back1[1], o.back1[2]);
            dlg.GetBackColor2(o.back2[0], o.back2[1], o.back2[2]);
        }
        // Comes last because the values above are read from the form itself; dlg must not be used
        // after this.
        POVRayOptionForm::unload();
    };
}

} // namespace VRMLModule
