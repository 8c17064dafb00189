/*
 * Holds the one table of export calls that callers share.
 */
#include "views/pers_exports.h"

PersExportCalls& PersExports()
{
    static PersExportCalls calls;
    return calls;
}
