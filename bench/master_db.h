// The estimate master database for the benchmarks: made from the checked-in
// script, with gMasterDBPath pointing at it.
#pragma once

#include "../tests/support/master_db.h"
#include "plan/model/design_outline.h"

inline bool CreateMasterDatabase(const QString& path, platform::Database& db)
{
    gMasterDBPath = path;
    return MakeMasterDatabase(path, db);
}

inline bool CreateMasterDatabase(const QString& path)
{
    gMasterDBPath = path;
    return MakeMasterDatabase(path);
}
