/*
 * Loads libRastel.so at run time and forwards calls to its C routines. Each wrapper in namespace
 * rastel looks its routine up through RASTEL_ENTRY; the first use opens the library and finds the
 * symbol, and later uses take the address from a table in gLibrary. SetRastelLibraryPath drops the
 * library and the table, so the next call loads afresh. A missing library or symbol surfaces as a
 * vb::RuntimeError from the wrapper, before the routine runs. Nothing here locks gLibrary, so the
 * path must not be changed while a wrapper may be running.
 */
#include "platform/sys/rastel_loader.h"

#include <dlfcn.h>
#include <cstring>
#include <filesystem>
#include <QFile>
#include "platform/vb/error.h"

namespace platform {
namespace {

// The values index both kEntryNames and Library::entries, so the order here must match the names:
// eWtoV is 12, and kEntryNames[12] is "WtoV". A new routine goes before eEntryCount, which gives
// the size of both arrays (22 now).
enum Entry {
    eMapLineEx, eMapLineSdwEx, eSetShadow, eMapLineC, eMapLineCAT, eVAntiA, eVAntiA2, eVEffect, eVEffectAT,
    eVFillLine, eVShMapping, eVShMapping2, eWtoV, eCopyPict, eAlphaBlending, eAddBlending, eInsYList,
    eInsXList, eSortInY, eNextY, eGetSpecialFolder, eGetDesktopFolder, eEntryCount
};

// These are the exact symbol names given to dlsym. A name left out here still compiles: the array
// keeps its size and the last pointer becomes null.
const char* const kEntryNames[eEntryCount] = {
    "MapLineEx", "MapLineSdwEx", "SetShadow", "MapLineC", "MapLineCAT", "VAntiA", "VAntiA2", "VEffect",
    "VEffectAT", "VFillLine", "VShMapping", "VShMapping2", "WtoV", "CopyPict", "AlphaBlending", "AddBlending",
    "InsYList", "InsXList", "SortInY", "NextY", "GetSpecialFolder", "GetDesktopFolder",
};

const char kLibraryName[] = "libRastel.so";

// An empty path means the default search, a null handle means not loaded yet, and a null entry
// means not looked up yet. Entries point into the library behind handle, so they are valid only as
// long as it stays open.
struct Library {
    QString path;
    void* handle = nullptr;
    void* entries[eEntryCount] = {};
};

// Set up before any code runs (no guard on each call: the span routines
// look their entry up a million times a picture).
constinit Library gLibrary;

Library& library() { return gLibrary; }

// dlerror() hands out the pending message and clears it, so this must be called once, right after
// the call that failed and before another dl function runs.
QString lastDlError()
{
    const char* e = ::dlerror();
    return e ? QString::fromLocal8Bit(e) : QString();
}

// Returns the open handle, loading the library on first need. A failure is not remembered, so the
// next call tries again.
void* openLibrary()
{
    Library& lib = library();
    if (lib.handle)
        return lib.handle;
    QString shown;
    QString reason;
    // A path that was set is the only one tried; there is no fall-back to the default search, so a
    // wrong path shows up as an error instead of loading another copy.
    if (!lib.path.isEmpty()) {
        shown = lib.path;
        // RTLD_NOW makes a library with unresolved functions fail here, not in the middle of a
        // later call; RTLD_LOCAL keeps its symbols from serving other libraries.
        lib.handle = ::dlopen(QFile::encodeName(lib.path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib.handle)
            reason = lastDlError();
    } else {
        shown = QString::fromLatin1(kLibraryName);
        std::error_code ec;
        // The folder of the running program, not the current directory. The error_code forms do
        // not throw for a failed lookup; the search then goes on with the plain name.
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            const auto beside = exe.parent_path() / kLibraryName;
            if (std::filesystem::exists(beside, ec)) {
                lib.handle = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
                if (!lib.handle)
                    reason = lastDlError();
            }
        }
        if (!lib.handle) {
            // A name without a slash makes dlopen use the system's own search, such as
            // LD_LIBRARY_PATH and the loader cache.
            lib.handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
            // When a copy beside the program exists but failed to load, its reason is kept, as it
            // says more than "not found" from the second try.
            if (!lib.handle && reason.isEmpty())
                reason = lastDlError();
        }
    }
    if (!lib.handle) {
        QString text = vb::errorDescription(vb::ErrFileNotFound) + QStringLiteral("「%1」").arg(shown);
        if (!reason.isEmpty())
            text += QStringLiteral(" (%1)").arg(reason);
        throw vb::RuntimeError(vb::ErrFileNotFound, text);
    }
    return lib.handle;
}

// The slow path of entryAddress, kept out of line so that each wrapper inlines just a load and a
// test. The address is stored only after it was found, so a missing symbol is looked up and
// reported again on the next call.
[[gnu::noinline]] void* resolveEntry(Entry e)
{
    Library& lib = library();
    if (!lib.entries[e]) {
        void* handle = openLibrary();
        ::dlerror();
        void* p = ::dlsym(handle, kEntryNames[e]);
        if (!p) {
            const QString file = lib.path.isEmpty() ? QString::fromLatin1(kLibraryName) : lib.path;
            throw vb::RuntimeError(kErrEntryPointNotFound,
                                   QStringLiteral("Can't find DLL entry point %1 in %2")
                                       .arg(QString::fromLatin1(kEntryNames[e]), file));
        }
        lib.entries[e] = p;
    }
    return lib.entries[e];
}

inline void* entryAddress(Entry e)
{
    void* p = gLibrary.entries[e];
    return p ? p : resolveEntry(e);
}

// The cast is unchecked: F must be the routine's true signature, or the call passes its arguments
// wrongly.
template <typename F>
F resolve(Entry e)
{
    return reinterpret_cast<F>(entryAddress(e));
}

} // namespace

// The type comes from the global declaration of the same name, and the name with an "e" in front
// picks the table entry: WtoV becomes resolve<decltype(&::WtoV)>(eWtoV). decltype does not use the
// function itself, so the program needs no link to the library.
#define RASTEL_ENTRY(name) resolve<decltype(&::name)>(e##name)

void SetRastelLibraryPath(const QString& path)
{
    Library& lib = library();
    if (lib.handle)
        ::dlclose(lib.handle);
    lib.handle = nullptr;
    // The old addresses point into the library just closed; one left behind would be called
    // without another lookup. The new path is not tried here, so a wrong one is reported by the
    // next call.
    for (void*& p : lib.entries)
        p = nullptr;
    lib.path = path;
}

QString RastelLibraryPath()
{
    return library().path;
}

bool ResolveRastelEntries()
{
    bool all = true;
    // Goes on after a failure so that every entry that can be found is in the table afterwards.
    // Calling this early moves the lookup cost and a missing routine to a known moment.
    for (int e = 0; e < eEntryCount; ++e)
        try {
            resolveEntry(Entry(e));
        } catch (const vb::RuntimeError&) {
            all = false;
        }
    return all;
}

namespace rastel {

// The wrappers from here on pass their arguments through unchanged and check none of them, so
// ranges and cell counts are the caller's duty.
void MapLineEx(MapLineRec* rec) { RASTEL_ENTRY(MapLineEx)(rec); }
void MapLineSdwEx(MapLineRec* rec) { RASTEL_ENTRY(MapLineSdwEx)(rec); }

void SetShadow(int16_t first, int16_t last, const int32_t* depthRow, int16_t* shadeRow, const int32_t* farRow,
               const int32_t* nearRow, int32_t cells)
{
    RASTEL_ENTRY(SetShadow)(first, last, depthRow, shadeRow, farRow, nearRow, cells);
}

// xLast comes before xFirst, the other way round than in the other span routines, and swapping
// them still compiles. The four counts at the end belong to the four pointers before them, in the
// same order: colorRow, pixels, faceRow, depthRow.
void MapLineC(int16_t xLast, int16_t xFirst, int32_t keyColor, int32_t uDiv, int32_t vDiv, int32_t uMask,
              int32_t vMask, int32_t wAcc, int32_t zNum, int32_t uStep, int32_t vStep, int32_t uOffset,
              int32_t vOffset, int32_t uAcc, int32_t vAcc, int32_t wStep, int32_t faceId, int16_t rowOffset,
              uint32_t* colorRow, const uint32_t* pixels, int16_t* faceRow, int32_t* depthRow, int32_t colorCells,
              int32_t pixelCount, int32_t faceCells, int32_t depthCells)
{
    RASTEL_ENTRY(MapLineC)(xLast, xFirst, keyColor, uDiv, vDiv, uMask, vMask, wAcc, zNum, uStep, vStep, uOffset,
                           vOffset, uAcc, vAcc, wStep, faceId, rowOffset, colorRow, pixels, faceRow, depthRow,
                           colorCells, pixelCount, faceCells, depthCells);
}

void MapLineCAT(int16_t xLast, int16_t xFirst, int32_t keyColor, int32_t uDiv, int32_t vDiv, int32_t uMask,
                int32_t vMask, int32_t wAcc, int32_t zNum, int32_t uStep, int32_t vStep, int32_t uOffset,
                int32_t vOffset, int32_t uAcc, int32_t vAcc, int32_t wStep, int32_t faceId, int16_t rowOffset,
                uint32_t* colorRow, const uint32_t* pixels, int16_t* faceRow, int32_t* depthRow,
                int32_t colorCells, int32_t pixelCount, int32_t faceCells, int32_t depthCells)
{
    RASTEL_ENTRY(MapLineCAT)(xLast, xFirst, keyColor, uDiv, vDiv, uMask, vMask, wAcc, zNum, uStep, vStep,
                             uOffset, vOffset, uAcc, vAcc, wStep, faceId, rowOffset, colorRow, pixels, faceRow,
                             depthRow, colorCells, pixelCount, faceCells, depthCells);
}

void VAntiA(int16_t first, int16_t last, const uint32_t* source, uint32_t* half, int32_t cells)
{
    RASTEL_ENTRY(VAntiA)(first, last, source, half, cells);
}

void VAntiA2(int16_t first, int16_t last, const uint32_t* rowA, const uint32_t* rowB, uint32_t* half,
             int32_t cells)
{
    RASTEL_ENTRY(VAntiA2)(first, last, rowA, rowB, half, cells);
}

void VEffect(int16_t distanceFlag, int16_t shadeFlag, int16_t cap, int16_t first, int16_t last, int32_t start,
             int32_t offset, int32_t range, const int32_t* depthRow, const int16_t* shadeRow, uint32_t* colorRow,
             int32_t cells)
{
    RASTEL_ENTRY(VEffect)(distanceFlag, shadeFlag, cap, first, last, start, offset, range, depthRow, shadeRow,
                          colorRow, cells);
}

// The parameter list is the same as that of VEffect, so the compiler would not notice the wrong
// entry name here.
void VEffectAT(int16_t distanceFlag, int16_t shadeFlag, int16_t cap, int16_t first, int16_t last, int32_t start,
               int32_t offset, int32_t range, const int32_t* depthRow, const int16_t* shadeRow,
               uint32_t* colorRow, int32_t cells)
{
    RASTEL_ENTRY(VEffectAT)(distanceFlag, shadeFlag, cap, first, last, start, offset, range, depthRow, shadeRow,
                            colorRow, cells);
}

void VFillLine(int16_t first, int16_t last, uint32_t color, const int32_t* depthRow, uint32_t* colorRow,
               int32_t cells)
{
    RASTEL_ENTRY(VFillLine)(first, last, color, depthRow, colorRow, cells);
}

void VShMapping(int16_t first, int16_t last, int16_t shadeFirst, int16_t shadeLast, int16_t face,
                const int16_t* faceRow, int16_t* shadeRow, int32_t cells)
{
    RASTEL_ENTRY(VShMapping)(first, last, shadeFirst, shadeLast, face, faceRow, shadeRow, cells);
}

// Differs from VShMapping in taking face and faceRow as 32-bit values, so a face row made for one
// cannot be passed to the other.
void VShMapping2(int16_t first, int16_t last, int16_t shadeFirst, int16_t shadeLast, int32_t face,
                 const int32_t* faceRow, int16_t* shadeRow, int32_t cells)
{
    RASTEL_ENTRY(VShMapping2)(first, last, shadeFirst, shadeLast, face, faceRow, shadeRow, cells);
}

void WtoV(int32_t x0, int32_t y0, int32_t z0, double c, double s, int32_t zOffset, int16_t count,
          const int32_t* source, int32_t* target)
{
    RASTEL_ENTRY(WtoV)(x0, y0, z0, c, s, zOffset, count, source, target);
}

void CopyPict(const RastelPixelSource* dc, int32_t width, int32_t height, uint32_t* out, int32_t outCells)
{
    RASTEL_ENTRY(CopyPict)(dc, width, height, out, outCells);
}

void AlphaBlending(int16_t first, int16_t end, const uint32_t* source, uint32_t* dest, int32_t cells)
{
    RASTEL_ENTRY(AlphaBlending)(first, end, source, dest, cells);
}

void AddBlending(int16_t first, int16_t end, const uint32_t* source, uint32_t* dest, int32_t cells)
{
    RASTEL_ENTRY(AddBlending)(first, end, source, dest, cells);
}

void InsYList(int16_t index, RastelEdge* table, RastelEdge* entry, int32_t count)
{
    RASTEL_ENTRY(InsYList)(index, table, entry, count);
}

// The table comes before the index here, while InsYList takes the index first.
void InsXList(RastelEdge* table, int16_t index, int32_t count)
{
    RASTEL_ENTRY(InsXList)(table, index, count);
}

void SortInY(RastelEdge* table, const int16_t* indexes, int16_t n, int32_t y, int32_t count)
{
    RASTEL_ENTRY(SortInY)(table, indexes, n, y, count);
}

void NextY(int32_t y, RastelEdge* table, RastelEdgeSide* side, int32_t count)
{
    RASTEL_ENTRY(NextY)(y, table, side, count);
}

int32_t GetSpecialFolder(void* window, int32_t folder, char* path, int32_t pathSize)
{
    return RASTEL_ENTRY(GetSpecialFolder)(window, folder, path, pathSize);
}

int32_t GetDesktopFolder(void* window, char* path, int32_t pathSize)
{
    return RASTEL_ENTRY(GetDesktopFolder)(window, path, pathSize);
}

// The routine is a parameter, so another function with the same signature can stand in for the
// library's. A result of 0 gives an empty string.
QString DocumentsFolder(void* window, SpecialFolderRoutine routine)
{
    // Zeroed: the routine may report success without writing (the folder
    // could not be located), and the text then is empty.
    char path[4096] = {};
    if (routine(window, 5, path, int32_t(sizeof path)) == 0)
        return QString();
    // strnlen stops at the end of the buffer, so a path that fills all 4096 bytes without a
    // terminator is not read past.
    return QFile::decodeName(QByteArray(path, qsizetype(::strnlen(path, sizeof path))));
}

QString DocumentsFolder(void* window)
{
    // This is the wrapper above, not the library's address, so the library is loaded only when the
    // routine is called, and a load error passes through to the caller.
    return DocumentsFolder(window, &GetSpecialFolder);
}

} // namespace rastel
} // namespace platform
