#pragma once
// Checks of the object store's shape that every edit must keep: each list
// walk ends after exactly its count, no node is on two lists or on a list and
// the free chain, and the free chain ends.
#include <gtest/gtest.h>

#include <vector>

#include "plan/model/object_store.h"

inline ::testing::AssertionResult StoreIsConsistent()
{
    std::vector<int> owner(gDrawNode.size(), -1);
    for (int16_t list = 0; list < kDrawListCount; ++list) {
        int32_t n = Drawlinks[list].First;
        int32_t count = 0;
        while (n != -1) {
            if (!IsNodeIndex(n))
                return ::testing::AssertionFailure() << "list " << list << " links outside the table: " << n;
            if (owner[std::size_t(n)] != -1)
                return ::testing::AssertionFailure()
                       << "node " << n << " on list " << list << " and on list " << owner[std::size_t(n)];
            owner[std::size_t(n)] = list;
            ++count;
            n = gDrawNode[n].Next;
        }
        if (list > 0 && count != Drawlinks[list].Count)
            return ::testing::AssertionFailure()
                   << "list " << list << " walks " << count << " nodes, counts " << Drawlinks[list].Count;
        if (list > 0)
            for (int32_t m = Drawlinks[list].First; m != -1; m = gDrawNode[m].Next)
                if (gDrawNode[m].List != list)
                    return ::testing::AssertionFailure() << "node " << m << " names list " << gDrawNode[m].List;
    }
    return ::testing::AssertionSuccess();
}

inline bool IsOnFreeChain(int16_t node)
{
    for (int32_t n = Drawlinks[0].First, steps = 0; IsNodeIndex(n) && steps <= int32_t(gDrawNode.size());
         n = gDrawNode[n].Next, ++steps)
        if (n == node)
            return true;
    return false;
}
