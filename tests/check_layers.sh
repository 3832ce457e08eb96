#!/usr/bin/env bash
# The platform-free logic must never include <windows.h>: it builds natively and is tested there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
free=()
while read -r dir; do
  case "$dir" in ''|'#'*) ;; *) free+=("$root/src/$dir") ;; esac
done < "$root/src/platform-free.txt"
bad=$(grep -rlniE '#\s*include\s*[<"](windows|winbase|winuser|windef|shlobj|shlwapi|objbase)\.h' \
  "${free[@]}" "$root/src/platform/System.h" 2>/dev/null || true)
if [ -n "$bad" ]; then
  echo "Windows headers in platform-free code:"; echo "$bad"; exit 1
fi
# The base helpers sit below the platform interface: they ask only for the code page.
up=$(grep -rlnE '#\s*include\s*"(platform|package|record|install|uninstall|wizard|app|framework|pages)/' "$root/src/base" 2>/dev/null || true)
if [ -n "$up" ]; then
  echo "src/base includes a layer above it:"; echo "$up"; exit 1
fi
# The Windows helpers (WinApi.h, Scoped.h) sit on the Windows headers alone: the framework, the
# platform's Win32 side, the application and the pages all use them.
wb=$(grep -rnE '#\s*include\s*"' "$root/src/winbase" | grep -vE '#\s*include\s*"winbase/[A-Za-z]+\.h"' || true)
if [ -n "$wb" ]; then
  echo "src/winbase includes more than itself:"; echo "$wb"; exit 1
fi
# The Win32 side of the platform knows no application either: what it needs of one (the string id
# of the message boxes' caption) is passed in, so it includes no resource.h, no framework and no
# page or application code.
pw=$(grep -rnE '#\s*include\s*"' "$root/src/platform/win32" |
  grep -vE '#\s*include\s*"(platform/[A-Za-z0-9/]+\.h|base/[A-Za-z]+\.h|winbase/[A-Za-z]+\.h)"' || true)
if [ -n "$pw" ]; then
  echo "src/platform/win32 includes the application, its resources or the layers above it:"; echo "$pw"; exit 1
fi
# The window framework knows no application: besides itself it includes only base, the platform
# interface, the Windows headers and the Windows helpers (winbase), never the Win32 implementation
# of the platform, the engines, the pages or an application's resource.h.
fw=$(grep -rnE '#\s*include\s*"' "$root/src/framework" |
  grep -vE '#\s*include\s*"(framework/[A-Za-z]+\.h|base/[A-Za-z]+\.h|platform/System\.h|winbase/[A-Za-z]+\.h)"' || true)
if [ -n "$fw" ]; then
  echo "src/framework includes what lies above it or the Win32 implementation:"; echo "$fw"; exit 1
fi
# The installation record lies below both engines, and neither engine includes the other: the
# record's names and ownership rules have one home.
rec=$(grep -rnE '#\s*include\s*"(install|uninstall|wizard|app|framework|pages)/' "$root/src/record" 2>/dev/null || true)
if [ -n "$rec" ]; then
  echo "src/record includes an engine or a layer above it:"; echo "$rec"; exit 1
fi
cross=$( (grep -rnE '#\s*include\s*"uninstall/' "$root/src/install" || true
  grep -rnE '#\s*include\s*"install/' "$root/src/uninstall" || true) 2>/dev/null)
if [ -n "$cross" ]; then
  echo "one engine includes the other:"; echo "$cross"; exit 1
fi
# The pages know the program that shows them only through their host (pages/WizardPage.h): the
# application includes the pages, never the other way round.
pg=$(grep -rnE '#\s*include\s*"app/' "$root/src/pages" 2>/dev/null || true)
if [ -n "$pg" ]; then
  echo "a page includes the application:"; echo "$pg"; exit 1
fi
echo "platform-free layers include no Windows header; src/base includes nothing above it;" \
  "src/winbase includes only itself and Windows; src/platform/win32 includes no application" \
  "or resource.h; src/framework includes only itself, base, the platform interface and Windows;" \
  "src/record includes no engine; install and uninstall include each other nowhere;" \
  "no page includes the application"
