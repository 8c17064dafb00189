// The documents folder as the special-folder routine reports it, whatever
// that routine leaves in the buffer.
#include <gtest/gtest.h>

#include <cstring>

#include <QString>

#include "platform/sys/rastel_loader.h"

namespace {

bool gBufferWasZeroed = false;

bool allZero(const char* p, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// Stand-ins for the library's routine.
int32_t locatesNothing(void*, int32_t, char* path, int32_t size)
{
    // The shell could not locate the folder: success, nothing written.
    gBufferWasZeroed = allZero(path, size);
    return 1;
}

int32_t writesTheFolder(void*, int32_t folder, char* path, int32_t size)
{
    const char text[] = "/home/u/\xe6\x96\x87\xe6\x9b\xb8"; // 文書
    if (folder != 5 || size < int32_t(sizeof text))
        return 0;
    std::memcpy(path, text, sizeof text);
    return 1;
}

int32_t failsAfterScribbling(void*, int32_t, char* path, int32_t size)
{
    std::memset(path, 'x', size_t(size));
    return 0;
}

int32_t fillsTheWholeBuffer(void*, int32_t, char* path, int32_t size)
{
    std::memset(path, 'a', size_t(size)); // no terminating NUL
    return 1;
}

// Leaves non-zero bytes on the stack where the next call's buffer will lie.
[[gnu::noinline]] void dirtyTheStack()
{
    volatile char junk[16384];
    for (size_t i = 0; i < sizeof junk; ++i)
        junk[i] = 'j';
}

} // namespace

TEST(DocumentsFolder, WhatTheRoutineLeavesInTheBuffer)
{
    struct Case {
        const char* what;
        platform::rastel::SpecialFolderRoutine routine;
        QString expected;
    } cases[] = {
        {"folder written", &writesTheFolder, QStringLiteral("/home/u/文書")},
        {"success without writing", &locatesNothing, QString()},
        {"failure", &failsAfterScribbling, QString()},
    };
    for (const Case& c : cases) {
        dirtyTheStack();
        gBufferWasZeroed = false;
        EXPECT_EQ(platform::rastel::DocumentsFolder(nullptr, c.routine), c.expected) << c.what;
        // Nothing left on the stack shows through a buffer that is not written.
        if (c.routine == &locatesNothing)
            EXPECT_TRUE(gBufferWasZeroed);
    }

    // A full buffer without its NUL is read to its end and no further.
    const QString full = platform::rastel::DocumentsFolder(nullptr, &fillsTheWholeBuffer);
    EXPECT_FALSE(full.isEmpty());
    EXPECT_EQ(full, QString(full.size(), u'a'));
}
