// Operating-system classification from the version query.
#include "wizard/OsKind.h"

namespace ql {

int GetOSKind(System& sys) {
    OsVersion v;
    // Windows 98 SE knows only the short structure, so the extended query fails there.
    // A query that succeeds fills the whole record.
    if (!sys.GetVersionEx(true, v) && !sys.GetVersionEx(false, v)) return OS_UNSUPPORTED;
    if (v.platformId == 1) {
        // Second Edition differs from the first only by the "A" in its service-pack string.
        if (v.major == 4 && v.minor == 10 && v.csdVersion[1] == 'A') return OS_WIN98SE;
        return OS_UNSUPPORTED;
    }
    if (v.platformId == 2) return v.major >= 5 ? OS_NT5 : OS_UNSUPPORTED;
    return OS_UNSUPPORTED;
}

}  // namespace ql
