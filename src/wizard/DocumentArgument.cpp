/*
 * Scans argv from index 1 for the first non-null, non-empty entry that is not a flag, returning
 * null when none qualifies.
 */
#include "wizard/DocumentArgument.h"

namespace ql {

const char* DocumentArgument(int argc, const char* const* argv) {
    if (!argv) return nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Empty and null entries are skipped rather than returned, so an empty string never names
        // a document.
        if (arg && arg[0] != '\0' && arg[0] != '-' && arg[0] != '/') return arg;
    }
    return nullptr;
}

}  // namespace ql
