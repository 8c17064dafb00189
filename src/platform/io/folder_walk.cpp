/*
 * Keeps recursive folder walks from looping: nested scopes reach the outermost scope's set through
 * a thread-local pointer, so no argument is passed down.
 */
#include "platform/io/folder_walk.h"

#include <sys/stat.h>

#include <QFile>

namespace platform {

namespace {
thread_local std::set<std::pair<uint64_t, uint64_t>>* tCurrent = nullptr;
}

FolderWalkScope::FolderWalkScope() : seen_(tCurrent ? tCurrent : &own_), outermost_(tCurrent == nullptr)
{
    if (outermost_)
        tCurrent = &own_;
}

FolderWalkScope::~FolderWalkScope()
{
    if (outermost_)
        tCurrent = nullptr;
}

bool FolderWalkScope::enter(const QString& folder)
{
    struct stat st {};
    // stat follows links, so a link yields its target's device and inode.
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return seen_->insert({uint64_t(st.st_dev), uint64_t(st.st_ino)}).second;
}

} // namespace platform
