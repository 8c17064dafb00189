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
        return ::testing::AssertionFailure() << "size differs";
    int bad = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb a = img.pixel(x, y), b = want.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
                || std::abs(qBlue(a) - qBlue(b)) > tolerance) {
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
