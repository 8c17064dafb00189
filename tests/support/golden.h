/*
 * Checks rendered images against stored ones and returns a gtest AssertionResult, so a mismatch
 * carries its own message. Both functions follow one path: convert to RGB32, write and return
 * early in update mode, otherwise load the stored image, compare sizes, then count bad pixels. The
 * first fails on a single bad pixel and names its position; the second weighs the count against
 * the image's area.
 */
#pragma once
// Compares an image with a small golden PNG beside the tests, each channel
// within the tolerance. VOZUR_UPDATE_GOLDEN=1 writes the PNG instead.
#include <cstdlib>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

inline ::testing::AssertionResult MatchesGoldenFile(const QImage& image, const QString& path, int tolerance = 0)
{
    // Both sides are brought to RGB32, so alpha takes no part in the comparison.
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIntValue("VOZUR_UPDATE_GOLDEN") == 1) {
        // QImage::save does not create missing directories.
        QDir().mkpath(QFileInfo(path).path());
        img.save(path);
        return ::testing::AssertionSuccess() << "written";
    }
    QImage want(path);
    // Null covers a file that cannot be decoded as well as one that is absent.
    if (want.isNull())
        return ::testing::AssertionFailure() << "no golden image " << path.toStdString();
    want = want.convertToFormat(QImage::Format_RGB32);
    // Equal sizes keep the reads from `want` below within its bounds.
    if (want.size() != img.size())
        return ::testing::AssertionFailure() << "size differs";
    int bad = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb a = img.pixel(x, y), b = want.pixel(x, y);
            // The limit is inclusive: with tolerance 2, 100 against 102 passes and 100 against 103
            // is bad.
            if (std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
                || std::abs(qBlue(a) - qBlue(b)) > tolerance) {
                // Only the first bad pixel, in row order from the top, sets the reported position.
                if (bad++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    if (bad)
        return ::testing::AssertionFailure() << QFileInfo(path).fileName().toStdString() << ": " << bad
                                             << " pixels differ, first at " << firstX << "," << firstY;
    return ::testing::AssertionSuccess();
}

// The same within an anti-aliasing allowance: a pixel is bad when a channel
// differs by more than `tolerance`; the image matches while at most
// `maxBadFraction` of its pixels are bad.
inline ::testing::AssertionResult MatchesGoldenApprox(const QImage& image, const QString& path, int tolerance,
                                                      double maxBadFraction)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIntValue("VOZUR_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(path).path());
        img.save(path);
        return ::testing::AssertionSuccess() << "written";
    }
    QImage want(path);
    if (want.isNull())
        return ::testing::AssertionFailure() << "no golden image " << path.toStdString();
    want = want.convertToFormat(QImage::Format_RGB32);
    if (want.size() != img.size())
        return ::testing::AssertionFailure() << "size differs: " << img.width() << "x" << img.height() << " against "
                                             << want.width() << "x" << want.height();
    qint64 bad = 0;
    for (int y = 0; y < img.height(); ++y) {
        // RGB32 stores one QRgb per pixel, which this cast relies on; keep the conversions above.
        const auto* a = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(want.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (std::abs(qRed(a[x]) - qRed(b[x])) > tolerance || std::abs(qGreen(a[x]) - qGreen(b[x])) > tolerance ||
                std::abs(qBlue(a[x]) - qBlue(b[x])) > tolerance)
                ++bad;
    }
    // 50 bad pixels in 200x100 give 0.0025, reported as 0.25 %. The area is not zero, since a null
    // `want` was refused and the sizes match.
    const double fraction = double(bad) / (double(img.width()) * img.height());
    if (fraction > maxBadFraction)
        return ::testing::AssertionFailure() << QFileInfo(path).fileName().toStdString() << ": " << bad
                                             << " pixels differ (" << fraction * 100 << " %)";
    return ::testing::AssertionSuccess() << fraction * 100 << " % differ";
}
