#pragma once
// Recursive folder walks that follow directory links: each walk remembers the
// folders it has entered (by device and inode), so a link back up the tree
// is entered once and the walk ends.
#include <cstdint>
#include <set>
#include <utility>

#include <QString>

namespace platform {

// One walk. The outermost scope on a thread owns the set of folders entered;
// scopes made inside it (by the recursive calls) share that set.
class FolderWalkScope {
public:
    FolderWalkScope();
    ~FolderWalkScope();
    FolderWalkScope(const FolderWalkScope&) = delete;
    FolderWalkScope& operator=(const FolderWalkScope&) = delete;

    // True the first time this walk enters the folder; false when it was
    // entered before (through any link) or cannot be looked at.
    bool enter(const QString& folder);

private:
    using Seen = std::set<std::pair<uint64_t, uint64_t>>;
    Seen own_;
    Seen* seen_;
    bool outermost_;
};

} // namespace platform
