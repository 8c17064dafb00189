/*
 * Checks the bounds, resizing and subscript checks of the array type, and the numbered error that
 * a bad subscript throws. In the first test the steps build on one another: values written after
 * redim are what the later redimPreserve calls must keep.
 */
#include <gtest/gtest.h>

#include "platform/vb/array.h"

TEST(VbArray, BoundsGrowAndCheckedAccess)
{
    vb::Array<int> a;
    EXPECT_EQ(a.ubound(), -1);
    EXPECT_TRUE(a.empty());

    a.redim(100);
    // The argument is an upper bound, not a count: from 0 to 100 there are 101 elements.
    EXPECT_EQ(a.ubound(), 100);
    EXPECT_EQ(a.size(), 101u);
    a[100] = 7;
    a[0] = 3;

    a.redimPreserve(200);
    EXPECT_EQ(a[100], 7);
    EXPECT_EQ(a[0], 3);
    EXPECT_EQ(a[200], 0);

    a.redimPreserve(50);
    EXPECT_EQ(a.ubound(), 50);
    EXPECT_EQ(a[0], 3);

    try {
        (void)a[51];
        FAIL() << "no error past the upper bound";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_THROW((void)a[-1], vb::RuntimeError);
    // find answers a bad subscript with null, where operator[] throws.
    EXPECT_EQ(a.find(51), nullptr);
    EXPECT_NE(a.find(50), nullptr);

    a.redim(10);
    EXPECT_EQ(a[0], 0) << "ReDim without Preserve clears";
}

TEST(VbArray, LowerBound)
{
    vb::Array<double> a(1, 3);
    EXPECT_EQ(a.lbound(), 1);
    EXPECT_EQ(a.ubound(), 3);
    EXPECT_THROW((void)a[0], vb::RuntimeError);
    a[3] = 1.5;
    a.redimPreserve(5);
    EXPECT_EQ(a[3], 1.5);
    EXPECT_EQ(a.size(), 5u);
}

TEST(VbRuntimeError, CarriesNumberAndDescription)
{
    vb::RuntimeError e(53);
    EXPECT_EQ(e.number(), 53);
    EXPECT_EQ(e.description(), QStringLiteral("ファイルが見つかりません。"));
    EXPECT_EQ(vb::RuntimeError(32755).number(), vb::ErrCancel);
}
