#pragma once
// Compares an image with a small PNG beside the tests (per channel within
// tolerance). VOZUR_UPDATE_GOLDEN=1 writes the PNG instead.
#include <gtest/gtest.h>

#include <QImage>

::testing::AssertionResult MatchesStructureGolden(const QImage& image, const char* name, int tolerance);
